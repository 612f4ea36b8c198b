#include "Engine/Math/Quat.h"

#include <cmath>

#include "Engine/Math/MathUtil.h"

namespace Engine {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = Normalized(axis);
  if (n.SqrLength() == 0.0f) return Identity();
  float half = degrees * DegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDegrees, float yDegrees, float zDegrees) {
  // Z first, then X, then Y: q = qy * qx * qz.
  return AngleAxis(yDegrees, Vec3::Up()) * AngleAxis(xDegrees, Vec3::Right()) * AngleAxis(zDegrees, Vec3::Forward());
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = Normalized(from);
  Vec3 b = Normalized(to);
  if (a.SqrLength() == 0.0f || b.SqrLength() == 0.0f) return Identity();
  float d = Dot(a, b);
  if (d < -0.999999f) {
    Vec3 axis = Cross(Vec3::Right(), a);
    if (axis.SqrLength() < 1e-6f) axis = Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Cross(a, b);
  return Normalized(Quat{c.x, c.y, c.z, 1.0f + d});
}

Vec3 Quat::EulerAngles() const {
  // Rotation matrix entries of Ry * Rx * Rz.
  float m12 = 2.0f * (y * z - w * x);
  float m02 = 2.0f * (x * z + w * y);
  float m22 = 1.0f - 2.0f * (x * x + y * y);
  float m10 = 2.0f * (x * y + w * z);
  float m11 = 1.0f - 2.0f * (x * x + z * z);
  // cos(x) from the rest of its column keeps the pitch exact near +-90, where asin of a sine
  // close to 1 loses its digits.
  float cx = std::sqrt(m02 * m02 + m22 * m22);
  float ex = std::atan2(-m12, cx);
  // Looking straight up or down, Y and Z turn about the same axis: put it all in Y.
  float ez = cx > 1e-5f ? std::atan2(m10, m11) : 0.0f;
  // Near +-90 the matrix splits Y from Z poorly; taking Y from what remains once X and Z are
  // undone keeps Euler(EulerAngles()) the same rotation whatever the split.
  Quat yaw = *this * (AngleAxis(ex * RadToDeg, Vec3::Right()) * AngleAxis(ez * RadToDeg, Vec3::Forward())).Inverse();
  float ey = 2.0f * std::atan2(yaw.y, yaw.w);
  return {WrapAngle360(ex * RadToDeg), WrapAngle360(ey * RadToDeg), WrapAngle360(ez * RadToDeg)};
}

Vec3 Quat::Forward() const { return *this * Vec3::Forward(); }
Vec3 Quat::Right() const { return *this * Vec3::Right(); }
Vec3 Quat::Up() const { return *this * Vec3::Up(); }

float Angle(Quat a, Quat b) {
  // From the relative rotation's half-angle sine and cosine: acos of a dot product near 1
  // loses most of its digits and reports a few hundredths of a degree for equal rotations.
  Quat r = a.Inverse() * b;
  float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.0f * std::atan2(s, std::fabs(r.w)) * RadToDeg;
}

Quat Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  float d = Dot(a, b);
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    return Normalized(Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle <= maxDegrees || angle < 1e-6f) return to;
  return Slerp(from, to, maxDegrees / angle);
}

}  // namespace Engine
