/*
 * Flies enemy shots at a player base and checks where they land, what they damage and how they
 * end. Launch settles an aim point within the unit's error radius, the frames carry the shot to
 * it, the impact listener is told the point and whether it hit, and then the finish callback hands
 * the shot back. A shot whose lifetime runs out skips the impact report, and one without a finish
 * callback removes its object. The last tests cover listeners that relaunch or recall the shot in
 * the middle of that sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Engine/Math/Quat.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Player/PlayerBase.h"
#include "Support/TestWorld.h"
#include "Support/VectorExpect.h"

using Harrowmark::BattlefieldSide;
using Harrowmark::EnemyProjectile;
using Harrowmark::EnemyUnitSettings;
using Harrowmark::EnemyUnitType;
using TestSupport::ExpectNear;

namespace {

// Frames of 1/64 s keep game time exact.
constexpr float Step = 1.0f / 64.0f;

struct Impact {
  EnemyProjectile* shot;
  Engine::Vec3 point;
  bool hit;
};

// A base at (0, 2, 0) turned a quarter to the right, and shots that report to two lists.
struct ShotTest : ::testing::Test {
  // The quarter turn keeps the base's axes apart from the world's, so an error disc laid in world
  // axes would fail. The fixed seed makes the random aim points repeat from run to run.
  ShotTest() {
    Engine::SceneObject& baseObject = w.GetScene().CreateObject("PlayerBase");
    baseObject.SetPosition({0.0f, 2.0f, 0.0f});
    baseObject.SetRotation(Engine::Quat::Euler(0.0f, 90.0f, 0.0f));
    base = baseObject.AddComponent<Harrowmark::PlayerBase>();
    w.world.GetRandom().Seed(20261223);
    starter.ApplyStarterDefaults();
  }
  EnemyProjectile* MakeShot(bool withTrail = true) {
    Engine::SceneObject& object = w.GetScene().CreateObject("Enemy Projectile");
    object.AddComponent<Engine::MeshRenderer>();
    if (withTrail) object.AddComponent<Engine::TrailRenderer>();
    return object.AddComponent<EnemyProjectile>();
  }
  void Launch(EnemyProjectile* shot, Engine::Vec3 origin, std::shared_ptr<const EnemyUnitSettings> settings,
              float damage, bool withFinished = true) {
    EnemyProjectile::FinishedCallback onFinished;
    if (withFinished) onFinished = [this](EnemyProjectile* s) { finished.push_back(s); };
    shot->Launch(origin, base, std::move(settings), damage, BattlefieldSide::Sea,
                 [this](EnemyProjectile* s, Engine::Vec3 p, bool hit) { impacts.push_back({s, p, hit}); },
                 std::move(onFinished));
  }
  // Hands out a copy, so a test can change its record without touching the starter balance or
  // another record.
  std::shared_ptr<EnemyUnitSettings> Record(EnemyUnitType type) const {
    return std::make_shared<EnemyUnitSettings>(*starter.GetEnemySettings(type));
  }

  TestSupport::TestWorld w;
  Harrowmark::PlayerBase* base = nullptr;
  Harrowmark::GameBalanceSettings starter;
  std::vector<Impact> impacts;
  std::vector<EnemyProjectile*> finished;
};

}  // namespace

TEST_F(ShotTest, WithoutAimErrorEveryShotLandsOnTheCentreAndHits) {
  auto record = Record(EnemyUnitType::Soldier);
  // With no error radius the aim point is exactly the base's centre, so the path is known: from
  // (0, 4, 30) to (0, 2, 0).
  record->aimErrorRadius = 0.0f;
  EnemyProjectile* shot = MakeShot();
  Launch(shot, {0.0f, 4.0f, 30.0f}, record, 12.0f);
  EXPECT_TRUE(shot->IsLaunched());
  EXPECT_EQ(shot->SourceSide(), BattlefieldSide::Sea);
  EXPECT_EQ(shot->Object().LocalScale(), (Engine::Vec3{0.2f, 0.2f, 0.2f}));
  ExpectNear(shot->TravelDirection(), Engine::Normalized(Engine::Vec3{0.0f, -2.0f, -30.0f}));
  // The shot and its trail take the unit's projectile colour.
  const Engine::Rgba colour = record->projectileColour;
  EXPECT_EQ(shot->GetComponent<Engine::MeshRenderer>()->GetColor("_BaseColor"), colour);
  EXPECT_EQ(shot->GetComponent<Engine::MeshRenderer>()->GetColor("_Color"), colour);
  const auto* trail = shot->GetComponent<Engine::TrailRenderer>();
  EXPECT_TRUE(trail->emitting);
  // The trail's widths follow the shot's scale of 0.2: 0.15 at the start and 0.016 at the end,
  // where it fades to the same colour with zero alpha.
  EXPECT_FLOAT_EQ(trail->startWidth, 0.2f * 0.75f);
  EXPECT_FLOAT_EQ(trail->endWidth, 0.2f * 0.08f);
  EXPECT_EQ(trail->endColor, (Engine::Rgba{colour.r, colour.g, colour.b, 0.0f}));

  // 30 m at 39 m/s: within 50 frames of 1/64 s.
  for (int i = 0; i < 60 && finished.empty(); ++i) w.Frames(1, Step);
  ASSERT_EQ(impacts.size(), 1u);
  EXPECT_TRUE(impacts[0].hit);
  ExpectNear(impacts[0].point, {0.0f, 2.0f, 0.0f});
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0], shot);
  EXPECT_FLOAT_EQ(base->CurrentArmor(), base->MaximumArmor() - 12.0f);
  // After its end the shot holds no callbacks and is no longer in flight.
  EXPECT_FALSE(shot->IsLaunched());
  EXPECT_FALSE(trail->emitting);
  w.Frames(5, Step);
  EXPECT_EQ(impacts.size(), 1u);
  EXPECT_EQ(finished.size(), 1u);
}

// The error disc stands upright in the base's own right-up plane; a shot hits when its point
// lies within impactRadius + 0.65 of the centre: for the starter Soldier (8, 1.1) about
// 1.75^2 / 8^2 = 4.8 % of its shots, a Tank (7.5, 4.5) 47 %, a Warship (9, 6) 55 %.
TEST_F(ShotTest, ImpactPointsFillTheAimDiscAndHitInProportionToTheReach) {
  struct Case {
    EnemyUnitType type;
    float expectedHitRate;
  };
  const Case cases[] = {{EnemyUnitType::Soldier, 1.75f * 1.75f / 64.0f},
                        {EnemyUnitType::Tank, 5.15f * 5.15f / 56.25f},
                        {EnemyUnitType::Warship, 6.65f * 6.65f / 81.0f}};
  constexpr int Shots = 3000;
  // The hundred shots are reused for each round and unit type, so this also shows that a finished
  // shot can be launched again.
  std::vector<EnemyProjectile*> shots;
  for (int i = 0; i < 100; ++i) shots.push_back(MakeShot());
  const Engine::Vec3 centre{0.0f, 2.0f, 0.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto record = Record(c.type);
    const float radius = record->aimErrorRadius;
    impacts.clear();
    finished.clear();
    double squaredRadii = 0.0;
    // Launched from 3 m off and resolved within two long frames, a hundred at a time.
    for (int round = 0; round < Shots / 100; ++round) {
      // The launch point lies straight out from the disc's centre, so the farthest aim point is
      // the hypotenuse of 3 m and the error radius. For a Tank that is about 8.1 m, against 16.2 m
      // of travel in the two frames. A shot still flying when the next round relaunched it would
      // leave the total short.
      for (EnemyProjectile* shot : shots) Launch(shot, {-3.0f, 2.0f, 0.0f}, record, 1.0f);
      w.Frames(2, 0.3f);
    }
    ASSERT_EQ(impacts.size(), static_cast<std::size_t>(Shots));
    int hits = 0;
    for (const Impact& impact : impacts) {
      const Engine::Vec3 offset = impact.point - centre;
      // Facing +x, the base's right is -z and its up is +y: the disc has no x extent.
      EXPECT_NEAR(offset.x, 0.0f, 1e-4f);
      ASSERT_LE(offset.Length(), radius + 1e-3f);
      squaredRadii += offset.SqrLength();
      // The reach includes its edge, and the listener's verdict has to agree with the point it was
      // given.
      EXPECT_EQ(impact.hit, offset.Length() <= record->impactRadius + 0.65f);
      if (impact.hit) ++hits;
    }
    // Uniform over the disc: the mean squared distance is half the squared radius.
    EXPECT_NEAR(squaredRadii / Shots, radius * radius / 2.0f, radius * radius * 0.03f);
    const double rate = static_cast<double>(hits) / Shots;
    // This is the standard deviation of a hit rate over 3000 independent shots. For the Tank, a
    // rate of 0.47 gives about 0.009, so the result may stray by about 0.036.
    const double sigma = std::sqrt(c.expectedHitRate * (1.0 - c.expectedHitRate) / Shots);
    EXPECT_NEAR(rate, c.expectedHitRate, 4.0 * sigma);
  }
}

TEST_F(ShotTest, ALongFrameResolvesAtThePointNotBeyondIt) {
  auto record = Record(EnemyUnitType::Tank);
  record->aimErrorRadius = 0.0f;
  EnemyProjectile* shot = MakeShot();
  Launch(shot, {0.0f, 2.0f, 10.0f}, record, 3.0f);
  w.Frames(1, 0.3f);  // 27 m/s x 0.3 s carries it 8.1 m of its 10
  EXPECT_TRUE(impacts.empty());
  ExpectNear(shot->Object().Position(), {0.0f, 2.0f, 10.0f - 27.0f * 0.3f}, 1e-3f);
  // Only 1.9 m remain and this frame could cover 8.1, so the shot has to stop at the point instead
  // of 6.2 m past it.
  w.Frames(1, 0.3f);
  ASSERT_EQ(impacts.size(), 1u);
  ExpectNear(shot->Object().Position(), {0.0f, 2.0f, 0.0f});
}

TEST_F(ShotTest, DamageAndLifetimeAreHeldToTheirFloors) {
  auto record = Record(EnemyUnitType::Soldier);
  record->aimErrorRadius = 0.0f;
  record->projectileLifetime = 0.2f;
  EnemyProjectile* shot = MakeShot();
  // Damage of -4 is held at 0 and the 0.2 s lifetime is raised to 0.5. Five metres at 39 m/s take
  // about 0.13 s, so the shot hits before it can expire, and the armour stays full.
  Launch(shot, {0.0f, 2.0f, 5.0f}, record, -4.0f);
  EXPECT_EQ(shot->Damage(), 0.0f);
  EXPECT_EQ(shot->RemainingLifetime(), 0.5f);
  w.Frames(20, Step);
  ASSERT_EQ(impacts.size(), 1u);
  EXPECT_TRUE(impacts[0].hit);
  EXPECT_EQ(base->CurrentArmor(), base->MaximumArmor());
}

TEST_F(ShotTest, AShotThatOutlivesItsLifetimeExpiresInTheAir) {
  auto record = Record(EnemyUnitType::Soldier);
  record->aimErrorRadius = 0.0f;
  // At 4 m/s the shot covers 3 m of its 40 in 0.75 s, so it can only expire. 48 frames of 1/64 s
  // add up to exactly 0.75, and the shot ends in the frame where its time reaches zero.
  record->projectileSpeed = 4.0f;
  record->projectileLifetime = 0.75f;
  EnemyProjectile* shot = MakeShot();
  Launch(shot, {0.0f, 2.0f, 40.0f}, record, 5.0f);
  w.Frames(47, Step);  // 0.734 s
  EXPECT_TRUE(finished.empty());
  w.Frames(1, Step);  // 0.75 s
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_TRUE(impacts.empty());
  EXPECT_FALSE(shot->IsLaunched());
  EXPECT_EQ(base->CurrentArmor(), base->MaximumArmor());
  ExpectNear(shot->Object().Position(), {0.0f, 2.0f, 40.0f - 3.0f}, 1e-3f);
}

TEST_F(ShotTest, WithoutATrailOrAPoolTheShotStillFliesAndThenRemovesItself) {
  auto record = Record(EnemyUnitType::Helicopter);
  record->aimErrorRadius = 0.0f;
  EnemyProjectile* shot = MakeShot(/*withTrail=*/false);
  // The reference goes empty when the object is destroyed, whereas shot would dangle, so only the
  // reference is used after the frames.
  Engine::Ref<Engine::SceneObject> object(&shot->Object());
  Launch(shot, {3.0f, 2.0f, 0.0f}, record, 2.0f, /*withFinished=*/false);
  w.Frames(10, Step);
  ASSERT_EQ(impacts.size(), 1u);
  EXPECT_TRUE(impacts[0].hit);
  EXPECT_FALSE(object);
}

