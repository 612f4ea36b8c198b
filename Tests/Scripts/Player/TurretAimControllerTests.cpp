#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Engine/Math/MathUtil.h"
#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Player/TurretAimController.h"
#include "Support/TestWorld.h"
#include "Support/VectorExpect.h"

using Harrowmark::TurretAimController;

namespace {

struct TurretAimTest : ::testing::Test {
  TurretAimTest() {
    Engine::Scene& scene = w.GetScene();
    Engine::SceneObject& base = scene.CreateObject("PlayerBase");
    turret = base.AddComponent<TurretAimController>();
    yaw = &scene.CreateObject("Turret Yaw", &base);
    pitch = &scene.CreateObject("Turret Pitch", yaw);
    turret->yawPivot = yaw;
    turret->pitchPivot = pitch;
  }
  // The barrel's direction: the pitch pivot's forward axis in world space.
  Engine::Vec3 Barrel() const { return pitch->Forward(); }

  TestSupport::TestWorld w;
  TurretAimController* turret = nullptr;
  Engine::SceneObject* yaw = nullptr;
  Engine::SceneObject* pitch = nullptr;
};

}  // namespace

TEST_F(TurretAimTest, DragsTurnByDegreesPerScreenWithinThePitchRoom) {
  turret->ApplyAimDelta({0.5f, 0.0f});
  EXPECT_FLOAT_EQ(turret->YawAngle(), 60.0f);
  // A rightward drag turns the barrel right, seen from above.
  EXPECT_GT(Barrel().x, 0.8f);
  // A full upward drag would be -115; the limit stops it at -35, which raises the barrel.
  turret->ApplyAimDelta({0.0f, 1.0f});
  EXPECT_FLOAT_EQ(turret->PitchAngle(), -35.0f);
  EXPECT_GT(Barrel().y, 0.5f);
  turret->ApplyAimDelta({0.0f, -2.0f});
  EXPECT_FLOAT_EQ(turret->PitchAngle(), 72.0f);
  // Yaw is never wrapped.
  for (int i = 0; i < 6; ++i) turret->ApplyAimDelta({1.0f, 0.0f});
  EXPECT_FLOAT_EQ(turret->YawAngle(), 780.0f);
}

TEST_F(TurretAimTest, RecoilKicksUpAndRecoversLinearlyEachOffsetOnItsOwn) {
  turret->ApplyRecoil(0.22f, 0.1f, 6.0f);
  EXPECT_FLOAT_EQ(turret->RecoilYaw(), 0.1f);
  EXPECT_FLOAT_EQ(turret->RecoilPitch(), -0.22f);
  // 0.02 s recovers 0.12 degrees: the yaw offset lands on 0, the pitch offset goes to -0.10.
  w.Frames(2, 0.01f);
  EXPECT_FLOAT_EQ(turret->RecoilYaw(), 0.0f);
  EXPECT_NEAR(turret->RecoilPitch(), -0.10f, 1e-5f);
  // By about 0.037 s both are gone.
  w.Frames(2, 0.01f);
  EXPECT_FLOAT_EQ(turret->RecoilPitch(), 0.0f);
  TestSupport::ExpectNear(pitch->LocalRotation() * Engine::Vec3::Forward(), Engine::Vec3::Forward(), 1e-6f);
}

TEST_F(TurretAimTest, ANegativeKickIsNoKickAndRecoveryHasAFloor) {
  turret->ApplyRecoil(-1.0f, 0.0f, 0.0f);
  EXPECT_EQ(turret->RecoilPitch(), 0.0f);
  EXPECT_FLOAT_EQ(turret->RecoilRecoveryPerSecond(), 0.1f);
}

TEST_F(TurretAimTest, RecoilNeverCarriesTheBarrelPastTheLimits) {
  turret->ApplyAimDelta({0.0f, -1.0f});  // pitch at the maximum, 72
  turret->ApplyRecoil(0.22f, 0.0f, 6.0f);
  EXPECT_NEAR(pitch->LocalEulerAngles().x, 72.0f - 0.22f, 1e-3f);
  turret->ApplyAimDelta({0.0f, 2.0f});  // at the minimum, -35: shown exactly there
  EXPECT_NEAR(Engine::WrapAngle180(pitch->LocalEulerAngles().x), -35.0f, 1e-3f);
  // The stored values themselves are not clamped.
  EXPECT_FLOAT_EQ(turret->PitchAngle(), -35.0f);
  EXPECT_FLOAT_EQ(turret->RecoilPitch(), -0.22f);
}

