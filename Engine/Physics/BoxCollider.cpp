/*
 * Turns a box's local centre and size into the world shape used for collision, and reports each
 * setter's change through ShapeChanged once the new value is stored.
 */
#include "Engine/Physics/BoxCollider.h"

#include <cmath>

namespace Engine {

void BoxCollider::SetCenter(Vec3 value) {
  center = value;
  ShapeChanged();
}

void BoxCollider::SetSize(Vec3 value) {
  size = value;
  ShapeChanged();
}

void BoxCollider::DescribeFields(FieldVisitor& v) {
  Collider::DescribeFields(v);
  Field(v, "center", center);
  Field(v, "size", size);
}

bool BoxCollider::BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const {
  // Absolute values keep center - half the lower corner even for a negative size. The extents stay
  // unscaled because the scale goes into the frame.
  Vec3 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
  Vec3 worldCenter = position + rotation * Scale(scale, center);
  if (!LocalFrame::FromPose(worldCenter, rotation, scale, shape.frame)) return false;
  shape.kind = WorldShape::Kind::Box;
  shape.halfExtents = half;
  shape.SetBoundsOfLocalBox(position, rotation, scale, center - half, center + half);
  return true;
}

}  // namespace Engine
