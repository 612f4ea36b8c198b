#include "Tools/harrowmark-sim/BattleRecord.h"

#include <algorithm>

#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Data/EnemyUnitSettings.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/Weapons/WeaponController.h"

namespace Harrowmark {

namespace {

int TypeIndex(EnemyUnitType type) { return std::clamp(static_cast<int>(type), 0, UnitTypeCount - 1); }
int SideIndex(BattlefieldSide side) { return std::clamp(static_cast<int>(side), 0, SideCount - 1); }

}  // namespace

BattleRecord::BattleRecord() {
  phaseStartedAt.fill(-1.0);
  phaseClearedAt.fill(-1.0);
}

BattleObserver::BattleObserver(BattleRecord& r) : record(r) {
  enemyScratch.reserve(64);
  shotScratch.reserve(64);
  landed.reserve(64);
}

void BattleObserver::AfterFrame(Engine::World& world) {
  Engine::Scene& scene = world.GetScene();
  auto* manager = scene.FindComponent<GameManager>();
  if (!manager) return;
  const double now = world.GetTime().gameTime;
  if (manager->State() == GameState::Playing || manager->State() == GameState::GameOver) record.seconds = now;

  // Phases: a phase is cleared when the next one begins.
  const int phase = manager->CurrentPhase();
  if (phase > record.phaseReached) {
    for (int p = std::max(1, record.phaseReached); p < phase; ++p)
      if (p <= RecordedPhases && record.phaseClearedAt[static_cast<std::size_t>(p)] < 0.0)
        record.phaseClearedAt[static_cast<std::size_t>(p)] = now;
    if (phase <= RecordedPhases) record.phaseStartedAt[static_cast<std::size_t>(phase)] = now;
    record.phaseReached = phase;
  }
  record.gameOver = manager->State() == GameState::GameOver;
  record.totalKills = manager->Kills();
  record.score = manager->Score();

  float damageTaken = 0.0f;
  if (auto* base = scene.FindComponent<PlayerBase>()) {
    const float armor = base->CurrentArmor(), health = base->CurrentHealth();
    if (lastArmor >= 0.0f) {
      damageTaken += std::max(0.0f, lastArmor - armor) + std::max(0.0f, lastHealth - health);
      record.armorRestored += std::max(0.0f, armor - lastArmor);
      record.healthRestored += std::max(0.0f, health - lastHealth);
    }
    lastArmor = armor;
    lastHealth = health;
  }
  WatchEnemies(world, now);
  WatchShots(world, damageTaken);
  WatchRewards(world);
}

void BattleObserver::WatchEnemies(Engine::World& world, double now) {
  enemyScratch.clear();
  world.GetScene().FindComponents(enemyScratch, true);
  for (auto& [enemy, tracked] : enemies) tracked.seenThisFrame = false;
  for (EnemyUnit* enemy : enemyScratch) {
    if (!enemy->IsInitialized()) continue;
    auto [it, added] = enemies.try_emplace(enemy);
    Tracked& t = it->second;
    if (added) {
      t.type = TypeIndex(enemy->UnitType());
      t.bornAt = now;
      ++record.spawned[static_cast<std::size_t>(t.type)];
    }
    t.seenThisFrame = true;
    if (enemy->IsDefeated() && !t.counted) {
      t.counted = true;
      ++record.kills[static_cast<std::size_t>(t.type)];
      record.survivalSeconds[static_cast<std::size_t>(t.type)] += now - t.bornAt;
      ++record.survivalCount[static_cast<std::size_t>(t.type)];
    }
  }
  // Gone without being defeated: it left the field. Entries go before a new enemy can take
  // the same address.
  for (auto it = enemies.begin(); it != enemies.end();) {
    if (it->second.seenThisFrame) {
      ++it;
      continue;
    }
    if (!it->second.counted) {
      const auto type = static_cast<std::size_t>(it->second.type);
      ++record.escaped[type];
      record.survivalSeconds[type] += now - it->second.bornAt;
      ++record.survivalCount[type];
    }
    it = enemies.erase(it);
  }
}

// Damage the base took this frame goes to the shots that ended this frame, by their damage.
void BattleObserver::WatchShots(Engine::World& world, float damageTaken) {
  shotScratch.clear();
  world.GetScene().FindComponents(shotScratch, true);
  landed.clear();
  for (auto& [shot, s] : shots) s.seenThisFrame = false;
  for (EnemyProjectile* shot : shotScratch) {
    const bool flying = shot->IsLaunched() && shot->Object().ActiveInHierarchy();
    auto it = shots.find(shot);
    if (flying) {
      Shot& s = shots[shot];
      s.type = shot->Settings() ? TypeIndex(shot->Settings()->unitType) : 0;
      s.side = SideIndex(shot->SourceSide());
      s.damage = shot->Damage();
      s.seenThisFrame = true;
    } else if (it != shots.end()) {
      landed.push_back(shot);
    }
  }
  for (auto& [shot, s] : shots)
    if (!s.seenThisFrame && std::find(landed.begin(), landed.end(), shot) == landed.end()) landed.push_back(shot);
  float weight = 0.0f;
  for (const EnemyProjectile* shot : landed) weight += std::max(0.0f, shots[shot].damage);
  for (const EnemyProjectile* shot : landed) {
    const Shot& s = shots[shot];
    if (damageTaken > 0.0f && weight > 0.0f) {
      const double share = damageTaken * (std::max(0.0f, s.damage) / weight);
      record.damageTakenBySide[static_cast<std::size_t>(s.side)] += share;
      record.damageDealt[static_cast<std::size_t>(s.type)] += share;
    }
    shots.erase(shot);
  }
}

// Bullets only ever come back as rewards: reloading moves them from the reserve to the
// magazine and firing spends them.
void BattleObserver::WatchRewards(Engine::World& world) {
  auto* weapon = world.GetScene().FindComponent<WeaponController>();
  if (!weapon) return;
  record.shotsFired = weapon->ShotsFired();
  record.shotsHit = weapon->ShotsHit();
  const int reserve = weapon->ReserveBullets(), magazine = weapon->BulletsInMagazine();
  if (lastReserve >= 0) record.bulletsRewarded += std::max(0, (reserve + magazine) - (lastReserve + lastMagazine));
  lastReserve = reserve;
  lastMagazine = magazine;
}

}  // namespace Harrowmark
