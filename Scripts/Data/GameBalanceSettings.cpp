/*
 * Looks up enemy units and phases for the game and builds the starter content in code.
 * NeedsRosterUpgrade tells whether the loaded content is outdated, and ApplyStarterDefaults
 * replaces both lists and stamps the current version. The lookups prefer a fallback to a failure:
 * an unknown unit type gets the first unit, and a phase number past the end gets the last phase,
 * with GetEndlessDifficultyMultiplier supplying the growth from there on.
 */
#include "Scripts/Data/GameBalanceSettings.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Scripts/Data/SharedRecordList.h"

namespace Harrowmark {

namespace {

using Engine::Rgba;
using Engine::Vec3;
using Type = EnemyUnitType;

// Content older than this Soldier spread predates the wide-aim roster and must be replaced.
constexpr float UpgradedSoldierAimErrorRadius = 7.0f;
// ApplyStarterDefaults builds exactly this many phases; with fewer, its own result would be judged
// outdated.
constexpr int MinimumAuthoredPhases = 4;

}  // namespace

void GameBalanceSettings::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "contentVersion", contentVersion);
  SharedRecordList(v, "enemyUnits", enemyUnits);
  SharedRecordList(v, "phases", phases);
  // At the upper limit of 0.5, each phase beyond the authored ones adds half of the base
  // difficulty.
  Engine::Field(v, "endlessDifficultyPerPhase", endlessDifficultyPerPhase, Engine::Range(0, 0.5));
  Engine::Field(v, "areaBlastDamage", areaBlastDamage, Engine::Min(1));
}

// One sign of old content is enough. The roster must have exactly the final size, so a longer one
// also counts as old, while additional phases are accepted.
bool GameBalanceSettings::NeedsRosterUpgrade() const {
  if (contentVersion < CurrentContentVersion) return true;
  if (enemyUnits.size() != static_cast<std::size_t>(FinalRosterSize)) return true;
  if (phases.size() < static_cast<std::size_t>(MinimumAuthoredPhases)) return true;
  // The lookup falls back to the first unit, so without a Soldier record it is that unit's spread
  // which is compared below.
  const std::shared_ptr<const EnemyUnitSettings> soldier = GetEnemySettings(EnemyUnitType::Soldier);
  if (!soldier) return false;
  // A spread of exactly 7 passes, and so does the starter Soldier with 8.
  return soldier->aimErrorRadius < UpgradedSoldierAimErrorRadius;
}

// The first record of the type wins if there are duplicates, and null entries are skipped. The
// result shares ownership, so a record in use survives the replacement of the list.
std::shared_ptr<const EnemyUnitSettings> GameBalanceSettings::GetEnemySettings(EnemyUnitType unitType) const {
  for (const std::shared_ptr<EnemyUnitSettings>& unit : enemyUnits) {
    if (unit && unit->unitType == unitType) return unit;
  }
  if (enemyUnits.empty()) return nullptr;
  // The first entry is returned as it is, so the result can be null even for a list that is not
  // empty.
  return enemyUnits.front();
}

std::shared_ptr<const PhaseSettings> GameBalanceSettings::GetPhaseSettings(int phaseNumber) const {
  if (phases.empty()) return nullptr;
  // Widened so that extreme phase numbers cannot overflow on the way to the clamp.
  const std::int64_t last = static_cast<std::int64_t>(phases.size()) - 1;
  // Phase numbers start at 1. With four phases, 0 and 1 both give index 0, 4 gives index 3, and 9
  // gives index 3 again. The empty check above must come first, because clamping between 0 and -1
  // is undefined.
  const std::int64_t index = std::clamp<std::int64_t>(std::int64_t{phaseNumber} - 1, 0, last);
  return phases[static_cast<std::size_t>(index)];
}

// Growth is linear, not compounded. With four phases and 0.1 per phase, phase 4 gives 1.0, phase 5
// gives 1.1 and phase 7 gives 1.3.
float GameBalanceSettings::GetEndlessDifficultyMultiplier(int phaseNumber) const {
  const std::int64_t phasesBeyond =
      std::max<std::int64_t>(0, std::int64_t{phaseNumber} - static_cast<std::int64_t>(phases.size()));
  return 1.0f + endlessDifficultyPerPhase * static_cast<float>(phasesBeyond);
}

