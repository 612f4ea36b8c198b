#pragma once
#include "Engine/Math/Rgba.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Core/IDamageable.h"

namespace Harrowmark {

// A damageable stand-in that can be placed in the scene for trying the weapon: it fades from
// its own colour toward red as it is hurt and switches its object off at zero health. The
// assembled game switches every one off.
class TargetDummy : public Engine::Component, public IDamageable {
 public:
  ENGINE_COMPONENT(TargetDummy)

  static constexpr float MinimumHealth = 1.0f;

  float maximumHealth = 3.0f;

  float MaximumHealth() const { return maximumHealth; }
  float CurrentHealth() const { return currentHealth; }
  Engine::Rgba StartingColor() const { return startingColor; }

  void TakeDamage(float amount) override;

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;

 private:
  float currentHealth = 0.0f;
  Engine::Ref<Engine::MeshRenderer> targetRenderer;
  Engine::Rgba startingColor = Engine::Rgba::White();
};

}  // namespace Harrowmark
