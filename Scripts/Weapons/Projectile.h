#pragma once
#include <array>
#include <functional>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Physics/LayerSet.h"
#include "Engine/Physics/RayHit.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Weapons/WeaponHitInfo.h"

namespace Harrowmark {

// One pooled shot of the player's weapon. It flies on an exact ballistic arc, sweeps a ray
// along each frame's stretch of that arc, damages the first damageable it strikes and reports
// the impact. Its owner's colliders and trigger volumes are never struck. The weapon's pool
// owns it; it is never destroyed during play.
class Projectile : public Engine::Component {
 public:
  ENGINE_COMPONENT(Projectile)

  static constexpr std::size_t HitBufferSize = 12;

  using ImpactCallback = std::function<void(const WeaponHitInfo&)>;
  using FinishedCallback = std::function<void(Projectile*)>;

  struct LaunchSettings {
    Engine::Vec3 direction;
    float projectileDamage = 0.0f;
    float speed = 1.0f;
    float downwardGravity = 0.0f;
    float lifetime = 0.1f;
    Engine::LayerSet layers = Engine::LayerSet::Everything();
    // Colliders under this object are never struck; none means nothing is skipped.
    Engine::SceneObject* projectileOwner = nullptr;
    ImpactCallback onImpact;
    // Told when the flight ends; without one the projectile destroys its own object.
    FinishedCallback onFinished;
  };

  // Starts a flight from wherever the projectile has been placed. Negative damage and gravity
  // count as 0, a speed below 1 as 1 and a lifetime below 0.1 as 0.1.
  void Launch(const LaunchSettings& settings);
  // Ends any flight silently (no callback) and hides the projectile.
  void StopAndHide();

  bool IsLaunched() const { return launched; }
  Engine::Vec3 Velocity() const { return velocity; }
  float Damage() const { return damage; }
  float Gravity() const { return gravity; }
  float RemainingLifetime() const { return remainingLifetime; }

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;

 private:
  // The nearest struck collider along the segment, skipping the owner's; null when none.
  const Engine::RayHit* FindNearestHit(Engine::Vec3 direction, float distance);
  void HandleImpact(const Engine::RayHit& hit);
  void Finish();
  Engine::Quat Facing() const;

  std::array<Engine::RayHit, HitBufferSize> hitResults{};
  Engine::Ref<Engine::TrailRenderer> projectileTrail;
  Engine::Ref<Engine::SceneObject> ownerRoot;
  ImpactCallback impactCallback;
  FinishedCallback returnCallback;
  Engine::Vec3 velocity;
  // The heading about the vertical and the horizontal speed, both fixed at launch: gravity
  // only changes the vertical part of the velocity.
  Engine::Quat heading;
  float horizontalSpeed = 0.0f;
  Engine::LayerSet hitLayers = Engine::LayerSet::Everything();
  float damage = 0.0f;
  float gravity = 0.0f;
  float remainingLifetime = 0.0f;
  bool launched = false;
};

}  // namespace Harrowmark
