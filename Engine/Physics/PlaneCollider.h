#pragma once
#include "Engine/Math/Vec2.h"
#include "Engine/Physics/Collider.h"

namespace Engine {

// The plane through `center` facing the object's local up, one-sided: rays arriving from
// above are stopped, rays from below pass. Infinite, or with `bounded` the rectangle of
// `size` (local x by local z) around the centre.
class PlaneCollider : public Collider {
 public:
  ENGINE_COMPONENT(PlaneCollider)

  Vec3 Center() const { return center; }
  bool Bounded() const { return bounded; }
  Vec2 Size() const { return size; }
  void SetCenter(Vec3 value);
  void SetBounded(bool value);
  void SetSize(Vec2 value);

  void DescribeFields(FieldVisitor& v) override;
  bool BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const override;

 private:
  Vec3 center;
  bool bounded = false;
  Vec2 size{10.0f, 10.0f};
};

}  // namespace Engine
