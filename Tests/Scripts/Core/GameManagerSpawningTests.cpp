#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/Random.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Scripts/Core/GameManager.h"
#include "Support/BattleTestScene.h"

using Harrowmark::BattlefieldSide;
using Harrowmark::EnemySpawnWeight;
using Harrowmark::EnemyUnitType;
using Harrowmark::GameManager;
using Harrowmark::PhaseSettings;

namespace {

// The vector is taken by value and moved in, so a phase can be written inline from a braced list.
// The other fields keep their defaults, since selection is called here with nothing but the phase
// and a random source.
PhaseSettings Weights(std::vector<std::shared_ptr<EnemySpawnWeight>> weights) {
  PhaseSettings phase;
  phase.enemyWeights = std::move(weights);
  return phase;
}
// Weights are held through shared pointers, which is why a list can also contain a null entry; the
// selection tests use that on purpose.
std::shared_ptr<EnemySpawnWeight> W(EnemyUnitType type, float weight) {
  return std::make_shared<EnemySpawnWeight>(EnemySpawnWeight{type, weight});
}

// Enemies are told apart by a tag on their object, so a unit that is still listed in a later frame
// is not looked at twice. The callback runs before the units are defeated, which means it still
// sees them holding their attack positions.
struct GameManagerSpawningTest : ::testing::Test, TestSupport::BattleTestScene {
  // Runs frames, defeating every enemy once it has been looked at.
  template <class F>
  void EachNewEnemy(int frames, F&& look) {
    // The order is step, look, defeat. Defeating comes last in the frame so that the freed
    // positions are there for the spawn attempts of the next one. An ASSERT inside the callback
    // leaves only the callback, and the loop goes on.
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      for (Harrowmark::EnemyUnit* enemy : Enemies())
        if (!enemy->Object().CompareTag("Seen")) {
          enemy->Object().SetTag("Seen");
          look(*enemy);
        }
      DefeatAll();
    }
  }
};

}  // namespace

// The weights add up to 3 + 1 + 0 - 4 = 0 if summed blindly, so the test would fail if negative
// weights counted toward the total or if the null entry were not skipped. With Soldier at 3 and
// Tank at 1, 20000 draws should give about 15000 and 5000.
TEST(GameManagerSelection, WeightedDrawsFollowTheWeights) {
  Engine::Random random(11);
  PhaseSettings phase = Weights({W(EnemyUnitType::Soldier, 3.0f), nullptr, W(EnemyUnitType::Tank, 1.0f),
                                 W(EnemyUnitType::Jet, 0.0f), W(EnemyUnitType::Bomber, -4.0f)});
  std::map<EnemyUnitType, int> drawn;
  for (int i = 0; i < 20000; ++i) ++drawn[GameManager::SelectEnemyType(phase, random)];
  // About three soldiers to a tank; a weight of 0 or below is (all but) never drawn.
  EXPECT_NEAR(static_cast<double>(drawn[EnemyUnitType::Soldier]) / drawn[EnemyUnitType::Tank], 3.0, 0.15);
  // One stray draw is tolerated for the two weights together, because a draw may land exactly on
  // the edge of a range.
  EXPECT_LE(drawn[EnemyUnitType::Jet] + drawn[EnemyUnitType::Bomber], 1);
}

// Three ways to have nothing to draw from: an empty list, a list with only a null entry, and
// entries whose weights are zero or negative. Each must fall back to Soldier on all 200 draws.
TEST(GameManagerSelection, WithoutAnyWeightEveryDrawIsASoldier) {
  Engine::Random random(3);
  for (const PhaseSettings& phase : {Weights({}), Weights({nullptr}),
                                     Weights({W(EnemyUnitType::Tank, 0.0f), W(EnemyUnitType::Jet, -1.0f)})})
    for (int i = 0; i < 200; ++i) ASSERT_EQ(GameManager::SelectEnemyType(phase, random), EnemyUnitType::Soldier);
}

