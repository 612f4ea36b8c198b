#pragma once
#include <cmath>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec3.h"

namespace Engine {

// The world-to-local mapping of a posed shape (position, rotation, scale) as three rows of
// the inverse matrix. A ray mapped with it keeps its parameter: the local hit at t is the
// world hit at t, so distances need no conversion even under non-uniform scale.
struct LocalFrame {
  Vec3 position;
  Vec3 rows[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
  // Unrotated and unscaled, as terrain and most crates are: the mapping is a translation, and
  // a cast skips the matrix.
  bool translationOnly = true;

  // False when a scale component is (near) zero: the shape is flat and has no inside.
  static bool FromPose(Vec3 position, Quat rotation, Vec3 scale, LocalFrame& frame) {
    constexpr float MinimumScale = 1e-6f;
    if (std::fabs(scale.x) < MinimumScale || std::fabs(scale.y) < MinimumScale || std::fabs(scale.z) < MinimumScale)
      return false;
    frame.position = position;
    frame.rows[0] = (rotation * Vec3::Right()) / scale.x;
    frame.rows[1] = (rotation * Vec3::Up()) / scale.y;
    frame.rows[2] = (rotation * Vec3::Forward()) / scale.z;
    frame.translationOnly =
        frame.rows[0] == Vec3::Right() && frame.rows[1] == Vec3::Up() && frame.rows[2] == Vec3::Forward();
    return true;
  }

  Vec3 ToLocalPoint(Vec3 world) const { return ToLocalDirection(world - position); }
  Vec3 ToLocalDirection(Vec3 world) const {
    if (translationOnly) return world;
    return {Dot(rows[0], world), Dot(rows[1], world), Dot(rows[2], world)};
  }
  // The inverse transpose carries normals; the rows are exactly its columns.
  Vec3 ToWorldNormal(Vec3 local) const {
    if (translationOnly) return Normalized(local);
    return Normalized(rows[0] * local.x + rows[1] * local.y + rows[2] * local.z);
  }
};

}  // namespace Engine
