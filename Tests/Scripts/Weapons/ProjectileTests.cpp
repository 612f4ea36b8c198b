#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Engine/Math/MathUtil.h"
#include "Engine/Physics/BoxCollider.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Enemies/TargetDummy.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Weapons/Projectile.h"
#include "Scripts/Weapons/WeaponTestScene.h"
#include "Support/TestWorld.h"
#include "Support/VectorExpect.h"

using Engine::Vec3;
using Harrowmark::Projectile;
using Harrowmark::WeaponHitInfo;

namespace {

// One projectile in a scene, launched from where a test puts it, and what became of it.
struct ProjectileTest : ::testing::Test {
  ProjectileTest() {
    Harrowmark::RegisterGameTypes();
    Engine::SceneObject& object = w.GetScene().CreateObject("Shot");
    projectile = object.AddComponent<Projectile>();
  }

  Engine::SceneObject& AddBox(const char* name, Vec3 position, Vec3 size, Engine::SceneObject* parent = nullptr) {
    Engine::SceneObject& box = w.GetScene().CreateObject(name, parent);
    box.SetPosition(position);
    box.AddComponent<Engine::BoxCollider>()->SetSize(size);
    return box;
  }

  void Launch(Vec3 from, Vec3 direction, float speed = 85.0f, float gravity = 9.81f, float damage = 1.0f,
              float lifetime = 3.5f) {
    projectile->Object().SetPosition(from);
    projectile->Launch({.direction = direction,
                        .projectileDamage = damage,
                        .speed = speed,
                        .downwardGravity = gravity,
                        .lifetime = lifetime,
                        .projectileOwner = owner,
                        .onImpact = [this](const WeaponHitInfo& info) { impacts.push_back(info); },
                        .onFinished = [this](Projectile* p) {
                          finished.push_back(p);
                          p->StopAndHide();
                        }});
  }

  // Frames of `dt` until the flight ends, at most `seconds` of them.
  void Fly(float dt, float seconds = 4.0f) {
    for (float t = 0.0f; t < seconds && projectile->IsLaunched(); t += dt) w.Frames(1, dt);
  }

  TestSupport::TestWorld w;
  Projectile* projectile = nullptr;
  Engine::SceneObject* owner = nullptr;
  std::vector<WeaponHitInfo> impacts;
  std::vector<Projectile*> finished;
};

}  // namespace

// Launched up at 20° from the origin toward a wall whose face stands at z 120. The exact arc
// meets it at the height the parabola gives, whatever the frame rate.
TEST_F(ProjectileTest, HitsThroughTheExactParabolaAtAnyFrameRate) {
  AddBox("Wall", {0, 0, 120.5f}, {200, 200, 1});
  const float angle = 20.0f * Engine::DegToRad;
  const Vec3 direction{0.0f, std::sin(angle), std::cos(angle)};
  const float t = 120.0f / (85.0f * std::cos(angle));
  const float expectedHeight = 85.0f * std::sin(angle) * t - 0.5f * 9.81f * t * t;

  for (float fps : {30.0f, 60.0f, 144.0f}) {
    impacts.clear();
    Launch({0, 0, 0}, direction);
    Fly(1.0f / fps);
    ASSERT_EQ(impacts.size(), 1u) << fps;
    // Each frame sweeps a chord of the arc: off the curve by at most g·dt²/8, 1.4 mm at 30 fps.
    TestSupport::ExpectNear(impacts[0].Point(), {0.0f, expectedHeight, 120.0f}, 0.003f);
  }
}

TEST_F(ProjectileTest, TheShootersCollidersAndTriggerVolumesAreFlownThrough) {
  Engine::SceneObject& base = AddBox("Base", {0, 0, 0}, {4, 4, 4});
  AddBox("Turret Shield", {0, 0, 3}, {2, 2, 0.2f}, &base);
  owner = &base;
  Engine::SceneObject& zone = AddBox("Zone", {0, 0, 8}, {10, 10, 1});
  zone.GetComponent<Engine::BoxCollider>()->SetTrigger(true);
  AddBox("Wall", {0, 0, 20.5f}, {50, 50, 1});
  Launch({0, 0, 0}, {0, 0, 1}, 85.0f, 0.0f);
  Fly(1.0f / 60.0f);
  ASSERT_EQ(impacts.size(), 1u);
  TestSupport::ExpectNear(impacts[0].Point(), {0, 0, 20}, 1e-3f);
  EXPECT_EQ(impacts[0].Collider()->Object().Name(), "Wall");
  TestSupport::ExpectNear(impacts[0].Normal(), {0, 0, -1}, 1e-4f);
  // It ends where it struck.
  TestSupport::ExpectNear(projectile->Object().Position(), {0, 0, 20}, 1e-3f);
}

