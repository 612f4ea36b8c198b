/*
 * Builds placement, view, projection and normal matrices and carries points through them. Trs
 * takes an object's points to world space, View takes those to camera space and Perspective takes
 * those to clip space. Points multiply from the right, so the chain reads Perspective * View *
 * Trs, and Project finishes it with the divide by w.
 */
#include "Engine/Math/Mat4.h"

#include <cmath>

#include "Engine/Math/MathUtil.h"

namespace Engine {

Mat4 Mat4::Trs(Vec3 position, Quat rotation, Vec3 scale) {
  Vec3 axes[3] = {rotation * Vec3::Right() * scale.x, rotation * Vec3::Up() * scale.y,
                  rotation * Vec3::Forward() * scale.z};
  Mat4 r;
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 3; ++row) r.At(row, c) = axes[c][row];
  r.At(0, 3) = position.x;
  r.At(1, 3) = position.y;
  r.At(2, 3) = position.z;
  return r;
}

Mat4 Mat4::View(Vec3 position, Quat rotation) {
  // The inverse of a rigid placement: the transposed rotation, then the moved-back origin.
  Vec3 axes[3] = {rotation * Vec3::Right(), rotation * Vec3::Up(), rotation * Vec3::Forward()};
  Mat4 r;
  for (int row = 0; row < 3; ++row) {
    for (int c = 0; c < 3; ++c) r.At(row, c) = axes[row][c];
    // A camera at (0, 0, -10) without rotation gets +10 in the z row, so the world origin lies 10
    // ahead.
    r.At(row, 3) = -Dot(axes[row], position);
  }
  return r;
}

Mat4 Mat4::Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane) {
  float f = 1.0f / std::tan(fieldOfView * 0.5f * DegToRad);
  Mat4 r;
  // Mat4 starts as identity; a leftover 1 at (3, 3) would make w equal z + 1 instead of z.
  r.m.fill(0.0f);
  r.At(0, 0) = f / aspect;
  r.At(1, 1) = f;
  // With near 1 and far 3 these two entries are 2 and -3: z = 1 gives -1 / 1 = -1, z = 3 gives 3 /
  // 3 = 1.
  r.At(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
  r.At(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
  r.At(3, 2) = 1.0f;
  return r;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
  return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
          At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
          At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

Vec3 Mat4::Project(Vec3 p, float& w) const {
  Vec3 v = TransformPoint(p);
  w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
  // For w near zero the result is the zero vector instead of infinities, so callers must look at w
  // to tell it from a real point.
  float inv = std::fabs(w) > 1e-12f ? 1.0f / w : 0.0f;
  return v * inv;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.At(row, k) * b.At(k, c);
      r.At(row, c) = s;
    }
  return r;
}

std::array<float, 9> NormalMatrix(Quat rotation, Vec3 scale) {
  Vec3 axes[3] = {rotation * Vec3::Right(), rotation * Vec3::Up(), rotation * Vec3::Forward()};
  std::array<float, 9> r{};
  for (int c = 0; c < 3; ++c) {
    // A scale of 2 halves the column and a negative scale flips it, so transformed normals need
    // not have unit length.
    float s = std::fabs(scale[c]) > 1e-8f ? 1.0f / scale[c] : 1.0f;
    for (int row = 0; row < 3; ++row) r[static_cast<std::size_t>(c * 3 + row)] = axes[c][row] * s;
  }
  return r;
}

}  // namespace Engine
