#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Math/Quat.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Feedback/CameraShake.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"

// The enemy shot pool: every shot ever made is either idle (inactive, under the pool root, in
// the queue oldest first) or in flight (no parent, in the set). Nothing is destroyed in play.
namespace Harrowmark {

namespace {

// Heavy impact explosions are sized from the unit's impact radius, never below this.
constexpr float MinimumHeavyExplosionSize = 2.0f;
constexpr float HeavyExplosionSizePerImpactRadius = 1.4f;

}  // namespace

void GameManager::FireEnemyProjectile(Engine::Vec3 origin, const std::shared_ptr<const EnemyUnitSettings>& settings,
                                      BattlefieldSide sourceSide, float damage) {
  if (state != GameState::Playing || !settings) return;
  EnemyProjectile* projectile = GetEnemyProjectile();
  if (!projectile) return;
  projectile->Object().SetParent(nullptr, true);
  projectile->Launch(
      origin, playerBase.Get(), settings, damage, sourceSide,
      [this](EnemyProjectile* shot, Engine::Vec3 impactPoint, bool hitPlayer) {
        HandleEnemyProjectileImpact(shot, impactPoint, hitPlayer);
      },
      [this](EnemyProjectile* shot) { ReturnEnemyProjectile(shot); });
  if (gameUI) gameUI->ShowIncomingAttack(sourceSide, settings->heavyProjectile);
}

// Taken shots count as in flight from here on; a shot destroyed from outside is skipped.
EnemyProjectile* GameManager::GetEnemyProjectile() {
  if (IdleEnemyProjectileCount() == 0) CreateEnemyProjectile();
  return enemyProjectilePool.Take();
}

void GameManager::CreateEnemyProjectile() {
  Engine::SceneObject* prefab = enemyProjectileTemplate.Get();
  if (!prefab) return;
  Engine::SceneObject& instance = GetScene().Instantiate(*prefab, enemyProjectilePoolRoot.Get());
  instance.SetName(std::string(EnemyProjectileName));
  auto* projectile = instance.GetComponent<EnemyProjectile>();
  if (!projectile) {
    Engine::Log::Error(ProjectileTemplateWithoutShotMessage);
    GetScene().Destroy(instance);
    return;
  }
  projectile->StopAndHide();
  enemyProjectilePool.Add(*projectile);
}

void GameManager::ReturnEnemyProjectile(EnemyProjectile* projectile) {
  if (!projectile) return;
  // A shot returned twice is queued once.
  if (!enemyProjectilePool.Return(*projectile)) return;
  projectile->StopAndHide();
  projectile->Object().SetParent(enemyProjectilePoolRoot.Get(), false);
}

void GameManager::ReleaseEveryEnemyProjectile() {
  enemyProjectilePool.RecallAll([this](EnemyProjectile& projectile) { ReturnEnemyProjectile(&projectile); });
}

void GameManager::HandleEnemyProjectileImpact(EnemyProjectile* projectile, Engine::Vec3 impactPoint, bool hitPlayer) {
  if (!projectile) return;
  const std::shared_ptr<const EnemyUnitSettings>& settings = projectile->Settings();
  // Ordinary shots land without explosion, shake or vibration.
  if (!settings || !settings->heavyProjectile) return;

  PlayHeavyImpact(impactPoint, settings->projectileColour,
                  std::max(MinimumHeavyExplosionSize, settings->impactRadius * HeavyExplosionSizePerImpactRadius));
  if (cameraShake) cameraShake->Play(settings->cameraShakeStrength, settings->cameraShakeDuration);
  if (hitPlayer && GamePreferences(GetWorld()).Vibration()) GetWorld().GetDevice().Vibrate();
}

// An idle explosion when one has finished, else a new copy of the template; a template without
// an explosion is placed as it is and stays where it landed.
void GameManager::PlayHeavyImpact(Engine::Vec3 position, Engine::Rgba colour, float size) {
  PlaceholderExplosion* explosion = heavyImpactPool.Take();
  if (!explosion) {
    Engine::SceneObject* impactTemplate = heavyImpactTemplate.Get();
    if (!impactTemplate) return;
    if (!impactTemplate->GetComponent<PlaceholderExplosion>()) {
      GetScene().Instantiate(*impactTemplate, position, Engine::Quat::Identity(), heavyImpactPoolRoot.Get());
      return;
    }
    CreateHeavyImpact();
    explosion = heavyImpactPool.Take();
    if (!explosion) return;
  }
  explosion->Object().SetActive(true);
  explosion->Play(position, colour, size);
}

// A new idle explosion in the pool, hidden until it plays.
void GameManager::CreateHeavyImpact() {
  Engine::SceneObject* impactTemplate = heavyImpactTemplate.Get();
  if (!impactTemplate) return;
  Engine::SceneObject& instance = GetScene().Instantiate(*impactTemplate, heavyImpactPoolRoot.Get());
  auto* explosion = instance.GetComponent<PlaceholderExplosion>();
  if (!explosion) {
    GetScene().Destroy(instance);
    return;
  }
  instance.SetActive(false);
  explosion->finished = [this](PlaceholderExplosion& done) { heavyImpactPool.Return(done); };
  heavyImpactPool.Add(*explosion);
}

}  // namespace Harrowmark
