#include "Engine/Physics/PlaneCollider.h"

#include <cmath>
#include <limits>

namespace Engine {

void PlaneCollider::SetCenter(Vec3 value) {
  center = value;
  ShapeChanged();
}

void PlaneCollider::SetBounded(bool value) {
  bounded = value;
  ShapeChanged();
}

void PlaneCollider::SetSize(Vec2 value) {
  size = value;
  ShapeChanged();
}

void PlaneCollider::DescribeFields(FieldVisitor& v) {
  Collider::DescribeFields(v);
  Field(v, "center", center);
  Field(v, "bounded", bounded);
  Field(v, "size", size);
}

bool PlaneCollider::BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const {
  Vec3 worldCenter = position + rotation * Scale(scale, center);
  // The frame's y scale only stretches distance off the plane, which a plane does not
  // have; keep it 1 so that a flattened object still carries its plane.
  if (!LocalFrame::FromPose(worldCenter, rotation, {scale.x, 1.0f, scale.z}, shape.frame)) return false;
  shape.kind = WorldShape::Kind::Plane;
  shape.bounded = bounded;
  Vec2 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
  shape.halfSize = half;
  if (bounded) {
    shape.SetBoundsOfLocalBox(worldCenter, rotation, {scale.x, 1.0f, scale.z}, {-half.x, 0, -half.y},
                              {half.x, 0, half.y});
    return true;
  }
  constexpr float Inf = std::numeric_limits<float>::infinity();
  shape.boundsMin = {-Inf, -Inf, -Inf};
  shape.boundsMax = {Inf, Inf, Inf};
  // A level plane is thin in y, which lets rays above or below it skip the exact test.
  Vec3 up = rotation * Vec3::Up();
  if (std::fabs(up.x) < 1e-6f && std::fabs(up.z) < 1e-6f) shape.boundsMin.y = shape.boundsMax.y = worldCenter.y;
  return true;
}

}  // namespace Engine
