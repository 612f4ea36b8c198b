#pragma once
#include "Engine/Math/Rgba.h"
#include "Engine/Scene/Component.h"

namespace Harrowmark {

// One short-lived marker shown where a player projectile struck. For now it carries its
// authored appearance only; playing and pooling arrive with the weapon feedback.
class WeaponImpactEffect : public Engine::Component {
 public:
  ENGINE_COMPONENT(WeaponImpactEffect)

  // Impact Appearance
  float lifetime = 0.16f;  // seconds of game time
  float startingSize = 0.24f;
  float endingSize = 0.03f;
  Engine::Rgba surfaceHitColour{1.0f, 0.62f, 0.15f, 1.0f};
  Engine::Rgba enemyHitColour{1.0f, 1.0f, 1.0f, 1.0f};
  Engine::Rgba defeatedEnemyColour{1.0f, 0.25f, 0.08f, 1.0f};

  void DescribeFields(Engine::FieldVisitor& v) override;
};

}  // namespace Harrowmark
