#pragma once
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

Quat operator*(Quat a, Quat b);
Vec3 operator*(Quat q, Vec3 v);
float Dot(Quat a, Quat b);
Quat Normalized(Quat q);
// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);
Quat Slerp(Quat a, Quat b, float t);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

}  // namespace Engine
