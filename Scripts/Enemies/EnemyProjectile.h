#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/BattlefieldTypes.h"
#include "Scripts/Data/EnemyUnitSettings.h"

namespace Harrowmark {

class PlayerBase;

// One pooled enemy shot. It picks its impact point inside the firing unit's aim-error disc
// standing upright around the base's centre, flies there in a straight line, and on arrival
// hits the base when the point lies within reach. No collision test is made on the way.
// Each launch ends exactly once, by impact or by lifetime, and is handed back through the
// finished callback; the impact callback is told at most once per launch, before that.
class EnemyProjectile : public Engine::Component {
 public:
  ENGINE_COMPONENT(EnemyProjectile)

  // The margin added to a unit's impact radius when a shot decides whether it hit the base.
  static constexpr float BaseHitMargin = 0.65f;
  static constexpr float MinimumLifetime = 0.5f;

  using ImpactCallback = std::function<void(EnemyProjectile* shot, Engine::Vec3 impactPoint, bool hitBase)>;
  using FinishedCallback = std::function<void(EnemyProjectile* shot)>;

  BattlefieldSide SourceSide() const { return sourceSide; }
  const std::shared_ptr<const EnemyUnitSettings>& Settings() const { return settings; }
  bool IsLaunched() const { return launched; }
  Engine::Vec3 IntendedImpactPoint() const { return intendedImpactPoint; }
  Engine::Vec3 TravelDirection() const { return travelDirection; }
  float Damage() const { return damage; }
  float RemainingLifetime() const { return remainingLifetime; }

  void Launch(Engine::Vec3 origin, PlayerBase* playerTarget, std::shared_ptr<const EnemyUnitSettings> unitSettings,
              float projectileDamage, BattlefieldSide launchSide, ImpactCallback onImpact, FinishedCallback onFinished);
  // Forgets target, record and callbacks, stops and clears the trail and hides the shot.
  void StopAndHide();

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  void ResolveImpact();
  void Finish();
  void ApplyColour(Engine::Rgba colour);

  Engine::Ref<Engine::MeshRenderer> projectileRenderer;
  Engine::Ref<Engine::TrailRenderer> projectileTrail;
  Engine::Ref<PlayerBase> target;
  std::shared_ptr<const EnemyUnitSettings> settings;
  ImpactCallback impactCallback;
  FinishedCallback returnCallback;
  Engine::Vec3 travelDirection;
  Engine::Vec3 intendedImpactPoint;
  float damage = 0.0f;
  float remainingLifetime = 0.0f;
  bool launched = false;
  std::uint32_t flights = 0;  // launches so far: tells a relaunch from inside the impact listener
  BattlefieldSide sourceSide = BattlefieldSide::Road;
};

}  // namespace Harrowmark