// Takes what differs from unit to unit and derives the rest from the heavy flag, the travel mode
// and the impact radius. Supply rewards and the leaving flag keep the record's own defaults. The
// many neighbouring floats are told apart by position alone, so a swapped pair still compiles.
std::shared_ptr<EnemyUnitSettings> GameBalanceSettings::CreateUnit(
    EnemyUnitType type, const std::string& name, EnemyTravelMode travelMode, float health, float speed, float damage,
    float fireDelay, float projectileSpeed, float aimError, float projectileSize, float impactRadius, bool heavy,
    int score, Vec3 scale, Rgba unitColour, Rgba projectileColour) {
  auto unit = std::make_shared<EnemyUnitSettings>();
  unit->unitType = type;
  unit->displayName = name;
  unit->travelMode = travelMode;
  unit->maximumHealth = health;
  unit->movementSpeed = speed;
  unit->attackDamage = damage;
  unit->secondsBetweenShots = fireDelay;
  unit->projectileSpeed = projectileSpeed;
  unit->aimErrorRadius = aimError;
  unit->projectileSize = projectileSize;
  unit->impactRadius = impactRadius;
  unit->heavyProjectile = heavy;
  unit->scoreReward = score;
  unit->modelScale = scale;
  unit->unitColour = unitColour;
  unit->projectileColour = projectileColour;

  // Height is 0 for air units too at this point; CreateAirUnit sets it afterwards.
  unit->travelHeight = 0.0f;
  unit->secondsBeforeFiring = 3.0f;
  unit->projectileLifetime = 6.0f;
  unit->maximumCrashDuration = 5.0f;

  unit->cameraShakeStrength = heavy ? 0.36f : 0.08f;
  unit->cameraShakeDuration = heavy ? 0.28f : 0.08f;
  unit->defeatCameraShakeStrength = heavy ? 0.34f : 0.12f;
  unit->defeatCameraShakeDuration = heavy ? 0.28f : 0.12f;

  const bool air = travelMode == EnemyTravelMode::Air;
  unit->crashesWhenDestroyed = air;
  // A light aircraft such as the jet explodes although it is not heavy, and a tank explodes
  // without crashing.
  unit->explosionOnDefeat = heavy || air;
  unit->crashFallSpeed = air ? 9.0f : 0.0f;
  unit->crashForwardSpeed = air ? 8.0f : 0.0f;

  // The blast grows with the impact radius but never falls below 2. The Soldier's 1.1 gives 1.705
  // and is raised to 2, the jet's 1.35 gives about 2.09, and the tank's 4.5 gives about 6.98.
  unit->defeatExplosionSize = std::max(2.0f, impactRadius * 1.55f);
  return unit;
}

std::shared_ptr<EnemyUnitSettings> GameBalanceSettings::CreateAirUnit(
    EnemyUnitType type, const std::string& name, float health, float speed, float damage, float fireDelay,
    float projectileSpeed, float aimError, float projectileSize, float impactRadius, bool heavy, int score,
    Vec3 scale, Rgba unitColour, Rgba projectileColour, float height) {
  auto unit = CreateUnit(type, name, EnemyTravelMode::Air, health, speed, damage, fireDelay, projectileSpeed,
                         aimError, projectileSize, impactRadius, heavy, score, scale, unitColour, projectileColour);
  unit->travelHeight = height;
  return unit;
}

std::shared_ptr<EnemyUnitSettings> GameBalanceSettings::CreateSupplyCarrier() {
  // The carrier leaves instead of firing, so its damage and aim error are 0. Its other weapon
  // numbers still respect the lower bounds in DescribeFields.
  auto unit = CreateUnit(Type::SupplyCarrier, "Supply Carrier", EnemyTravelMode::Ground, 6.0f, 4.4f, 0.0f, 2.0f,
                         30.0f, 0.0f, 0.2f, 1.0f, false, 160, {1.3f, 1.0f, 2.1f}, {0.12f, 0.68f, 0.3f, 1.0f},
                         {1.0f, 1.0f, 1.0f, 1.0f});
  unit->bulletReward = 120;
  unit->armorReward = 15.0f;
  unit->healthReward = 8.0f;
  unit->leavesBattlefieldInsteadOfFiring = true;
  return unit;
}

