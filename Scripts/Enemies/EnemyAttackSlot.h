#pragma once
#include <span>
#include <vector>

#include "Engine/Math/Vec3.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/BattlefieldTypes.h"

namespace Harrowmark {

class EnemyUnit;

// One attack position: a point from which one enemy fights. Positions form a directed graph per
// route; each lists the positions to search next when it is taken, so enemies spread outward
// instead of stacking on one spot. It holds at most one enemy, which releases it when defeated
// or destroyed; an occupant whose object has gone counts as absent, so the position is free.
class EnemyAttackSlot : public Engine::Component {
 public:
  ENGINE_COMPONENT(EnemyAttackSlot)

  static constexpr int MinimumPhase = 1;
  static constexpr float MinimumSpacingRadius = 0.25f;

  // Position Rules
  EnemyTravelMode movementStyle = EnemyTravelMode::Ground;
  int firstAvailablePhase = 1;
  float spacingRadius = 1.5f;
  // Next Branches
  std::vector<Engine::Ref<EnemyAttackSlot>> nextPositions;

  EnemyTravelMode MovementStyle() const { return movementStyle; }
  int FirstAvailablePhase() const { return firstAvailablePhase; }
  float SpacingRadius() const { return spacingRadius; }
  std::span<const Engine::Ref<EnemyAttackSlot>> NextPositions() const { return nextPositions; }
  // World position of the slot's object, read live.
  Engine::Vec3 Position() const;
  bool IsOccupied() const;
  EnemyUnit* OccupyingEnemy() const;

  // Same style, open in this phase, and free.
  bool CanBeUsed(EnemyTravelMode requestedStyle, int phaseNumber) const;
  // False for no enemy or an occupied position; the first occupant stays.
  bool Reserve(EnemyUnit* enemy);
  // Only the occupant can release the position.
  void Release(EnemyUnit* enemy);
  // Sets the slot up in one call, for tools that build trees; limits and branches are cleaned.
  void Configure(EnemyTravelMode style, int availableFromPhase, float reservedSpacing,
                 std::span<EnemyAttackSlot* const> followingPositions);

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  // Authored data is cleaned when the slot enters the scene, as an editor would on each edit.
  void OnCreate() override;

 private:
  // No absent branch, no branch to itself, no branch twice (the first occurrence stays).
  void RemoveInvalidBranches();

  Engine::Ref<EnemyUnit> occupyingEnemy;
};

}  // namespace Harrowmark
