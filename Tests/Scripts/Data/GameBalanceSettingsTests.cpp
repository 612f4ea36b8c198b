/*
 * Checks the balance data that decides which enemies appear, how strong they are and how phases
 * progress. The first tests build small balances by hand to pin the lookup rules: clamped phase
 * numbers, the endless multiplier and the fallback for a unit type without a record. The next ones
 * pin the starter content, both as values in memory and against the shipped asset, and the test
 * for when stored content counts as outdated. The last two load JSON directly to separate values
 * that are clamped with a warning from values that fail the load. Whole balances are compared
 * through their JSON form, which looks at content rather than at pointers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Resources/Resources.h"
#include "Scripts/Data/GameBalanceSettings.h"

namespace Harrowmark {
namespace {

// The extreme phase numbers guard the arithmetic: subtracting 1 from IntMin to get an index would
// overflow, which is undefined for a signed int.
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

// The default aim error of 8 is above the 7 below which a roster counts as outdated, so a unit
// made without that argument does not trigger an upgrade by its aim.
std::shared_ptr<EnemyUnitSettings> Unit(EnemyUnitType type, float aimErrorRadius = 8.0f) {
  auto unit = std::make_shared<EnemyUnitSettings>();
  unit->unitType = type;
  unit->aimErrorRadius = aimErrorRadius;
  return unit;
}

std::shared_ptr<PhaseSettings> Phase(const std::string& name) {
  auto phase = std::make_shared<PhaseSettings>();
  phase->displayName = name;
  return phase;
}

GameBalanceSettings WithPhases(int count) {
  GameBalanceSettings balance;
  // Names count from 1 as phase numbers do, so "Phase 1" is at index 0.
  for (int i = 1; i <= count; ++i) balance.phases.push_back(Phase("Phase " + std::to_string(i)));
  return balance;
}

// Takes a non-const reference, so tests holding a const balance copy it first.
Engine::Json Written(GameBalanceSettings& balance) {
  Engine::Json json;
  Engine::JsonFieldWriter writer(json, nullptr);
  balance.DescribeFields(writer);
  return json;
}

// Each call yields new records, so a test may edit them through their pointers without changing
// the content another test sees.
GameBalanceSettings Starter() {
  GameBalanceSettings balance;
  balance.ApplyStarterDefaults();
  return balance;
}

TEST(GameBalanceSettings, GetPhaseSettingsClampsToTheAuthoredList) {
  const GameBalanceSettings balance = WithPhases(4);
  const struct {
    // Phase numbers start at 1: phase 2 is index 1, zero and negative numbers give index 0, and
    // anything past phase 4 stays at index 3.
    int phaseNumber;
    int expectedIndex;
  } cases[] = {{1, 0}, {0, 0}, {-3, 0}, {IntMin, 0}, {2, 1}, {4, 3}, {5, 3}, {7, 3}, {IntMax, 3}};
  for (const auto& c : cases) {
    // Compares pointers, so the result must be the very record in the list and not an equal copy.
    EXPECT_EQ(balance.GetPhaseSettings(c.phaseNumber), balance.phases[c.expectedIndex])
        << "phase " << c.phaseNumber;
  }
}

TEST(GameBalanceSettings, GetPhaseSettingsIsNoneWithoutPhasesOrForAnEmptyEntry) {
  EXPECT_EQ(GameBalanceSettings{}.GetPhaseSettings(1), nullptr);

  GameBalanceSettings balance = WithPhases(2);
  balance.phases[1] = nullptr;
  // Phase 9 clamps to the last entry, which is empty; the lookup answers none and does not step
  // back to the filled one before it.
  EXPECT_EQ(balance.GetPhaseSettings(9), nullptr);
  EXPECT_EQ(balance.GetPhaseSettings(1), balance.phases[0]);
}

TEST(GameBalanceSettings, EndlessMultiplierIsOneInsideTheListAndGrowsAfterIt) {
  GameBalanceSettings balance = WithPhases(4);
  for (int phase : {IntMin, -1, 0, 1, 3, 4}) {
    // Exact equality is meant: inside the list the result is 1 itself, with no rounding from a
    // calculation.
    EXPECT_EQ(balance.GetEndlessDifficultyMultiplier(phase), 1.0f) << "phase " << phase;
  }
  // Growth counts phases past the fourth: phase 5 is one past and gives 1 + 0.1, phase 14 is ten
  // past and gives 1 + 10 × 0.1 = 2.
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(5), 1.1f);
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(6), 1.2f);
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(14), 2.0f);
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(IntMax), 1.0f + 0.1f * static_cast<float>(IntMax - 4));

  balance.endlessDifficultyPerPhase = 0.25f;
  // Three phases past the list at 0.25 each: 1 + 3 × 0.25 = 1.75.
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(7), 1.75f);
  balance.endlessDifficultyPerPhase = 0.0f;
  EXPECT_EQ(balance.GetEndlessDifficultyMultiplier(40), 1.0f);

  // Without authored phases every phase counts as endless.
  EXPECT_FLOAT_EQ(GameBalanceSettings{}.GetEndlessDifficultyMultiplier(3), 1.3f);
}

TEST(GameBalanceSettings, GetEnemySettingsFindsTheFirstRecordOfTheType) {
  GameBalanceSettings balance;
  // Holds an empty entry ahead of the match and a second Tank after it: the search must pass over
  // the first and ignore the last.
  balance.enemyUnits = {nullptr, Unit(EnemyUnitType::Tank, 1.0f), Unit(EnemyUnitType::Jet),
                        Unit(EnemyUnitType::Tank, 2.0f)};
  EXPECT_EQ(balance.GetEnemySettings(EnemyUnitType::Tank), balance.enemyUnits[1]);
  EXPECT_EQ(balance.GetEnemySettings(EnemyUnitType::Jet), balance.enemyUnits[2]);
}

TEST(GameBalanceSettings, GetEnemySettingsFallsBackToTheFirstEntryWhateverItHolds) {
  GameBalanceSettings balance;
  EXPECT_EQ(balance.GetEnemySettings(EnemyUnitType::Soldier), nullptr);

  balance.enemyUnits = {Unit(EnemyUnitType::Tank), Unit(EnemyUnitType::Jet)};
  // No record is a Warship, so the caller gets the Tank. A result that is not null therefore does
  // not prove that the type was found.
  EXPECT_EQ(balance.GetEnemySettings(EnemyUnitType::Warship), balance.enemyUnits[0]);

  // An empty first entry is still the fallback: the answer is none, not the next record.
  balance.enemyUnits.insert(balance.enemyUnits.begin(), nullptr);
  EXPECT_EQ(balance.GetEnemySettings(EnemyUnitType::Warship), nullptr);
}

TEST(GameBalanceSettings, NeedsRosterUpgradeWhenContentIsStale) {
  // The baseline for the table below: each row changes one thing in content that needs no upgrade,
  // so a true result comes from that change.
  EXPECT_FALSE(Starter().NeedsRosterUpgrade());

  // The lambdas capture nothing and so convert to the plain function pointer in apply. Version and
  // phase count have only a lower bound, the record count must be exactly nine, and a soldier's
  // aim error must not be under 7. An empty Soldier lookup skips the aim rule.
  const struct {
    const char* change;
    void (*apply)(GameBalanceSettings&);
    bool expected;
  } cases[] = {
      {"older version", [](GameBalanceSettings& b) { b.contentVersion = 2; }, true},
      {"newer version", [](GameBalanceSettings& b) { b.contentVersion = 4; }, false},
      {"eight records", [](GameBalanceSettings& b) { b.enemyUnits.pop_back(); }, true},
      {"ten records", [](GameBalanceSettings& b) { b.enemyUnits.push_back(Unit(EnemyUnitType::Jet)); }, true},
      {"three phases", [](GameBalanceSettings& b) { b.phases.pop_back(); }, true},
      {"five phases", [](GameBalanceSettings& b) { b.phases.push_back(Phase("Extra")); }, false},
      {"soldier aim exactly 7", [](GameBalanceSettings& b) { b.enemyUnits[0]->aimErrorRadius = 7.0f; }, false},
      {"soldier aim 6.9", [](GameBalanceSettings& b) { b.enemyUnits[0]->aimErrorRadius = 6.9f; }, true},
      // The Soldier lookup falls back to the first entry, so its aim decides.
      {"no soldier, tank first with narrow aim",
       [](GameBalanceSettings& b) { b.enemyUnits[0] = Unit(EnemyUnitType::Tank, 5.0f); }, true},
      {"no soldier, empty first entry", [](GameBalanceSettings& b) { b.enemyUnits[0] = nullptr; }, false},
      {"empty entries still count toward nine",
       [](GameBalanceSettings& b) { std::fill(b.enemyUnits.begin() + 1, b.enemyUnits.end(), nullptr); }, false},
  };
  for (const auto& c : cases) {
    // Rebuilt for each row, because the changes edit records in place and would otherwise pile up.
    GameBalanceSettings balance = Starter();
    c.apply(balance);
    EXPECT_EQ(balance.NeedsRosterUpgrade(), c.expected) << c.change;
  }
  EXPECT_TRUE(GameBalanceSettings{}.NeedsRosterUpgrade());
}

TEST(GameBalanceSettings, StarterDefaultsGiveEveryTypeItsOwnRecord) {
  const GameBalanceSettings balance = Starter();
  EXPECT_EQ(balance.contentVersion, GameBalanceSettings::CurrentContentVersion);
  EXPECT_FLOAT_EQ(balance.endlessDifficultyPerPhase, 0.1f);
  EXPECT_FLOAT_EQ(balance.AreaBlastDamage(), 150.0f);
  ASSERT_EQ(balance.EnemyUnits().size(), 9u);
  ASSERT_EQ(balance.Phases().size(), 4u);
  // Walks the enum by number, which relies on the unit types running from 0 without gaps.
  for (int i = 0; i < GameBalanceSettings::FinalRosterSize; ++i) {
    const auto type = static_cast<EnemyUnitType>(i);
    const auto record = balance.GetEnemySettings(type);
    ASSERT_NE(record, nullptr);
    // The real proof that the type has a record: a missing one would have returned the first
    // entry, which is not null either.
    EXPECT_EQ(record->unitType, type) << "type " << i;
  }
  EXPECT_EQ(balance.enemyUnits.front()->unitType, EnemyUnitType::Soldier);
}

TEST(GameBalanceSettings, StarterDefaultsAgainGiveEqualContentInNewRecords) {
  GameBalanceSettings balance = Starter();
  const Engine::Json first = Written(balance);
  // Holding the old records keeps them alive after the lists are refilled. Their addresses cannot
  // be reused meanwhile, so the pointer comparisons below are reliable.
  const std::shared_ptr<const EnemyUnitSettings> heldSoldier = balance.GetEnemySettings(EnemyUnitType::Soldier);
  const std::shared_ptr<const PhaseSettings> heldPhase = balance.GetPhaseSettings(1);

  balance.ApplyStarterDefaults();
  // Same content and different pointers together show that the records were rebuilt and not just
  // left in place.
  EXPECT_EQ(Written(balance), first);
  EXPECT_NE(balance.GetEnemySettings(EnemyUnitType::Soldier), heldSoldier);
  EXPECT_NE(balance.GetPhaseSettings(1), heldPhase);

  // Edits to the new content do not reach what earlier readers hold.
  balance.enemyUnits[0]->aimErrorRadius = 1.0f;
  balance.phases[0]->startingEnemiesPerWave = 99;
  EXPECT_FLOAT_EQ(heldSoldier->aimErrorRadius, 8.0f);
  EXPECT_EQ(heldPhase->startingEnemiesPerWave, 7);
}

TEST(GameBalanceSettings, StarterDefaultsReplaceEditedContent) {
  GameBalanceSettings balance = Starter();
  const Engine::Json reference = Written(balance);
  balance.contentVersion = 1;
  // Shrinks the list, while a phase is added further down, so restoring must both refill and trim
  // and not merely overwrite entries.
  balance.enemyUnits.resize(4);
  balance.enemyUnits[1]->displayName = "Edited";
  balance.phases.push_back(nullptr);
  balance.areaBlastDamage = 1.0f;
  // Confirms the edits really made the content outdated, so that the false at the end shows a
  // change.
  ASSERT_TRUE(balance.NeedsRosterUpgrade());

  balance.ApplyStarterDefaults();
  EXPECT_EQ(Written(balance), reference);
  EXPECT_FALSE(balance.NeedsRosterUpgrade());
}

// The reference roster, one row per record in roster order: the builders' arguments, the
// presentation and the values the builders derive, so every field of a record is pinned.
struct RosterRow {
  EnemyUnitType type;
  const char* name;
  EnemyTravelMode mode;
  bool heavy;
  int score;
  // Rows are filled by position, so these members must keep the order of the table's columns; two
  // swapped floats would still compile. Whole numbers such as 4 or 39 are accepted as floats
  // because they are constants that convert exactly.
  float health, speed, damage, fireDelay, shotSpeed, aimError, shotSize, impactRadius, height;
  Engine::Vec3 scale;
  Engine::Rgba unitColour, projectileColour;
  float impactShakeStrength, impactShakeDuration;
  bool explodes;
  float explosionSize;
  float defeatShakeStrength, defeatShakeDuration;
  bool crashes;
  float crashFall, crashForward;
  int bullets;
  float armour, healthReward;
  bool leaves;
};

// The pairs are compared by index, so their order counts as well as their values.
struct WeightRow {
  const char* phase;
  std::vector<std::pair<EnemyUnitType, float>> weights;
};

TEST(GameBalanceSettings, StarterContentHoldsTheReferenceRosterAndWeights) {
  using T = EnemyUnitType;
  using M = EnemyTravelMode;
  // Several columns follow from others. Heavy rows share one pair of shake settings and light rows
  // another; a unit explodes when it is heavy or flies, and the three air units are the ones that
  // crash. Explosion size matches impact radius × 1.55 but not less than 2: the Tank has 4.5 ×
  // 1.55 = 6.975, while the Helicopter's 1.2 × 1.55 = 1.86 becomes 2. The Supply Carrier alone
  // deals no damage, gives bullets, armour and health, and leaves.
  const RosterRow roster[] = {
      // type, name, mode, heavy, score, health, speed, damage, fire delay, shot speed, aim error, shot size,
      // impact radius, height, scale, unit colour, shot colour, impact shake, explodes, explosion size,
      // defeat shake, crashes, crash fall and forward speed, bullets, armour, health, leaves
      {T::Soldier, "Soldier", M::Ground, false, 110, 4, 3.6f, 5, 0.85f, 39, 8, 0.2f, 1.1f, 0,
       {0.8f, 1.25f, 0.8f}, {0.68f, 0.18f, 0.08f, 1}, {1, 0.22f, 0.08f, 1},
       0.08f, 0.08f, false, 2, 0.12f, 0.12f, false, 0, 0, 0, 0, 0, false},
      {T::Tank, "Tank", M::Ground, true, 420, 18, 2.1f, 15, 2.8f, 27, 7.5f, 0.55f, 4.5f, 0,
       {2.2f, 1.15f, 3.0f}, {0.28f, 0.35f, 0.12f, 1}, {1, 0.48f, 0.05f, 1},
       0.36f, 0.28f, true, 6.975f, 0.34f, 0.28f, false, 0, 0, 0, 0, 0, false},
      {T::SupplyCarrier, "Supply Carrier", M::Ground, false, 160, 6, 4.4f, 0, 2, 30, 0, 0.2f, 1, 0,
       {1.3f, 1.0f, 2.1f}, {0.12f, 0.68f, 0.3f, 1}, {1, 1, 1, 1},
       0.08f, 0.08f, false, 2, 0.12f, 0.12f, false, 0, 0, 120, 15, 8, true},
      {T::PatrolBoat, "Patrol Boat", M::Sea, false, 180, 7, 6.2f, 4, 0.62f, 44, 8.5f, 0.2f, 1.1f, 0,
       {1.5f, 0.55f, 2.7f}, {0.08f, 0.5f, 0.62f, 1}, {0.12f, 0.9f, 1, 1},
       0.08f, 0.08f, false, 2, 0.12f, 0.12f, false, 0, 0, 0, 0, 0, false},
      {T::Gunboat, "Heavy Gunboat", M::Sea, true, 340, 13, 3.8f, 12, 2.25f, 29, 8, 0.48f, 4, 0,
       {2.1f, 0.75f, 3.6f}, {0.05f, 0.3f, 0.52f, 1}, {0.2f, 0.72f, 1, 1},
       0.36f, 0.28f, true, 6.2f, 0.34f, 0.28f, false, 0, 0, 0, 0, 0, false},
      {T::Warship, "Warship", M::Sea, true, 700, 30, 1.7f, 20, 3.6f, 23, 9, 0.8f, 6, 0,
       {3.4f, 1.05f, 5.3f}, {0.09f, 0.18f, 0.28f, 1}, {0.42f, 0.7f, 1, 1},
       0.36f, 0.28f, true, 9.3f, 0.34f, 0.28f, false, 0, 0, 0, 0, 0, false},
      {T::Bomber, "Heavy Bomber", M::Air, true, 650, 24, 2.5f, 18, 3.2f, 25, 10, 0.75f, 6, 12,
       {3.8f, 0.75f, 2.7f}, {0.2f, 0.24f, 0.31f, 1}, {0.75f, 0.28f, 1, 1},
       0.36f, 0.28f, true, 9.3f, 0.34f, 0.28f, true, 9, 8, 0, 0, 0, false},
      {T::Jet, "Attack Jet", M::Air, false, 360, 9, 8.5f, 7, 1.15f, 55, 11, 0.2f, 1.35f, 10,
       {2.5f, 0.42f, 1.8f}, {0.22f, 0.38f, 0.68f, 1}, {0.8f, 0.2f, 1, 1},
       0.08f, 0.08f, true, 2.0925f, 0.12f, 0.12f, true, 9, 8, 0, 0, 0, false},
      {T::Helicopter, "Attack Helicopter", M::Air, false, 310, 12, 4.1f, 5, 0.72f, 41, 9, 0.22f, 1.2f, 7,
       {2.2f, 0.8f, 2.2f}, {0.12f, 0.42f, 0.28f, 1}, {0.35f, 1, 0.52f, 1},
       0.08f, 0.08f, true, 2, 0.12f, 0.12f, true, 9, 8, 0, 0, 0, false},
  };
  // A type without a weight in a phase is simply absent, not listed with 0. The rows grow from 3
  // entries to 5, 8 and 9, so the last phase includes the whole roster.
  const WeightRow phaseWeights[] = {
      {"Contact", {{T::Soldier, 5}, {T::PatrolBoat, 2}, {T::SupplyCarrier, 1}}},
      {"Armored Coast", {{T::Soldier, 4}, {T::Tank, 2}, {T::PatrolBoat, 2.5f}, {T::Gunboat, 1.5f},
                         {T::SupplyCarrier, 1}}},
      {"Air Raid", {{T::Soldier, 3}, {T::Tank, 1.5f}, {T::PatrolBoat, 2}, {T::Gunboat, 1}, {T::Helicopter, 2},
                    {T::Jet, 1.5f}, {T::Bomber, 0.8f}, {T::SupplyCarrier, 0.7f}}},
      {"All Sides", {{T::Soldier, 3}, {T::Tank, 2}, {T::SupplyCarrier, 0.8f}, {T::PatrolBoat, 2}, {T::Gunboat, 1.4f},
                     {T::Warship, 0.7f}, {T::Helicopter, 2}, {T::Jet, 1.4f}, {T::Bomber, 0.8f}}},
  };

  const GameBalanceSettings balance = Starter();
  // Must stop the test on a mismatch, because the loop indexes both lists by the same i.
  ASSERT_EQ(balance.enemyUnits.size(), std::size(roster));
  for (std::size_t i = 0; i < std::size(roster); ++i) {
    const RosterRow& row = roster[i];
    SCOPED_TRACE(row.name);
    ASSERT_NE(balance.enemyUnits[i], nullptr);
    const EnemyUnitSettings& unit = *balance.enemyUnits[i];
    EXPECT_EQ(unit.unitType, row.type);
    EXPECT_EQ(unit.displayName, row.name);
    EXPECT_EQ(unit.travelMode, row.mode);
    // Exact comparison works for these floats because they are plain literals on both sides with
    // no arithmetic between.
    EXPECT_EQ(unit.movementSpeed, row.speed);
    EXPECT_EQ(unit.travelHeight, row.height);
    // Has no column in the table because all nine records share it, as they do the projectile
    // lifetime and the longest crash time.
    EXPECT_EQ(unit.secondsBeforeFiring, 3.0f);
    EXPECT_EQ(unit.maximumHealth, row.health);
    EXPECT_EQ(unit.scoreReward, row.score);
    EXPECT_EQ(unit.bulletReward, row.bullets);
    EXPECT_EQ(unit.armorReward, row.armour);
    EXPECT_EQ(unit.healthReward, row.healthReward);
    EXPECT_EQ(unit.leavesBattlefieldInsteadOfFiring, row.leaves);
    EXPECT_EQ(unit.attackDamage, row.damage);
    EXPECT_EQ(unit.secondsBetweenShots, row.fireDelay);
    EXPECT_EQ(unit.projectileSpeed, row.shotSpeed);
    EXPECT_EQ(unit.projectileLifetime, 6.0f);
    EXPECT_EQ(unit.aimErrorRadius, row.aimError);
    EXPECT_EQ(unit.projectileSize, row.shotSize);
    EXPECT_EQ(unit.impactRadius, row.impactRadius);
    EXPECT_EQ(unit.heavyProjectile, row.heavy);
    EXPECT_EQ(unit.cameraShakeStrength, row.impactShakeStrength);
    EXPECT_EQ(unit.cameraShakeDuration, row.impactShakeDuration);
    EXPECT_EQ(unit.unitColour, row.unitColour);
    EXPECT_EQ(unit.projectileColour, row.projectileColour);
    EXPECT_EQ(unit.modelScale, row.scale);
    EXPECT_EQ(unit.explosionOnDefeat, row.explodes);
    // A product of 32-bit floats, so only near the decimal of the table.
    EXPECT_FLOAT_EQ(unit.defeatExplosionSize, row.explosionSize);
    EXPECT_EQ(unit.defeatCameraShakeStrength, row.defeatShakeStrength);
    EXPECT_EQ(unit.defeatCameraShakeDuration, row.defeatShakeDuration);
    EXPECT_EQ(unit.crashesWhenDestroyed, row.crashes);
    EXPECT_EQ(unit.crashFallSpeed, row.crashFall);
    EXPECT_EQ(unit.crashForwardSpeed, row.crashForward);
    EXPECT_EQ(unit.maximumCrashDuration, 5.0f);
  }

  ASSERT_EQ(balance.phases.size(), std::size(phaseWeights));
  for (std::size_t p = 0; p < std::size(phaseWeights); ++p) {
    const WeightRow& row = phaseWeights[p];
    SCOPED_TRACE(row.phase);
    ASSERT_NE(balance.phases[p], nullptr);
    EXPECT_EQ(balance.phases[p]->displayName, row.phase);
    const auto& weights = balance.phases[p]->enemyWeights;
    // Also catches an extra entry at the end of the list, which the loop over matching pairs would
    // not name.
    ASSERT_EQ(weights.size(), row.weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
      ASSERT_NE(weights[i], nullptr) << "entry " << i;
      EXPECT_EQ(weights[i]->unitType, row.weights[i].first) << "entry " << i;
      EXPECT_EQ(weights[i]->weight, row.weights[i].second) << "entry " << i;
    }
  }
}

TEST(GameBalanceSettings, StarterPhasesPaceAndRewardInOrder) {
  const GameBalanceSettings balance = Starter();
  const struct {
    const char* name;
    // Enemy counts for waves 1 to 3. Within a phase they climb by a fixed step: 2 in the first two
    // phases (7, 9, 11), then 3 (11, 14, 17) and 4 (14, 18, 22).
    int waves[3];
    int activeLimit;
    float spawnDelay, health, damage, speed, score, healthRestore, armorRestore;
    int bullets, blastCharges;
  } expected[] = {
      {"Contact", {7, 9, 11}, 10, 0.65f, 1.0f, 0.55f, 1.0f, 1.0f, 25, 35, 180, 1},
      {"Armored Coast", {9, 11, 13}, 13, 0.55f, 1.18f, 0.82f, 1.04f, 1.25f, 30, 45, 220, 1},
      {"Air Raid", {11, 14, 17}, 16, 0.48f, 1.35f, 0.92f, 1.08f, 1.55f, 40, 55, 280, 2},
      {"All Sides", {14, 18, 22}, 20, 0.4f, 1.55f, 1.02f, 1.12f, 1.9f, 50, 70, 350, 2},
  };
  // Counts from 1 as GetPhaseSettings does, so the matching row is n - 1.
  for (int n = 1; n <= 4; ++n) {
    const auto& e = expected[n - 1];
    const auto& phase = *balance.GetPhaseSettings(n);
    SCOPED_TRACE(e.name);
    EXPECT_EQ(phase.displayName, e.name);
    EXPECT_EQ(phase.wavesInPhase, 3);
    EXPECT_FLOAT_EQ(phase.secondsBetweenWaves, 1.5f);
    // Waves count from 1 as well: wave 1 of the first phase is the starting 7.
    for (int wave = 1; wave <= 3; ++wave) EXPECT_EQ(phase.GetEnemyCount(wave), e.waves[wave - 1]);
    EXPECT_EQ(phase.maximumActiveEnemies, e.activeLimit);
    EXPECT_FLOAT_EQ(phase.secondsBetweenSpawns, e.spawnDelay);
    EXPECT_FLOAT_EQ(phase.enemyHealthMultiplier, e.health);
    EXPECT_FLOAT_EQ(phase.enemyDamageMultiplier, e.damage);
    EXPECT_FLOAT_EQ(phase.enemySpeedMultiplier, e.speed);
    EXPECT_FLOAT_EQ(phase.scoreMultiplier, e.score);
    EXPECT_FLOAT_EQ(phase.healthRestore, e.healthRestore);
    EXPECT_FLOAT_EQ(phase.armorRestore, e.armorRestore);
    EXPECT_EQ(phase.bulletReward, e.bullets);
    EXPECT_EQ(phase.areaBlastCharges, e.blastCharges);
  }
  // Beyond the list the last phase repeats, harder each time.
  EXPECT_EQ(balance.GetPhaseSettings(6), balance.phases[3]);
  // Phase 6 is two past the four authored ones: 1 + 2 × 0.1.
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(6), 1.2f);
}

// The phase (from 1) in which each unit type is first weighted, or 0 when never.
int FirstWeightedPhase(const GameBalanceSettings& balance, EnemyUnitType type) {
  for (std::size_t i = 0; i < balance.phases.size(); ++i) {
    for (const auto& entry : balance.phases[i]->enemyWeights) {
      // An empty entry is passed over, and a weight of 0 does not count as an appearance. The
      // phase itself is used without a null check, so the balance passed in must have no empty
      // phases.
      if (entry && entry->unitType == type && entry->weight > 0.0f) return static_cast<int>(i) + 1;
    }
  }
  // Cannot be mistaken for a result, since phases are numbered from 1.
  return 0;
}

TEST(GameBalanceSettings, StarterPhasesIntroduceUnitsGradually) {
  using T = EnemyUnitType;
  const GameBalanceSettings balance = Starter();
  const struct {
    T type;
    int phase;
  } firsts[] = {{T::Soldier, 1}, {T::PatrolBoat, 1}, {T::SupplyCarrier, 1}, {T::Tank, 2},   {T::Gunboat, 2},
                {T::Helicopter, 3}, {T::Jet, 3},      {T::Bomber, 3},        {T::Warship, 4}};
  for (const auto& f : firsts) {
    // Since the search stops at the first hit, a 2 for the Tank also says that phase 1 has none.
    // The message looks the name up by enum value, so a failure names the unit type.
    EXPECT_EQ(FirstWeightedPhase(balance, f.type), f.phase) << Engine::EnumNames<T>::names[static_cast<int>(f.type)];
  }
}

TEST(GameBalanceSettings, ShippedAssetHoldsExactlyTheStarterContent) {
  // Starts before the load, so that whatever the loader reports is caught and turned into a
  // failure below.
  Engine::LogCapture log;
  Engine::Resources resources(HARROWMARK_SOURCE_ASSETS);
  const auto shipped = resources.Load<GameBalanceSettings>("Settings/GameBalanceSettings");
  ASSERT_NE(shipped, nullptr);
  for (const Engine::LogEntry& entry : log.Entries()) ADD_FAILURE() << entry.message;

  // A copy, because the loaded asset is const and Written needs a mutable reference.
  GameBalanceSettings loaded = *shipped;
  GameBalanceSettings starter = Starter();
  // Ties the file to the code: changing a starter value in one without the other fails here.
  EXPECT_EQ(Written(loaded), Written(starter));
  EXPECT_FALSE(shipped->NeedsRosterUpgrade());
}

TEST(GameBalanceSettings, FileValuesOutsideTheLimitsAreClampedWithTheFieldNamed) {
  // Four values lie outside their limits, one at each depth of nesting that the warnings have to
  // name. The crashFallSpeed of 0 is the counterexample, being low but allowed.
  const Engine::Json json = Engine::Json::parse(R"({
    "endlessDifficultyPerPhase": 0.9,
    "enemyUnits": [{"unitType": "Tank", "maximumHealth": 0, "crashFallSpeed": 0}],
    "phases": [{"maximumActiveEnemies": 99, "enemyWeights": [{"unitType": "Jet", "weight": -2}]}]
  })");
  GameBalanceSettings balance;
  std::vector<std::string> errors, warnings;
  // Clamping is not a failure: the load still succeeds and reports through the warnings list.
  ASSERT_TRUE(Engine::LoadSettingsFromJson(balance, json, "Balance.json", nullptr, errors, warnings));

  EXPECT_FLOAT_EQ(balance.endlessDifficultyPerPhase, 0.5f);
  EXPECT_FLOAT_EQ(balance.enemyUnits[0]->maximumHealth, 1.0f);
  EXPECT_FLOAT_EQ(balance.enemyUnits[0]->crashFallSpeed, 0.0f) << "units that never crash store 0";
  EXPECT_EQ(balance.phases[0]->maximumActiveEnemies, 40);
  EXPECT_FLOAT_EQ(balance.phases[0]->enemyWeights[0]->weight, 0.0f);
  // One for each clamped value and none for crashFallSpeed or for the many fields the file leaves
  // out.
  ASSERT_EQ(warnings.size(), 4u);
  // The quotes are part of the search text, so the full path with its list indices must appear and
  // not just the last field name.
  for (const char* field : {"'endlessDifficultyPerPhase'", "'enemyUnits[0].maximumHealth'",
                            "'phases[0].maximumActiveEnemies'", "'phases[0].enemyWeights[0].weight'"}) {
    // Searches all warnings, so the order in which they are reported is left open.
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
      return w.find("Balance.json") != std::string::npos && w.find(field) != std::string::npos;
    })) << field;
  }
}

TEST(GameBalanceSettings, AnUnknownUnitTypeInAFileIsAnError) {
  const Engine::Json json = Engine::Json::parse(R"({"enemyUnits": [{"unitType": "Submarine"}]})");
  GameBalanceSettings balance;
  std::vector<std::string> errors, warnings;
  // Unlike a number, an unknown name has no nearest allowed value, so the load fails instead of
  // picking a type.
  EXPECT_FALSE(Engine::LoadSettingsFromJson(balance, json, "Balance.json", nullptr, errors, warnings));
  // Stops the test if the list is empty, before errors[0] is read.
  ASSERT_EQ(errors.size(), 1u);
  // The message must give both the place in the file and the rejected word, so that whoever edits
  // the file can find it.
  EXPECT_NE(errors[0].find("enemyUnits[0].unitType"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("Submarine"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace Harrowmark
