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

  // What a player sees at range, optional parts on children of the explosion: a fireball that
  // bursts to its size and shrinks away, and smoke that rises, swells and thins out after it.
  // The explosion is removed when the last of them is over; without them it goes with its
  // shape. Both are at least minimumViewFraction of the view's height at their distance (0.02
  // is about 14 of 720 pixels) and fireballSizePerSize times the requested size.
  Engine::Ref<Engine::SceneObject> fireball;
  Engine::Ref<Engine::SceneObject> smoke;
  float fireballSeconds = 0.7f;
  float smokeSeconds = 2.4f;
  float fireballSizePerSize = 1.3f;
  float minimumViewFraction = 0.02f;
  float smokeRiseSpeed = 2.5f;  // metres per second

  void Play(Engine::Vec3 position, Engine::Rgba colour, float size);
  // Game seconds from Play until it is over: its shape, fireball and smoke all played out.
  float Duration() const;
  // Handed over by a pool: at the end the explosion deactivates its object and calls this
  // instead of removing the object, so it can be played again.
  std::function<void(PlaceholderExplosion&)> finished;

  Engine::Vec3 TargetScale() const { return targetScale; }
  float FireballSize() const { return fireballSize; }

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  Engine::Ref<Engine::MeshRenderer> explosionRenderer;
  Engine::Ref<Engine::MeshRenderer> smokeRenderer;
  Engine::Vec3 targetScale = Engine::Vec3::One();
  float startedAt = 0.0f;  // game time of Play
  float fireballSize = 0.0f;  // metres across, from Play
  void ShowParts(float elapsed);
  float PartsDuration() const;
  void PlaceChild(Engine::SceneObject& child, Engine::Vec3 worldOffset, float worldSize, bool shown);
};

}  // namespace Harrowmark
