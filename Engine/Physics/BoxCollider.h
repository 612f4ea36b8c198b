#pragma once
#include "Engine/Physics/Collider.h"

namespace Engine {

// A box of `size` centred on `center`, both in the object's local space.
class BoxCollider : public Collider {
 public:
  ENGINE_COMPONENT(BoxCollider)

  Vec3 Center() const { return center; }
  Vec3 Size() const { return size; }
  void SetCenter(Vec3 value);
  void SetSize(Vec3 value);

  void DescribeFields(FieldVisitor& v) override;
  bool BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const override;

 private:
  Vec3 center;
  Vec3 size = Vec3::One();
};

}  // namespace Engine