// A dummy 0.3 m in front of a wall, both inside the first frame's sweep (1.4 m at 60 fps,
// 2.8 m at 30) from either side: the cast lists them in no order, so the shot must pick the
// nearer itself. Two sites add the pair in opposite orders, and each is shot at from both sides.
//   z 0 shot ->  |dummy| 0.5-0.7   |wall| 1.0-1.4  <- shot z 1.6
TEST_F(ProjectileTest, TheNearestOfTwoCollidersInOneStepIsStruck) {
  struct Site {
    float x;
    bool dummyFirst;
  };
  for (Site site : {Site{0.0f, true}, Site{40.0f, false}}) {
    auto addDummy = [&] {
      return AddBox("Dummy", {site.x, 0, 0.6f}, {2, 2, 0.2f}).AddComponent<Harrowmark::TargetDummy>();
    };
    Harrowmark::TargetDummy* dummy = site.dummyFirst ? addDummy() : nullptr;
    AddBox("Wall", {site.x, 0, 1.2f}, {4, 4, 0.4f});
    if (!dummy) dummy = addDummy();
    struct Shot {
      float fromZ, directionZ, fps;
      const char* struck;
      float pointZ;
    };
    const Shot shots[] = {
        {0.0f, 1.0f, 60.0f, "Dummy", 0.5f},
        {0.0f, 1.0f, 30.0f, "Dummy", 0.5f},
        {1.6f, -1.0f, 60.0f, "Wall", 1.4f},
        {1.6f, -1.0f, 30.0f, "Wall", 1.4f},
    };
    for (const Shot& shot : shots) {
      impacts.clear();
      Launch({site.x, 0, shot.fromZ}, {0, 0, shot.directionZ}, 85.0f, 0.0f);
      w.Frames(1, 1.0f / shot.fps);
      ASSERT_EQ(impacts.size(), 1u) << site.x << " from " << shot.fromZ << " at " << shot.fps;
      EXPECT_EQ(impacts[0].Collider()->Object().Name(), shot.struck) << site.x << " from " << shot.fromZ;
      EXPECT_NEAR(impacts[0].Point().z, shot.pointZ, 1e-4f) << site.x << " from " << shot.fromZ;
    }
    // Of its 3 health, only the two shots from the front took any.
    EXPECT_FLOAT_EQ(dummy->CurrentHealth(), 1.0f) << site.x;
  }
}

TEST_F(ProjectileTest, LaunchValuesAreFloored) {
  Launch({}, {0, 0, 2}, 0.5f, -3.0f, -4.0f, 0.0f);
  EXPECT_EQ(projectile->Damage(), 0.0f);
  TestSupport::ExpectNear(projectile->Velocity(), {0, 0, 1});
  EXPECT_EQ(projectile->Gravity(), 0.0f);
  EXPECT_FLOAT_EQ(projectile->RemainingLifetime(), 0.1f);
  EXPECT_TRUE(projectile->Object().ActiveSelf());
  // Lifetime 0 lives 0.1 s and ends without an impact.
  w.Frames(4, 0.02f);
  EXPECT_TRUE(projectile->IsLaunched());
  w.Frames(2, 0.02f);
  EXPECT_FALSE(projectile->IsLaunched());
  EXPECT_TRUE(impacts.empty());
  EXPECT_EQ(finished, std::vector<Projectile*>{projectile});
}

