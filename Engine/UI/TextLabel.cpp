#include "Engine/UI/TextLabel.h"

#include "Engine/UI/Canvas.h"

namespace Engine {

void TextLabel::SetText(std::string_view value) {
  if (value == text) return;
  text.assign(value.data(), value.size());
  ++revision;
}

void TextLabel::DescribeFields(FieldVisitor& v) {
  Graphic::DescribeFields(v);
  Field(v, "text", text);
  Field(v, "font", font);
  Field(v, "fontSize", fontSize, Range(1, 1000));
  Field(v, "alignment", alignment);
  Field(v, "lineSpacing", lineSpacing, Min(0.0));
  // How tall a line is drawn on this screen, for checks of legibility.
  if (v.WantsReadOnly()) {
    const Canvas* canvas = Canvas::Of(Object());
    ReadOnly(v, "linePixels", static_cast<float>(fontSize) * (canvas ? canvas->ScaleFactor() : 1.0f));
  }
}

}  // namespace Engine
