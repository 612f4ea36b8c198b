#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Engine/Reflect/Fields.h"
#include "Scripts/Data/EnemySpawnWeight.h"

namespace Harrowmark {

// One authored phase of a battle: its pacing, difficulty, enemy mix and completion reward.
struct PhaseSettings {
  std::string displayName = "Opening Attack";

  // Pacing
  int wavesInPhase = 3;
  int startingEnemiesPerWave = 7;
  int extraEnemiesEachWave = 2;
  int maximumActiveEnemies = 10;
  float secondsBetweenSpawns = 0.65f;
  float secondsBetweenWaves = 1.5f;

  // Difficulty multipliers
  float enemyHealthMultiplier = 1.0f;
  float enemyDamageMultiplier = 1.0f;
  float enemySpeedMultiplier = 1.0f;
  float scoreMultiplier = 1.0f;

  // Enemy selection; an entry may be empty, and the draw skips it.
  std::vector<std::shared_ptr<EnemySpawnWeight>> enemyWeights;

  // Phase completion reward
  float healthRestore = 20.0f;
  float armorRestore = 30.0f;
  int bulletReward = 150;
  int areaBlastCharges = 1;

  // Enemies of wave `waveWithinPhase` (counted from 1); waves before the first count as the
  // first, and a wave always holds at least one enemy.
  int GetEnemyCount(int waveWithinPhase) const;

  void DescribeFields(Engine::FieldVisitor& v);
};

}  // namespace Harrowmark