TEST_F(ProjectileTest, ItPointsAlongItsArc) {
  Launch({}, {0, 1, 1}, 20.0f);
  w.Frames(30, 1.0f / 60.0f);
  Vec3 forward = projectile->Object().Forward();
  TestSupport::ExpectNear(forward, Engine::Normalized(projectile->Velocity()), 1e-4f);
  EXPECT_LT(forward.y, std::sqrt(0.5f));

  // Turned as a look rotation along its velocity with the world's up turns it, whichever way it
  // was fired: no roll, straight back and down too.
  const Vec3 directions[] = {{0, 0, 1},  {0, 0, -1},     {-1, 0, 0},   {1, 0.2f, -0.01f}, {-0.3f, -1, -2},
                             {0, 1, 0.01f}, {0.001f, -1, 0}, {-2, 3, -0.5f}, {0, 1, 0}};
  for (Vec3 direction : directions) {
    SCOPED_TRACE(testing::Message() << direction.x << ", " << direction.y << ", " << direction.z);
    Launch({}, direction, 30.0f);
    w.Frames(3, 1.0f / 60.0f);
    ASSERT_TRUE(projectile->IsLaunched());
    const Engine::Quat expected = Engine::Quat::LookRotation(projectile->Velocity(), Vec3::Up());
    EXPECT_NEAR(std::fabs(Engine::Dot(projectile->Object().Rotation(), expected)), 1.0f, 1e-5f);
  }
}

TEST_F(ProjectileTest, WhatAHitReportsDependsOnWhatItStruck) {
  // Terrain: neither.
  AddBox("Ground", {0, 0, 10.5f}, {20, 20, 1});
  Launch({}, {0, 0, 1}, 85.0f, 0.0f, 5.0f);
  Fly(1.0f / 60.0f);
  ASSERT_EQ(impacts.size(), 1u);
  EXPECT_FALSE(impacts[0].HitDamageableTarget());
  EXPECT_FALSE(impacts[0].TargetWasDefeated());

  // A damageable on an ancestor of the struck collider takes the damage; not an enemy, so
  // never "defeated".
  Engine::SceneObject& target = w.GetScene().CreateObject("Practice Target");
  target.SetPosition({0, 0, -10});
  auto* practice = target.AddComponent<Harrowmark::PracticeTarget>();
  practice->health = 8.0f;
  AddBox("Board", {0, 0, -10}, {2, 2, 0.2f}, &target);
  Launch({}, {0, 0, -1}, 85.0f, 0.0f, 5.0f);
  Fly(1.0f / 60.0f);
  ASSERT_EQ(impacts.size(), 2u);
  EXPECT_TRUE(impacts[1].HitDamageableTarget());
  EXPECT_FALSE(impacts[1].TargetWasDefeated());
  EXPECT_FLOAT_EQ(practice->Health(), 3.0f);

  // An enemy the hit defeats.
  auto balance = std::make_shared<Harrowmark::GameBalanceSettings>();
  balance->ApplyStarterDefaults();
  Engine::SceneObject& enemyObject = AddBox("Enemy", {10, 0, 0}, {2, 2, 2});
  auto* enemy = enemyObject.AddComponent<Harrowmark::EnemyUnit>();
  enemy->Configure(nullptr, nullptr, balance, Harrowmark::EnemyUnitType::Soldier,
                   Harrowmark::BattlefieldSide::Lowland, {10, 0, 0}, nullptr, balance->GetPhaseSettings(1), 1.0f);
  ASSERT_TRUE(enemy->IsAlive());
  Engine::Ref<Harrowmark::EnemyUnit> watched(enemy);
  Launch({}, {1, 0, 0}, 85.0f, 0.0f, 1000.0f);
  Fly(1.0f / 60.0f);
  ASSERT_EQ(impacts.size(), 3u);
  EXPECT_TRUE(impacts[2].HitDamageableTarget());
  EXPECT_TRUE(impacts[2].TargetWasDefeated());
  // Defeated and gone at the end of that frame.
  EXPECT_FALSE(watched);
}

TEST_F(ProjectileTest, WithoutAFinishCallbackItRemovesItself) {
  projectile->Launch({.direction = {0, 0, 1}, .lifetime = 0.1f});
  w.Frames(10, 1.0f / 60.0f);
  EXPECT_EQ(w.GetScene().Find("Shot"), nullptr);
}

TEST_F(ProjectileTest, StopAndHideEndsTheFlightSilently) {
  AddBox("Wall", {0, 0, 5}, {10, 10, 1});
  Launch({}, {0, 0, 1});
  projectile->StopAndHide();
  w.Frames(30, 1.0f / 60.0f);
  EXPECT_FALSE(projectile->Object().ActiveSelf());
  EXPECT_TRUE(impacts.empty());
  EXPECT_TRUE(finished.empty());
}
