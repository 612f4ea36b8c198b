#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Reflect/Asset.h"
#include "Scripts/Data/BattlefieldTypes.h"
#include "Scripts/Data/EnemySpawnWeight.h"
#include "Scripts/Data/EnemyUnitSettings.h"
#include "Scripts/Data/PhaseSettings.h"

namespace Harrowmark {

// The whole balance of a battle: the enemy roster, the authored phases, the endless growth
// after them and the area blast. Read-only during play; records are handed out by shared
// reference so enemies and shots may keep them for as long as they live.
class GameBalanceSettings : public Engine::SettingsAsset {
 public:
  ENGINE_SETTINGS(GameBalanceSettings)

  static constexpr int FinalRosterSize = 9;
  static constexpr int CurrentContentVersion = 3;

  int contentVersion = 0;
  // Entries may be empty; one record per unit type is expected.
  std::vector<std::shared_ptr<EnemyUnitSettings>> enemyUnits;
  // Phase n (counted from 1) uses element n - 1; entries may be empty.
  std::vector<std::shared_ptr<PhaseSettings>> phases;
  float endlessDifficultyPerPhase = 0.1f;
  float areaBlastDamage = 150.0f;

  std::span<const std::shared_ptr<EnemyUnitSettings>> EnemyUnits() const { return enemyUnits; }
  std::span<const std::shared_ptr<PhaseSettings>> Phases() const { return phases; }
  float AreaBlastDamage() const { return areaBlastDamage; }
  // Whether the stored content predates the current roster and phase list.
  bool NeedsRosterUpgrade() const;

  // The first record of `unitType`; failing that the roster's first entry, whatever it holds.
  std::shared_ptr<const EnemyUnitSettings> GetEnemySettings(EnemyUnitType unitType) const;
  // Phase numbers past the authored list keep the last phase; 0 or less use the first.
  std::shared_ptr<const PhaseSettings> GetPhaseSettings(int phaseNumber) const;
  // 1 inside the authored list, growing by endlessDifficultyPerPhase for each phase after it.
  float GetEndlessDifficultyMultiplier(int phaseNumber) const;

  // Replaces the content by the reference roster and phases. New records are built, so a
  // reader holding an earlier record keeps it unchanged.
  void ApplyStarterDefaults();

  void DescribeFields(Engine::FieldVisitor& v) override;

 private:
  static std::shared_ptr<EnemyUnitSettings> CreateUnit(EnemyUnitType type, const std::string& name,
                                                       EnemyTravelMode travelMode, float health, float speed,
                                                       float damage, float fireDelay, float projectileSpeed,
                                                       float aimError, float projectileSize, float impactRadius,
                                                       bool heavy, int score, Engine::Vec3 scale,
                                                       Engine::Rgba unitColour, Engine::Rgba projectileColour);
  static std::shared_ptr<EnemyUnitSettings> CreateAirUnit(EnemyUnitType type, const std::string& name, float health,
                                                          float speed, float damage, float fireDelay,
                                                          float projectileSpeed, float aimError, float projectileSize,
                                                          float impactRadius, bool heavy, int score,
                                                          Engine::Vec3 scale, Engine::Rgba unitColour,
                                                          Engine::Rgba projectileColour, float height);
  static std::shared_ptr<EnemyUnitSettings> CreateSupplyCarrier();
  static std::shared_ptr<EnemySpawnWeight> Weight(EnemyUnitType type, float value);
  static std::shared_ptr<PhaseSettings> CreatePhase(const std::string& name, int startingEnemies, int extraEnemies,
                                                    int activeLimit, float spawnDelay, float healthMultiplier,
                                                    float damageMultiplier, float speedMultiplier,
                                                    float rewardMultiplier,
                                                    std::vector<std::shared_ptr<EnemySpawnWeight>> weights,
                                                    float healthReward, float armorReward, int bullets,
                                                    int blastCharges);
};

}  // namespace Harrowmark
