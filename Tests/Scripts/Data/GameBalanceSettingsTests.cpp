#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Resources/Resources.h"
#include "Scripts/Data/GameBalanceSettings.h"

namespace Harrowmark {
namespace {

constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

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
  for (int i = 1; i <= count; ++i) balance.phases.push_back(Phase("Phase " + std::to_string(i)));
  return balance;
}

Engine::Json Written(GameBalanceSettings& balance) {
  Engine::Json json;
  Engine::JsonFieldWriter writer(json, nullptr);
  balance.DescribeFields(writer);
  return json;
}

GameBalanceSettings Starter() {
  GameBalanceSettings balance;
  balance.ApplyStarterDefaults();
  return balance;
}

TEST(GameBalanceSettings, GetPhaseSettingsClampsToTheAuthoredList) {
  const GameBalanceSettings balance = WithPhases(4);
  const struct {
    int phaseNumber;
    int expectedIndex;
  } cases[] = {{1, 0}, {0, 0}, {-3, 0}, {IntMin, 0}, {2, 1}, {4, 3}, {5, 3}, {7, 3}, {IntMax, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(balance.GetPhaseSettings(c.phaseNumber), balance.phases[c.expectedIndex])
        << "phase " << c.phaseNumber;
  }
}

TEST(GameBalanceSettings, GetPhaseSettingsIsNoneWithoutPhasesOrForAnEmptyEntry) {
  EXPECT_EQ(GameBalanceSettings{}.GetPhaseSettings(1), nullptr);

  GameBalanceSettings balance = WithPhases(2);
  balance.phases[1] = nullptr;
  EXPECT_EQ(balance.GetPhaseSettings(9), nullptr);
  EXPECT_EQ(balance.GetPhaseSettings(1), balance.phases[0]);
}

TEST(GameBalanceSettings, EndlessMultiplierIsOneInsideTheListAndGrowsAfterIt) {
  GameBalanceSettings balance = WithPhases(4);
  for (int phase : {IntMin, -1, 0, 1, 3, 4}) {
    EXPECT_EQ(balance.GetEndlessDifficultyMultiplier(phase), 1.0f) << "phase " << phase;
  }
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(5), 1.1f);
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(6), 1.2f);
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(14), 2.0f);
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(IntMax), 1.0f + 0.1f * static_cast<float>(IntMax - 4));

  balance.endlessDifficultyPerPhase = 0.25f;
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(7), 1.75f);
  balance.endlessDifficultyPerPhase = 0.0f;
  EXPECT_EQ(balance.GetEndlessDifficultyMultiplier(40), 1.0f);

  // Without authored phases every phase counts as endless.
  EXPECT_FLOAT_EQ(GameBalanceSettings{}.GetEndlessDifficultyMultiplier(3), 1.3f);
}

TEST(GameBalanceSettings, GetEnemySettingsFindsTheFirstRecordOfTheType) {
  GameBalanceSettings balance;
  balance.enemyUnits = {nullptr, Unit(EnemyUnitType::Tank, 1.0f), Unit(EnemyUnitType::Jet),
                        Unit(EnemyUnitType::Tank, 2.0f)};
  EXPECT_EQ(balance.GetEnemySettings(EnemyUnitType::Tank), balance.enemyUnits[1]);
  EXPECT_EQ(balance.GetEnemySettings(EnemyUnitType::Jet), balance.enemyUnits[2]);
}

TEST(GameBalanceSettings, GetEnemySettingsFallsBackToTheFirstEntryWhateverItHolds) {
  GameBalanceSettings balance;
  EXPECT_EQ(balance.GetEnemySettings(EnemyUnitType::Soldier), nullptr);

  balance.enemyUnits = {Unit(EnemyUnitType::Tank), Unit(EnemyUnitType::Jet)};
  EXPECT_EQ(balance.GetEnemySettings(EnemyUnitType::Warship), balance.enemyUnits[0]);

  // An empty first entry is still the fallback: the answer is none, not the next record.
  balance.enemyUnits.insert(balance.enemyUnits.begin(), nullptr);
  EXPECT_EQ(balance.GetEnemySettings(EnemyUnitType::Warship), nullptr);
}

