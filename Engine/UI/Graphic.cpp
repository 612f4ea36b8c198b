/*
 * Computes a graphic's tinted colour and, from the current layout and canvas scale, the rectangles
 * where it is drawn and touched.
 */
#include "Engine/UI/Graphic.h"

#include <cmath>

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/LayoutRect.h"

namespace Engine {

Rgba Graphic::DrawColor() const {
  return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a};
}

Rect Graphic::ScreenRect() const { return InterfaceScreenRect(Object()); }

// A 40 x 20 rectangle at (100, 100) with a minimum of 44 x 44 units at 2 pixels per unit grows to
// 88 x 88 pixels at (76, 66).
Rect Graphic::TouchRect(const Rect& screen, float pixelsPerUnit) const {
  float width = std::fmax(screen.width, minimumTouchSize.x * pixelsPerUnit);
  float height = std::fmax(screen.height, minimumTouchSize.y * pixelsPerUnit);
  if (width == screen.width && height == screen.height) return screen;
  return {screen.x - (width - screen.width) * 0.5f, screen.y - (height - screen.height) * 0.5f, width, height};
}

Rect Graphic::TouchRect() const {
  const Canvas* canvas = Canvas::Of(Object());
  return TouchRect(ScreenRect(), canvas ? canvas->ScaleFactor() : 1.0f);
}

void Graphic::DescribeFields(FieldVisitor& v) {
  Field(v, "color", color);
  Field(v, "raycastTarget", raycastTarget);
  Field(v, "minimumTouchSize", minimumTouchSize);
  // Finding the touch rectangle takes a walk up the parents for the canvas, so it is done only for
  // a visitor that shows it.
  if (v.WantsReadOnly() && raycastTarget) {
    Rect touch = TouchRect();
    ReadOnly(v, "touchX", touch.x);
    ReadOnly(v, "touchY", touch.y);
    ReadOnly(v, "touchWidth", touch.width);
    ReadOnly(v, "touchHeight", touch.height);
  }
}

}  // namespace Engine
