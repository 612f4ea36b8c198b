#pragma once
#include "Engine/Math/Vec2.h"

namespace Engine {

// An axis-aligned rectangle: x, y is the minimum (bottom-left) corner.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr bool operator==(const Rect&) const = default;
  constexpr float XMax() const { return x + width; }
  constexpr float YMax() const { return y + height; }
  constexpr Vec2 Min() const { return {x, y}; }
  constexpr Vec2 Max() const { return {x + width, y + height}; }
  constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vec2 Size() const { return {width, height}; }
  // Half-open on the maximum edges, so adjacent rectangles never both contain a point.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

}  // namespace Engine
