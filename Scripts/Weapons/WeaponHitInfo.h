#pragma once
#include "Engine/Math/Vec3.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Scene/Ref.h"

namespace Harrowmark {

// One impact of a player projectile, built once with all five values and then only read. The
// collider reads as absent once it has been destroyed.
class WeaponHitInfo {
 public:
  WeaponHitInfo() = default;
  WeaponHitInfo(Engine::Vec3 hitPoint, Engine::Vec3 hitNormal, Engine::Collider* struckCollider,
                bool damageableTargetHit, bool targetDefeated)
      : point(hitPoint),
        normal(hitNormal),
        collider(struckCollider),
        hitDamageableTarget(damageableTargetHit),
        targetWasDefeated(targetDefeated) {}

  Engine::Vec3 Point() const { return point; }
  Engine::Vec3 Normal() const { return normal; }
  Engine::Collider* Collider() const { return collider.Get(); }
  // A damageable was found on the struck object or an ancestor, and it took the damage.
  bool HitDamageableTarget() const { return hitDamageableTarget; }
  // The damageable is an enemy unit that reported itself defeated right after the damage.
  bool TargetWasDefeated() const { return targetWasDefeated; }

 private:
  Engine::Vec3 point;
  Engine::Vec3 normal;
  Engine::Ref<Engine::Collider> collider;
  bool hitDamageableTarget = false;
  bool targetWasDefeated = false;
};

}  // namespace Harrowmark
