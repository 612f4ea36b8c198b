/*
 * Keeps the rules of one attack position, its links to further positions and a reference to the
 * enemy holding it. Callers test style and phase with CanBeUsed before Reserve, which looks at
 * occupancy alone. Limits and links are cleaned both in Configure and on creation, so either way
 * of filling the slot ends in the same form.
 */
#include "Scripts/Enemies/EnemyAttackSlot.h"

#include <algorithm>

#include "Engine/Scene/SceneObject.h"
#include "Scripts/Enemies/EnemyUnit.h"

namespace Harrowmark {

Engine::Vec3 EnemyAttackSlot::Position() const { return Object().Position(); }

EnemyUnit* EnemyAttackSlot::OccupyingEnemy() const {
  // An occupant on its way out of the scene already counts as gone.
  EnemyUnit* enemy = occupyingEnemy.Get();
  return enemy && !enemy->IsPendingDestroy() ? enemy : nullptr;
}

bool EnemyAttackSlot::IsOccupied() const { return OccupyingEnemy() != nullptr; }

bool EnemyAttackSlot::CanBeUsed(EnemyTravelMode requestedStyle, int phaseNumber) const {
  // A slot with firstAvailablePhase 3 refuses phases 1 and 2 and stays open from 3 onward.
  return requestedStyle == movementStyle && phaseNumber >= firstAvailablePhase && !IsOccupied();
}

bool EnemyAttackSlot::Reserve(EnemyUnit* enemy) {
  // A second call by the current occupant also returns false. An occupant pending destruction does
  // not count, so a newcomer simply replaces it.
  if (!enemy || IsOccupied()) return false;
  occupyingEnemy = enemy;
  return true;
}

void EnemyAttackSlot::Release(EnemyUnit* enemy) {
  // Compares the stored reference rather than OccupyingEnemy, so an enemy already pending
  // destruction can still release. Its late call does nothing once another enemy has reserved the
  // slot.
  if (enemy && occupyingEnemy.Get() == enemy) occupyingEnemy.Reset();
}

void EnemyAttackSlot::Configure(EnemyTravelMode style, int availableFromPhase, float reservedSpacing,
                                std::span<EnemyAttackSlot* const> followingPositions) {
  movementStyle = style;
  firstAvailablePhase = std::max(MinimumPhase, availableFromPhase);
  // A spacing of 0.1 becomes 0.25; with the minimum as first argument, NaN takes it too.
  spacingRadius = std::max(MinimumSpacingRadius, reservedSpacing);
  nextPositions.assign(followingPositions.begin(), followingPositions.end());
  RemoveInvalidBranches();
}

void EnemyAttackSlot::OnCreate() {
  firstAvailablePhase = std::max(MinimumPhase, firstAvailablePhase);
  spacingRadius = std::max(MinimumSpacingRadius, spacingRadius);
  RemoveInvalidBranches();
}

void EnemyAttackSlot::RemoveInvalidBranches() {
  std::erase_if(nextPositions, [this](const Engine::Ref<EnemyAttackSlot>& next) { return !next || next == this; });
  // Going backwards, an erase shifts only entries already checked. For A, B, A, B the entries at 3
  // and 2 find earlier matches at 1 and 0 and go, leaving A, B in order.
  for (std::size_t i = nextPositions.size(); i-- > 0;) {
    auto first = std::find(nextPositions.begin(), nextPositions.end(), nextPositions[i]);
    if (static_cast<std::size_t>(first - nextPositions.begin()) < i) nextPositions.erase(nextPositions.begin() + i);
  }
}

void EnemyAttackSlot::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "movementStyle", movementStyle);
  Field(v, "firstAvailablePhase", firstAvailablePhase, Engine::Min(MinimumPhase));
  Field(v, "spacingRadius", spacingRadius, Engine::Min(MinimumSpacingRadius));
  Field(v, "nextPositions", nextPositions);
  // The occupant is run-time state: shown in the dump, never read from a file.
  if (v.WantsReadOnly()) {
    Engine::ReadOnly(v, "IsOccupied", IsOccupied());
    // Uses the same lookup as IsOccupied, so the dump never names an enemy for a slot it reports
    // as free.
    if (EnemyUnit* enemy = OccupyingEnemy()) Engine::ReadOnly(v, "occupyingEnemy", std::string_view(enemy->Object().Name()));
  }
}

}  // namespace Harrowmark
