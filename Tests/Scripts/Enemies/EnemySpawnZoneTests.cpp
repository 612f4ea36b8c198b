#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "Engine/Core/Random.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Data/EnemyUnitSettings.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Enemies/EnemyAttackSlot.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/GameTypes.h"
#include "Support/TestWorld.h"

using Harrowmark::BattlefieldSide;
using Harrowmark::EnemyAttackSlot;
using Harrowmark::EnemySpawnZone;
using Harrowmark::EnemyTravelMode;
using Harrowmark::EnemyUnit;
using Harrowmark::EnemyUnitSettings;
using Harrowmark::EnemyUnitType;
using Engine::Vec3;

namespace {

// Footprints: a Soldier of the starter roster needs 0.464, a Tank 1.74.
EnemyUnitSettings Unit(EnemyTravelMode mode, Vec3 scale) {
  EnemyUnitSettings settings;
  settings.travelMode = mode;
  settings.modelScale = scale;
  return settings;
}
const EnemyUnitSettings Soldier = Unit(EnemyTravelMode::Ground, {0.8f, 1.25f, 0.8f});
const EnemyUnitSettings Tank = Unit(EnemyTravelMode::Ground, {2.2f, 1.15f, 3.0f});
const EnemyUnitSettings Helicopter = Unit(EnemyTravelMode::Air, {2.2f, 0.8f, 2.2f});

// One route at (10, 0, 0) with up to three spawn locations further out and a tree built per test.
struct EnemySpawnZoneTest : ::testing::Test {
  EnemySpawnZoneTest() {
    w.world.GetRandom().Seed(7);
    Engine::SceneObject& object = w.GetScene().CreateObject("Route");
    object.SetPosition({10.0f, 0.0f, 0.0f});
    zone = object.AddComponent<EnemySpawnZone>();
    zone->side = BattlefieldSide::Road;
    zone->allowedUnitTypes = {EnemyUnitType::Soldier, EnemyUnitType::Tank};
  }
  Engine::SceneObject* AddSpawn(Vec3 position) {
    Engine::SceneObject& spawn = w.GetScene().CreateObject("Spawn", &zone->Object());
    spawn.SetPosition(position);
    zone->spawnLocations.emplace_back(&spawn);
    return &spawn;
  }
  EnemyAttackSlot* Slot(EnemyTravelMode style, float spacing, int firstPhase = 1) {
    auto* slot = w.GetScene().CreateObject("Slot", &zone->Object()).AddComponent<EnemyAttackSlot>();
    slot->Configure(style, firstPhase, spacing, {});
    return slot;
  }
  EnemyAttackSlot* Ground(float spacing = 2.0f, int firstPhase = 1) {
    return Slot(EnemyTravelMode::Ground, spacing, firstPhase);
  }
  static void Link(EnemyAttackSlot* from, std::vector<EnemyAttackSlot*> to) {
    from->nextPositions.assign(to.begin(), to.end());
  }
  EnemyUnit* Enemy() { return w.GetScene().CreateObject("Enemy").AddComponent<EnemyUnit>(); }
  // One reservation; the caller's enemy keeps what it got.
  EnemyAttackSlot* Reserve(const EnemyUnitSettings& unit, int phase = 1, EnemyUnit* enemy = nullptr) {
    Vec3 spawn;
    EnemyAttackSlot* reserved = nullptr;
    bool ok = zone->TryReserveRoute(enemy ? enemy : Enemy(), &unit, phase, spawn, reserved);
    return ok ? reserved : nullptr;
  }

  TestSupport::TestWorld w;
  EnemySpawnZone* zone = nullptr;
};

}  // namespace

TEST_F(EnemySpawnZoneTest, ReservingHoldsThePositionForTheEnemyAndGivesTheOpenSpawnLocation) {
  Engine::SceneObject* first = AddSpawn({60.0f, 0.0f, 5.0f});
  AddSpawn({60.0f, 0.0f, 25.0f});
  EnemyAttackSlot* slot = Ground();
  zone->attackTreeRoots = {slot};
  EnemyUnit* enemy = Enemy();

  Vec3 spawn;
  EnemyAttackSlot* reserved = nullptr;
  ASSERT_TRUE(zone->TryReserveRoute(enemy, &Soldier, 1, spawn, reserved));
  EXPECT_EQ(reserved, slot);
  EXPECT_EQ(slot->OccupyingEnemy(), enemy);
  EXPECT_EQ(spawn, first->Position());

  // The only position is taken now: the route refuses and reserves nothing.
  EnemyUnit* late = Enemy();
  EXPECT_FALSE(zone->TryReserveRoute(late, &Soldier, 1, spawn, reserved));
  EXPECT_EQ(reserved, nullptr);
  EXPECT_EQ(slot->OccupyingEnemy(), enemy);
}

