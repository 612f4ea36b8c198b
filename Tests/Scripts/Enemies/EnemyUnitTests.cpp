#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Math/Quat.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/Runtime/EngineTypes.h"
#include "Scripts/Core/GameLayers.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyAttackSlot.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemyTypeTemplates.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Player/PlayerBase.h"
#include "Support/TestWorld.h"
#include "Support/VectorExpect.h"
#include "Tools/harrowmark-author/StandardAssets.h"

using Harrowmark::BattlefieldSide;
using Harrowmark::EnemyProjectile;
using Harrowmark::EnemyTravelMode;
using Harrowmark::EnemyUnit;
using Harrowmark::EnemyUnitSettings;
using Harrowmark::EnemyUnitType;
using Harrowmark::GameLayers;
using Harrowmark::GameManager;
using Harrowmark::GameState;
using TestSupport::ExpectNear;

namespace {

// Frames of 1/64 s keep game time exact.
constexpr float Step = 1.0f / 64.0f;

// Flat ground at height 0, the base at the origin, a configured manager with the starter
// balance in a game being played (without routes, so its battle script places nobody), and the
// shipped enemy and shot templates.
struct EnemyTest : ::testing::Test {
  EnemyTest() {
    // Copies of the template need the component types by name.
    Engine::RegisterEngineTypes();
    Harrowmark::RegisterGameTypes();
    Engine::Scene& scene = w.GetScene();
    ground = &scene.CreateObject("Ground");
    ground->SetLayer(GameLayers::Terrain);
    ground->SetPosition({0.0f, -0.5f, 0.0f});
    ground->SetLocalScale({400.0f, 1.0f, 400.0f});
    ground->AddComponent<Engine::BoxCollider>();

    Engine::SceneObject& baseObject = scene.CreateObject("PlayerBase");
    baseObject.SetLayer(GameLayers::Player);
    base = baseObject.AddComponent<Harrowmark::PlayerBase>();
    // The units shoot back; the base must outlast the tests that are not about it.
    base->maximumHealth = 1.0e6f;

    balance->ApplyStarterDefaults();
    manager = scene.CreateObject("[Harrowmark] Game").AddComponent<GameManager>();
    manager->Configure(&baseObject, base, nullptr, balance, enemyTemplate.get(), shotTemplate.get(),
                       heavyImpactTemplate.get(), nullptr, {}, nullptr, nullptr);
    w.Frames(1, Step);
    manager->StartNewGame();
    w.log.Clear();
  }

  EnemyUnit* Spawn(Engine::Vec3 at, Engine::Quat rotation = Engine::Quat::Identity()) {
    return w.GetScene().Instantiate(*enemyTemplate, at, rotation).GetComponent<EnemyUnit>();
  }
  EnemyUnit* SpawnConfigured(EnemyUnitType type, Engine::Vec3 at, Engine::Vec3 stop, int phase = 1,
                             Harrowmark::EnemyAttackSlot* slot = nullptr) {
    EnemyUnit* unit = Spawn(at);
    unit->Configure(manager, base, balance, type, BattlefieldSide::Road, stop, slot, balance->GetPhaseSettings(phase),
                    balance->GetEndlessDifficultyMultiplier(phase));
    return unit;
  }
  std::shared_ptr<EnemyUnitSettings> Record(EnemyUnitType type) {
    for (auto& record : balance->enemyUnits)
      if (record && record->unitType == type) return record;
    return nullptr;
  }
  int Explosions() {
    std::vector<Harrowmark::PlaceholderExplosion*> found;
    w.GetScene().FindComponents(found);
    return static_cast<int>(found.size());
  }

  std::unique_ptr<Engine::SceneObject> enemyTemplate = Harrowmark::Authoring::BuildEnemyUnitTemplate();
  std::unique_ptr<Engine::SceneObject> heavyImpactTemplate = Harrowmark::Authoring::BuildHeavyImpactTemplate();
  std::unique_ptr<Engine::SceneObject> shotTemplate = Harrowmark::Authoring::BuildEnemyProjectileTemplate();
  std::shared_ptr<Harrowmark::GameBalanceSettings> balance = std::make_shared<Harrowmark::GameBalanceSettings>();
  TestSupport::TestWorld w;
  Engine::SceneObject* ground = nullptr;
  Harrowmark::PlayerBase* base = nullptr;
  GameManager* manager = nullptr;
};

}  // namespace