// The weights of a phase need not add up to 1: those of the first starter phase sum to 8, of which
// the Soldier's 5 is five eighths.
std::shared_ptr<EnemySpawnWeight> GameBalanceSettings::Weight(EnemyUnitType type, float value) {
  auto entry = std::make_shared<EnemySpawnWeight>();
  entry->unitType = type;
  entry->weight = value;
  return entry;
}

// Every phase made here has three waves with 1.5 seconds between them; the remaining values come
// from the arguments, again told apart by position.
std::shared_ptr<PhaseSettings> GameBalanceSettings::CreatePhase(
    const std::string& name, int startingEnemies, int extraEnemies, int activeLimit, float spawnDelay,
    float healthMultiplier, float damageMultiplier, float speedMultiplier, float rewardMultiplier,
    std::vector<std::shared_ptr<EnemySpawnWeight>> weights, float healthReward, float armorReward, int bullets,
    int blastCharges) {
  auto phase = std::make_shared<PhaseSettings>();
  phase->displayName = name;
  phase->wavesInPhase = 3;
  phase->startingEnemiesPerWave = startingEnemies;
  phase->extraEnemiesEachWave = extraEnemies;
  phase->maximumActiveEnemies = activeLimit;
  phase->secondsBetweenSpawns = spawnDelay;
  phase->secondsBetweenWaves = 1.5f;
  phase->enemyHealthMultiplier = healthMultiplier;
  phase->enemyDamageMultiplier = damageMultiplier;
  phase->enemySpeedMultiplier = speedMultiplier;
  phase->scoreMultiplier = rewardMultiplier;
  phase->enemyWeights = std::move(weights);
  phase->healthRestore = healthReward;
  phase->armorRestore = armorReward;
  phase->bulletReward = bullets;
  phase->areaBlastCharges = blastCharges;
  return phase;
}

