#include "Scripts/Enemies/EnemyUnit.h"

namespace Harrowmark {

void EnemyUnit::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  using Engine::Min;
  Field(v, "unitType", unitType);
  Field(v, "balanceSettings", balanceSettings);
  Field(v, "healthMultiplier", healthMultiplier, Min(0.1));
  Field(v, "speedMultiplier", speedMultiplier, Min(0.1));
  Field(v, "damageMultiplier", damageMultiplier, Min(0.1));
  Field(v, "rewardMultiplier", rewardMultiplier, Min(0.1));
}

}  // namespace Harrowmark