TEST(GameBalanceSettings, NeedsRosterUpgradeWhenContentIsStale) {
  EXPECT_FALSE(Starter().NeedsRosterUpgrade());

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
  for (int i = 0; i < GameBalanceSettings::FinalRosterSize; ++i) {
    const auto type = static_cast<EnemyUnitType>(i);
    const auto record = balance.GetEnemySettings(type);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->unitType, type) << "type " << i;
  }
  EXPECT_EQ(balance.enemyUnits.front()->unitType, EnemyUnitType::Soldier);
}

TEST(GameBalanceSettings, StarterDefaultsAgainGiveEqualContentInNewRecords) {
  GameBalanceSettings balance = Starter();
  const Engine::Json first = Written(balance);
  const std::shared_ptr<const EnemyUnitSettings> heldSoldier = balance.GetEnemySettings(EnemyUnitType::Soldier);
  const std::shared_ptr<const PhaseSettings> heldPhase = balance.GetPhaseSettings(1);

  balance.ApplyStarterDefaults();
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
  balance.enemyUnits.resize(4);
  balance.enemyUnits[1]->displayName = "Edited";
  balance.phases.push_back(nullptr);
  balance.areaBlastDamage = 1.0f;
  ASSERT_TRUE(balance.NeedsRosterUpgrade());

  balance.ApplyStarterDefaults();
  EXPECT_EQ(Written(balance), reference);
  EXPECT_FALSE(balance.NeedsRosterUpgrade());
}

// The derived columns of the reference roster, row by row.
struct DerivedRow {
  EnemyUnitType type;
  float impactShakeStrength, impactShakeDuration;
  bool explosionOnDefeat;
  float defeatExplosionSize;
  float defeatShakeStrength, defeatShakeDuration;
  bool crashes;
  float crashFall, crashForward;
  int bulletReward;
  float armorReward, healthReward;
  bool leaves;
};

TEST(GameBalanceSettings, StarterRosterDerivesShakesExplosionsAndCrashes) {
  using T = EnemyUnitType;
  const DerivedRow rows[] = {
      {T::Soldier, 0.08f, 0.08f, false, 2.0f, 0.12f, 0.12f, false, 0, 0, 0, 0, 0, false},
      {T::Tank, 0.36f, 0.28f, true, 6.975f, 0.34f, 0.28f, false, 0, 0, 0, 0, 0, false},
      {T::SupplyCarrier, 0.08f, 0.08f, false, 2.0f, 0.12f, 0.12f, false, 0, 0, 120, 15, 8, true},
      {T::PatrolBoat, 0.08f, 0.08f, false, 2.0f, 0.12f, 0.12f, false, 0, 0, 0, 0, 0, false},
      {T::Gunboat, 0.36f, 0.28f, true, 6.2f, 0.34f, 0.28f, false, 0, 0, 0, 0, 0, false},
      {T::Warship, 0.36f, 0.28f, true, 9.3f, 0.34f, 0.28f, false, 0, 0, 0, 0, 0, false},
      {T::Bomber, 0.36f, 0.28f, true, 9.3f, 0.34f, 0.28f, true, 9, 8, 0, 0, 0, false},
      {T::Jet, 0.08f, 0.08f, true, 2.0925f, 0.12f, 0.12f, true, 9, 8, 0, 0, 0, false},
      {T::Helicopter, 0.08f, 0.08f, true, 2.0f, 0.12f, 0.12f, true, 9, 8, 0, 0, 0, false},
  };
  const GameBalanceSettings balance = Starter();
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const DerivedRow& row = rows[i];
    SCOPED_TRACE(balance.enemyUnits[i]->displayName);
    const EnemyUnitSettings& unit = *balance.enemyUnits[i];
    EXPECT_EQ(unit.unitType, row.type);
    EXPECT_FLOAT_EQ(unit.cameraShakeStrength, row.impactShakeStrength);
    EXPECT_FLOAT_EQ(unit.cameraShakeDuration, row.impactShakeDuration);
    EXPECT_EQ(unit.explosionOnDefeat, row.explosionOnDefeat);
    EXPECT_FLOAT_EQ(unit.defeatExplosionSize, row.defeatExplosionSize);
    EXPECT_FLOAT_EQ(unit.defeatCameraShakeStrength, row.defeatShakeStrength);
    EXPECT_FLOAT_EQ(unit.defeatCameraShakeDuration, row.defeatShakeDuration);
    EXPECT_EQ(unit.crashesWhenDestroyed, row.crashes);
    EXPECT_FLOAT_EQ(unit.crashFallSpeed, row.crashFall);
    EXPECT_FLOAT_EQ(unit.crashForwardSpeed, row.crashForward);
    EXPECT_EQ(unit.bulletReward, row.bulletReward);
    EXPECT_FLOAT_EQ(unit.armorReward, row.armorReward);
    EXPECT_FLOAT_EQ(unit.healthReward, row.healthReward);
    EXPECT_EQ(unit.leavesBattlefieldInsteadOfFiring, row.leaves);
    EXPECT_FLOAT_EQ(unit.secondsBeforeFiring, 3.0f);
    EXPECT_FLOAT_EQ(unit.projectileLifetime, 6.0f);
    EXPECT_FLOAT_EQ(unit.maximumCrashDuration, 5.0f);
  }
}

