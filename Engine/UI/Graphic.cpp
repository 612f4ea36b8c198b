#include "Engine/UI/Graphic.h"

#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/LayoutRect.h"

namespace Engine {

Rgba Graphic::DrawColor() const {
  return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a};
}

Rect Graphic::ScreenRect() const { return InterfaceScreenRect(Object()); }

void Graphic::DescribeFields(FieldVisitor& v) {
  Field(v, "color", color);
  Field(v, "raycastTarget", raycastTarget);
}

}  // namespace Engine