// The score is rounded half to even: 137.5 to 138, 170.5 to 170, 480.5 to 480.
TEST_F(EnemyTest, ScoreFollowsThePhaseRoundedHalfToEven) {
  struct Case {
    EnemyUnitType type;
    int phase;
    int score;
  };
  const Case cases[] = {{EnemyUnitType::Soldier, 1, 110},
                        {EnemyUnitType::Soldier, 2, 138},
                        {EnemyUnitType::Soldier, 3, 170},
                        {EnemyUnitType::Helicopter, 3, 480},
                        {EnemyUnitType::Tank, 6, 798}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EnemyUnit* unit = SpawnConfigured(c.type, {0.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 20.0f}, c.phase);
    EXPECT_TRUE(unit->IsInitialized());
    EXPECT_EQ(unit->ScoreReward(), c.score);
  }
  // Never below 1, however small the per-unit reward.
  EnemyUnit* tiny = Spawn({0.0f, 0.0f, 40.0f});
  tiny->rewardMultiplier = 0.001f;
  tiny->Configure(manager, base, balance, EnemyUnitType::Soldier, BattlefieldSide::Road, {}, nullptr,
                  balance->GetPhaseSettings(1), 1.0f);
  EXPECT_EQ(tiny->ScoreReward(), 1);
}

TEST_F(EnemyTest, HealthAndDamageGrowWithTheEndlessMultiplierSpeedDoesNot) {
  // Phase 6 plays "All Sides" with the endless multiplier 1.2.
  EnemyUnit* tank = SpawnConfigured(EnemyUnitType::Tank, {0.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 20.0f}, 6);
  EXPECT_FLOAT_EQ(tank->MaximumHealth(), 1.2f * 18.0f * 1.55f);  // 33.48
  EXPECT_FLOAT_EQ(tank->CurrentHealth(), 33.48f);
  EXPECT_FLOAT_EQ(tank->AttackDamage(), 18.36f);
  EXPECT_FLOAT_EQ(tank->MovementSpeed(), 2.352f);
  EXPECT_EQ(tank->UnitSettings(), balance->GetEnemySettings(EnemyUnitType::Tank));
  EXPECT_EQ(tank->TravelMode(), EnemyTravelMode::Ground);
  EXPECT_EQ(tank->DisplayName(), "Tank");
  EXPECT_EQ(tank->SourceSide(), BattlefieldSide::Road);
  EXPECT_TRUE(std::isinf(tank->NextShotTime()));

  // A multiplier below 1 counts as 1; the per-unit multipliers apply on top.
  EnemyUnit* weak = Spawn({0.0f, 0.0f, 40.0f});
  weak->healthMultiplier = 2.0f;
  weak->speedMultiplier = 0.5f;
  weak->damageMultiplier = 3.0f;
  weak->Configure(manager, base, balance, EnemyUnitType::Tank, BattlefieldSide::Lowland, {}, nullptr,
                  balance->GetPhaseSettings(1), 0.5f);
  EXPECT_FLOAT_EQ(weak->MaximumHealth(), 36.0f);
  EXPECT_FLOAT_EQ(weak->AttackDamage(), 15.0f * 0.55f * 3.0f);
  EXPECT_FLOAT_EQ(weak->MovementSpeed(), 1.05f);
}

TEST_F(EnemyTest, ConfigurationPlacesUnitsOnTheirSurfaceAndShowsTheirRecord) {
  // Water to the west, its surface 0.5 m over the ground.
  Engine::SceneObject& sea = w.GetScene().CreateObject("Sea");
  sea.SetLayer(GameLayers::Water);
  sea.SetPosition({-100.0f, 0.0f, 0.0f});
  sea.SetLocalScale({100.0f, 1.0f, 100.0f});
  sea.AddComponent<Engine::BoxCollider>();
  auto low = std::make_shared<EnemyUnitSettings>();
  low->unitType = EnemyUnitType::Soldier;
  low->modelScale = {1.0f, 0.1f, 1.0f};
  auto lowBoat = std::make_shared<EnemyUnitSettings>(*low);
  lowBoat->unitType = EnemyUnitType::PatrolBoat;
  lowBoat->travelMode = EnemyTravelMode::Sea;

  struct Case {
    const char* name;
    EnemyUnitType type;
    std::shared_ptr<EnemyUnitSettings> replacement;
    Engine::Vec3 at;
    float surface;
    float clearance;
  };
  const Case cases[] = {
      {"Soldier on land", EnemyUnitType::Soldier, nullptr, {5.0f, 6.0f, 30.0f}, 0.0f, 1.025f},
      {"Patrol Boat at sea", EnemyUnitType::PatrolBoat, nullptr, {-90.0f, 6.0f, 0.0f}, 0.5f, 0.099f},
      {"a flat unit on land", EnemyUnitType::Soldier, low, {5.0f, 6.0f, 30.0f}, 0.0f, 0.45f},
      {"a flat boat at sea", EnemyUnitType::PatrolBoat, lowBoat, {-90.0f, 6.0f, 0.0f}, 0.5f, 0.08f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.replacement) {
      auto own = std::make_shared<Harrowmark::GameBalanceSettings>(*balance);
      own->enemyUnits = {c.replacement};
      balance = own;
    }
    EnemyUnit* unit = SpawnConfigured(c.type, c.at, c.at + Engine::Vec3{0.0f, 3.0f, -10.0f});
    EXPECT_NEAR(unit->Object().Position().y, c.surface + c.clearance, 1e-4f);
    EXPECT_NEAR(unit->AttackStop().y, c.surface + c.clearance, 1e-4f);
    balance = std::make_shared<Harrowmark::GameBalanceSettings>();
    balance->ApplyStarterDefaults();
  }
  EXPECT_FLOAT_EQ(SpawnConfigured(EnemyUnitType::Soldier, {}, {})->GetGroundClearance(), 1.025f);

  // Aircraft fly at their height above the base, moved straight up or down to it.
  base->Object().SetPosition({0.0f, 2.0f, 0.0f});
  EnemyUnit* jet = SpawnConfigured(EnemyUnitType::Jet, {-80.0f, 0.0f, 12.0f}, {-30.0f, 0.0f, 12.0f});
  ExpectNear(jet->Object().Position(), {-80.0f, 12.0f, 12.0f});
  ExpectNear(jet->AttackStop(), {-30.0f, 12.0f, 12.0f});

  // The record's size and colour.
  const auto tank = balance->GetEnemySettings(EnemyUnitType::Tank);
  EnemyUnit* unit = SpawnConfigured(EnemyUnitType::Tank, {0.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 20.0f});
  EXPECT_EQ(unit->Object().LocalScale(), tank->modelScale);
  const auto* body = unit->GetComponent<Engine::MeshRenderer>();
  EXPECT_EQ(body->GetColor("_BaseColor"), tank->unitColour);
  EXPECT_EQ(body->GetColor("_Color"), tank->unitColour);
}

