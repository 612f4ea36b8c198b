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

namespace {

// Quaternion from an orthonormal basis given as the images of +X, +Y and +Z.
Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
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

}  // namespace

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = Normalized(forward);
  if (f.SqrLength() == 0.0f) return Identity();
  Vec3 r = Normalized(Cross(up, f));
  if (r.SqrLength() == 0.0f) {
    // Forward parallel to up: any right-hand axis will do; keep it stable.
    r = Normalized(Cross(std::fabs(f.y) < 0.99f ? Vec3::Up() : Vec3::Forward(), f));
    if (r.SqrLength() == 0.0f) r = Vec3::Right();
  }
  Vec3 u = Cross(f, r);
  return FromBasis(r, u, f);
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

Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
  // v' = v + 2w(u x v) + 2u x (u x v), u the vector part.
  Vec3 u{q.x, q.y, q.z};
  Vec3 t = Cross(u, v) * 2.0f;
  return v + t * q.w + Cross(u, t);
}

float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat Normalized(Quat q) {
  float len = std::sqrt(Dot(q, q));
  if (len < 1e-9f) return Quat::Identity();
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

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
