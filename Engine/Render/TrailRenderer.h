#pragma once
#include <array>

#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ComponentList.h"

namespace Engine {

// A ribbon behind a moving object: points are recorded after each frame while emitting and
// fade out after `time` seconds. Fixed capacity, so a flying projectile allocates nothing.
class TrailRenderer : public Component {
 public:
  ENGINE_COMPONENT(TrailRenderer)
  static constexpr std::size_t Capacity = 64;

  float time = 0.25f;
  float startWidth = 0.1f;
  float endWidth = 0.0f;
  Rgba startColor = Rgba::White();
  Rgba endColor = Rgba::Clear();
  bool emitting = true;

  void DescribeFields(FieldVisitor& v) override;
  void Clear();
  std::size_t PointCount() const { return count; }
  // Points run from the oldest (index 0) to the newest.
  Vec3 Point(std::size_t index) const {
    ENGINE_ASSERT(index < count, "trail point index out of range");
    return points[(first + index) % Capacity].position;
  }
  // Game time at which a point was recorded.
  double PointTime(std::size_t index) const {
    ENGINE_ASSERT(index < count, "trail point index out of range");
    return points[(first + index) % Capacity].bornAt;
  }

 protected:
  void OnAfterFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class RenderList;  // reads the points in one pass
  ListMembership<TrailRenderer> drawn;
  struct TrailPoint {
    Vec3 position;
    double bornAt = 0.0;
  };
  std::array<TrailPoint, Capacity> points{};
  std::size_t first = 0;
  std::size_t count = 0;
};

}  // namespace Engine