// Each round starts again from 0, 1, 2, 3, so a bias cannot be hidden by shuffling an already
// shuffled list. Index 0 is the place that is counted: 4000 rounds over four items give 1000 each,
// and the margin of 100 is more than three standard deviations (about 27).
TEST(GameManagerSelection, ShuffleMovesEveryItemToEveryPlace) {
  Engine::Random random(5);
  std::map<int, int> firstPlace;
  for (int i = 0; i < 4000; ++i) {
    std::vector<int> items{0, 1, 2, 3};
    GameManager::Shuffle(items, random);
    // A set of size 4 shows that the shuffle neither lost an item nor doubled one.
    ASSERT_EQ(std::set<int>(items.begin(), items.end()).size(), 4u);
    ++firstPlace[items[0]];
  }
  for (int item = 0; item < 4; ++item) EXPECT_NEAR(firstPlace[item], 1000, 100) << item;
}

// The first phase has no waves and is passed over, so the gunboat arrives in the second one and
// its name must end in "Phase 2". The phase number in the name therefore comes from the running
// phase and not from a count of waves.
TEST_F(GameManagerSpawningTest, EnemiesAreNamedByTypeRouteAndPhaseAndSentToTheirPositions) {
  AddRoute(BattlefieldSide::Sea, {EnemyUnitType::Gunboat}, {0.0f, 0.0f, -80.0f}, 3,
           Harrowmark::EnemyTravelMode::Sea);
  auto quiet = Phase(0, 1, 0, 10, 0.25f);
  balance->phases = {quiet, Phase(1, 1, 0, 10, 0.25f, {{EnemyUnitType::Gunboat, 1.0f}})};
  StartWithoutPractice();
  std::vector<std::string> names;
  EachNewEnemy(20, [&](Harrowmark::EnemyUnit& enemy) {
    names.push_back(enemy.Object().Name());
    EXPECT_EQ(enemy.SourceSide(), BattlefieldSide::Sea);
    ASSERT_NE(enemy.ReservedAttackPosition(), nullptr);
    // The reservation is kept on both sides: the unit knows its position and the position knows
    // its unit. Both must agree, or a later release could free a position for the wrong enemy.
    EXPECT_EQ(enemy.ReservedAttackPosition()->OccupyingEnemy(), &enemy);
    // The stop is compared on the ground plane, x and z; height is left out of the check.
    EXPECT_EQ(enemy.AttackStop().x, enemy.ReservedAttackPosition()->Position().x);
    EXPECT_EQ(enemy.AttackStop().z, enemy.ReservedAttackPosition()->Position().z);
  });
  // Without this the checks in the callback could pass by never running, and front() on an empty
  // vector would be undefined.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "Gunboat - Sea - Phase 2");
}

// Two routes with one position each take the same type, so the order of trying them decides the
// side. As each enemy is defeated in the frame it appears, both routes are normally open again for
// the next attempt and the split should be near one half.
TEST_F(GameManagerSpawningTest, RoutesAreTriedInRandomOrderAndAFullOneGivesWayToTheNext) {
  Harrowmark::EnemySpawnZone* road = AddRoute(BattlefieldSide::Road, {EnemyUnitType::Soldier}, {60, 0, 0}, 1);
  AddRoute(BattlefieldSide::Lowland, {EnemyUnitType::Soldier}, {0, 0, 60}, 1);
  balance->phases = {Phase(100, 1, 0, 10, 0.25f)};
  StartWithoutPractice();
  std::map<BattlefieldSide, int> sides;
  EachNewEnemy(2000, [&](Harrowmark::EnemyUnit& enemy) { ++sides[enemy.SourceSide()]; });
  const int total = sides[BattlefieldSide::Road] + sides[BattlefieldSide::Lowland];
  // With more than 200 enemies the standard deviation of the share is below about 0.035, so the
  // margin of 0.08 leaves a bit over two of them.
  ASSERT_GT(total, 200);
  EXPECT_NEAR(static_cast<double>(sides[BattlefieldSide::Road]) / total, 0.5, 0.08);

  // The road's one position is held: every attempt goes on to the lowland in the same
  // attempt, so the wave of three fills at one enemy per attempt.
  manager->StartNewGame();
  balance->phases = {Phase(1, 3, 0, 10, 0.25f)};
  // Held by an enemy that takes no part: inactive, so nobody adopts it.
  Engine::SceneObject& holder = w.GetScene().CreateObject("Holder");
  holder.SetActive(false);
  // The reservation has to succeed, otherwise the road would stay open and the lowland count below
  // would prove nothing.
  ASSERT_TRUE(road->AttackTreeRoots()[0]->Reserve(holder.AddComponent<Harrowmark::EnemyUnit>()));
  int lowland = 0;
  int spawned = 0;
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    for (Harrowmark::EnemyUnit* enemy : Enemies()) {
      if (enemy->Object().CompareTag("Seen")) continue;
      enemy->Object().SetTag("Seen");
      ++spawned;
      if (enemy->SourceSide() == BattlefieldSide::Lowland) ++lowland;
      // The lowland has a single position as well, so each arrival must be gone before the next
      // can come. Where the damage alone does not mark the object for destruction, it is destroyed
      // directly.
      enemy->TakeDamage(1.0e9f);
      if (!enemy->IsPendingDestroy()) w.GetScene().Destroy(enemy->Object());
    }
  }
  EXPECT_GE(spawned, 3);
  // Equality means that no unit came by the road while its position was held.
  EXPECT_EQ(lowland, spawned);
}

