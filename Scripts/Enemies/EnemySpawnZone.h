#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "Engine/Math/Vec3.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/BattlefieldTypes.h"
#include "Scripts/Data/EnemyUnitSettings.h"

namespace Engine {
class Random;
}

namespace Harrowmark {

class EnemyAttackSlot;
class EnemyUnit;

// One battlefield route: its side, the unit types it accepts, where enemies appear (up to three
// spawn locations, opened phase by phase) and the roots of its attack position tree. The route
// keeps no run-time state of its own: reservations live in the attack positions.
class EnemySpawnZone : public Engine::Component {
 public:
  ENGINE_COMPONENT(EnemySpawnZone)

  static constexpr int MaximumSpawnLocations = 3;

  // Battlefield Route
  BattlefieldSide side = BattlefieldSide::Road;
  // Allowed Unit Types
  std::vector<EnemyUnitType> allowedUnitTypes;
  // Spawn Locations (Maximum 3): phase 1 uses the first, phase 2 opens the second, phase 3 all.
  std::vector<Engine::Ref<Engine::SceneObject>> spawnLocations;
  // Attack Position Tree
  std::vector<Engine::Ref<EnemyAttackSlot>> attackTreeRoots;

  BattlefieldSide Side() const { return side; }
  std::span<const Engine::Ref<Engine::SceneObject>> SpawnLocations() const { return spawnLocations; }
  std::span<const Engine::Ref<EnemyAttackSlot>> AttackTreeRoots() const { return attackTreeRoots; }
  bool HasAttackTree() const;

  bool Allows(EnemyUnitType unitType) const;
  // Finds a spawn location open in `phaseNumber` and a free attack position that fits the unit,
  // and reserves the position for `enemy`. Always writes `spawnPosition` (the route's own
  // position when no location is open) and `reservedPosition` (none when nothing fits); true
  // only when both were found and the position is now held by `enemy`. Nothing stays reserved
  // on false.
  bool TryReserveRoute(EnemyUnit* enemy, const EnemyUnitSettings* settings, int phaseNumber,
                       Engine::Vec3& spawnPosition, EnemyAttackSlot*& reservedPosition);
  // The same search without the reservation, so a spawner can learn that a route is free
  // before it builds the enemy that will hold it: the same random draws in the same order,
  // true when both a location and a free position were found.
  bool FindRoute(const EnemyUnitSettings* settings, int phaseNumber, Engine::Vec3& spawnPosition,
                 EnemyAttackSlot*& freePosition);
  // Sets the route up in one call, for tools that build routes; the lists are cleaned.
  void Configure(BattlefieldSide battlefieldSide, std::span<Engine::SceneObject* const> locations,
                 std::span<EnemyAttackSlot* const> treeRoots, std::span<const EnemyUnitType> allowedTypes);

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  // Authored data is cleaned when the route enters the scene, as an editor would on each edit.
  void OnCreate() override;

 private:
  // Breadth-first from the roots, siblings in random order, each position examined once: the
  // first usable position with room for the unit, else the first usable one met, else none.
  EnemyAttackSlot* FindAvailablePosition(const EnemyUnitSettings* settings, int phaseNumber);
  Engine::SceneObject* GetUnlockedSpawn(int phaseNumber);
  // No absent location and at most three; no absent or repeated root; no repeated type.
  void CleanLists();
  Engine::Random& SharedRandom();

  // Reused by every search, so a spawn builds no lists once they have grown to the tree's size.
  std::vector<EnemyAttackSlot*> searchQueue;
  std::vector<EnemyAttackSlot*> searchVisited;
  std::vector<EnemyAttackSlot*> branchOrder;
  std::vector<Engine::SceneObject*> presentLocations;
};

}  // namespace Harrowmark
