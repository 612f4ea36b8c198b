/*
 * Turns a sphere's local centre and radius into the world sphere and box that ray casts test; both
 * setters report the change through ShapeChanged.
 */
#include "Engine/Physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void SphereCollider::SetCenter(Vec3 value) {
  center = value;
  ShapeChanged();
}

void SphereCollider::SetRadius(float value) {
  radius = value;
  ShapeChanged();
}

void SphereCollider::DescribeFields(FieldVisitor& v) {
  Collider::DescribeFields(v);
  Field(v, "center", center);
  Field(v, "radius", radius, Min(0.0));
}

bool SphereCollider::BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const {
  float worldRadius = std::fabs(radius) * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  // Negated so that a NaN radius is refused along with zero. A radius of 0.5 under scale (1, -3,
  // 2) gives 1.5.
  if (!(worldRadius > 0.0f)) return false;
  shape.kind = WorldShape::Kind::Sphere;
  shape.a = position + rotation * Scale(scale, center);
  shape.radius = worldRadius;
  Vec3 r{worldRadius, worldRadius, worldRadius};
  shape.boundsMin = shape.a - r;
  shape.boundsMax = shape.a + r;
  return true;
}

}  // namespace Engine
