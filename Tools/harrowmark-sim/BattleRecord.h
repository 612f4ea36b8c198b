#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "Engine/Core/Ref.h"

namespace Engine {
class World;
}

namespace Harrowmark {

class EnemyProjectile;
class EnemyUnit;
class GameManager;

constexpr int UnitTypeCount = 9;
constexpr int SideCount = 4;
// Phases counted one by one; later endless phases are counted in the last row.
constexpr int RecordedPhases = 12;

// What one autoplayed battle did, as a designer reads it: phases reached and cleared with their
// times, kills and survival by enemy type, damage taken by route and dealt by type, accuracy
// and rewards. Filled by watching the world after each frame, as a spectator would.
struct BattleRecord {
  int variant = 0;  // position in the sweep's variants, the baseline 0
  std::uint64_t seed = 0;
  bool gameOver = false;
  double seconds = 0.0;  // game time played
  int phaseReached = 0;
  int waveReached = 0;  // counted over the whole battle
  std::array<double, RecordedPhases + 1> phaseStartedAt{};  // by phase number, -1: not reached
  std::array<double, RecordedPhases + 1> phaseClearedAt{};  // -1: not cleared
  std::array<int, UnitTypeCount> spawned{};
  std::array<int, UnitTypeCount> kills{};
  std::array<int, UnitTypeCount> escaped{};
  std::array<double, UnitTypeCount> survivalSeconds{};  // summed over the units that left the field
  std::array<int, UnitTypeCount> survivalCount{};
  std::array<double, UnitTypeCount> damageDealt{};
  std::array<double, SideCount> damageTakenBySide{};
  int totalKills = 0;  // the game's own count
  int score = 0;
  int shotsFired = 0;
  int shotsHit = 0;
  double healthRestored = 0.0;  // rewards: what went back into the base, and bullets paid
  double armorRestored = 0.0;
  int bulletsRewarded = 0;

  BattleRecord();
};

// Watches one world frame by frame and fills its record.
class BattleObserver {
 public:
  explicit BattleObserver(BattleRecord& record);
  BattleObserver(const BattleObserver&) = delete;
  BattleObserver& operator=(const BattleObserver&) = delete;
  ~BattleObserver();
  void AfterFrame(Engine::World& world);

 private:
  struct Tracked {
    const EnemyUnit* enemy = nullptr;
    int type = 0;
    double bornAt = 0.0;
    bool seenThisFrame = false;
  };
  struct Shot {
    const EnemyProjectile* shot = nullptr;
    int type = 0;
    int side = 0;
    float damage = 0.0f;
    bool seenThisFrame = false;
  };

  void Listen(GameManager& manager);
  void Finish(const EnemyUnit& enemy, bool defeated, double now);
  void WatchEnemies(const GameManager& manager, double now);
  void WatchShots(const GameManager& manager, float damageTaken);
  void WatchRewards(const GameManager& manager);

  BattleRecord& record;
  // Few at once: plain lists with room reserved beat hashing here.
  std::vector<Tracked> enemies;
  std::vector<Shot> shots;
  Engine::Ref<GameManager> listening;
  std::uint64_t defeatedSubscription = 0;
  std::uint64_t escapedSubscription = 0;
  double now = 0.0;
  float lastArmor = -1.0f;
  float lastHealth = -1.0f;
  int lastReserve = -1;
  int lastMagazine = -1;
};

}  // namespace Harrowmark