// Discards whatever units and phases were loaded. Each list is built aside and moved in when
// complete, so an exception while building one leaves that list as it was.
void GameBalanceSettings::ApplyStarterDefaults() {
  constexpr auto Ground = EnemyTravelMode::Ground;
  constexpr auto Sea = EnemyTravelMode::Sea;

  // Soldier first: it is also the fallback of GetEnemySettings.
  std::vector<std::shared_ptr<EnemyUnitSettings>> roster;
  roster.reserve(FinalRosterSize);
  // The number of units added here must equal FinalRosterSize, or NeedsRosterUpgrade would still
  // report outdated content after this call.
  roster.push_back(CreateUnit(Type::Soldier, "Soldier", Ground, 4.0f, 3.6f, 5.0f, 0.85f, 39.0f, 8.0f, 0.2f, 1.1f,
                              false, 110, {0.8f, 1.25f, 0.8f}, {0.68f, 0.18f, 0.08f, 1.0f},
                              {1.0f, 0.22f, 0.08f, 1.0f}));
  roster.push_back(CreateUnit(Type::Tank, "Tank", Ground, 18.0f, 2.1f, 15.0f, 2.8f, 27.0f, 7.5f, 0.55f, 4.5f, true,
                              420, {2.2f, 1.15f, 3.0f}, {0.28f, 0.35f, 0.12f, 1.0f}, {1.0f, 0.48f, 0.05f, 1.0f}));
  roster.push_back(CreateSupplyCarrier());
  roster.push_back(CreateUnit(Type::PatrolBoat, "Patrol Boat", Sea, 7.0f, 6.2f, 4.0f, 0.62f, 44.0f, 8.5f, 0.2f, 1.1f,
                              false, 180, {1.5f, 0.55f, 2.7f}, {0.08f, 0.5f, 0.62f, 1.0f},
                              {0.12f, 0.9f, 1.0f, 1.0f}));
  roster.push_back(CreateUnit(Type::Gunboat, "Heavy Gunboat", Sea, 13.0f, 3.8f, 12.0f, 2.25f, 29.0f, 8.0f, 0.48f,
                              4.0f, true, 340, {2.1f, 0.75f, 3.6f}, {0.05f, 0.3f, 0.52f, 1.0f},
                              {0.2f, 0.72f, 1.0f, 1.0f}));
  roster.push_back(CreateUnit(Type::Warship, "Warship", Sea, 30.0f, 1.7f, 20.0f, 3.6f, 23.0f, 9.0f, 0.8f, 6.0f, true,
                              700, {3.4f, 1.05f, 5.3f}, {0.09f, 0.18f, 0.28f, 1.0f}, {0.42f, 0.7f, 1.0f, 1.0f}));
  roster.push_back(CreateAirUnit(Type::Bomber, "Heavy Bomber", 24.0f, 2.5f, 18.0f, 3.2f, 25.0f, 10.0f, 0.75f, 6.0f,
                                 true, 650, {3.8f, 0.75f, 2.7f}, {0.2f, 0.24f, 0.31f, 1.0f},
                                 {0.75f, 0.28f, 1.0f, 1.0f}, 12.0f));
  roster.push_back(CreateAirUnit(Type::Jet, "Attack Jet", 9.0f, 8.5f, 7.0f, 1.15f, 55.0f, 11.0f, 0.2f, 1.35f, false,
                                 360, {2.5f, 0.42f, 1.8f}, {0.22f, 0.38f, 0.68f, 1.0f}, {0.8f, 0.2f, 1.0f, 1.0f},
                                 10.0f));
  roster.push_back(CreateAirUnit(Type::Helicopter, "Attack Helicopter", 12.0f, 4.1f, 5.0f, 0.72f, 41.0f, 9.0f, 0.22f,
                                 1.2f, false, 310, {2.2f, 0.8f, 2.2f}, {0.12f, 0.42f, 0.28f, 1.0f},
                                 {0.35f, 1.0f, 0.52f, 1.0f}, 7.0f));
  enemyUnits = std::move(roster);

  std::vector<std::shared_ptr<PhaseSettings>> phaseList;
  phaseList.reserve(MinimumAuthoredPhases);
  // Counts and multipliers rise from phase to phase while the spawn delay shrinks from 0.65 to 0.4
  // seconds. Aircraft first appear in the third phase and the warship in the fourth. Each type
  // weighted here has its own unit above, so no lookup for these phases ends in the Soldier
  // fallback.
  phaseList.push_back(CreatePhase("Contact", 7, 2, 10, 0.65f, 1.0f, 0.55f, 1.0f, 1.0f,
                                  {Weight(Type::Soldier, 5.0f), Weight(Type::PatrolBoat, 2.0f),
                                   Weight(Type::SupplyCarrier, 1.0f)},
                                  25.0f, 35.0f, 180, 1));
  phaseList.push_back(CreatePhase("Armored Coast", 9, 2, 13, 0.55f, 1.18f, 0.82f, 1.04f, 1.25f,
                                  {Weight(Type::Soldier, 4.0f), Weight(Type::Tank, 2.0f),
                                   Weight(Type::PatrolBoat, 2.5f), Weight(Type::Gunboat, 1.5f),
                                   Weight(Type::SupplyCarrier, 1.0f)},
                                  30.0f, 45.0f, 220, 1));
  phaseList.push_back(CreatePhase("Air Raid", 11, 3, 16, 0.48f, 1.35f, 0.92f, 1.08f, 1.55f,
                                  {Weight(Type::Soldier, 3.0f), Weight(Type::Tank, 1.5f),
                                   Weight(Type::PatrolBoat, 2.0f), Weight(Type::Gunboat, 1.0f),
                                   Weight(Type::Helicopter, 2.0f), Weight(Type::Jet, 1.5f),
                                   Weight(Type::Bomber, 0.8f), Weight(Type::SupplyCarrier, 0.7f)},
                                  40.0f, 55.0f, 280, 2));
  phaseList.push_back(CreatePhase("All Sides", 14, 4, 20, 0.4f, 1.55f, 1.02f, 1.12f, 1.9f,
                                  {Weight(Type::Soldier, 3.0f), Weight(Type::Tank, 2.0f),
                                   Weight(Type::SupplyCarrier, 0.8f), Weight(Type::PatrolBoat, 2.0f),
                                   Weight(Type::Gunboat, 1.4f), Weight(Type::Warship, 0.7f),
                                   Weight(Type::Helicopter, 2.0f), Weight(Type::Jet, 1.4f),
                                   Weight(Type::Bomber, 0.8f)},
                                  50.0f, 70.0f, 350, 2));
  phases = std::move(phaseList);

  // Without this stamp, content loaded with an older version would still be reported as outdated.
  contentVersion = CurrentContentVersion;
  endlessDifficultyPerPhase = 0.1f;
  areaBlastDamage = 150.0f;
}

}  // namespace Harrowmark
