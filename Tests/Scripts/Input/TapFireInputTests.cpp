/*
 * Puts queued touches through the fire component and checks what reaches the weapon beside it.
 * Each case queues downs, moves or lifts, runs a frame to deliver them, then reads the trigger,
 * the tracked finger or the number of shots. Disabling the component is the exception: it has to
 * take effect without a frame.
 */
#include <gtest/gtest.h>

#include "Scripts/Input/TouchInputTestScene.h"

namespace {

struct TapFireTest : ::testing::Test, InputTests::TouchScene {};

}  // namespace

TEST_F(TapFireTest, TheFirstFingerOnTheFireSideHoldsTheTriggerUntilItLifts) {
  Down(1, 200.0f, 500.0f);
  Frame();
  EXPECT_TRUE(weapon->TriggerHeld());
  EXPECT_EQ(fire->TrackedFingerIndex(), 1);
  Down(2, 300.0f, 800.0f);
  Frame();
  Up(2);
  Frame();
  EXPECT_TRUE(weapon->TriggerHeld());
  // It follows the finger, not where it is: sliding onto the aim side keeps firing.
  Move(1, 900.0f, 500.0f);
  Frame();
  EXPECT_TRUE(weapon->TriggerHeld());
  EXPECT_EQ(turret->YawAngle(), 0.0f);
  Up(1);
  Frame();
  EXPECT_FALSE(weapon->TriggerHeld());
  EXPECT_EQ(fire->TrackedFingerIndex(), Harrowmark::TapFireInput::NoFinger);
}

TEST_F(TapFireTest, DisablingReleasesTheTriggerAtOnce) {
  Down(1, 200.0f, 500.0f);
  Frame();
  ASSERT_TRUE(weapon->TriggerHeld());
  fire->SetEnabled(false);
  EXPECT_FALSE(weapon->TriggerHeld());
  EXPECT_EQ(fire->TrackedFingerIndex(), Harrowmark::TapFireInput::NoFinger);
  // Nothing arrives while it is off.
  Down(2, 200.0f, 500.0f);
  Frame();
  EXPECT_FALSE(weapon->TriggerHeld());
}

TEST_F(TapFireTest, AReloadStopsFireUntilTheFingerIsPutDownAgain) {
  // Configure already ran in the scene's constructor, so the smaller size is set first and the
  // reset after it, which gives a two-round magazine.
  settings->magazineSize = 2;
  weapon->ResetWeapon();
  Down(1, 200.0f, 500.0f);
  for (int i = 0; i < 20; ++i) Frame();
  ASSERT_EQ(weapon->ShotsFired(), 2);
  ASSERT_TRUE(weapon->IsReloading());
  // 150 frames of 1/60 s are 2.5 s, enough to outlast the reload with the finger still down.
  for (int i = 0; i < 150; ++i) Frame();
  ASSERT_FALSE(weapon->IsReloading());
  EXPECT_EQ(weapon->ShotsFired(), 2);
  // A second finger is ignored: the first is still tracked.
  Down(2, 250.0f, 500.0f);
  Frame();
  EXPECT_EQ(weapon->ShotsFired(), 2);
  Up(2);
  Up(1);
  Frame();
  Down(3, 200.0f, 500.0f);
  Frame();
  EXPECT_EQ(weapon->ShotsFired(), 3);
}

TEST_F(TapFireTest, WithoutAWeaponTouchesDoNothing) {
  fire->weaponController.Reset();
  Down(1, 200.0f, 500.0f);
  Frame();
  EXPECT_FALSE(weapon->TriggerHeld());
  EXPECT_EQ(fire->TrackedFingerIndex(), Harrowmark::TapFireInput::NoFinger);
}

TEST_F(TapFireTest, AFingerOnAnEnabledButtonDoesNotFire) {
  Engine::Button* button = nullptr;
  Engine::Vec2 onButton = AddControl({0.25f, 0.5f}, true, &button);
  // The centre has to lie left of 540, half of 1080. On the aim side the trigger would stay up
  // without the button having any part in it.
  ASSERT_LT(onButton.x, 540.0f);
  Down(1, onButton.x, onButton.y);
  Frame();
  EXPECT_FALSE(weapon->TriggerHeld());
  EXPECT_EQ(fire->TrackedFingerIndex(), Harrowmark::TapFireInput::NoFinger);
  Up(1);
  Frame();
  button->SetInteractable(false);
  Down(2, onButton.x, onButton.y);
  Frame();
  EXPECT_TRUE(weapon->TriggerHeld());
}