TEST_F(EnemySpawnZoneTest, RefusesWithoutEnemySpawnLocationOrSettingsAndReservesNothing) {
  EnemyAttackSlot* slot = Ground();
  zone->attackTreeRoots = {slot};
  Vec3 spawn;
  EnemyAttackSlot* reserved = nullptr;

  // No spawn location: the route's own position comes back, and the position stays free.
  EXPECT_FALSE(zone->TryReserveRoute(Enemy(), &Soldier, 1, spawn, reserved));
  EXPECT_EQ(spawn, (Vec3{10.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(slot->IsOccupied());

  AddSpawn({50.0f, 0.0f, 0.0f});
  EXPECT_FALSE(zone->TryReserveRoute(nullptr, &Soldier, 1, spawn, reserved));
  EXPECT_FALSE(zone->TryReserveRoute(Enemy(), nullptr, 1, spawn, reserved));
  EXPECT_EQ(reserved, nullptr);
  EXPECT_FALSE(slot->IsOccupied());
}

TEST_F(EnemySpawnZoneTest, SpawnLocationsOpenPhaseByPhase) {
  std::array<Engine::SceneObject*, 3> spawns{AddSpawn({50, 0, 0}), AddSpawn({50, 0, 10}), AddSpawn({50, 0, 20})};
  EnemyAttackSlot* slot = Ground();
  zone->attackTreeRoots = {slot};

  // Phase numbers 0 and below behave as phase 1; from phase 3 on all three are open.
  struct Case {
    int phase;
    int open;
  };
  for (Case c : {Case{-2, 1}, Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{9, 3}}) {
    std::array<int, 3> picks{};
    for (int i = 0; i < 600; ++i) {
      EnemyUnit* enemy = Enemy();
      Vec3 spawn;
      EnemyAttackSlot* reserved = nullptr;
      // The spawn position is written whether or not a position opens in that phase.
      if (zone->TryReserveRoute(enemy, &Soldier, c.phase, spawn, reserved)) reserved->Release(enemy);
      for (std::size_t k = 0; k < spawns.size(); ++k)
        if (spawn == spawns[k]->Position()) ++picks[k];
    }
    for (int k = 0; k < 3; ++k) {
      if (k < c.open) EXPECT_NEAR(picks[k], 600 / c.open, 60) << "phase " << c.phase << " location " << k;
      else EXPECT_EQ(picks[k], 0) << "phase " << c.phase << " location " << k;
    }
  }
}

TEST_F(EnemySpawnZoneTest, WithTwoLocationsLaterPhasesPickBetweenTheTwo) {
  Engine::SceneObject* first = AddSpawn({50, 0, 0});
  AddSpawn({50, 0, 10});
  zone->attackTreeRoots = {Ground()};
  int firstPicks = 0;
  for (int i = 0; i < 1000; ++i) {
    EnemyUnit* enemy = Enemy();
    Vec3 spawn;
    EnemyAttackSlot* reserved = nullptr;
    ASSERT_TRUE(zone->TryReserveRoute(enemy, &Soldier, 3, spawn, reserved));
    reserved->Release(enemy);
    if (spawn == first->Position()) ++firstPicks;
  }
  EXPECT_NEAR(firstPicks, 500, 60);
}

// Trees of the breadth-first search. Arrows are branches; [x] is occupied, (s) a spacing.
TEST_F(EnemySpawnZoneTest, SearchPrefersPositionsNearerTheRootsAndPassesThroughTakenOnes) {
  AddSpawn({50, 0, 0});
  //  [root] -> [x] -> deep
  //         -> y
  // Breadth first: y, one level down, comes before deep, whichever sibling is met first.
  EnemyAttackSlot* root = Ground();
  EnemyAttackSlot* x = Ground();
  EnemyAttackSlot* y = Ground();
  EnemyAttackSlot* deep = Ground();
  Link(root, {x, y});
  Link(x, {deep});
  zone->attackTreeRoots = {root};
  ASSERT_TRUE(root->Reserve(Enemy()));
  ASSERT_TRUE(x->Reserve(Enemy()));

  for (int i = 0; i < 20; ++i) {
    EnemyUnit* enemy = Enemy();
    ASSERT_EQ(Reserve(Soldier, 1, enemy), y);
    y->Release(enemy);
  }
  ASSERT_EQ(Reserve(Soldier), y);
  EXPECT_EQ(Reserve(Soldier), deep);
  EXPECT_EQ(Reserve(Soldier), nullptr);
}

TEST_F(EnemySpawnZoneTest, BranchesThatLoopBackEndTheSearch) {
  AddSpawn({50, 0, 0});
  //  [a] <-> [b] -> c,  c -> a,  and b lists itself twice over a
  EnemyAttackSlot* a = Ground();
  EnemyAttackSlot* b = Ground();
  EnemyAttackSlot* c = Ground();
  Link(a, {b});
  Link(b, {a, c, a});
  Link(c, {a, b});
  zone->attackTreeRoots = {a, b};
  ASSERT_TRUE(a->Reserve(Enemy()));
  ASSERT_TRUE(b->Reserve(Enemy()));

  EXPECT_EQ(Reserve(Soldier), c);
  // Everything taken: the loops still end, with nothing found.
  EXPECT_EQ(Reserve(Soldier), nullptr);
}

TEST_F(EnemySpawnZoneTest, RoomyPositionsBeatTooSmallOnesMetEarlier) {
  AddSpawn({50, 0, 0});
  //  small(0.5) -> smaller(0.3) -> roomy(1.75): a Tank (1.74) goes deep, a Soldier stays near.
  EnemyAttackSlot* small = Ground(0.5f);
  EnemyAttackSlot* smaller = Ground(0.3f);
  EnemyAttackSlot* roomy = Ground(1.75f);
  Link(small, {smaller});
  Link(smaller, {roomy});
  zone->attackTreeRoots = {small};

  EXPECT_EQ(Reserve(Tank), roomy);
  // No roomy position left: the first usable one met is the fallback.
  EXPECT_EQ(Reserve(Tank), small);
  EXPECT_EQ(Reserve(Soldier), smaller);
}

TEST_F(EnemySpawnZoneTest, PositionsOfAnotherStyleOrNotYetOpenStillLeadOnward) {
  AddSpawn({50, 0, 0});
  //  air -> closed(phase 3) -> open
  EnemyAttackSlot* air = Slot(EnemyTravelMode::Air, 3.0f);
  EnemyAttackSlot* closed = Ground(2.0f, 3);
  EnemyAttackSlot* open = Ground();
  Link(air, {closed});
  Link(closed, {open});
  zone->attackTreeRoots = {air};

  EXPECT_EQ(Reserve(Soldier, 2), open);
  EXPECT_EQ(Reserve(Soldier, 3), closed);
  EXPECT_EQ(Reserve(Helicopter, 3), air);
}

TEST_F(EnemySpawnZoneTest, SiblingsAreTriedInRandomOrder) {
  AddSpawn({50, 0, 0});
  //  root -> left, right (root taken): each is chosen about half the time.
  EnemyAttackSlot* root = Ground();
  EnemyAttackSlot* left = Ground();
  EnemyAttackSlot* right = Ground();
  Link(root, {left, right});
  zone->attackTreeRoots = {root};
  ASSERT_TRUE(root->Reserve(Enemy()));
  int leftFirst = 0;
  for (int i = 0; i < 1000; ++i) {
    EnemyUnit* enemy = Enemy();
    EnemyAttackSlot* got = Reserve(Soldier, 1, enemy);
    ASSERT_TRUE(got == left || got == right);
    if (got == left) ++leftFirst;
    got->Release(enemy);
  }
  EXPECT_NEAR(leftFirst, 500, 60);
}

TEST_F(EnemySpawnZoneTest, ConfigureCleansTheLists) {
  std::vector<Engine::SceneObject*> locations{AddSpawn({1, 0, 0}), nullptr, AddSpawn({2, 0, 0}), AddSpawn({3, 0, 0}),
                                              AddSpawn({4, 0, 0})};
  EnemyAttackSlot* a = Ground();
  EnemyAttackSlot* b = Ground();
  std::vector<EnemyAttackSlot*> roots{a, nullptr, b, a};
  std::vector<EnemyUnitType> types{EnemyUnitType::Jet, EnemyUnitType::Bomber, EnemyUnitType::Jet};
  zone->Configure(BattlefieldSide::Air, locations, roots, types);

  EXPECT_EQ(zone->Side(), BattlefieldSide::Air);
  ASSERT_EQ(zone->SpawnLocations().size(), 3u);
  EXPECT_EQ(zone->SpawnLocations()[0], locations[0]);
  EXPECT_EQ(zone->SpawnLocations()[2], locations[3]);
  ASSERT_EQ(zone->AttackTreeRoots().size(), 2u);
  EXPECT_EQ(zone->AttackTreeRoots()[0], a);
  EXPECT_EQ(zone->AttackTreeRoots()[1], b);
  EXPECT_EQ(zone->allowedUnitTypes, (std::vector<EnemyUnitType>{EnemyUnitType::Jet, EnemyUnitType::Bomber}));
  EXPECT_TRUE(zone->Allows(EnemyUnitType::Bomber));
  EXPECT_FALSE(zone->Allows(EnemyUnitType::Soldier));
  EXPECT_TRUE(zone->HasAttackTree());
}

// The shipped routes as the game loads them: spawn locations well out from the base, every
// attack position reachable from its route's roots, of a style its route takes, with its
// room clear of its neighbours' and enough of it for the largest unit of that style.
TEST(ShippedRoutes, PositionsAreReachableRoomyAndApartAndSpawnsFarOut) {
  TestSupport::TestWorld w(HARROWMARK_SOURCE_ASSETS);
  Harrowmark::RegisterGameTypes();
  const Engine::SceneObject* original = w.world.GetResources().LoadTemplate("Prefabs/EnemySpawnLocations");
  ASSERT_NE(original, nullptr);
  Engine::SceneObject& routes = w.GetScene().Instantiate(*original);
  std::vector<EnemySpawnZone*> zones;
  routes.GetComponentsInChildren(zones);
  ASSERT_EQ(zones.size(), 4u);

  // Largest footprints of the starter roster: Warship 3.074, Heavy Bomber 2.204, Tank 1.74.
  const std::map<EnemyTravelMode, float> largest{
      {EnemyTravelMode::Ground, 1.74f}, {EnemyTravelMode::Sea, 3.074f}, {EnemyTravelMode::Air, 2.204f}};
  for (EnemySpawnZone* zone : zones) {
    SCOPED_TRACE(zone->Object().Name());
    ASSERT_GE(zone->SpawnLocations().size(), 1u);
    ASSERT_LE(zone->SpawnLocations().size(), 3u);
    for (const auto& spawn : zone->SpawnLocations()) {
      const Vec3 p = spawn->Position();
      EXPECT_GE(std::sqrt(p.x * p.x + p.z * p.z), 70.0f) << "a spawn location too near the base";
    }

    std::vector<EnemyAttackSlot*> all;
    zone->Object().GetComponentsInChildren(all);
    std::set<EnemyAttackSlot*> reached;
    std::vector<EnemyAttackSlot*> open;
    for (const auto& root : zone->AttackTreeRoots()) open.push_back(root.Get());
    while (!open.empty()) {
      EnemyAttackSlot* slot = open.back();
      open.pop_back();
      if (!reached.insert(slot).second) continue;
      for (const auto& next : slot->NextPositions()) open.push_back(next.Get());
    }
    EXPECT_EQ(reached.size(), all.size());

    std::set<EnemyTravelMode> styles;
    for (EnemyAttackSlot* slot : all) {
      styles.insert(slot->MovementStyle());
      EXPECT_GE(slot->SpacingRadius(), largest.at(slot->MovementStyle()));
      const Vec3 p = slot->Position();
      const float distance = std::sqrt(p.x * p.x + p.z * p.z);
      EXPECT_GE(distance, 20.0f);
      EXPECT_LE(distance, 80.0f);
      for (EnemyAttackSlot* other : all) {
        if (other == slot || other->MovementStyle() != slot->MovementStyle()) continue;
        const Vec3 q = other->Position();
        const float apart = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.z - q.z) * (p.z - q.z));
        EXPECT_GE(apart, slot->SpacingRadius() + other->SpacingRadius());
      }
    }
    // Each route's styles are those of the units it takes, and every such unit has positions.
    for (EnemyUnitType type : zone->allowedUnitTypes) {
      Harrowmark::GameBalanceSettings starter;
      starter.ApplyStarterDefaults();
      EXPECT_TRUE(styles.count(starter.GetEnemySettings(type)->travelMode)) << static_cast<int>(type);
    }
  }
}
