#pragma once
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/BattlefieldTypes.h"
#include "Scripts/Data/GameBalanceSettings.h"

namespace Harrowmark {

// One enemy; the shared enemy template carries it and becomes a unit of any type by the
// record it is configured with. For now it holds its authored values only; movement, firing,
// damage and defeat arrive with the enemies.
class EnemyUnit : public Engine::Component {
 public:
  ENGINE_COMPONENT(EnemyUnit)

  // Unit Type
  EnemyUnitType unitType = EnemyUnitType::Soldier;
  Engine::AssetRef<GameBalanceSettings> balanceSettings;
  // Per-Unit Multipliers
  float healthMultiplier = 1.0f;
  float speedMultiplier = 1.0f;
  float damageMultiplier = 1.0f;
  float rewardMultiplier = 1.0f;

  EnemyUnitType UnitType() const { return unitType; }

  void DescribeFields(Engine::FieldVisitor& v) override;
};

}  // namespace Harrowmark
