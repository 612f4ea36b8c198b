#pragma once
#include "Engine/Math/Vec3.h"

namespace Engine {

// A half line: origin and direction. Rays handed out by the engine carry a unit direction.
struct Ray {
  Vec3 origin;
  Vec3 direction;

  constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Engine
