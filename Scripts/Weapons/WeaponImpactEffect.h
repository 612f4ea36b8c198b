#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "Engine/Core/Ref.h"
#include "Engine/Math/Rgba.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Weapons/WeaponHitInfo.h"

namespace Engine {
class MeshRenderer;
}

namespace Harrowmark {

// One short-lived marker where a player projectile struck: placed just off the surface,
// tinted by what was hit, shrinking over its lifetime in game time, then handed back to its
// pool. Pooled by the weapon feedback; a marker without a pool destroys itself when done.
class WeaponImpactEffect : public Engine::Component {
 public:
  ENGINE_COMPONENT(WeaponImpactEffect)
  using FinishedCallback = std::function<void(WeaponImpactEffect&)>;

  static constexpr float MinimumLifetime = 0.01f;
  static constexpr float SurfaceOffset = 0.025f;
  static constexpr std::string_view BaseColourProperty = "_BaseColor";
  static constexpr std::string_view ColourProperty = "_Color";

  // Impact Appearance
  float lifetime = 0.16f;  // seconds of game time
  float startingSize = 0.24f;
  float endingSize = 0.03f;
  // The marker never looks smaller than this share of the view's height (0.0065 is about 5 of
  // 720 pixels), so a miss far away still shows where it landed; 0 keeps the sizes as they are.
  float minimumViewFraction = 0.0065f;
  Engine::Rgba surfaceHitColour{1.0f, 0.62f, 0.15f, 1.0f};
  Engine::Rgba enemyHitColour{1.0f, 1.0f, 1.0f, 1.0f};
  Engine::Rgba defeatedEnemyColour{1.0f, 0.25f, 0.08f, 1.0f};
  // A miss on a surface with this tag splashes in its own colour; an empty tag turns it off.
  std::string waterSurfaceTag = "Water";
  Engine::Rgba waterHitColour{0.85f, 0.93f, 1.0f, 1.0f};

  // Shows the marker for `hit`; `finishedCallback` is told once when it is done.
  void Play(const WeaponHitInfo& hit, const FinishedCallback& finishedCallback);
  // Hides the marker at once without telling anyone.
  void StopImmediately();

  bool Playing() const { return playing; }
  float RemainingLifetime() const { return remainingLifetime; }

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void Finish();

  Engine::Ref<Engine::MeshRenderer> effectRenderer;
  FinishedCallback returnToPool;
  float remainingLifetime = 0.0f;
  float sizeFloor = 0.0f;  // metres, from minimumViewFraction at the impact's distance
  bool playing = false;
};

}  // namespace Harrowmark
