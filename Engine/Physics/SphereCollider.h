#pragma once
#include "Engine/Physics/Collider.h"

namespace Engine {

// A sphere around `center` (local space). Its radius grows with the largest axis of the
// object's scale, so a non-uniformly scaled sphere stays a sphere.
class SphereCollider : public Collider {
 public:
  ENGINE_COMPONENT(SphereCollider)

  Vec3 Center() const { return center; }
  float Radius() const { return radius; }
  void SetCenter(Vec3 value);
  void SetRadius(float value);

  void DescribeFields(FieldVisitor& v) override;
  bool BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const override;

 private:
  Vec3 center;
  float radius = 0.5f;
};

}  // namespace Engine
