/*
 * Enemy shots are fired straight through the manager, and the tests check what follows: damage to
 * the base, explosions, camera shake, vibration and the reuse of pooled objects. The fixture
 * clears the balance's phases, so no wave adds shots of its own; the last test puts a phase back
 * to have real units fire. A test starts the game, fires, steps frames until the shots land, and
 * then reads the scene again through the fixture's lookups. The random generator is seeded where
 * aim or the mix of units decides the outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/GamePreferences.h"
#include "Support/BattleTestScene.h"
#include "Support/VectorExpect.h"

using Harrowmark::BattlefieldSide;
using Harrowmark::EnemyProjectile;
using Harrowmark::EnemyUnitSettings;
using Harrowmark::GameState;

namespace {

struct GameManagerEnemyShotsTest : ::testing::Test, TestSupport::BattleTestScene {
  GameManagerEnemyShotsTest() {
    Engine::SceneObject& camera = w.GetScene().CreateObject("Main Camera");
    // Set before a test body runs, so the pointer is ready when the manager is configured with it.
    shake = camera.AddComponent<Harrowmark::CameraShake>();
    balance->phases.clear();  // no enemies of their own: only the shots a test fires
  }
  // A shot record that lands on the base's centre from 20 m within a second.
  static std::shared_ptr<EnemyUnitSettings> Shot(bool heavy, float impactRadius = 1.0f, float aimError = 0.0f) {
    // Light and heavy records carry the same shake values, so a light shot that leaves the camera
    // still shows that the weight decides, not a zero setting.
    auto settings = std::make_shared<EnemyUnitSettings>();
    settings->heavyProjectile = heavy;
    settings->impactRadius = impactRadius;
    settings->aimErrorRadius = aimError;
    settings->projectileSpeed = 40.0f;
    // At 40 m/s, 6 s of life reach 240 m, so even the 200 m shot of the main menu test does not
    // run out early.
    settings->projectileLifetime = 6.0f;
    settings->cameraShakeStrength = 0.3f;
    settings->cameraShakeDuration = 0.5f;
    return settings;
  }
  void Fire(const std::shared_ptr<EnemyUnitSettings>& settings, Engine::Vec3 from = {0.0f, 2.0f, 20.0f},
            float damage = 5.0f) {
    // Going through the manager keeps its own checks in the path: outside play, or without
    // settings, no shot appears.
    manager->FireEnemyProjectile(from, settings, BattlefieldSide::Lowland, damage);
  }
  Engine::SceneObject* PoolRoot() { return runtime->FindChild("Enemy Projectile Pool"); }
  std::vector<EnemyProjectile*> Shots() {
    std::vector<EnemyProjectile*> shots;
    // The second argument takes in inactive objects too, so idle shots in the pool are counted and
    // the size tells how many were ever made and kept.
    w.GetScene().FindComponents(shots, true);
    return shots;
  }
  std::vector<EnemyProjectile*> InFlight() {
    std::vector<EnemyProjectile*> shots;
    // An idle shot is hidden under the pool root, so activity in the hierarchy separates flying
    // shots from waiting ones.
    for (EnemyProjectile* shot : Shots())
      if (shot->Object().ActiveInHierarchy()) shots.push_back(shot);
    return shots;
  }
  std::vector<Harrowmark::PlaceholderExplosion*> Explosions() {
    std::vector<Harrowmark::PlaceholderExplosion*> explosions;
    // Without the flag for inactive objects, finished explosions waiting in their pool are left
    // out, and an empty result means none is playing.
    w.GetScene().FindComponents(explosions);
    return explosions;
  }
  // The device's count is a running total, so a test that expects a new vibration must compare it
  // with an earlier reading.
  int Vibrations() { return w.world.GetDevice().VibrationCount(); }
};

}  // namespace

TEST_F(GameManagerEnemyShotsTest, TenShotsAtOnceMakeTenAndTheNextTenReuseThem) {
  StartWithoutPractice();
  // No frame runs between the calls, so none of the ten can land and be reused by the next: the
  // pool has to supply ten separate shots.
  for (int i = 0; i < 10; ++i) Fire(Shot(false), {static_cast<float>(i), 2.0f, 20.0f});
  ASSERT_EQ(Shots().size(), 10u);
  for (EnemyProjectile* shot : Shots()) {
    EXPECT_EQ(shot->Object().Name(), "Enemy Projectile");
    EXPECT_EQ(shot->Object().Parent(), nullptr);  // in flight
  }
  // 20 m at 40 m/s takes about half a second, which these frames cover.
  Frames(6);
  // Landed: idle under the pool root, hidden.
  EXPECT_TRUE(InFlight().empty());
  EXPECT_EQ(PoolRoot()->ChildCount(), 10u);
  for (int i = 0; i < 10; ++i) Fire(Shot(false));
  // Still ten counting idle ones, and ten in flight: the second volley emptied the pool and made
  // no eleventh shot.
  EXPECT_EQ(Shots().size(), 10u);
  EXPECT_EQ(InFlight().size(), 10u);
}

TEST_F(GameManagerEnemyShotsTest, TheOldestIdleShotIsReusedFirst) {
  StartWithoutPractice();
  // 4 m takes about 0.1 s and 30 m about 0.75 s, so the two return to the pool in a known order.
  Fire(Shot(false), {0.0f, 2.0f, 4.0f});   // lands first
  Fire(Shot(false), {0.0f, 2.0f, 30.0f});  // lands later
  std::vector<EnemyProjectile*> fired = InFlight();
  ASSERT_EQ(fired.size(), 2u);
  // The order in which the scene lists the shots is not relied on. No frame has run yet, so both
  // are still at their starting points, 26 m apart, and a 1 m radius tells them apart.
  EnemyProjectile* near = Engine::Distance(fired[0]->Object().Position(), {0, 2, 4}) < 1.0f ? fired[0] : fired[1];
  Frames(6);
  ASSERT_TRUE(InFlight().empty());
  Fire(Shot(false));
  ASSERT_EQ(InFlight().size(), 1u);
  // A pool that handed out the latest arrival first would give the 30 m shot here.
  EXPECT_EQ(InFlight()[0], near);
}

TEST_F(GameManagerEnemyShotsTest, LightShotsHurtTheBaseWithoutExplosionShakeOrVibration) {
  StartWithoutPractice();
  Fire(Shot(false), {0.0f, 2.0f, 20.0f}, 5.0f);
  Frames(6);
  // Armour takes the damage before health does, so a 5 point hit shows there in full.
  EXPECT_FLOAT_EQ(baseHealth->CurrentArmor(), baseHealth->MaximumArmor() - 5.0f);
  EXPECT_TRUE(Explosions().empty());
  EXPECT_EQ(shake->RemainingTime(), 0.0f);
  EXPECT_EQ(Vibrations(), 0);
}

TEST_F(GameManagerEnemyShotsTest, HeavyHitsExplodeShakeAndVibrateWithExplosionsSizedFromTheImpactRadius) {
  StartWithoutPractice();
  struct Case {
    float impactRadius;
    float size;
  };
  // Both sizes fit 1.4 times the radius with a floor of 2: 3.0 gives 4.2, while 1.0 would give 1.4
  // and gets 2.
  for (Case c : {Case{1.0f, 2.0f}, Case{3.0f, 4.2f}}) {
    SCOPED_TRACE(c.impactRadius);
    const int vibrations = Vibrations();
    Fire(Shot(true, c.impactRadius), {0.0f, 2.0f, 8.0f});
    Harrowmark::PlaceholderExplosion* explosion = nullptr;
    // The loop stops at the first frame that shows the explosion, so the shake and vibration are
    // read before they can fade or be joined by others; the limit of four keeps a missing
    // explosion from hanging the test.
    for (int i = 0; i < 4 && !explosion; ++i) {
      Frames(1);
      if (!Explosions().empty()) explosion = Explosions().front();
    }
    ASSERT_NE(explosion, nullptr);
    EXPECT_FLOAT_EQ(explosion->TargetScale().x, c.size);
    TestSupport::ExpectNear(explosion->Object().Position(), base->Position());
    EXPECT_GT(shake->RemainingTime(), 0.0f);
    EXPECT_EQ(Vibrations(), vibrations + 1);
    // Otherwise the second case could pick up the first one's explosion and read the wrong size.
    Frames(8);  // the explosion goes
  }
}

TEST_F(GameManagerEnemyShotsTest, FinishedExplosionsArePlayedAgainInsteadOfCopiedAnew) {
  StartWithoutPractice();
  Fire(Shot(true), {0.0f, 2.0f, 8.0f});
  Frames(2);
  ASSERT_EQ(Explosions().size(), 1u);
  Harrowmark::PlaceholderExplosion* first = Explosions().front();
  Frames(40);  // it grows and goes, back to its pool
  EXPECT_TRUE(Explosions().empty());
  Fire(Shot(true), {0.0f, 2.0f, 8.0f});
  // Both land while the pool holds one idle explosion, so one is replayed and one more must be
  // made.
  Fire(Shot(true), {1.0f, 2.0f, 8.0f});
  Frames(2);
  std::vector<Harrowmark::PlaceholderExplosion*> now = Explosions();
  ASSERT_EQ(now.size(), 2u) << "two at once: the idle one and one more";
  EXPECT_TRUE(now[0] == first || now[1] == first) << "the finished explosion was played again";
  std::vector<Harrowmark::PlaceholderExplosion*> all;
  w.GetScene().FindComponents(all, true);
  EXPECT_EQ(all.size(), 2u) << "nothing copied beyond what was needed at once";
}

TEST_F(GameManagerEnemyShotsTest, VibrationFollowsThePreferenceAndOnlyAHitVibrates) {
  StartWithoutPractice();
  // The preference object is a temporary, so the value has to outlive it in the world. It is
  // changed after the game has started and must still count for the next hit.
  Harrowmark::GamePreferences(w.world).SetVibration(false);
  Fire(Shot(true), {0.0f, 2.0f, 8.0f});
  Frames(1);  // 8 m at 40 m/s: landed, and the explosion and shake still run
  EXPECT_EQ(Vibrations(), 0);
  EXPECT_EQ(Explosions().size(), 1u);
  EXPECT_GT(shake->RemainingTime(), 0.0f);

  // With the preference on, a heavy shot that misses explodes and shakes but never vibrates.
  Frames(8);
  Harrowmark::GamePreferences(w.world).SetVibration(true);
  w.world.GetRandom().Seed(1);
  // Health and armour are added up so that a hit on either would show.
  const float health = baseHealth->CurrentHealth() + baseHealth->CurrentArmor();
  // An impact radius of 0 with an aim error of up to 60 leaves almost no chance of a hit, and the
  // seed makes the result repeatable.
  for (int i = 0; i < 5; ++i) Fire(Shot(true, 0.0f, 60.0f), {static_cast<float>(i), 2.0f, 8.0f});
  Frames(8);
  const bool anyHit = baseHealth->CurrentHealth() + baseHealth->CurrentArmor() < health;
  // This guards the next check: had one of the five hit, a vibration would be right and the
  // expectation of none would be meaningless.
  ASSERT_FALSE(anyHit) << "seed 1 is expected to send all five wide";
  EXPECT_EQ(Vibrations(), 0);
}

TEST_F(GameManagerEnemyShotsTest, ReturningToTheMainMenuHidesEveryShotForTheNextGame) {
  StartWithoutPractice();
  // 200 m takes 5 s at 40 m/s, so all four are still in the air when the menu opens.
  for (int i = 0; i < 4; ++i) Fire(Shot(false), {0.0f, 2.0f, 200.0f});
  Frames(1);
  ASSERT_EQ(InFlight().size(), 4u);
  manager->ShowMainMenu();
  EXPECT_TRUE(InFlight().empty());
  EXPECT_EQ(PoolRoot()->ChildCount(), 4u);
  // Out of play nothing is fired; without settings neither.
  Fire(Shot(false));
  EXPECT_TRUE(InFlight().empty());
  manager->StartNewGame();
  manager->FireEnemyProjectile({0, 2, 20}, nullptr, BattlefieldSide::Road, 5.0f);
  EXPECT_TRUE(InFlight().empty());
  for (int i = 0; i < 4; ++i) Fire(Shot(false));
  EXPECT_EQ(InFlight().size(), 4u);
  // The four shots that the menu cut short are the ones fired again; none was lost or made anew.
  EXPECT_EQ(Shots().size(), 4u);
}

TEST_F(GameManagerEnemyShotsTest, ATemplateWithoutAShotIsReportedAtEveryAttempt) {
  // It has the template's name but no EnemyProjectile component, which is what the manager has to
  // notice.
  Engine::SceneObject bare("EnemyProjectile");
  manager->Configure(base, baseHealth, weapon, balance, &enemyTemplate, &bare, &heavyImpactTemplate, nullptr, zones,
                     ui, shake);
  Frames(1);
  manager->StartNewGame();
  Fire(Shot(false));
  Fire(Shot(false));
  // Two attempts give two errors: the first failure neither silences nor disables the next.
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error, "Enemy Projectile prefab needs an EnemyProjectile component."), 2);
  Frames(1);
  EXPECT_EQ(PoolRoot()->ChildCount(), 0u);
}

// The shots and heavy explosions a full field can have in play are made when its units spawn:
// once the field stands and fires, no frame makes another. Every soldier has two or three shots
// in the air at once, every tank two explosions playing.
TEST_F(GameManagerEnemyShotsTest, AStandingFieldFiresFromShotsMadeAtItsSpawns) {
  using Harrowmark::EnemyUnitType;
  AddRoute(BattlefieldSide::Road, {EnemyUnitType::Soldier, EnemyUnitType::Tank}, {0.0f, 0.0f, 60.0f}, 6);
  // One wave of six with a cap of six, an attempt every 0.25 s and even weights, so the whole wave
  // can stand at once.
  balance->phases = {Phase(1, 6, 0, 6, 0.25f, {{EnemyUnitType::Soldier, 1.0f}, {EnemyUnitType::Tank, 1.0f}})};
  w.world.GetRandom().Seed(3);  // a field of both types, so both pools are read
  StartWithoutPractice();
  // The remaining count includes queued enemies, so six standing and six remaining means that none
  // is still to come. The limit ends the wait if the field never fills.
  for (int i = 0; i < 160 && !(Enemies().size() == 6u && manager->EnemiesRemaining() == 6); ++i) Frames(1);
  ASSERT_EQ(Enemies().size(), 6u);
  const auto field = Enemies();
  const auto tanks = std::count_if(field.begin(), field.end(),
                                   [](const auto* enemy) { return enemy->UnitType() == EnemyUnitType::Tank; });
  ASSERT_GT(tanks, 0);
  ASSERT_LT(tanks, 6);
  Frames(20);  // every unit at its stop
  // The baseline includes idle objects and is taken after the last spawn, since spawning is what
  // may enlarge the pools.
  const std::size_t shots = Shots().size(), explosions = w.GetScene().Find("Heavy Impact Pool", true)->ChildCount();
  std::size_t mostInFlight = 0, mostExploding = 0;
  for (int i = 0; i < 240; ++i) {
    Frames(1);
    mostInFlight = std::max(mostInFlight, InFlight().size());
    mostExploding = std::max(mostExploding, Explosions().size());
  }
  // The peaks prove that the field really fired and exploded; with silent units the unchanged pool
  // sizes below would say nothing.
  EXPECT_GE(mostInFlight, 6u);
  EXPECT_GE(mostExploding, 1u);
  EXPECT_EQ(Shots().size(), shots);
  EXPECT_EQ(w.GetScene().Find("Heavy Impact Pool", true)->ChildCount(), explosions);
  // The same six units stood throughout, so neither a loss nor a new spawn changed the load.
  EXPECT_EQ(Enemies().size(), 6u);
}
