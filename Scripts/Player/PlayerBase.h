#pragma once
#include "Engine/Core/Event.h"
#include "Engine/Core/Ref.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Scene/Component.h"

namespace Harrowmark {

// The base's armour and health. Armour is a shield in front of health: damage empties it
// first and only the rest reaches health. Health alone regenerates, after a quiet spell.
// Losing all health announces BaseLost once until the next reset.
class PlayerBase : public Engine::Component {
 public:
  ENGINE_COMPONENT(PlayerBase)

  // Armor
  float maximumArmor = 100.0f;
  // Health
  float maximumHealth = 100.0f;
  float healthRegenerationDelay = 7.0f;     // seconds of game time after the last damage
  float healthRegenerationPerSecond = 3.0f;  // health per second of game time
  // Where enemy shots aim and are judged: a point of the scene on the base's structure. Empty,
  // the base's own position serves.
  Engine::Ref<Engine::SceneObject> aimPoint;

  // (current, maximum) after every change.
  Engine::Event<float, float> ArmorChanged;
  Engine::Event<float, float> HealthChanged;
  Engine::Event<> BaseLost;

  float CurrentArmor() const { return currentArmor; }
  float CurrentHealth() const { return currentHealth; }
  float MaximumArmor() const { return maximumArmor; }
  float MaximumHealth() const { return maximumHealth; }
  bool IsOperational() const { return currentHealth > 0.0f; }
  Engine::Vec3 AimPosition() const;

  void TakeDamage(float amount);
  void RestoreArmor(float amount);
  void RestoreHealth(float amount);
  void ResetForNewGame();

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void ClampSettings();

  float lastDamageTime = 0.0f;  // game time of the last damage, or of the last reset
  bool baseLostEventRaised = false;
  float currentArmor = 0.0f;
  float currentHealth = 0.0f;
};

}  // namespace Harrowmark