TEST(GameBalanceSettings, StarterRosterSpotChecks) {
  const GameBalanceSettings balance = Starter();
  const auto& soldier = *balance.GetEnemySettings(EnemyUnitType::Soldier);
  EXPECT_EQ(soldier.displayName, "Soldier");
  EXPECT_EQ(soldier.travelMode, EnemyTravelMode::Ground);
  EXPECT_EQ(soldier.scoreReward, 110);
  EXPECT_FLOAT_EQ(soldier.secondsBetweenShots, 0.85f);
  EXPECT_FLOAT_EQ(soldier.aimErrorRadius, 8.0f);
  EXPECT_EQ(soldier.modelScale, Engine::Vec3(0.8f, 1.25f, 0.8f));
  EXPECT_EQ(soldier.unitColour, Engine::Rgba(0.68f, 0.18f, 0.08f, 1.0f));

  const auto& carrier = *balance.GetEnemySettings(EnemyUnitType::SupplyCarrier);
  EXPECT_EQ(carrier.displayName, "Supply Carrier");
  EXPECT_FLOAT_EQ(carrier.attackDamage, 0.0f);
  EXPECT_FLOAT_EQ(carrier.aimErrorRadius, 0.0f);
  EXPECT_EQ(carrier.projectileColour, Engine::Rgba(1, 1, 1, 1));

  const auto& gunboat = *balance.GetEnemySettings(EnemyUnitType::Gunboat);
  EXPECT_EQ(gunboat.displayName, "Heavy Gunboat");
  EXPECT_EQ(gunboat.travelMode, EnemyTravelMode::Sea);
  EXPECT_TRUE(gunboat.heavyProjectile);
  EXPECT_FLOAT_EQ(gunboat.travelHeight, 0.0f);

  const struct {
    EnemyUnitType type;
    const char* name;
    float height;
  } air[] = {{EnemyUnitType::Bomber, "Heavy Bomber", 12.0f},
             {EnemyUnitType::Jet, "Attack Jet", 10.0f},
             {EnemyUnitType::Helicopter, "Attack Helicopter", 7.0f}};
  for (const auto& a : air) {
    const auto& unit = *balance.GetEnemySettings(a.type);
    EXPECT_EQ(unit.displayName, a.name);
    EXPECT_EQ(unit.travelMode, EnemyTravelMode::Air) << a.name;
    EXPECT_FLOAT_EQ(unit.travelHeight, a.height) << a.name;
  }
  const auto& jet = *balance.GetEnemySettings(EnemyUnitType::Jet);
  EXPECT_FLOAT_EQ(jet.movementSpeed, 8.5f);
  EXPECT_FLOAT_EQ(jet.projectileSpeed, 55.0f);
  EXPECT_EQ(jet.modelScale, Engine::Vec3(2.5f, 0.42f, 1.8f));
}

