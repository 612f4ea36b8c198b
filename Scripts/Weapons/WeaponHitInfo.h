#pragma once
#include <utility>

#include "Engine/Core/Ref.h"
#include "Engine/Math/Vec3.h"

namespace Engine {
class Collider;
}

namespace Harrowmark {

// One impact of a player projectile, built once with all five values and then only read.
class WeaponHitInfo {
 public:
  WeaponHitInfo() = default;
  WeaponHitInfo(Engine::Vec3 hitPoint, Engine::Vec3 hitNormal, Engine::Ref<Engine::Collider> struckCollider,
                bool damageableTargetHit, bool targetDefeated)
      : point(hitPoint),
        normal(hitNormal),
        collider(std::move(struckCollider)),
        hitDamageableTarget(damageableTargetHit),
        targetWasDefeated(targetDefeated) {}

  Engine::Vec3 Point() const { return point; }
  Engine::Vec3 Normal() const { return normal; }
  // Absent once the struck collider has been destroyed.
  Engine::Collider* Collider() const { return collider.Get(); }
  // A damageable target on the struck object or an ancestor received the damage.
  bool HitDamageableTarget() const { return hitDamageableTarget; }
  // That target is an enemy unit reporting itself defeated right after the damage.
  bool TargetWasDefeated() const { return targetWasDefeated; }

 private:
  Engine::Vec3 point;
  Engine::Vec3 normal;
  Engine::Ref<Engine::Collider> collider;
  bool hitDamageableTarget = false;
  bool targetWasDefeated = false;
};

}  // namespace Harrowmark
