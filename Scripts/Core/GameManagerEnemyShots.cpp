#include <algorithm>

#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyProjectile.h"

// The enemy shot pool: shots in flight and idle shots under the pool root.
namespace Harrowmark {

void GameManager::ReturnEnemyProjectile(EnemyProjectile* projectile) {
  if (!projectile) return;
  auto inFlight = std::find(activeEnemyProjectiles.begin(), activeEnemyProjectiles.end(), projectile);
  // A shot returned twice is queued once.
  if (inFlight == activeEnemyProjectiles.end()) return;
  activeEnemyProjectiles.erase(inFlight);
  projectile->StopAndHide();
  projectile->Object().SetParent(enemyProjectilePoolRoot.Get(), false);
  availableEnemyProjectiles.emplace_back(projectile);  // idle from idleHead on
}

void GameManager::ReleaseEveryEnemyProjectile() {
  // Returning edits the set, so walk a copy of it.
  std::vector<Engine::Ref<EnemyProjectile>> inFlight = activeEnemyProjectiles;
  for (const auto& projectile : inFlight) ReturnEnemyProjectile(projectile.Get());
  // Shots destroyed from outside leave empty entries behind; none is in flight any more.
  activeEnemyProjectiles.clear();
}

}  // namespace Harrowmark
