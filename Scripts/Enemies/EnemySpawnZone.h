#pragma once
#include <vector>

#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/BattlefieldTypes.h"

namespace Harrowmark {

// One battlefield route: its side, the unit types it accepts and where enemies appear. For now
// it holds its authored values; reserving spawn and attack positions arrives with the routes.
class EnemySpawnZone : public Engine::Component {
 public:
  ENGINE_COMPONENT(EnemySpawnZone)

  static constexpr int MaximumSpawnLocations = 3;

  // Battlefield Route
  BattlefieldSide side = BattlefieldSide::Road;
  // Allowed Unit Types
  std::vector<EnemyUnitType> allowedUnitTypes;
  // Spawn Locations (Maximum 3)
  std::vector<Engine::Ref<Engine::SceneObject>> spawnLocations;

  BattlefieldSide Side() const { return side; }

  void DescribeFields(Engine::FieldVisitor& v) override;
};

}  // namespace Harrowmark
