#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Math/MathUtil.h"
#include "Scripts/Core/GameLayers.h"
#include "Scripts/Weapons/WeaponTestScene.h"
#include "Support/VectorExpect.h"

using Engine::Vec3;
using Harrowmark::WeaponController;

namespace {

float ElevationDegrees(Vec3 direction) {
  float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  return std::atan2(direction.y, horizontal) * Engine::RadToDeg;
}

// Height of a launch along `direction` at `speed` under `gravity` when it has covered the
// horizontal distance `x`: the parabola the projectile flies.
float HeightAt(Vec3 direction, float speed, float gravity, float x) {
  float horizontalSpeed = speed * std::sqrt(direction.x * direction.x + direction.z * direction.z);
  float t = x / horizontalSpeed;
  return speed * direction.y * t - 0.5f * gravity * t * t;
}

}  // namespace

// Muzzle at the origin, default 85 m/s and 9.81 m/s².
TEST(BallisticDirection, WorkedExamples) {
  Vec3 level = WeaponController::CalculateBallisticDirection({}, {0, 0, 200}, 85.0f, 9.81f);
  EXPECT_NEAR(ElevationDegrees(level), 7.878f, 0.001f);
  TestSupport::ExpectNear(level, {0.0f, 0.1371f, 0.9906f}, 1e-4f);
  EXPECT_NEAR(level.Length(), 1.0f, 1e-6f);

  Vec3 below = WeaponController::CalculateBallisticDirection({}, {0, -30, 150}, 85.0f, 9.81f);
  EXPECT_NEAR(ElevationDegrees(below), -5.55f, 0.01f);

  // Out of reach at 20 m/s: the straight line to the target.
  TestSupport::ExpectNear(WeaponController::CalculateBallisticDirection({}, {0, 0, 100}, 20.0f, 9.81f), {0, 0, 1});
}

TEST(BallisticDirection, TheSolvedArcPassesThroughTheTarget) {
  struct Case {
    Vec3 origin;
    Vec3 target;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 200}},      {{0, 0, 0}, {0, -30, 150}},      {{3, 2.3f, -1}, {60, 25, 80}},
      {{0, 5, 0}, {-120, -4, -90}},  {{10, 0, 10}, {10, 40, 30}},
  };
  for (const Case& c : cases) {
    Vec3 direction = WeaponController::CalculateBallisticDirection(c.origin, c.target, 85.0f, 9.81f);
    Vec3 delta = c.target - c.origin;
    float x = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    EXPECT_NEAR(HeightAt(direction, 85.0f, 9.81f, x), delta.y, 0.01f) << c.target.x << "," << c.target.z;
    // It heads toward the target seen from above.
    EXPECT_NEAR(direction.x * delta.z - direction.z * delta.x, 0.0f, 1e-4f);
    EXPECT_GT(direction.x * delta.x + direction.z * delta.z, 0.0f);
  }
}

TEST(BallisticDirection, DegenerateCasesGoStraight) {
  // Without gravity, straight at the target.
  TestSupport::ExpectNear(WeaponController::CalculateBallisticDirection({}, {30, 0, 40}, 85.0f, 0.0f),
                          {0.6f, 0.0f, 0.8f});
  // Straight above or below: straight at it.
  TestSupport::ExpectNear(WeaponController::CalculateBallisticDirection({1, 1, 1}, {1, 11, 1}, 85.0f, 9.81f),
                          {0, 1, 0});
  TestSupport::ExpectNear(WeaponController::CalculateBallisticDirection({1, 1, 1}, {1, -9, 1}, 85.0f, 9.81f),
                          {0, -1, 0});
  // On the muzzle itself: world forward.
  TestSupport::ExpectNear(WeaponController::CalculateBallisticDirection({1, 1, 1}, {1, 1, 1}, 85.0f, 9.81f),
                          {0, 0, 1});
}

namespace {

struct CrosshairTest : ::testing::Test, WeaponTests::WeaponScene {
  CrosshairTest() {
    muzzle = &w.GetScene().CreateObject("Muzzle", base);
    muzzle->SetLocalPosition({0, 2, 1});
    weapon->muzzlePoint = muzzle;
  }
  Engine::SceneObject* muzzle = nullptr;
};

}  // namespace

