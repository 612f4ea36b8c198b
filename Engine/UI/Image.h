#pragma once
#include <array>
#include <string>
#include <string_view>

#include "Engine/UI/Graphic.h"

namespace Engine {

enum class ImageType : int { Simple = 0, Filled = 1 };
enum class ImageFillMethod : int { Horizontal = 0, Vertical = 1, Radial360 = 2 };

// A coloured rectangle, optionally textured by a named sprite. A filled image shows only
// `fillAmount` (0 to 1) of itself, from its origin (0: left or bottom, 1: right or top; for
// the radial fill, the angle from the top going clockwise): bars, gauges, reload rings.
class Image : public Graphic {
 public:
  ENGINE_COMPONENT(Image)
  Image() : Graphic(GraphicKind::Image) {}

  std::string sprite;  // empty: a plain colour
  ImageType type = ImageType::Simple;
  ImageFillMethod fillMethod = ImageFillMethod::Horizontal;
  int fillOrigin = 0;

  float FillAmount() const { return fillAmount; }
  // Clamped to 0..1; NaN counts as 0.
  void SetFillAmount(float amount);
  // The part of the screen rectangle a linear fill covers (the whole for a simple image or a
  // radial fill, whose share is the renderer's to cut).
  Rect FilledScreenRect() const;
  // The same for the image's screen rectangle `screen`, already known.
  Rect FilledRect(Rect screen) const;

  void DescribeFields(FieldVisitor& v) override;

 private:
  float fillAmount = 1.0f;
};

}  // namespace Engine

template <>
struct Engine::EnumNames<Engine::ImageType> {
  static constexpr std::array<std::string_view, 2> names{"Simple", "Filled"};
};
template <>
struct Engine::EnumNames<Engine::ImageFillMethod> {
  static constexpr std::array<std::string_view, 3> names{"Horizontal", "Vertical", "Radial360"};
};
