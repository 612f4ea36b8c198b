#pragma once
#include <functional>

#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/Component.h"

namespace Harrowmark {

// A provisional explosion: a coloured shape on the same object grows from a small size to
// the requested size over its lifetime of game time, then removes its own object.
class PlaceholderExplosion : public Engine::Component {
 public:
  ENGINE_COMPONENT(PlaceholderExplosion)

  static constexpr float StartScale = 0.1f;
  static constexpr float MinimumSize = 0.2f;

  float lifetime = 0.42f;  // seconds of game time from Play to removal

  void Play(Engine::Vec3 position, Engine::Rgba colour, float size);
  // Handed over by a pool: at the end the explosion deactivates its object and calls this
  // instead of removing the object, so it can be played again.
  std::function<void(PlaceholderExplosion&)> finished;

  Engine::Vec3 TargetScale() const { return targetScale; }

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  Engine::Ref<Engine::MeshRenderer> explosionRenderer;
  Engine::Vec3 targetScale = Engine::Vec3::One();
  float startedAt = 0.0f;  // game time of Play
};

}  // namespace Harrowmark
