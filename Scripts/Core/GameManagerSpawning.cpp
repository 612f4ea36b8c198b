#include <algorithm>
#include <cstddef>

#include "Engine/Core/Format.h"
#include "Engine/Core/Log.h"
#include "Engine/Math/Quat.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyAttackSlot.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/Player/PlayerBase.h"

// Enemy selection and spawning: a weighted draw of the type, a route that takes it and has room,
// and, only once one is found, one copy of the shared enemy template configured for type,
// route, position and phase.
namespace Harrowmark {

namespace {

template <class E>
std::string_view NameOf(E value) {
  const auto& names = Engine::EnumNames<E>::names;
  const auto index = static_cast<std::size_t>(value);
  return index < names.size() ? names[index] : std::string_view("?");
}

}  // namespace

EnemyUnitType GameManager::SelectEnemyType(const PhaseSettings& phase, Engine::Random& random) {
  float total = 0.0f;
  for (const auto& entry : phase.enemyWeights)
    if (entry) total += std::max(0.0f, entry->weight);
  if (total <= 0.0f) return EnemyUnitType::Soldier;

  float r = total * random.Value();
  const EnemySpawnWeight* last = nullptr;
  for (const auto& entry : phase.enemyWeights) {
    if (!entry) continue;
    last = entry.get();
    r -= std::max(0.0f, entry->weight);
    if (r <= 0.0f) return entry->unitType;
  }
  // Only float rounding can leave something over after the last entry.
  return last ? last->unitType : EnemyUnitType::Soldier;
}

bool GameManager::SpawnEnemy(const std::shared_ptr<const PhaseSettings>& phase) {
  return SpawnEnemyUnit(SelectEnemyType(*phase, SharedRandom()), phase);
}

bool GameManager::SpawnEnemyUnit(EnemyUnitType unitType, const std::shared_ptr<const PhaseSettings>& phase) {
  std::shared_ptr<const EnemyUnitSettings> settings =
      balanceSettings ? balanceSettings->GetEnemySettings(unitType) : nullptr;
  candidateRoutes.clear();
  for (const auto& zone : spawnZones)
    if (EnemySpawnZone* route = zone.Get(); route && route->Allows(unitType)) candidateRoutes.push_back(route);
  Shuffle(candidateRoutes, SharedRandom());
  if (!settings || candidateRoutes.empty()) {
    Engine::Log::Warning(Engine::Format(NoRouteMessage, NameOf(unitType)));
    return false;
  }

  Engine::SceneObject* prefab = enemyTemplate.Get();
  if (!prefab || !prefab->GetComponent<EnemyUnit>()) {
    // No template carries no unit either.
    Engine::Log::Error(EnemyTemplateWithoutUnitMessage);
    return false;
  }

  // The route first, by the same search the reservation makes: a full battlefield then
  // builds no enemy only to destroy it again. Nothing runs between the search and the
  // reservation that could take the position.
  Engine::Vec3 spawnPosition = Object().Position();
  EnemyAttackSlot* reservedPosition = nullptr;
  EnemySpawnZone* chosenRoute = nullptr;
  for (EnemySpawnZone* route : candidateRoutes) {
    if (route->FindRoute(settings.get(), currentPhase, spawnPosition, reservedPosition)) {
      chosenRoute = route;
      break;
    }
  }
  if (!chosenRoute) return false;

  Engine::Scene& scene = GetScene();
  Engine::SceneObject& instance =
      scene.Instantiate(enemyTypeTemplates.For(*prefab, unitType), Object().Position(), Engine::Quat::Identity());
  EnemyUnit* enemy = instance.GetComponent<EnemyUnit>();
  if (!enemy) {
    Engine::Log::Error(EnemyTemplateWithoutUnitMessage);
    scene.Destroy(instance);
    return false;
  }
  if (!reservedPosition->Reserve(enemy)) {
    scene.Destroy(instance);
    return false;
  }

  instance.SetPosition(spawnPosition);
  instance.SetName(Engine::Format(EnemyNameFormat, NameOf(unitType), NameOf(chosenRoute->Side()), currentPhase));
  activeEnemies.emplace_back(enemy);
  enemy->Configure(this, playerBase.Get(), balanceSettings, unitType, chosenRoute->Side(), reservedPosition->Position(),
                   reservedPosition, phase, balanceSettings->GetEndlessDifficultyMultiplier(currentPhase));
  ReserveEnemyShots();
  return true;
}

void GameManager::RegisterPlacedEnemy(EnemyUnit* enemy) {
  if (!enemy) return;
  if (std::find(activeEnemies.begin(), activeEnemies.end(), enemy) != activeEnemies.end()) return;
  std::shared_ptr<const PhaseSettings> phase = CurrentPhaseSettings();
  if (!phase) return;
  activeEnemies.emplace_back(enemy);
  // A hand-placed enemy holds where it stands and counts as coming from the front.
  enemy->Configure(this, playerBase.Get(), balanceSettings, enemy->UnitType(), BattlefieldSide::Lowland,
                   enemy->Object().Position(), nullptr, phase, balanceSettings->GetEndlessDifficultyMultiplier(currentPhase));
  ReserveEnemyShots();
}

// A unit fires once per interval from its stop, and a shot flies from there to the aim disc
// around the base, at most its lifetime; a heavy shot's explosion plays for its duration from
// the moment the shot lands. So the shots and explosions a unit has in play at once are
// bounded. The pools are grown to that for the whole field (plus those still in play) here, in
// a spawn's frame, so that the frames of a full field never make one. A bound too small only
// leaves a pool to grow when one is wanted, as it always could.
void GameManager::ReserveEnemyShots() {
  // Muzzles sit a few metres off a unit's stop.
  constexpr float MuzzleReach = 10.0f;
  const auto* base = playerBase.Get();
  const Engine::SceneObject* impactTemplate = heavyImpactTemplate.Get();
  const PlaceholderExplosion* explosionTemplate =
      impactTemplate ? impactTemplate->GetComponent<PlaceholderExplosion>() : nullptr;
  std::size_t shots = enemyProjectilePool.InUseCount();
  std::size_t explosions = heavyImpactPool.InUseCount();
  for (const Engine::Ref<EnemyUnit>& held : activeEnemies) {
    const EnemyUnit* enemy = held.Get();
    if (!enemy || !enemy->IsAlive() || !enemy->UnitSettings()) continue;
    const EnemyUnitSettings& record = *enemy->UnitSettings();
    if (record.leavesBattlefieldInsteadOfFiring) continue;
    const float interval = std::max(0.1f, record.secondsBetweenShots);
    float flight = std::max(EnemyProjectile::MinimumLifetime, record.projectileLifetime);
    if (base) {
      const float reach =
          Engine::Distance(enemy->AttackStop(), base->AimPosition()) + record.aimErrorRadius + MuzzleReach;
      flight = std::min(flight, reach / std::max(1.0f, record.projectileSpeed));
    }
    shots += static_cast<std::size_t>(flight / interval) + 1;
    // An explosion starts when its shot lands, up to a flight after the shot.
    if (record.heavyProjectile && explosionTemplate)
      explosions += static_cast<std::size_t>((explosionTemplate->Duration() + flight) / interval) + 1;
  }
  while (enemyProjectilePool.CreatedCount() < shots) {
    const std::size_t made = enemyProjectilePool.CreatedCount();
    CreateEnemyProjectile();
    if (enemyProjectilePool.CreatedCount() == made) break;  // no template, or one without a shot
  }
  while (explosionTemplate && heavyImpactPool.CreatedCount() < explosions) {
    const std::size_t made = heavyImpactPool.CreatedCount();
    CreateHeavyImpact();
    if (heavyImpactPool.CreatedCount() == made) break;
  }
}

Engine::Random& GameManager::SharedRandom() { return GetWorld().GetRandom(); }

int GameManager::ActiveEnemyCount() {
  // An enemy whose object went without a report would otherwise hold its wave open for ever.
  std::erase_if(activeEnemies, [](const Engine::Ref<EnemyUnit>& enemy) { return !enemy; });
  return static_cast<int>(activeEnemies.size());
}

}  // namespace Harrowmark
