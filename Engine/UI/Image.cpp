/*
 * Cuts a linearly filled image's rectangle down to the share that shows, and lists the image's
 * fields.
 */
#include "Engine/UI/Image.h"

#include <cmath>

namespace Engine {

void Image::SetFillAmount(float amount) { fillAmount = std::isnan(amount) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, amount)); }

Rect Image::FilledScreenRect() const { return FilledRect(ScreenRect()); }

// With x 100, width 200 and an amount of 0.25, a horizontal fill is 50 wide and starts at 100, or
// at 250 from the far side.
Rect Image::FilledRect(Rect r) const {
  if (type != ImageType::Filled) return r;
  bool fromFar = fillOrigin == 1;
  if (fillMethod == ImageFillMethod::Horizontal) {
    float w = r.width * fillAmount;
    return {fromFar ? r.XMax() - w : r.x, r.y, w, r.height};
  }
  if (fillMethod == ImageFillMethod::Vertical) {
    float h = r.height * fillAmount;
    return {r.x, fromFar ? r.YMax() - h : r.y, r.width, h};
  }
  return r;
}

void Image::DescribeFields(FieldVisitor& v) {
  Graphic::DescribeFields(v);
  Field(v, "sprite", sprite);
  Field(v, "type", type);
  Field(v, "fillMethod", fillMethod);
  Field(v, "fillOrigin", fillOrigin, Range(0, 1));
  Field(v, "fillAmount", fillAmount, Range(0.0, 1.0));
}

}  // namespace Engine