TEST_F(ShotTest, AShotWhoseTargetIsGoneWaitsForThePool) {
  auto record = Record(EnemyUnitType::Soldier);
  EnemyProjectile* shot = MakeShot();
  Launch(shot, {0.0f, 2.0f, 20.0f}, record, 2.0f);
  // With its target gone the shot neither lands nor hands itself back: over 600 frames, more than
  // 9 s, it stays put and calls nobody. It then takes StopAndHide to end it.
  w.GetScene().Destroy(base->Object());
  w.Frames(1, Step);
  const Engine::Vec3 resting = shot->Object().Position();
  w.Frames(600, Step);
  ExpectNear(shot->Object().Position(), resting);
  EXPECT_TRUE(impacts.empty());
  EXPECT_TRUE(finished.empty());

  // Recalling clears the settings, deactivates the object and empties the trail, so no old streak
  // is left for the next launch.
  shot->StopAndHide();
  EXPECT_FALSE(shot->IsLaunched());
  EXPECT_EQ(shot->Settings(), nullptr);
  EXPECT_FALSE(shot->Object().ActiveSelf());
  EXPECT_EQ(shot->GetComponent<Engine::TrailRenderer>()->PointCount(), 0u);
}

TEST_F(ShotTest, AShotRelaunchedByItsImpactListenerFliesOn) {
  auto record = Record(EnemyUnitType::Soldier);
  record->aimErrorRadius = 0.0f;
  EnemyProjectile* shot = MakeShot();
  int relaunchedImpacts = 0;
  int relaunchedFinishes = 0;
  shot->Launch({0.0f, 2.0f, 10.0f}, base, record, 1.0f, BattlefieldSide::Sea,
               [&](EnemyProjectile* s, Engine::Vec3, bool) {
                 // This launch happens inside the impact report, before the first flight has
                 // finished. It replaces both callbacks and the side, and the code that ends the
                 // first flight must then leave the new one alone.
                 s->Launch({0.0f, 2.0f, 30.0f}, base, record, 1.0f, BattlefieldSide::Road,
                           [&](EnemyProjectile*, Engine::Vec3, bool) { ++relaunchedImpacts; },
                           [&](EnemyProjectile*) { ++relaunchedFinishes; });
               },
               [this](EnemyProjectile* s) { finished.push_back(s); });
  // 10 m at 39 m/s: about 17 frames of 1/64 s; the second flight needs about 50 more.
  for (int i = 0; i < 25; ++i) w.Frames(1, Step);
  EXPECT_TRUE(shot->IsLaunched()) << "the relaunch is not ended by the impact that asked for it";
  EXPECT_EQ(shot->SourceSide(), BattlefieldSide::Road);
  EXPECT_TRUE(shot->GetComponent<Engine::TrailRenderer>()->emitting);
  EXPECT_EQ(relaunchedFinishes, 0);
  for (int i = 0; i < 80 && relaunchedFinishes == 0; ++i) w.Frames(1, Step);
  EXPECT_EQ(relaunchedImpacts, 1);
  EXPECT_EQ(relaunchedFinishes, 1) << "the second flight ends once, through its own callback";
  EXPECT_TRUE(finished.empty()) << "the relaunch took over the first flight's hand-back";
  EXPECT_FALSE(shot->IsLaunched());
}

// The shot that ends the game: its impact listener hands every shot back to the pool, this one
// among them, before the shot itself finishes. The pool's shot must survive that.
TEST_F(ShotTest, AShotRecalledByItsOwnImpactListenerStaysInThePool) {
  auto record = Record(EnemyUnitType::Helicopter);
  record->aimErrorRadius = 0.0f;
  EnemyProjectile* shot = MakeShot();
  Engine::Ref<Engine::SceneObject> object(&shot->Object());
  int returns = 0;
  // The listener recalls the shot itself, so the finish callback must not run as well.
  shot->Launch({3.0f, 2.0f, 0.0f}, base, record, 2.0f, BattlefieldSide::Sea,
               [](EnemyProjectile* s, Engine::Vec3, bool) { s->StopAndHide(); },
               [&returns](EnemyProjectile*) { ++returns; });
  w.Frames(10, Step);
  // A shot that ends without a finish callback destroys its object; a recalled one must not be
  // taken for that case, since the pool still holds it.
  EXPECT_TRUE(object);
  EXPECT_EQ(returns, 0);
  EXPECT_FALSE(shot->IsLaunched());
}
