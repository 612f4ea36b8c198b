#pragma once
#include "Engine/Math/Vec3.h"
#include "Engine/Scene/Component.h"

namespace Harrowmark {

// Jitters its object (the main camera) around the local position it had when created.
// Overlapping requests merge: the shake keeps the longer remaining time and the stronger
// strength, each on its own. The player's camera-shake preference switches it off.
class CameraShake : public Engine::Component {
 public:
  ENGINE_COMPONENT(CameraShake)

  // Ignored unless both are positive and the preference is on.
  void Play(float strength, float duration);

  float RemainingTime() const { return remainingTime; }
  float CurrentStrength() const { return currentStrength; }
  Engine::Vec3 RestingLocalPosition() const { return restingLocalPosition; }

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnAfterFrame() override;
  void OnDisabled() override;

 private:
  void Settle();

  Engine::Vec3 restingLocalPosition;
  float remainingTime = 0.0f;    // seconds of game time; 0 when idle
  float currentStrength = 0.0f;  // jitter radius in metres; 0 when idle
};

}  // namespace Harrowmark
