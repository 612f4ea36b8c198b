/*
 * Answers where a new enemy appears on one route and which attack position it heads for. A search
 * walks the attack position tree breadth-first in shuffled order, then draws a spawn location from
 * those the phase has opened; the reserving variant also claims the position for the enemy. The
 * authored lists are cleaned on creation and after each setup call. The scratch lists are shared
 * by the searches, so one search must finish before the next begins. The random draws come from
 * the world's generator, so their order matters.
 */
#include "Scripts/Enemies/EnemySpawnZone.h"

#include <algorithm>
#include <utility>

#include "Engine/Core/Random.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Enemies/EnemyAttackSlot.h"
#include "Scripts/Enemies/EnemyUnit.h"

namespace Harrowmark {

namespace {

// The first occurrence of every element stays, and the survivors keep their order.
template <class T>
void RemoveDuplicates(std::vector<T>& list) {
  // Walking from the back means an erase shifts only elements already examined. In A, B, A the
  // last A finds its first match at index 0, below 2, and is erased.
  for (std::size_t i = list.size(); i-- > 0;) {
    auto first = std::find(list.begin(), list.end(), list[i]);
    if (static_cast<std::size_t>(first - list.begin()) < i) list.erase(list.begin() + i);
  }
}

// Fisher-Yates: each index from the end swaps with one drawn from [0, i].
template <class T>
void Shuffle(std::vector<T>& list, Engine::Random& random) {
  for (std::size_t i = list.size(); i-- > 1;) {
    std::size_t j = static_cast<std::size_t>(random.Range(0, static_cast<int>(i) + 1));
    std::swap(list[i], list[j]);
  }
}

// The room a unit needs around its position: its larger horizontal extent, a little over half.
float Footprint(const EnemyUnitSettings& settings) {
  // A model scaled 2 wide and 5 long needs 5 * 0.58 = 2.9.
  return std::max(settings.modelScale.x, settings.modelScale.z) * 0.58f;
}

}  // namespace

// References are tested afresh because a root can vanish after the lists were cleaned.
bool EnemySpawnZone::HasAttackTree() const {
  return std::any_of(attackTreeRoots.begin(), attackTreeRoots.end(),
                     [](const Engine::Ref<EnemyAttackSlot>& root) { return static_cast<bool>(root); });
}

// An empty list accepts no type. The route search does not consult this, so the caller has to ask.
bool EnemySpawnZone::Allows(EnemyUnitType unitType) const {
  return std::find(allowedUnitTypes.begin(), allowedUnitTypes.end(), unitType) != allowedUnitTypes.end();
}

bool EnemySpawnZone::TryReserveRoute(EnemyUnit* enemy, const EnemyUnitSettings* settings, int phaseNumber,
                                     Engine::Vec3& spawnPosition, EnemyAttackSlot*& reservedPosition) {
  // The search comes first in the condition so that both outputs are written even when there is no
  // enemy to reserve for.
  if (!FindRoute(settings, phaseNumber, spawnPosition, reservedPosition) || !enemy) return false;
  return reservedPosition->Reserve(enemy);
}

bool EnemySpawnZone::FindRoute(const EnemyUnitSettings* settings, int phaseNumber, Engine::Vec3& spawnPosition,
                               EnemyAttackSlot*& freePosition) {
  // Both halves run even if the first finds nothing, which keeps the outputs defined. Swapping
  // them would change which random numbers each one receives.
  freePosition = FindAvailablePosition(settings, phaseNumber);
  Engine::SceneObject* spawn = GetUnlockedSpawn(phaseNumber);
  spawnPosition = spawn ? spawn->Position() : Object().Position();
  return spawn && freePosition;
}

void EnemySpawnZone::Configure(BattlefieldSide battlefieldSide, std::span<Engine::SceneObject* const> locations,
                               std::span<EnemyAttackSlot* const> treeRoots,
                               std::span<const EnemyUnitType> allowedTypes) {
  side = battlefieldSide;
  spawnLocations.assign(locations.begin(), locations.end());
  attackTreeRoots.assign(treeRoots.begin(), treeRoots.end());
  allowedUnitTypes.assign(allowedTypes.begin(), allowedTypes.end());
  // The spans may hold null or repeated entries; this drops them before a search can see them.
  CleanLists();
}

void EnemySpawnZone::OnCreate() { CleanLists(); }

Engine::SceneObject* EnemySpawnZone::GetUnlockedSpawn(int phaseNumber) {
  presentLocations.clear();
  // Absent locations are skipped before counting, so the rest move up: if the first is gone, phase
  // 1 uses the second.
  for (const auto& location : spawnLocations)
    if (Engine::SceneObject* present = location.Get()) presentLocations.push_back(present);
  if (presentLocations.empty()) return nullptr;
  // Phase 1 uses the first location, phase 2 the first two, phase 3 and later all three.
  int unlocked = std::clamp(phaseNumber, 1, MaximumSpawnLocations);
  // With two locations present in phase 5, min(2, 3) leaves two to draw from; phase 0 counts as
  // phase 1.
  int bound = std::min(static_cast<int>(presentLocations.size()), unlocked);
  return presentLocations[static_cast<std::size_t>(SharedRandom().Range(0, bound))];
}

EnemyAttackSlot* EnemySpawnZone::FindAvailablePosition(const EnemyUnitSettings* settings, int phaseNumber) {
  if (!settings) return nullptr;
  Engine::Random& random = SharedRandom();
  searchQueue.clear();
  searchVisited.clear();
  branchOrder.clear();
  for (const auto& root : attackTreeRoots)
    if (EnemyAttackSlot* present = root.Get()) branchOrder.push_back(present);
  Shuffle(branchOrder, random);
  searchQueue.insert(searchQueue.end(), branchOrder.begin(), branchOrder.end());

  const float footprint = Footprint(*settings);
  EnemyAttackSlot* fallback = nullptr;
  // The queue only grows at its back, so walking it by index is first in, first out.
  for (std::size_t front = 0; front < searchQueue.size(); ++front) {
    EnemyAttackSlot* position = searchQueue[front];
    // A position met again (a branch looping back) is not followed twice.
    if (std::find(searchVisited.begin(), searchVisited.end(), position) != searchVisited.end()) continue;
    searchVisited.push_back(position);

    if (position->CanBeUsed(settings->travelMode, phaseNumber)) {
      // For a footprint of 1.5, a usable position with spacing 1.0 is only remembered, and a later
      // one with 1.6 is returned at once.
      if (position->SpacingRadius() >= footprint) return position;
      if (!fallback) fallback = position;
    }
    // Taken, closed or of another style: its branches still lead outward.
    branchOrder.clear();
    for (const auto& next : position->NextPositions())
      if (EnemyAttackSlot* present = next.Get()) branchOrder.push_back(present);
    Shuffle(branchOrder, random);
    searchQueue.insert(searchQueue.end(), branchOrder.begin(), branchOrder.end());
  }
  return fallback;
}

void EnemySpawnZone::CleanLists() {
  // Absent entries go before the cut to three, so five entries with two absent still give three
  // usable locations.
  std::erase_if(spawnLocations, [](const Engine::Ref<Engine::SceneObject>& location) { return !location; });
  if (spawnLocations.size() > static_cast<std::size_t>(MaximumSpawnLocations))
    spawnLocations.resize(MaximumSpawnLocations);
  std::erase_if(attackTreeRoots, [](const Engine::Ref<EnemyAttackSlot>& root) { return !root; });
  RemoveDuplicates(attackTreeRoots);
  RemoveDuplicates(allowedUnitTypes);
}

Engine::Random& EnemySpawnZone::SharedRandom() { return GetWorld().GetRandom(); }

void EnemySpawnZone::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "side", side);
  Field(v, "allowedUnitTypes", allowedUnitTypes);
  Field(v, "spawnLocations", spawnLocations);
  Field(v, "attackTreeRoots", attackTreeRoots);
}

}  // namespace Harrowmark
