#pragma once
#include <array>
#include <string>
#include <string_view>

#include "Engine/UI/Graphic.h"

namespace Engine {

enum class TextAlignment : int {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

// Text drawn inside its object's layout rectangle at `fontSize` canvas units per line,
// aligned by `alignment`; '\n' breaks lines. `font` names a font resource; empty is the
// platform's built-in font. Nothing about the text changes the layout.
class TextLabel : public Graphic {
 public:
  ENGINE_COMPONENT(TextLabel)
  TextLabel() : Graphic(GraphicKind::Text) {}
  static constexpr std::string_view DefaultFont = "";

  std::string font;
  int fontSize = 32;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  float lineSpacing = 1.0f;

  const std::string& Text() const { return text; }
  // Reuses the label's storage: no allocation once it has held a text this long. The
  // revision changes only when the text does, so a renderer rebuilds its glyphs then only.
  void SetText(std::string_view value);
  unsigned Revision() const { return revision; }

  void DescribeFields(FieldVisitor& v) override;

 private:
  std::string text;
  unsigned revision = 0;
};

}  // namespace Engine

template <>
struct Engine::EnumNames<Engine::TextAlignment> {
  static constexpr std::array<std::string_view, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                         "LowerLeft",  "LowerCenter",  "LowerRight"};
};