namespace {
// Counts the copies of the enemy template that were ever built.
struct BuildCounter : Engine::Component {
  ENGINE_COMPONENT(BuildCounter)
  static inline int builds = 0;
  void OnCreate() override { ++builds; }
};
}  // namespace

// Every attack position held: the attempts find no free route and build no enemy (the route
// is found before the copy is made); once a position frees, the next attempt fills it.
TEST_F(GameManagerSpawningTest, AFullBattlefieldBuildsNoEnemyAtItsAttempts) {
  // Copying a template needs its component types registered, so the counter is registered before a
  // copy can be made.
  Engine::ComponentRegistry::Register<BuildCounter>();
  enemyTemplate.AddComponent<BuildCounter>();
  Harrowmark::EnemySpawnZone* road = AddRoute(BattlefieldSide::Road, {EnemyUnitType::Soldier}, {60, 0, 0}, 1);
  balance->phases = {Phase(1, 3, 0, 10, 0.25f)};
  Engine::SceneObject& holder = w.GetScene().CreateObject("Holder");
  holder.SetActive(false);
  auto* stand = holder.AddComponent<Harrowmark::EnemyUnit>();
  Harrowmark::EnemyAttackSlot* position = road->AttackTreeRoots()[0].Get();
  ASSERT_TRUE(position->Reserve(stand));
  StartWithoutPractice();
  // The counter is static and is not reset between tests, and attaching it to the template may
  // count too. Only the difference from this point on is meaningful.
  const int before = BuildCounter::builds;
  Frames(40);  // ten seconds of attempts at 4 a second
  EXPECT_EQ(BuildCounter::builds, before);
  EXPECT_TRUE(Enemies().empty());
  // Failed attempts leave the queue untouched: all three enemies of the wave still count as
  // remaining, although none of them exists yet.
  EXPECT_EQ(manager->EnemiesRemaining(), 3);

  position->Release(stand);
  // Eight frames give time for several attempts, yet there is just one position. One enemy is
  // built and takes it, and the further attempts again build nothing.
  Frames(8);
  ASSERT_EQ(Enemies().size(), 1u);
  EXPECT_EQ(BuildCounter::builds, before + 1);
  EXPECT_EQ(position->OccupyingEnemy(), Enemies().front());
}