TEST(GameBalanceSettings, StarterPhasesPaceAndRewardInOrder) {
  const GameBalanceSettings balance = Starter();
  const struct {
    const char* name;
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
  for (int n = 1; n <= 4; ++n) {
    const auto& e = expected[n - 1];
    const auto& phase = *balance.GetPhaseSettings(n);
    SCOPED_TRACE(e.name);
    EXPECT_EQ(phase.displayName, e.name);
    EXPECT_EQ(phase.wavesInPhase, 3);
    EXPECT_FLOAT_EQ(phase.secondsBetweenWaves, 1.5f);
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
  EXPECT_FLOAT_EQ(balance.GetEndlessDifficultyMultiplier(6), 1.2f);
}

// The phase (from 1) in which each unit type is first weighted, or 0 when never.
int FirstWeightedPhase(const GameBalanceSettings& balance, EnemyUnitType type) {
  for (std::size_t i = 0; i < balance.phases.size(); ++i) {
    for (const auto& entry : balance.phases[i]->enemyWeights) {
      if (entry && entry->unitType == type && entry->weight > 0.0f) return static_cast<int>(i) + 1;
    }
  }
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
    EXPECT_EQ(FirstWeightedPhase(balance, f.type), f.phase) << Engine::EnumNames<T>::names[static_cast<int>(f.type)];
  }

  // List order matters to the draw, so check one mix in full.
  const std::vector<std::pair<T, float>> airRaid = {{T::Soldier, 3},    {T::Tank, 1.5f}, {T::PatrolBoat, 2},
                                                    {T::Gunboat, 1},    {T::Helicopter, 2}, {T::Jet, 1.5f},
                                                    {T::Bomber, 0.8f}, {T::SupplyCarrier, 0.7f}};
  const auto& weights = balance.phases[2]->enemyWeights;
  ASSERT_EQ(weights.size(), airRaid.size());
  for (std::size_t i = 0; i < weights.size(); ++i) {
    EXPECT_EQ(weights[i]->unitType, airRaid[i].first) << "entry " << i;
    EXPECT_FLOAT_EQ(weights[i]->weight, airRaid[i].second) << "entry " << i;
  }
  EXPECT_EQ(balance.phases[0]->enemyWeights.size(), 3u);
  EXPECT_EQ(balance.phases[1]->enemyWeights.size(), 5u);
  EXPECT_EQ(balance.phases[3]->enemyWeights.size(), 9u);
}

TEST(GameBalanceSettings, ShippedAssetHoldsExactlyTheStarterContent) {
  Engine::LogCapture log;
  Engine::Resources resources;
  const auto shipped = resources.Load<GameBalanceSettings>("Settings/GameBalanceSettings");
  ASSERT_NE(shipped, nullptr);
  for (const Engine::LogEntry& entry : log.Entries()) ADD_FAILURE() << entry.message;

  GameBalanceSettings loaded = *shipped;
  GameBalanceSettings starter = Starter();
  EXPECT_EQ(Written(loaded), Written(starter));
  EXPECT_FALSE(shipped->NeedsRosterUpgrade());
}

TEST(GameBalanceSettings, FileValuesOutsideTheLimitsAreClampedWithTheFieldNamed) {
  const Engine::Json json = Engine::Json::parse(R"({
    "endlessDifficultyPerPhase": 0.9,
    "enemyUnits": [{"unitType": "Tank", "maximumHealth": 0, "crashFallSpeed": 0}],
    "phases": [{"maximumActiveEnemies": 99, "enemyWeights": [{"unitType": "Jet", "weight": -2}]}]
  })");
  GameBalanceSettings balance;
  std::vector<std::string> errors, warnings;
  ASSERT_TRUE(Engine::LoadSettingsFromJson(balance, json, "Balance.json", nullptr, errors, warnings));

  EXPECT_FLOAT_EQ(balance.endlessDifficultyPerPhase, 0.5f);
  EXPECT_FLOAT_EQ(balance.enemyUnits[0]->maximumHealth, 1.0f);
  EXPECT_FLOAT_EQ(balance.enemyUnits[0]->crashFallSpeed, 0.0f) << "units that never crash store 0";
  EXPECT_EQ(balance.phases[0]->maximumActiveEnemies, 40);
  EXPECT_FLOAT_EQ(balance.phases[0]->enemyWeights[0]->weight, 0.0f);
  ASSERT_EQ(warnings.size(), 4u);
  for (const char* field : {"'endlessDifficultyPerPhase'", "'enemyUnits[0].maximumHealth'",
                            "'phases[0].maximumActiveEnemies'", "'phases[0].enemyWeights[0].weight'"}) {
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
      return w.find("Balance.json") != std::string::npos && w.find(field) != std::string::npos;
    })) << field;
  }
}

TEST(GameBalanceSettings, AnUnknownUnitTypeInAFileIsAnError) {
  const Engine::Json json = Engine::Json::parse(R"({"enemyUnits": [{"unitType": "Submarine"}]})");
  GameBalanceSettings balance;
  std::vector<std::string> errors, warnings;
  EXPECT_FALSE(Engine::LoadSettingsFromJson(balance, json, "Balance.json", nullptr, errors, warnings));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("enemyUnits[0].unitType"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("Submarine"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace Harrowmark