TEST_F(TurretAimTest, TheFirstFrameOverwritesAuthoredPivotRotations) {
  yaw->SetLocalRotation(Engine::Quat::Euler(0, 40, 0));
  pitch->SetLocalRotation(Engine::Quat::Euler(10, 0, 0));
  w.Frames(1);
  TestSupport::ExpectNear(Barrel(), Engine::Vec3::Forward(), 1e-6f);
}

// A turret at rest keeps its pivots' turns, yet a pivot turned by anything else is turned back
// at the next frame, as it would be if the turn were set every frame.
TEST_F(TurretAimTest, PivotsTurnedByAnythingElseAreTurnedBackAtTheNextFrame) {
  turret->ApplyAimDelta({0.25f, -0.1f});
  w.Frames(2);
  const Engine::Vec3 aimed = Barrel();
  yaw->SetLocalRotation(Engine::Quat::Euler(0, 10, 0));
  pitch->SetLocalRotation(Engine::Quat::Euler(-20, 0, 0));
  w.Frames(1);
  TestSupport::ExpectNear(Barrel(), aimed, 1e-6f);
  pitch->SetLocalRotation(Engine::Quat::Euler(-20, 0, 0));
  w.Frames(1);
  TestSupport::ExpectNear(Barrel(), aimed, 1e-6f);
}

TEST_F(TurretAimTest, RecoilHoldsWhileTimeStandsStill) {
  turret->ApplyRecoil(0.22f, 0.0f, 6.0f);
  w.world.GetTime().timeScale = 0.0f;
  w.Frames(10);
  EXPECT_FLOAT_EQ(turret->RecoilPitch(), -0.22f);
}

TEST_F(TurretAimTest, WithoutPivotsAnglesStillChange) {
  turret->pitchPivot.Reset();
  turret->ApplyAimDelta({0.25f, 0.1f});
  turret->ApplyRecoil(0.22f, 0.1f, 6.0f);
  w.Frames(3);
  EXPECT_FLOAT_EQ(turret->YawAngle(), 30.0f);
  EXPECT_FLOAT_EQ(turret->PitchAngle(), -11.5f);
  EXPECT_EQ(yaw->LocalRotation(), Engine::Quat::Identity());
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(TurretAimTest, AirCombatUpgradeRunsOnceAndLeavesYawSensitivity) {
  turret->pitchDegreesPerScreen = 90.0f;
  turret->minimumPitch = -10.0f;
  turret->maximumPitch = 40.0f;
  turret->yawDegreesPerScreen = 200.0f;
  EXPECT_TRUE(turret->ApplyAirCombatDefaults());
  EXPECT_EQ(turret->pitchDegreesPerScreen, 115.0f);
  EXPECT_EQ(turret->MinimumPitch(), -35.0f);
  EXPECT_EQ(turret->MaximumPitch(), 72.0f);
  EXPECT_EQ(turret->aimSetupVersion, 1);
  EXPECT_EQ(turret->yawDegreesPerScreen, 200.0f);
  turret->minimumPitch = 0.0f;
  EXPECT_FALSE(turret->ApplyAirCombatDefaults());
  EXPECT_EQ(turret->MinimumPitch(), 0.0f);
}

TEST_F(TurretAimTest, EditedLimitsKeepFiveDegreesOfRoom) {
  const Engine::Json narrow{{"minimumPitch", 70.0}};
  Engine::JsonFieldReader reader(narrow, "test", nullptr);
  turret->DescribeFields(reader);
  EXPECT_EQ(turret->MaximumPitch(), 75.0f);
  // Enough room already: unchanged.
  const Engine::Json roomy{{"minimumPitch", -20.0}, {"maximumPitch", 10.0}};
  Engine::JsonFieldReader wide(roomy, "test", nullptr);
  turret->DescribeFields(wide);
  EXPECT_EQ(turret->MaximumPitch(), 10.0f);
}
