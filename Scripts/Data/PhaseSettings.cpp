/*
 * Works out how many enemies one wave of a phase brings and describes the phase's fields, with
 * their limits, to a field visitor. The count is calculated afresh from the authored pacing
 * numbers on each call, so nothing is cached.
 */
#include "Scripts/Data/PhaseSettings.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Scripts/Data/SharedRecordList.h"

namespace Harrowmark {

int PhaseSettings::GetEnemyCount(int waveWithinPhase) const {
  // Widened so that hand-edited extremes saturate instead of wrapping into a one-enemy wave.
  const std::int64_t laterWaves = std::max<std::int64_t>(0, std::int64_t{waveWithinPhase} - 1);
  // With the default 7 and 2, wave 3 gives 7 + 2 * 2 = 11, and waves 1 and 0 both give 7.
  const std::int64_t count = std::int64_t{startingEnemiesPerWave} + std::int64_t{extraEnemiesEachWave} * laterWaves;
  return static_cast<int>(std::clamp<std::int64_t>(count, 1, std::numeric_limits<int>::max()));
}

void PhaseSettings::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  using Engine::Min;
  Field(v, "displayName", displayName);

  Field(v, "wavesInPhase", wavesInPhase, Min(1));
  Field(v, "startingEnemiesPerWave", startingEnemiesPerWave, Min(1));
  Field(v, "extraEnemiesEachWave", extraEnemiesEachWave, Min(0));
  // GetEnemyCount does not apply this limit: with the defaults, wave 3 counts 11 enemies against
  // 10 active ones.
  Field(v, "maximumActiveEnemies", maximumActiveEnemies, Engine::Range(1, 40));
  Field(v, "secondsBetweenSpawns", secondsBetweenSpawns, Min(0.1));
  Field(v, "secondsBetweenWaves", secondsBetweenWaves, Min(0.1));

  Field(v, "enemyHealthMultiplier", enemyHealthMultiplier, Min(0.1));
  Field(v, "enemyDamageMultiplier", enemyDamageMultiplier, Min(0.1));
  Field(v, "enemySpeedMultiplier", enemySpeedMultiplier, Min(0.1));
  Field(v, "scoreMultiplier", scoreMultiplier, Min(0.1));

  // Records already in the list are visited in place, so a visitor that writes changes them for
  // every holder.
  SharedRecordList(v, "enemyWeights", enemyWeights);

  Field(v, "healthRestore", healthRestore, Min(0));
  Field(v, "armorRestore", armorRestore, Min(0));
  Field(v, "bulletReward", bulletReward, Min(0));
  Field(v, "areaBlastCharges", areaBlastCharges, Min(0));
}

}  // namespace Harrowmark
