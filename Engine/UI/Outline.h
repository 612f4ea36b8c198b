#pragma once
#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec2.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Engine {

// An outline around the graphic on the same object: the renderer draws the graphic again in
// `effectColor`, shifted by ±effectDistance canvas units on each axis (four copies), behind it.
// With `useGraphicAlpha` the outline's alpha is multiplied by the graphic's drawn alpha, so
// a fading label fades its outline too.
class Outline : public Component {
 public:
  ENGINE_COMPONENT(Outline)

  Rgba effectColor{0.0f, 0.0f, 0.0f, 0.5f};
  Vec2 effectDistance{1.0f, -1.0f};
  bool useGraphicAlpha = true;

  void DescribeFields(FieldVisitor& v) override;
};

}  // namespace Engine