// The template holds a model per type; a spawned unit carries its own type's model only.
TEST_F(GameManagerSpawningTest, ASpawnedUnitCarriesOnlyTheModelOfItsType) {
  // The child names must equal the type names, since the model is matched by name. Jet is in the
  // template although no route takes it, so its model has to be gone from each unit too.
  Engine::SceneObject& models = enemyTemplate.AddChild(std::make_unique<Engine::SceneObject>("Models"));
  for (const char* name : {"Soldier", "Tank", "Jet"}) models.AddChild(std::make_unique<Engine::SceneObject>(name));
  AddRoute(BattlefieldSide::Road, {EnemyUnitType::Soldier, EnemyUnitType::Tank}, {60, 0, 0}, 4);
  balance->phases = {Phase(1, 40, 0, 10, 0.25f, {{EnemyUnitType::Soldier, 1.0f}, {EnemyUnitType::Tank, 1.0f}})};
  w.world.GetRandom().Seed(5);  // draws that give both types
  StartWithoutPractice();
  std::map<EnemyUnitType, int> seen;
  EachNewEnemy(60, [&](Harrowmark::EnemyUnit& enemy) {
    const Engine::SceneObject* own = enemy.Object().FindChild("Models");
    ASSERT_NE(own, nullptr);
    // A count of one shows that the other two models were removed and not just hidden, and that
    // this has happened by the end of the frame in which the unit appears.
    ASSERT_EQ(own->ChildCount(), 1u);
    EXPECT_EQ(own->Child(0)->Name(), enemy.UnitType() == EnemyUnitType::Tank ? "Tank" : "Soldier");
    ++seen[enemy.UnitType()];
  });
  // Both types must have turned up, or the name check above would have covered only one of them.
  EXPECT_GT(seen[EnemyUnitType::Soldier], 0);
  EXPECT_GT(seen[EnemyUnitType::Tank], 0);
}

// The only route takes soldiers while the phase sends nothing but warships, so no attempt can
// succeed however many positions are free.
TEST_F(GameManagerSpawningTest, ATypeNoRouteTakesIsReportedAtEveryAttemptAndStaysQueued) {
  AddRoute(BattlefieldSide::Road, {EnemyUnitType::Soldier}, {60, 0, 0}, 4);
  balance->phases = {Phase(1, 2, 0, 10, 0.5f, {{EnemyUnitType::Warship, 1.0f}})};
  StartWithoutPractice();
  Frames(3);  // the lead-in
  // Warnings are counted from here so that the number logged during the lead-in does not matter.
  // Eight frames of 0.25 seconds are 2 seconds, which at one attempt per 0.5 seconds makes 4
  // warnings: one per attempt, with no repeat suppressed.
  const int before = w.log.Count(Engine::LogLevel::Warning, "No battlefield route is available for Warship.");
  Frames(8);  // four attempts
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Warning, "No battlefield route is available for Warship.") - before, 4);
  EXPECT_TRUE(Enemies().empty());
  EXPECT_EQ(manager->EnemiesRemaining(), 2);
}

TEST_F(GameManagerSpawningTest, ATemplateWithoutAnEnemyUnitIsReportedAndLeavesNothing) {
  AddRoute(BattlefieldSide::Road, {EnemyUnitType::Soldier}, {60, 0, 0}, 4);
  balance->phases = {Phase(1, 1, 0, 10, 0.5f)};
  // This object stands outside the scene, so the later search by name cannot find the template
  // itself. It could only find a copy that was left behind.
  Engine::SceneObject bare("EnemyUnit");
  manager->Configure(base, baseHealth, weapon, balance, &bare, &enemyProjectileTemplate, &heavyImpactTemplate,
                     nullptr, zones, ui, nullptr);
  Frames(1);
  manager->StartNewGame();
  Frames(8);
  EXPECT_GE(w.log.Count(Engine::LogLevel::Error, "The shared enemy prefab has no EnemyUnit component."), 1);
  EXPECT_EQ(w.GetScene().Find("EnemyUnit"), nullptr);
  // The failed build does not use up the enemy; it stays in the queue and is counted.
  EXPECT_EQ(manager->EnemiesRemaining(), 1);
}

// A unit put into the scene by hand gets its settings through registration but no route and no
// attack position. Its stop is its own place, and its side is Lowland even though the road is the
// only route here.
TEST_F(GameManagerSpawningTest, AHandPlacedEnemyIsAdoptedAndHoldsWhereItStands) {
  AddRoute(BattlefieldSide::Road, {EnemyUnitType::Soldier}, {60, 0, 0}, 4);
  balance->phases = {Phase(1, 1, 0, 10, 0.5f)};
  Configure(false);
  manager->StartNewGame();
  Engine::SceneObject& placed = w.GetScene().CreateObject("Placed Tank");
  placed.SetPosition({5.0f, 0.0f, 30.0f});
  auto* tank = placed.AddComponent<Harrowmark::EnemyUnit>();
  // The type is set before registering, because the settings checked at the end have to be those
  // of a tank.
  tank->unitType = EnemyUnitType::Tank;
  manager->RegisterPlacedEnemy(tank);
  manager->RegisterPlacedEnemy(tank);  // once only
  // Counted once, during the lead-in before any wave is queued.
  EXPECT_EQ(manager->EnemiesRemaining(), 1);
  EXPECT_EQ(tank->SourceSide(), BattlefieldSide::Lowland);
  EXPECT_EQ(tank->AttackStop().x, 5.0f);
  EXPECT_EQ(tank->AttackStop().z, 30.0f);
  EXPECT_EQ(tank->ReservedAttackPosition(), nullptr);
  EXPECT_EQ(tank->UnitSettings(), balance->GetEnemySettings(EnemyUnitType::Tank));
}