TEST_F(CrosshairTest, WithoutACameraTheAimPointLiesAlongTheMuzzle) {
  muzzle->SetLocalRotation(Engine::Quat::Euler(0, 90, 0));
  Configure();
  TestSupport::ExpectNear(weapon->GetCrosshairAimPoint(*muzzle), {240.0f, 2.0f, 1.0f}, 1e-3f);
}

// Camera on the base at (0, 3, -2) looking along +Z; the base's own shield at z 1, an enemy at
// z 30.
TEST_F(CrosshairTest, ThePlayersOwnCollidersNeverStopTheCrosshair) {
  AddCamera({0, 3, -2}, base);
  AddBox("Shield", {0, 3, 1}, {4, 4, 0.2f}, base);
  Configure();
  // Only the base in the way: the far end of the ray, from the near plane.
  TestSupport::ExpectNear(weapon->GetCrosshairAimPoint(*muzzle), {0.0f, 3.0f, -2.0f + 0.3f + 240.0f}, 1e-2f);

  Engine::SceneObject& enemy = AddBox("Enemy", {0, 3, 30}, {2, 2, 2});
  enemy.SetLayer(Harrowmark::GameLayers::Enemies);
  TestSupport::ExpectNear(weapon->GetCrosshairAimPoint(*muzzle), {0.0f, 3.0f, 29.0f}, 1e-3f);
  // A nearer trigger volume is looked through.
  Engine::SceneObject& trigger = AddBox("Zone", {0, 3, 10}, {5, 5, 1});
  trigger.GetComponent<Engine::BoxCollider>()->SetTrigger(true);
  TestSupport::ExpectNear(weapon->GetCrosshairAimPoint(*muzzle), {0.0f, 3.0f, 29.0f}, 1e-3f);
  // Layers outside the weapon's hit layers are not seen either.
  settings->projectileHitLayers = Engine::LayerSet::Everything().Without(Harrowmark::GameLayers::Enemies);
  TestSupport::ExpectNear(weapon->GetCrosshairAimPoint(*muzzle), {0.0f, 3.0f, 238.3f}, 1e-2f);
}

// The shipped arrangement: muzzle on the pitch pivot, the camera behind and above it. With no
// spread the shot lands where the crosshair points, near and far, level and tilted.
TEST_F(CrosshairTest, ShotsLandWhereTheCrosshairPoints) {
  settings->startingSpreadDegrees = 0.0f;
  settings->spreadAddedPerShot = 0.0f;
  settings->horizontalRecoilDegrees = 0.0f;
  Engine::SceneObject& yaw = w.GetScene().CreateObject("Turret Yaw", base);
  yaw.SetLocalPosition({0, 2.3f, 0});
  Engine::SceneObject& pitch = w.GetScene().CreateObject("Turret Pitch", &yaw);
  muzzle->SetParent(&pitch, false);
  muzzle->SetLocalPosition({0, 0, 1.85f});
  AddCamera({0, 0, 0}, &pitch).Object().SetLocalPosition({0, 0.9f, -3.2f});
  Engine::SceneObject& wall = AddBox("Wall", {0, 0, 0}, {400, 400, 1});
  Configure();

  struct Case {
    float yawDegrees;
    float pitchDegrees;
    float wallDistance;
  };
  for (const Case& c : {Case{0, 0, 40}, Case{20, -10, 150}, Case{-35, 5, 90}}) {
    yaw.SetLocalRotation(Engine::Quat::Euler(0, c.yawDegrees, 0));
    pitch.SetLocalRotation(Engine::Quat::Euler(c.pitchDegrees, 0, 0));
    // The wall stands square to the view at the given distance from the camera.
    const Engine::SceneObject& camera = Engine::Camera::Main(w.GetScene())->Object();
    wall.SetPositionAndRotation(camera.Position() + camera.Forward() * c.wallDistance, camera.Rotation());
    Vec3 crosshair = weapon->GetCrosshairAimPoint(*muzzle);

    Vec3 landed;
    bool hit = false;
    weapon->ProjectileImpacted.Clear();
    weapon->ProjectileImpacted.Subscribe([&](const Harrowmark::WeaponHitInfo& info) {
      landed = info.Point();
      hit = true;
    });
    Frames(1, 0.25f);
    ASSERT_TRUE(weapon->TryFire());
    for (int i = 0; i < 300 && !hit; ++i) Frames(1, 1.0f / 60.0f);
    ASSERT_TRUE(hit);
    TestSupport::ExpectNear(landed, crosshair, 0.01f);
  }
}
