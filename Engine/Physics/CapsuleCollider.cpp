/*
 * Turns a capsule's local settings into a world-space segment with a radius, plus the bounds
 * around it. Setters store the value before calling ShapeChanged.
 */
#include "Engine/Physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void CapsuleCollider::SetCenter(Vec3 value) {
  center = value;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
  radius = value;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
  height = value;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(Axis value) {
  direction = value;
  ShapeChanged();
}

void CapsuleCollider::DescribeFields(FieldVisitor& v) {
  Collider::DescribeFields(v);
  Field(v, "center", center);
  Field(v, "radius", radius, Min(0.0));
  Field(v, "height", height, Min(0.0));
  Field(v, "direction", direction);
}

bool CapsuleCollider::BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const {
  // Relies on Axis listing X, Y, Z in the order of Vec3's indices.
  int axis = static_cast<int>(direction);
  Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  float worldRadius = std::fabs(radius) * across;
  // Written as a negated comparison so that a NaN radius is rejected along with zero.
  if (!(worldRadius > 0.0f)) return false;
  // Height 2 and radius 0.5 at scale 1 leave 1 - 0.5 = 0.5 on each side of the centre. A height
  // below the diameter gives 0, making the capsule a sphere.
  float halfSegment = std::max(0.0f, std::fabs(height) * s[axis] * 0.5f - worldRadius);
  Vec3 localAxis;
  localAxis[axis] = 1.0f;
  Vec3 worldAxis = rotation * localAxis;
  Vec3 worldCenter = position + rotation * Scale(scale, center);
  shape.kind = WorldShape::Kind::Capsule;
  shape.a = worldCenter - worldAxis * halfSegment;
  shape.b = worldCenter + worldAxis * halfSegment;
  shape.radius = worldRadius;
  Vec3 r{worldRadius, worldRadius, worldRadius};
  shape.boundsMin = Min(shape.a, shape.b) - r;
  shape.boundsMax = Max(shape.a, shape.b) + r;
  return true;
}

}  // namespace Engine
