#pragma once
#include "Engine/Reflect/Fields.h"
#include "Scripts/Data/BattlefieldTypes.h"

namespace Harrowmark {

// One entry of a phase's enemy selection; the draw treats a negative weight as 0.
struct EnemySpawnWeight {
  EnemyUnitType unitType = EnemyUnitType::Soldier;
  float weight = 1.0f;

  void DescribeFields(Engine::FieldVisitor& v) {
    Engine::Field(v, "unitType", unitType);
    Engine::Field(v, "weight", weight, Engine::Min(0));
  }
};

}  // namespace Harrowmark
