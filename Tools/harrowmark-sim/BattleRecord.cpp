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
  // Above the most a battle holds at once, so watching never allocates.
  enemies.reserve(128);
  shots.reserve(256);
}

BattleObserver::~BattleObserver() {
  if (GameManager* manager = listening.Get()) {
    manager->EnemyDefeated.Unsubscribe(defeatedSubscription);
    manager->EnemyEscaped.Unsubscribe(escapedSubscription);
  }
}

// Kills and escapes as the game counts them: a defeated ground unit is gone in the frame it
// falls, before anything outside the frame could see it.
void BattleObserver::Listen(GameManager& manager) {
  if (listening.Get() == &manager) return;
  listening = Engine::Ref<GameManager>(&manager);
  defeatedSubscription = manager.EnemyDefeated.Subscribe([this](const EnemyUnit& e) { Finish(e, true, now); });
  escapedSubscription = manager.EnemyEscaped.Subscribe([this](const EnemyUnit& e) { Finish(e, false, now); });
}

void BattleObserver::Finish(const EnemyUnit& enemy, bool defeated, double at) {
  const auto type = static_cast<std::size_t>(TypeIndex(enemy.UnitType()));
  ++(defeated ? record.kills : record.escaped)[type];
  auto it = std::find_if(enemies.begin(), enemies.end(), [&](const Tracked& t) { return t.enemy == &enemy; });
  // A unit that fell in the frame it came is seen here first.
  if (it == enemies.end()) {
    ++record.spawned[type];
  } else {
    record.survivalSeconds[type] += at - it->bornAt;
    ++record.survivalCount[type];
    enemies.erase(it);
  }
}

// The manager's own lists, not a search of the scene: the observer runs every frame and must
// cost the battle next to nothing.
void BattleObserver::AfterFrame(Engine::World& world) {
  GameManager* manager = listening.Get();
  if (!manager) {
    manager = world.GetScene().FindComponent<GameManager>();
    if (!manager) return;
    Listen(*manager);
  }
  now = world.GetTime().gameTime;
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
  record.waveReached = std::max(record.waveReached, manager->CurrentWave());
  record.gameOver = manager->State() == GameState::GameOver;
  record.totalKills = manager->Kills();
  record.score = manager->Score();

  float damageTaken = 0.0f;
  if (const PlayerBase* base = manager->PlayerBase()) {
    const float armor = base->CurrentArmor(), health = base->CurrentHealth();
    if (lastArmor >= 0.0f) {
      damageTaken += std::max(0.0f, lastArmor - armor) + std::max(0.0f, lastHealth - health);
      record.armorRestored += std::max(0.0f, armor - lastArmor);
      record.healthRestored += std::max(0.0f, health - lastHealth);
    }
    lastArmor = armor;
    lastHealth = health;
  }
  WatchEnemies(*manager, now);
  WatchShots(*manager, damageTaken);
  WatchRewards(*manager);
}

// Units entering the field start their clock; the game's own events end it.
void BattleObserver::WatchEnemies(const GameManager& manager, double at) {
  for (Tracked& tracked : enemies) tracked.seenThisFrame = false;
  for (const Engine::Ref<EnemyUnit>& ref : manager.ActiveEnemies()) {
    const EnemyUnit* enemy = ref.Get();
    if (!enemy || !enemy->IsInitialized() || enemy->IsDefeated()) continue;
    auto it = std::find_if(enemies.begin(), enemies.end(), [&](const Tracked& t) { return t.enemy == enemy; });
    if (it == enemies.end()) {
      it = enemies.insert(enemies.end(), Tracked{enemy, TypeIndex(enemy->UnitType()), at, false});
      ++record.spawned[static_cast<std::size_t>(it->type)];
    }
    it->seenThisFrame = true;
  }
  // Gone without a report (a new game clears the field): forgotten before a new unit can take
  // the same address.
  std::erase_if(enemies, [](const Tracked& t) { return !t.seenThisFrame; });
}

// Damage the base took this frame goes to the shots that ended this frame, by their damage.
void BattleObserver::WatchShots(const GameManager& manager, float damageTaken) {
  for (Shot& s : shots) s.seenThisFrame = false;
  for (const Engine::Ref<EnemyProjectile>& ref : manager.EnemyProjectilesInFlight()) {
    const EnemyProjectile* shot = ref.Get();
    if (!shot || !shot->IsLaunched() || !shot->Object().ActiveInHierarchy()) continue;
    auto it = std::find_if(shots.begin(), shots.end(), [&](const Shot& s) { return s.shot == shot; });
    if (it == shots.end()) it = shots.insert(shots.end(), Shot{shot});
    it->type = shot->Settings() ? TypeIndex(shot->Settings()->unitType) : 0;
    it->side = SideIndex(shot->SourceSide());
    it->damage = shot->Damage();
    it->seenThisFrame = true;
  }
  float weight = 0.0f;
  for (const Shot& s : shots)
    if (!s.seenThisFrame) weight += std::max(0.0f, s.damage);
  if (damageTaken > 0.0f && weight > 0.0f)
    for (const Shot& s : shots) {
      if (s.seenThisFrame) continue;
      const double share = damageTaken * (std::max(0.0f, s.damage) / weight);
      record.damageTakenBySide[static_cast<std::size_t>(s.side)] += share;
      record.damageDealt[static_cast<std::size_t>(s.type)] += share;
    }
  std::erase_if(shots, [](const Shot& s) { return !s.seenThisFrame; });
}

// Bullets only ever come back as rewards: reloading moves them from the reserve to the
// magazine and firing spends them.
void BattleObserver::WatchRewards(const GameManager& manager) {
  const WeaponController* weapon = manager.Weapon();
  if (!weapon) return;
  record.shotsFired = weapon->ShotsFired();
  record.shotsHit = weapon->ShotsHit();
  const int reserve = weapon->ReserveBullets(), magazine = weapon->BulletsInMagazine();
  if (lastReserve >= 0) record.bulletsRewarded += std::max(0, (reserve + magazine) - (lastReserve + lastMagazine));
  lastReserve = reserve;
  lastMagazine = magazine;
}

}  // namespace Harrowmark