TEST_F(EnemyTest, WithoutRosterRecordOrPhaseTheUnitStaysInert) {
  auto empty = std::make_shared<Harrowmark::GameBalanceSettings>();
  EnemyUnit* noRecord = Spawn({0.0f, 0.0f, 30.0f});
  noRecord->Configure(manager, base, empty, EnemyUnitType::Tank, BattlefieldSide::Road, {0.0f, 0.0f, 10.0f},
                      nullptr, balance->GetPhaseSettings(1), 1.0f);
  EnemyUnit* noPhase = Spawn({5.0f, 0.0f, 30.0f});
  noPhase->Configure(manager, base, balance, EnemyUnitType::Tank, BattlefieldSide::Road, {5.0f, 0.0f, 10.0f},
                     nullptr, nullptr, 1.0f);
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error, "Enemy Unit is missing balance or phase settings."), 2);
  EXPECT_EQ(w.log.Entries().back().context, "EnemyUnit");
  for (EnemyUnit* unit : {noRecord, noPhase}) {
    EXPECT_FALSE(unit->Enabled());
    EXPECT_FALSE(unit->IsInitialized());
    const Engine::Vec3 at = unit->Object().Position();
    unit->TakeDamage(100.0f);
    w.Frames(30, Step);
    EXPECT_FALSE(unit->IsDefeated());
    ExpectNear(unit->Object().Position(), at);
  }
}

TEST_F(EnemyTest, DamageDarkensTheUnitAndTheHitThatEmptiesHealthDefeatsItOnce) {
  Harrowmark::EnemyAttackSlot* slot = w.GetScene().CreateObject("Slot").AddComponent<Harrowmark::EnemyAttackSlot>();
  EnemyUnit* soldier = SpawnConfigured(EnemyUnitType::Soldier, {0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, 20.0f}, 1, slot);
  ASSERT_TRUE(slot->Reserve(soldier));
  Engine::Ref<Engine::SceneObject> object(&soldier->Object());
  for (float ignored : {0.0f, -2.0f, NAN}) soldier->TakeDamage(ignored);
  EXPECT_FLOAT_EQ(soldier->CurrentHealth(), 4.0f);

  soldier->TakeDamage(2.0f);
  const Engine::Rgba full = balance->GetEnemySettings(EnemyUnitType::Soldier)->unitColour;
  const Engine::Rgba half = soldier->GetComponent<Engine::MeshRenderer>()->GetColor("_BaseColor");
  EXPECT_FLOAT_EQ(half.r, 0.1f + (full.r - 0.1f) * 0.5f);
  EXPECT_FLOAT_EQ(half.g, 0.1f + (full.g - 0.1f) * 0.5f);
  EXPECT_FLOAT_EQ(half.b, 0.1f + (full.b - 0.1f) * 0.5f);
  EXPECT_FLOAT_EQ(half.a, 1.0f);
  EXPECT_FALSE(soldier->IsDefeated());

  // Exactly the remaining health; a second hit in the same frame changes nothing.
  soldier->TakeDamage(2.0f);
  EXPECT_TRUE(soldier->IsDefeated());
  EXPECT_FALSE(soldier->IsAlive());
  EXPECT_EQ(slot->OccupyingEnemy(), nullptr);
  EXPECT_EQ(soldier->ReservedAttackPosition(), nullptr);
  soldier->TakeDamage(5.0f);
  EXPECT_EQ(soldier->CurrentHealth(), 0.0f);
  w.Frames(1, Step);
  EXPECT_FALSE(object);
  // A Soldier falls without an explosion.
  EXPECT_EQ(Explosions(), 0);

  // A Tank explodes where it stood, 0.975 m above the ground.
  EnemyUnit* tank = SpawnConfigured(EnemyUnitType::Tank, {4.0f, 0.0f, 30.0f}, {4.0f, 0.0f, 20.0f});
  tank->TakeDamage(1000.0f);
  ASSERT_EQ(Explosions(), 1);
  std::vector<Harrowmark::PlaceholderExplosion*> found;
  w.GetScene().FindComponents(found);
  ExpectNear(found[0]->Object().Position(), {4.0f, 0.975f, 30.0f});
}

