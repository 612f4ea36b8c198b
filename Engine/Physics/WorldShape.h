#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec2.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Physics/LocalFrame.h"

namespace Engine {

class HeightFieldRayCast;

// A collider's shape placed in the world, as the ray cast tests it: built from the collider's
// settings and its object's pose whenever either changes, never during a query.
struct WorldShape {
  enum class Kind : std::uint8_t { None, Sphere, Capsule, Box, Plane, Terrain };

  Kind kind = Kind::None;
  bool bounded = false;       // Plane: a rectangle rather than the infinite plane
  Vec3 a;                     // Sphere: centre; Capsule: one end of the segment
  Vec3 b;                     // Capsule: the other end
  float radius = 0.0f;        // Sphere, Capsule
  LocalFrame frame;           // Box, Plane, Terrain: world to shape space
  Vec3 halfExtents;           // Box, in shape space
  Vec2 halfSize;              // bounded Plane, in shape space
  const HeightFieldRayCast* terrain = nullptr;  // Terrain, owned by its collider
  Vec3 boundsMin;             // world box around the shape (infinite planes reach far)
  Vec3 boundsMax;

  // The world box around a box of the object's local space [localMin, localMax].
  void SetBoundsOfLocalBox(Vec3 position, Quat rotation, Vec3 scale, Vec3 localMin, Vec3 localMax) {
    Vec3 center = position + rotation * Scale(scale, (localMin + localMax) * 0.5f);
    Vec3 half = Scale(scale, (localMax - localMin) * 0.5f);
    Vec3 axes[3] = {rotation * Vec3{half.x, 0, 0}, rotation * Vec3{0, half.y, 0}, rotation * Vec3{0, 0, half.z}};
    Vec3 extent{std::fabs(axes[0].x) + std::fabs(axes[1].x) + std::fabs(axes[2].x),
                std::fabs(axes[0].y) + std::fabs(axes[1].y) + std::fabs(axes[2].y),
                std::fabs(axes[0].z) + std::fabs(axes[1].z) + std::fabs(axes[2].z)};
    // The box only culls: a few float steps of margin keep a point on the shape's border (a
    // ground probe on a terrain's last corner) inside it despite the rounding of the placement.
    float reach = std::max({std::fabs(center.x), std::fabs(center.y), std::fabs(center.z), extent.x, extent.y, extent.z});
    extent += Vec3::One() * (reach * 1e-5f);
    boundsMin = center - extent;
    boundsMax = center + extent;
  }
};

}  // namespace Engine
