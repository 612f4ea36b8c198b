#include "Scripts/Enemies/EnemySpawnZone.h"

#include "Engine/Scene/SceneObject.h"

namespace Harrowmark {

void EnemySpawnZone::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "side", side);
  Field(v, "allowedUnitTypes", allowedUnitTypes);
  Field(v, "spawnLocations", spawnLocations);
}

}  // namespace Harrowmark