TEST_F(EnemyTest, AnEnemyDestroyedWhileHoldingItsPositionLetsGoOfIt) {
  Harrowmark::EnemyAttackSlot* slot = w.GetScene().CreateObject("Slot").AddComponent<Harrowmark::EnemyAttackSlot>();
  EnemyUnit* unit = SpawnConfigured(EnemyUnitType::Soldier, {0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, 20.0f}, 1, slot);
  ASSERT_TRUE(slot->Reserve(unit));
  w.GetScene().Destroy(unit->Object());
  w.Frames(1, Step);
  EXPECT_EQ(slot->OccupyingEnemy(), nullptr);
}

// Sketch, from above: the base at the origin; the unit starts 3 m east of its stop, which lies
// 12 m north of the base, and walks west.
TEST_F(EnemyTest, ASlowUnitKeepsItsHeadingAndTurnsToTheBaseOnArrival) {
  const Engine::Quat facingSouth = Engine::Quat::Euler(0.0f, 180.0f, 0.0f);
  EnemyUnit* soldier = Spawn({3.0f, 0.0f, 12.0f}, facingSouth);
  soldier->Configure(manager, base, balance, EnemyUnitType::Soldier, BattlefieldSide::Lowland, {0.0f, 0.0f, 12.0f}, nullptr, balance->GetPhaseSettings(1), 1.0f);
  // 3.6 m/s at 60 frames a second: 0.06 m a frame, under the 0.1 m that turns a unit.
  const float dt = 1.0f / 60.0f;
  int frames = 0;
  while (!soldier->HasReachedAttackStop() && frames < 200) {
    w.Frames(1, dt);
    ++frames;
    if (!soldier->HasReachedAttackStop()) {
      ExpectNear(soldier->Object().Forward(), {0.0f, 0.0f, -1.0f}, 1e-4f);
      EXPECT_NEAR(soldier->Object().Position().y, 1.025f, 1e-4f);
    }
  }
  // 3 m, the last 0.2 m skipped: 2.8 / 0.06 frames of walking, then the arrival.
  EXPECT_EQ(frames, 48);
  ExpectNear(soldier->Object().Position(), {0.0f, 1.025f, 12.0f});
  ExpectNear(soldier->Object().Forward(), {0.0f, 0.0f, -1.0f}, 1e-4f);
  EXPECT_FLOAT_EQ(soldier->NextShotTime(), w.world.GetTime().GameTime() + 3.0f);

  // Facing the base means turning about the vertical only, even from above it.
  base->Object().SetPosition({6.0f, -5.0f, 12.0f});
  w.Frames(1, dt);
  ExpectNear(soldier->Object().Forward(), {1.0f, 0.0f, 0.0f}, 1e-4f);
}

namespace {
struct MoveCounter : Engine::Component {
  ENGINE_COMPONENT(MoveCounter)
  int moves = 0;
  void OnTransformChanged() override { ++moves; }
};
}  // namespace

// A unit holding its stop while the base stands still keeps its transform untouched (so its
// collider is not rebuilt), yet a turn made by anything else is undone at the next frame.
TEST_F(EnemyTest, AUnitAtItsStopFacingAStillBaseLeavesItsTransformAlone) {
  EnemyUnit* soldier = Spawn({0.0f, 0.0f, 12.0f});
  soldier->Configure(manager, base, balance, EnemyUnitType::Soldier, BattlefieldSide::Lowland, {0.0f, 0.0f, 12.0f},
                     nullptr, balance->GetPhaseSettings(1), 1.0f);
  auto* counter = soldier->Object().AddComponent<MoveCounter>();
  w.Frames(3, Step);
  ASSERT_TRUE(soldier->HasReachedAttackStop());
  ExpectNear(soldier->Object().Forward(), {0.0f, 0.0f, -1.0f}, 1e-4f);
  const int settled = counter->moves;
  w.Frames(20, Step);
  EXPECT_EQ(counter->moves, settled);

  soldier->Object().SetRotation(Engine::Quat::Euler(0.0f, 90.0f, 0.0f));
  w.Frames(1, Step);
  ExpectNear(soldier->Object().Forward(), {0.0f, 0.0f, -1.0f}, 1e-4f);
  base->Object().SetPosition({12.0f, 0.0f, 12.0f});
  w.Frames(1, Step);
  ExpectNear(soldier->Object().Forward(), {1.0f, 0.0f, 0.0f}, 1e-4f);
}

