/*
 * Provides the 3D vector arithmetic that the rotations, matrices and collider shapes are computed
 * with. Everything works on values and keeps no state. Degenerate input is mostly answered with a
 * fixed result, such as a zero vector or a zero angle, while plain division is left unguarded.
 */
#pragma once
#include <cmath>

namespace Engine {

// Positions in metres and directions; Y up, Z forward, X right (left-handed).
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Down() { return {0, -1, 0}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Left() { return {-1, 0, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Back() { return {0, 0, -1}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  // No range check: any index other than 0 or 1 means z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrLength() const { return x * x + y * y + z * z; }
};

inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
inline constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Left-handed: Cross(Up, Forward) == Right.
inline constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  // Parallel or zero inputs give the zero vector, which Quat::LookRotation detects after
  // normalising to pick another axis.
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Component by component, as when a local offset is stretched by an object's scale before
// rotation.
inline constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
// Zero for a (near) zero vector, so callers can test the result instead of dividing by zero.
inline Vec3 Normalized(Vec3 v) {
  float len = v.Length();
  return len > 1e-6f ? v / len : Vec3{};
}
// fmin and fmax return the other operand when one is NaN, so a single NaN does not spread into the
// result.
inline Vec3 Min(Vec3 a, Vec3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
inline Vec3 Max(Vec3 a, Vec3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
// t outside 0..1 runs past the ends: from 0 to 10, t = 2 gives 20.
inline Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t)); }
inline Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) {
  float sqr = planeNormal.SqrLength();
  if (sqr < 1e-12f) return v;
  // Dividing by the squared length lets the normal have any length: v (1, 2, 3) with normal (0, 2,
  // 0) loses (0, 2, 0) * 4 / 4 and becomes (1, 0, 3).
  return v - planeNormal * (Dot(v, planeNormal) / sqr);
}
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
  Vec3 d = target - current;
  float len = d.Length();
  // Returning the target itself prevents overshoot and gives an exact arrival that callers can
  // compare with ==. The second test keeps the division below from a zero length when maxDistance
  // is negative; otherwise a negative distance moves away from the target.
  if (len <= maxDistance || len < 1e-9f) return target;
  return current + d * (maxDistance / len);
}
// Unsigned angle in degrees between two directions; 0 when either is zero.
inline float Angle(Vec3 a, Vec3 b) {
  float denom = std::sqrt(a.SqrLength() * b.SqrLength());
  // The limit applies to the product of both lengths, so two very short vectors can also count as
  // zero.
  if (denom < 1e-12f) return 0.0f;
  float c = Dot(a, b) / denom;
  // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
  c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
  return std::acos(c) * (180.0f / 3.14159265358979323846f);
}

}  // namespace Engine
