#pragma once
#include <cmath>

#include "Engine/Math/Vec3.h"

namespace Engine {

// A unit rotation quaternion (x, y, z, w). Euler angles are degrees applied about Z, then X,
// then Y; positive X tilts forward downward, positive Y turns forward to the right.
struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;
  // Components by index (x, y, z, w), for code that walks them in turn.
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  static Quat AngleAxis(float degrees, Vec3 axis);
  static Quat Euler(float xDegrees, float yDegrees, float zDegrees);
  static Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Forward onto `forward`, up as near `up` as possible; identity for a zero forward.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  static Quat FromToRotation(Vec3 from, Vec3 to);

  // Each angle in [0, 360), the inverse of Euler.
  Vec3 EulerAngles() const;
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Vec3 Forward() const;
  Vec3 Right() const;
  Vec3 Up() const;
};

// Multiply, rotate, normalise and look rotation sit in the header: the transform hierarchy
// and every facing turn call them per object per frame, and a call each cost more than the
// arithmetic.
inline Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Vec3 operator*(Quat q, Vec3 v) {
  // v' = v + 2w(u x v) + 2u x (u x v), u the vector part.
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = Cross(u, v) * 2.0f;
  return v + t * q.w + Cross(u, t);
}

inline float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

inline Quat Normalized(Quat q) {
  float len = std::sqrt(Dot(q, q));
  if (len < 1e-9f) return Quat::Identity();
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

namespace Detail {

// Quaternion from an orthonormal basis given as the images of +X, +Y and +Z.
inline Quat QuatFromBasis(Vec3 r, Vec3 u, Vec3 f) {
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Normalized(q);
}

}  // namespace Detail

inline Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = Normalized(forward);
  if (f.SqrLength() == 0.0f) return Identity();
  Vec3 r = Normalized(Cross(up, f));
  if (r.SqrLength() == 0.0f) {
    // Forward parallel to up: any right-hand axis will do; keep it stable.
    r = Normalized(Cross(std::fabs(f.y) < 0.99f ? Vec3::Up() : Vec3::Forward(), f));
    if (r.SqrLength() == 0.0f) r = Vec3::Right();
  }
  Vec3 u = Cross(f, r);
  return Detail::QuatFromBasis(r, u, f);
}

// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);
Quat Slerp(Quat a, Quat b, float t);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

}  // namespace Engine