TEST_F(EnemyTest, AFastUnitFacesAlongItsPathAndNothingMovesOutsidePlay) {
  // A Jet covers 8.5 / 60 = 0.14 m a frame and pitches with its path.
  EnemyUnit* jet = SpawnConfigured(EnemyUnitType::Jet, {-60.0f, 0.0f, 0.0f}, {-20.0f, 0.0f, 30.0f});
  const Engine::Vec3 start = jet->Object().Position();
  w.Frames(1, 1.0f / 60.0f);
  ExpectNear(jet->Object().Forward(), Engine::Normalized(Engine::Vec3{40.0f, 0.0f, 30.0f}), 1e-4f);
  EXPECT_NEAR(Engine::Distance(jet->Object().Position(), start), 8.5f / 60.0f, 1e-4f);

  // Paused, then with the base lost: the game is not being played.
  manager->PauseGame();
  Engine::Vec3 at = jet->Object().Position();
  w.Frames(10, 1.0f / 60.0f);
  ExpectNear(jet->Object().Position(), at);
  manager->ResumeGame();
  base->TakeDamage(1.0e9f);
  ASSERT_EQ(manager->State(), GameState::GameOver);
  at = jet->Object().Position();
  w.Frames(10, 1.0f / 60.0f);
  ExpectNear(jet->Object().Position(), at);
}

TEST_F(EnemyTest, ASupplyCarrierLeavesSevenSecondsAfterItsFiringDelayUndefeated) {
  Harrowmark::EnemyAttackSlot* slot = w.GetScene().CreateObject("Slot").AddComponent<Harrowmark::EnemyAttackSlot>();
  EnemyUnit* carrier =
      SpawnConfigured(EnemyUnitType::SupplyCarrier, {0.0f, 0.0f, 20.1f}, {0.0f, 0.0f, 20.0f}, 1, slot);
  ASSERT_TRUE(slot->Reserve(carrier));
  Engine::Ref<Engine::SceneObject> object(&carrier->Object());
  w.Frames(1, Step);
  ASSERT_TRUE(carrier->HasReachedAttackStop());
  const float arrivedAt = w.world.GetTime().GameTime();
  // 3 s before firing + 7: leaves in the first frame at or after arrival + 10.
  while (w.world.GetTime().GameTime() + Step < arrivedAt + 10.0f) w.Frames(1, Step);
  EXPECT_TRUE(object);
  w.Frames(1, Step);
  EXPECT_FALSE(object);
  EXPECT_EQ(manager->Kills(), 0);
  EXPECT_EQ(slot->OccupyingEnemy(), nullptr);
  EXPECT_EQ(Explosions(), 0);
}

// Sketch, from the side: a Jet flying level 10 m above flat ground, heading +x. Falling at 9 m/s
// and gaining 6 m/s^2, it meets the ground 0.25 m above it after t with 9t + 3t^2 = 9.75, about
// 0.85 s, having flown about 6.8 m on.
TEST_F(EnemyTest, ADefeatedAircraftCrashesOntoTheGroundAndExplodesThere) {
  EnemyUnit* jet = SpawnConfigured(EnemyUnitType::Jet, {0.0f, 0.0f, 50.0f}, {-1.0f, 0.0f, 50.0f});
  jet->Object().SetRotation(Engine::Quat::Euler(0.0f, 90.0f, 0.0f));
  base->TakeDamage(1.0e9f);  // a crash runs whatever the game does
  ASSERT_EQ(manager->State(), GameState::GameOver);
  Engine::Ref<Engine::SceneObject> object(&jet->Object());
  const float dt = 1.0f / 240.0f;
  w.Frames(1, dt);
  jet->TakeDamage(100.0f);
  ASSERT_TRUE(jet->IsCrashing());
  EXPECT_FALSE(jet->GetComponent<Engine::Collider>()->Enabled());
  // Player shots pass through it now.
  std::array<Engine::RayHit, 4> hits;
  EXPECT_EQ(w.world.GetPhysics().RayCast({-5.0f, 10.0f, 50.0f}, {1.0f, 0.0f, 0.0f}, 10.0f, hits,
                                         Engine::LayerSet::Only(GameLayers::Enemies)),
            0);

  const float startedAt = w.world.GetTime().GameTime();
  Engine::Vec3 last = jet->Object().Position();
  Engine::Quat lastRotation = jet->Object().Rotation();
  while (object && w.world.GetTime().GameTime() < startedAt + 2.0f) {
    last = jet->Object().Position();
    lastRotation = jet->Object().Rotation();
    w.Frames(1, dt);
  }
  ASSERT_FALSE(object);
  EXPECT_NEAR(w.world.GetTime().GameTime() - startedAt, 0.851f, 0.01f);
  ASSERT_EQ(Explosions(), 1);
  std::vector<Harrowmark::PlaceholderExplosion*> found;
  w.GetScene().FindComponents(found);
  const Engine::Vec3 impact = found[0]->Object().Position();
  EXPECT_NEAR(impact.x, 6.8f, 0.1f);
  EXPECT_NEAR(impact.y, 0.0f, 1e-4f);
  EXPECT_NEAR(impact.z, 50.0f, 1e-4f);
  // It rolled about its forward axis on the way: still heading +x, no longer upright.
  ExpectNear(lastRotation * Engine::Vec3::Forward(), {1.0f, 0.0f, 0.0f}, 1e-3f);
  EXPECT_LT((lastRotation * Engine::Vec3::Up()).y, 0.0f);  // 150 deg/s for 0.85 s: past 90
  EXPECT_GT(last.y, 0.0f);
}

