/*
 * Checks how shake requests combine, run out and get cancelled, by stepping frames and measuring
 * how far the camera's local position strays from its resting place. Strength and remaining time
 * are merged separately, each keeping the larger value, and both fall to zero when a shake ends.
 * Switching the preference off or disabling the component also puts the camera back at rest. The
 * fixture has to place the camera before adding the component, since the resting position is
 * captured at creation.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Feedback/CameraShake.h"
#include "Support/TestWorld.h"

using Harrowmark::GamePreferences;

namespace {

constexpr float Step = 0.1f;
const Engine::Vec3 Resting{0.0f, 3.0f, -6.0f};

// A camera under a rig, so the shake's local offsets are distinct from world placement.
struct CameraShake : ::testing::Test {
  void SetUp() override {
    // A fixed seed makes the random offsets repeat from run to run, which the lower bounds on the
    // offset rely on.
    w.world.GetRandom().Seed(42);
    Engine::SceneObject& rig = w.GetScene().CreateObject("Rig");
    rig.SetPosition({10.0f, 0.0f, 0.0f});
    camera = &w.GetScene().CreateObject("Main Camera", &rig);
    camera->SetLocalPosition(Resting);
    shake = camera->AddComponent<Harrowmark::CameraShake>();
  }
  // Measured in local space, so the rig's own position at x = 10 does not count as shake.
  float Offset() const { return Engine::Distance(camera->LocalPosition(), Resting); }
  // Largest offset from rest over `frames` frames.
  float LargestOffset(int frames) {
    float largest = 0.0f;
    for (int i = 0; i < frames; ++i) {
      // One frame at a time, so that the peak is sampled after each step and not just at the end.
      w.Frames(1, Step);
      largest = std::max(largest, Offset());
    }
    return largest;
  }

  TestSupport::TestWorld w;
  Engine::SceneObject* camera = nullptr;
  Harrowmark::CameraShake* shake = nullptr;
};

}  // namespace

TEST_F(CameraShake, RestsAtTheLocalPositionItWasCreatedWith) {
  EXPECT_EQ(shake->RestingLocalPosition(), Resting);
  w.Frames(3, Step);
  EXPECT_EQ(camera->LocalPosition(), Resting);
}

TEST_F(CameraShake, WeakerLongerRequestExtendsButDoesNotWeaken) {
  shake->Play(0.5f, 1.0f);
  w.Frames(2, Step);  // 0.2 s later
  shake->Play(0.2f, 2.0f);
  EXPECT_EQ(shake->CurrentStrength(), 0.5f);
  // The first request had about 0.8 s left, so the longer 2 s replaces it; the durations are not
  // added together.
  EXPECT_EQ(shake->RemainingTime(), 2.0f);

  float largest = LargestOffset(19);  // 1.9 s after the second request: still shaking
  EXPECT_GT(shake->RemainingTime(), 0.0f);
  EXPECT_LE(largest, 0.5f + 1e-5f);
  EXPECT_GT(largest, 0.2f);  // the stronger radius is in use, not the weaker one's

  w.Frames(3, Step);  // past 2 s after the second request
  EXPECT_EQ(camera->LocalPosition(), Resting);
  EXPECT_EQ(shake->RemainingTime(), 0.0f);
  EXPECT_EQ(shake->CurrentStrength(), 0.0f);
}

TEST_F(CameraShake, StrongerShorterRequestStrengthensButDoesNotShorten) {
  shake->Play(0.1f, 2.0f);
  shake->Play(0.4f, 0.5f);
  EXPECT_EQ(shake->CurrentStrength(), 0.4f);
  EXPECT_EQ(shake->RemainingTime(), 2.0f);
}

TEST_F(CameraShake, NextShakeStartsFromItsOwnStrength) {
  shake->Play(0.6f, 0.3f);
  // 0.6 s is well past the 0.3 s duration, so the old strength of 0.6 has been cleared. If it
  // lingered, the weaker request below would keep it and exceed its 0.05 radius.
  w.Frames(6, Step);
  ASSERT_EQ(shake->CurrentStrength(), 0.0f);
  shake->Play(0.05f, 1.0f);
  EXPECT_LE(LargestOffset(8), 0.05f + 1e-6f);
}

TEST_F(CameraShake, InvalidRequestsAreIgnored) {
  struct Case {
    float strength;
    float duration;
  };
  for (Case c : {Case{0.0f, 1.0f}, Case{-0.5f, 1.0f}, Case{0.5f, 0.0f}, Case{0.5f, -1.0f}}) {
    shake->Play(c.strength, c.duration);
    EXPECT_EQ(shake->RemainingTime(), 0.0f) << c.strength << ", " << c.duration;
    EXPECT_EQ(shake->CurrentStrength(), 0.0f) << c.strength << ", " << c.duration;
  }
}

TEST_F(CameraShake, PreferenceOffKeepsTheCameraStillAndEndsARunningShake) {
  GamePreferences(w.world).SetCameraShake(false);
  // With the preference off the request is refused outright, not stored for later.
  shake->Play(0.5f, 1.0f);
  EXPECT_EQ(shake->RemainingTime(), 0.0f);
  w.Frames(3, Step);
  EXPECT_EQ(camera->LocalPosition(), Resting);

  GamePreferences(w.world).SetCameraShake(true);
  shake->Play(0.5f, 1.0f);
  w.Frames(2, Step);
  // Proves the camera really is displaced, so the return to rest checked below means something.
  ASSERT_NE(camera->LocalPosition(), Resting);
  GamePreferences(w.world).SetCameraShake(false);
  w.Frames(1, Step);
  EXPECT_EQ(camera->LocalPosition(), Resting);
  EXPECT_EQ(shake->RemainingTime(), 0.0f);
  EXPECT_EQ(shake->CurrentStrength(), 0.0f);
}

TEST_F(CameraShake, PauseHoldsTheRemainingTime) {
  shake->Play(0.3f, 1.0f);
  w.Frames(2, Step);
  float remaining = shake->RemainingTime();
  w.world.GetTime().SetTimeScale(0.0f);
  // Thirty frames would outlast the shake if it ran on unscaled time; at time scale 0 nothing is
  // used up.
  w.Frames(30, Step);
  EXPECT_EQ(shake->RemainingTime(), remaining);
  w.world.GetTime().SetTimeScale(1.0f);
  w.Frames(1, Step);
  EXPECT_FLOAT_EQ(shake->RemainingTime(), remaining - Step);
}

TEST_F(CameraShake, DisablingSnapsBackAndForgetsTheShake) {
  shake->Play(0.5f, 1.0f);
  w.Frames(2, Step);
  shake->SetEnabled(false);
  // Checked without running a frame: disabling itself restores the position and clears the state.
  EXPECT_EQ(camera->LocalPosition(), Resting);
  EXPECT_EQ(shake->RemainingTime(), 0.0f);
  EXPECT_EQ(shake->CurrentStrength(), 0.0f);
}