// Every type that a starter phase weights finds a route and room on the shipped routes in that
// phase: the spawn-location template and the roster fit together.
TEST_F(GameManagerSpawningTest, EveryStarterTypeIsPlacedInEveryStarterPhaseOnTheShippedRoutes) {
  Engine::Resources resources(HARROWMARK_SOURCE_ASSETS);
  const Engine::SceneObject* locations = resources.LoadTemplate("Prefabs/EnemySpawnLocations");
  ASSERT_NE(locations, nullptr);
  Engine::SceneObject& placedRoutes = w.GetScene().Instantiate(*locations, base->Position(), base->Rotation());
  // This fills the fixture's own zone list, which is handed to the manager when it is configured,
  // so it must happen before Configure in the loop below.
  placedRoutes.GetComponentsInChildren(zones);
  ASSERT_EQ(zones.size(), 4u);

  // A separate settings object supplies the phases to loop over. The balance used by the manager
  // can then be cleared and rebuilt each round without disturbing the loop.
  Harrowmark::GameBalanceSettings starter;
  starter.ApplyStarterDefaults();
  for (std::size_t p = 0; p < starter.phases.size(); ++p) {
    for (const auto& weight : starter.phases[p]->enemyWeights) {
      const EnemyUnitType type = weight->unitType;
      SCOPED_TRACE("phase " + std::to_string(p + 1) + ", " + std::string(Engine::EnumNames<EnemyUnitType>::names[static_cast<int>(type)]));
      // Earlier phases have no waves and are skipped; this phase sends only this type.
      balance->phases.clear();
      // The empty phases keep the tested one at its real number. For p = 2 there are two empty
      // phases and then the tested one, so the manager must report phase 3.
      for (std::size_t k = 0; k < p; ++k) balance->phases.push_back(Phase(0, 1, 0, 1, 0.25f));
      // The phase is copied, since replacing the weights on the original would destroy the list
      // that the inner loop is walking through.
      auto phase = std::make_shared<PhaseSettings>(*starter.phases[p]);
      phase->enemyWeights = {W(type, 1.0f)};
      phase->startingEnemiesPerWave = 1;
      phase->secondsBetweenSpawns = 0.25f;
      balance->phases.push_back(phase);

      // Configuring is needed only for the first round; after that the game is still playing and a
      // new game is enough.
      if (!manager->IsPlaying()) Configure(false);
      manager->StartNewGame();
      // The wait grows with the number of phases to pass over. The loop after it allows up to
      // eight more frames and stops at the first enemy.
      Frames(static_cast<int>(p) + 4);
      int placed = 0;
      for (int i = 0; i < 8 && placed == 0; ++i) {
        Frames(1);
        placed = static_cast<int>(Enemies().size());
      }
      ASSERT_GT(placed, 0);
      EXPECT_EQ(manager->CurrentPhase(), static_cast<int>(p) + 1);
      const std::string name = Enemies().front()->Object().Name();
      // Searching from the end finds the last separator, so what is compared is just the phase
      // part, such as " - Phase 3".
      EXPECT_EQ(name.substr(name.rfind(" - ")), " - Phase " + std::to_string(p + 1));
      // The log is not cleared between rounds, so a missing route in any round so far shows up
      // here, with the trace naming the round in which it was first seen.
      EXPECT_EQ(w.log.Count(Engine::LogLevel::Warning), 0);
    }
  }
}