// Records a designer may write: a tank and a gunboat marked to crash, and a jet that is not.
// Only an aircraft marked to crash crashes; the others explode and are gone at once.
TEST_F(EnemyTest, OnlyAnAircraftMarkedToCrashCrashes) {
  struct Case {
    EnemyUnitType type;
    bool marked;
    bool crashes;
  };
  const Case cases[] = {{EnemyUnitType::Tank, true, false},
                        {EnemyUnitType::Gunboat, true, false},
                        {EnemyUnitType::Jet, false, false},
                        {EnemyUnitType::Jet, true, true}};
  float x = -30.0f;
  for (const Case& c : cases) {
    auto edited = std::make_shared<Harrowmark::GameBalanceSettings>(*balance);
    for (auto& record : edited->enemyUnits) {
      if (!record || record->unitType != c.type) continue;
      record = std::make_shared<EnemyUnitSettings>(*record);
      record->crashesWhenDestroyed = c.marked;
      record->explosionOnDefeat = true;
    }
    balance = edited;
    x += 20.0f;
    EnemyUnit* unit = SpawnConfigured(c.type, {x, 0.0f, 60.0f}, {x, 0.0f, 50.0f});
    Engine::Ref<Engine::SceneObject> object(&unit->Object());
    const int explosions = Explosions();
    unit->TakeDamage(1.0e6f);
    ASSERT_TRUE(unit->IsDefeated());
    EXPECT_EQ(unit->IsCrashing(), c.crashes) << static_cast<int>(c.type) << " marked " << c.marked;
    EXPECT_EQ(Explosions(), explosions + (c.crashes ? 0 : 1)) << static_cast<int>(c.type) << " marked " << c.marked;
    w.Frames(1, Step);
    EXPECT_EQ(static_cast<bool>(object), c.crashes) << static_cast<int>(c.type) << " marked " << c.marked;
  }
}

TEST_F(EnemyTest, ACrashWithNoGroundBelowEndsAfterItsLongestDuration) {
  w.GetScene().Destroy(*ground);
  w.Frames(1, Step);
  auto silent = std::make_shared<Harrowmark::GameBalanceSettings>(*balance);
  auto helicopter = std::make_shared<EnemyUnitSettings>(*balance->GetEnemySettings(EnemyUnitType::Helicopter));
  helicopter->explosionOnDefeat = false;
  silent->enemyUnits = {helicopter};
  balance = silent;
  EnemyUnit* unit = SpawnConfigured(EnemyUnitType::Helicopter, {0.0f, 0.0f, 50.0f}, {0.0f, 0.0f, 40.0f});
  Engine::Ref<Engine::SceneObject> object(&unit->Object());
  unit->TakeDamage(100.0f);
  const float startedAt = w.world.GetTime().GameTime();

  // Paused with time stopped, the crash makes no progress.
  w.world.GetTime().SetTimeScale(0.0f);
  const Engine::Vec3 held = unit->Object().Position();
  w.Frames(100, Step);
  ExpectNear(unit->Object().Position(), held);
  w.world.GetTime().SetTimeScale(1.0f);

  // Exactly 5 s of game time: 320 frames of 1/64 s, the last of them the explosion's.
  w.Frames(319, Step);
  EXPECT_TRUE(object);
  w.Frames(1, Step);
  EXPECT_FALSE(object);
  EXPECT_FLOAT_EQ(w.world.GetTime().GameTime() - startedAt, 5.0f);
  // Without explosionOnDefeat it ends silently.
  EXPECT_EQ(Explosions(), 0);
}

