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
  activeEnemyProjectiles.emplace_back(projectile);
  projectile->Launch(
      origin, playerBase.Get(), settings, damage, sourceSide,
      [this](EnemyProjectile* shot, Engine::Vec3 impactPoint, bool hitPlayer) {
        HandleEnemyProjectileImpact(shot, impactPoint, hitPlayer);
      },
      [this](EnemyProjectile* shot) { ReturnEnemyProjectile(shot); });
  if (gameUI) gameUI->ShowIncomingAttack(sourceSide, settings->heavyProjectile);
}

EnemyProjectile* GameManager::GetEnemyProjectile() {
  if (IdleEnemyProjectileCount() == 0) CreateEnemyProjectile();
  while (IdleEnemyProjectileCount() > 0) {
    EnemyProjectile* oldest = availableEnemyProjectiles[idleHead].Get();
    availableEnemyProjectiles[idleHead].Reset();
    ++idleHead;
    // The head moves instead of the elements; once the taken part is the larger half, the
    // rest moves to the front, which reuses the list's storage.
    if (idleHead == availableEnemyProjectiles.size()) {
      availableEnemyProjectiles.clear();
      idleHead = 0;
    } else if (idleHead * 2 >= availableEnemyProjectiles.size()) {
      availableEnemyProjectiles.erase(availableEnemyProjectiles.begin(),
                                      availableEnemyProjectiles.begin() + static_cast<std::ptrdiff_t>(idleHead));
      idleHead = 0;
    }
    // A shot destroyed from outside the pool is skipped.
    if (oldest) return oldest;
  }
  return nullptr;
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
  availableEnemyProjectiles.emplace_back(projectile);
}

void GameManager::ReturnEnemyProjectile(EnemyProjectile* projectile) {
  if (!projectile) return;
  auto inFlight = std::find(activeEnemyProjectiles.begin(), activeEnemyProjectiles.end(), projectile);
  // A shot returned twice is queued once.
  if (inFlight == activeEnemyProjectiles.end()) return;
  activeEnemyProjectiles.erase(inFlight);
  projectile->StopAndHide();
  projectile->Object().SetParent(enemyProjectilePoolRoot.Get(), false);
  availableEnemyProjectiles.emplace_back(projectile);
}

void GameManager::ReleaseEveryEnemyProjectile() {
  // Returning edits the set, so walk a copy of it.
  releasingProjectiles.assign(activeEnemyProjectiles.begin(), activeEnemyProjectiles.end());
  for (const auto& projectile : releasingProjectiles) ReturnEnemyProjectile(projectile.Get());
  releasingProjectiles.clear();
  // Shots destroyed from outside leave empty entries behind; none is in flight any more.
  activeEnemyProjectiles.clear();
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
  PlaceholderExplosion* explosion = nullptr;
  while (!explosion && idleHeavyImpactHead < idleHeavyImpacts.size())
    explosion = idleHeavyImpacts[idleHeavyImpactHead++].Get();
  // The taken front goes once it is half the list, so the list never outgrows the explosions.
  if (idleHeavyImpactHead * 2 >= idleHeavyImpacts.size()) {
    idleHeavyImpacts.erase(idleHeavyImpacts.begin(), idleHeavyImpacts.begin() + static_cast<std::ptrdiff_t>(idleHeavyImpactHead));
    idleHeavyImpactHead = 0;
  }
  if (explosion) {
    explosion->Object().SetActive(true);
  } else {
    Engine::SceneObject* impactTemplate = heavyImpactTemplate.Get();
    if (!impactTemplate) return;
    Engine::SceneObject& instance =
        GetScene().Instantiate(*impactTemplate, position, Engine::Quat::Identity(), heavyImpactPoolRoot.Get());
    explosion = instance.GetComponent<PlaceholderExplosion>();
    if (!explosion) return;
    explosion->finished = [this](PlaceholderExplosion& done) {
      idleHeavyImpacts.emplace_back(&done);
    };
  }
  explosion->Play(position, colour, size);
}

}  // namespace Harrowmark
