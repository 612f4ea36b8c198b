#pragma once
#include <array>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec3.h"

namespace Engine {

// A 4x4 matrix in column-major order, as the graphics API reads it: element (row, column)
// sits at m[column * 4 + row]. Points are columns multiplied from the right.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 Identity() { return {}; }
  float& At(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
  float At(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }

  // Scale, then rotate, then move: the placement of a scene object.
  static Mat4 Trs(Vec3 position, Quat rotation, Vec3 scale);
  // World to camera space for a camera placed at `position` turned by `rotation` (unit).
  static Mat4 View(Vec3 position, Quat rotation);
  // Camera space (x right, y up, z forward, left-handed) to clip space with depth from -1 at
  // the near plane to +1 at the far one. `fieldOfView` is vertical, in degrees.
  static Mat4 Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane);

  Vec3 TransformPoint(Vec3 p) const;
  // x, y, z divided by w; `w` receives w (positive in front of a perspective camera).
  Vec3 Project(Vec3 p, float& w) const;
};

Mat4 operator*(const Mat4& a, const Mat4& b);

// The 3x3 matrix that carries normals of a scaled, rotated object into world space: the
// rotation's columns divided by the scale on each axis (a zero scale keeps the column).
// Column-major, nine floats.
std::array<float, 9> NormalMatrix(Quat rotation, Vec3 scale);

}  // namespace Engine