// Arrived at game time T, a Soldier fires first at T + 3 and then every 0.85 s, in the first
// frame at or after each due time: with frames of 1/64 s every 55 frames.
TEST_F(EnemyTest, AUnitInPositionFiresOnItsCadenceFromItsMuzzle) {
  EnemyUnit* soldier = SpawnConfigured(EnemyUnitType::Soldier, {0.0f, 0.0f, 20.1f}, {0.0f, 0.0f, 20.0f});
  w.Frames(1, Step);
  ASSERT_TRUE(soldier->HasReachedAttackStop());
  const float arrivedAt = w.world.GetTime().GameTime();
  std::vector<float> shotTimes;
  float due = soldier->NextShotTime();
  for (int i = 0; i < 64 * 6; ++i) {
    w.Frames(1, Step);
    if (soldier->NextShotTime() == due) continue;
    shotTimes.push_back(w.world.GetTime().GameTime());
    due = soldier->NextShotTime();
    // The shot just launched flies from the muzzle, 0.5625 m up and 0.35 m forward.
    std::vector<EnemyProjectile*> shots;
    w.GetScene().FindComponents(shots);
    int launchedNow = 0;
    for (EnemyProjectile* shot : shots) {
      if (!shot->IsLaunched() || shot->RemainingLifetime() < 6.0f - 1.5f * Step) continue;
      ++launchedNow;
      EXPECT_EQ(shot->Settings(), soldier->UnitSettings());
      EXPECT_EQ(shot->SourceSide(), BattlefieldSide::Road);
      EXPECT_FLOAT_EQ(shot->Damage(), 5.0f * 0.55f);
      const Engine::Vec3 muzzle{0.0f, 1.025f + 0.5625f, 20.0f - 0.35f};
      ExpectNear(Engine::Normalized(shot->IntendedImpactPoint() - muzzle), shot->TravelDirection(), 1e-4f);
    }
    EXPECT_EQ(launchedNow, 1);
  }
  ASSERT_GE(shotTimes.size(), 4u);
  EXPECT_FLOAT_EQ(shotTimes[0], arrivedAt + 3.0f);
  for (std::size_t i = 1; i < shotTimes.size(); ++i) EXPECT_FLOAT_EQ(shotTimes[i] - shotTimes[i - 1], 55.0f / 64.0f);

  // While the game is paused it holds its fire.
  manager->PauseGame();
  due = soldier->NextShotTime();
  w.Frames(200, Step);
  EXPECT_EQ(soldier->NextShotTime(), due);
}

TEST_F(EnemyTest, AUnitLeavingInsteadOfFiringNeverFires) {
  SpawnConfigured(EnemyUnitType::SupplyCarrier, {0.0f, 0.0f, 20.1f}, {0.0f, 0.0f, 20.0f});
  w.Frames(64 * 9, Step);
  std::vector<EnemyProjectile*> shots;
  w.GetScene().FindComponents(shots, /*includeInactive=*/true);
  EXPECT_TRUE(shots.empty());
}

// An enemy put into the scene while a game runs is adopted: it holds where it stands, counts
// as coming from the front and is one of the enemies remaining.
TEST_F(EnemyTest, AHandPlacedEnemyIsAdoptedByTheRunningGame) {
  EnemyUnit* placed = Spawn({6.0f, 3.0f, 30.0f});
  placed->unitType = EnemyUnitType::Tank;
  const int before = manager->EnemiesRemaining();
  w.Frames(1, Step);
  ASSERT_TRUE(placed->IsInitialized());
  EXPECT_EQ(placed->UnitType(), EnemyUnitType::Tank);
  EXPECT_EQ(placed->SourceSide(), BattlefieldSide::Lowland);
  ExpectNear(placed->AttackStop(), {6.0f, 0.975f, 30.0f});
  EXPECT_EQ(manager->EnemiesRemaining(), before + 1);
  w.Frames(10, Step);
  ExpectNear(placed->Object().Position(), {6.0f, 0.975f, 30.0f});
}

// Only a falling aircraft trails smoke; a fresh unit from the pool of copies starts clean.
TEST_F(EnemyTest, AFallingAircraftTrailsSmokeOnItsWayDown) {
  EnemyUnit* jet = SpawnConfigured(EnemyUnitType::Jet, {-80.0f, 0.0f, 12.0f}, {-30.0f, 0.0f, 12.0f});
  auto* trail = jet->GetComponent<Engine::TrailRenderer>();
  ASSERT_NE(trail, nullptr);
  w.Frames(5, Step);
  EXPECT_FALSE(trail->emitting);
  EXPECT_EQ(trail->PointCount(), 0u);
  jet->TakeDamage(1.0e9f);
  ASSERT_TRUE(jet->IsCrashing());
  w.Frames(10, Step);
  EXPECT_TRUE(trail->emitting);
  EXPECT_GT(trail->PointCount(), 2u);
}

