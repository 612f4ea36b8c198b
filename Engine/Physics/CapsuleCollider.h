#pragma once
#include <array>
#include <string_view>

#include "Engine/Physics/Collider.h"

namespace Engine {

// A capsule around `center` along one local axis: `height` is its whole length, caps
// included (never less than the diameter). The height scales with the object's scale on
// that axis, the radius with the larger of the other two.
class CapsuleCollider : public Collider {
 public:
  ENGINE_COMPONENT(CapsuleCollider)
  enum class Axis { X, Y, Z };

  Vec3 Center() const { return center; }
  float Radius() const { return radius; }
  float Height() const { return height; }
  Axis Direction() const { return direction; }
  void SetCenter(Vec3 value);
  void SetRadius(float value);
  void SetHeight(float value);
  void SetDirection(Axis value);

  void DescribeFields(FieldVisitor& v) override;
  bool BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const override;

 private:
  Vec3 center;
  float radius = 0.5f;
  float height = 2.0f;
  Axis direction = Axis::Y;
};

template <>
struct EnumNames<CapsuleCollider::Axis> {
  static constexpr std::array<std::string_view, 3> names{"X", "Y", "Z"};
};

}  // namespace Engine