namespace {

// What a player sees of a unit: every shown renderer's mesh, placement and colour, by path.
struct Shown {
  std::string path;
  std::string mesh;
  Engine::Vec3 position;
  Engine::Quat rotation;
  Engine::Vec3 scale;
  Engine::Rgba colour;
};
std::vector<Shown> ShownParts(Engine::SceneObject& unit) {
  std::vector<Engine::MeshRenderer*> renderers;
  unit.GetComponentsInChildren(renderers);
  std::vector<Shown> parts;
  for (Engine::MeshRenderer* r : renderers)
    if (r->Enabled())
      parts.push_back({r->Object().Path(), r->mesh, r->Object().Position(), r->Object().Rotation(),
                       r->Object().LossyScale(), r->DisplayColor()});
  return parts;
}
int ObjectCount(Engine::SceneObject& root) {
  int count = 0;
  root.ForEachInHierarchy([&](Engine::SceneObject&) { ++count; });
  return count;
}

}  // namespace

// A spawn copies its type's own template: the unit carries its own model and nothing of the
// other types', and looks exactly as a copy of the whole shared template shows it.
TEST_F(EnemyTest, EachTypesTemplateCarriesOnlyItsOwnModelAndLooksTheSame) {
  Harrowmark::EnemyTypeTemplates templates;
  const auto& names = Engine::EnumNames<EnemyUnitType>::names;
  const Engine::SceneObject* sharedModels = enemyTemplate->FindChild(EnemyUnit::ModelsName);
  ASSERT_NE(sharedModels, nullptr);
  ASSERT_EQ(sharedModels->ChildCount(), names.size());
  const Engine::Vec3 at{4.0f, 0.0f, 30.0f};
  for (std::size_t t = 0; t < names.size(); ++t) {
    const auto type = static_cast<EnemyUnitType>(t);
    SCOPED_TRACE(std::string(names[t]));
    const Engine::SceneObject& lean = templates.For(*enemyTemplate, type);
    EXPECT_EQ(&templates.For(*enemyTemplate, type), &lean) << "made once";
    Engine::SceneObject& own = w.GetScene().Instantiate(lean, at, Engine::Quat::Euler(0.0f, 90.0f, 0.0f));
    Engine::SceneObject& whole = w.GetScene().Instantiate(*enemyTemplate, at, Engine::Quat::Euler(0.0f, 90.0f, 0.0f));
    for (Engine::SceneObject* o : {&own, &whole})
      o->GetComponent<EnemyUnit>()->Configure(manager, base, balance, type, BattlefieldSide::Road, at, nullptr,
                                              balance->GetPhaseSettings(1), 1.0f);
    const Engine::SceneObject* models = own.FindChild(EnemyUnit::ModelsName);
    ASSERT_NE(models, nullptr);
    ASSERT_EQ(models->ChildCount(), 1u);
    EXPECT_EQ(models->Child(0)->Name(), names[t]);
    EXPECT_EQ(ObjectCount(own), 2 + ObjectCount(*sharedModels->Child(t)));

    const std::vector<Shown> seen = ShownParts(own), expected = ShownParts(whole);
    ASSERT_EQ(seen.size(), expected.size());
    ASSERT_GT(seen.size(), 2u) << "a model, not the box";
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(expected[i].path);
      EXPECT_EQ(seen[i].path.substr(seen[i].path.find('/')), expected[i].path.substr(expected[i].path.find('/')));
      EXPECT_EQ(seen[i].mesh, expected[i].mesh);
      ExpectNear(seen[i].position, expected[i].position);
      ExpectNear(seen[i].scale, expected[i].scale);
      EXPECT_NEAR(std::fabs(Engine::Dot(seen[i].rotation, expected[i].rotation)), 1.0f, 1e-6f);
      EXPECT_EQ(seen[i].colour, expected[i].colour);
    }
    // Damage darkens every body part of the lean unit as it does the whole one's.
    for (Engine::SceneObject* o : {&own, &whole}) o->GetComponent<EnemyUnit>()->TakeDamage(1.0f);
    const std::vector<Shown> hurt = ShownParts(own), hurtWhole = ShownParts(whole);
    for (std::size_t i = 0; i < hurt.size(); ++i) EXPECT_EQ(hurt[i].colour, hurtWhole[i].colour) << hurt[i].path;
    w.GetScene().Destroy(own);
    w.GetScene().Destroy(whole);
  }
  w.Frames(1, Step);

  // Another template starts afresh; one without models is copied whole.
  std::unique_ptr<Engine::SceneObject> other = Harrowmark::Authoring::BuildEnemyUnitTemplate();
  const Engine::SceneObject& tank = templates.For(*other, EnemyUnitType::Tank);
  ASSERT_EQ(tank.FindChild(EnemyUnit::ModelsName)->ChildCount(), 1u);
  EXPECT_EQ(tank.FindChild(EnemyUnit::ModelsName)->Child(0)->Name(), "Tank");
  Engine::SceneObject plain("EnemyUnit");
  plain.AddComponent<EnemyUnit>();
  EXPECT_EQ(&templates.For(plain, EnemyUnitType::Jet), &plain);
}
