#include <gtest/gtest.h>

#include "Scripts/Input/TouchInputTestScene.h"

namespace {

struct DragAimTest : ::testing::Test, InputTests::TouchScene {};

}  // namespace

// With the default split at half the width: 30 % fires, 70 % aims, exactly 50 % aims.
TEST_F(DragAimTest, TouchesBeginAnAimDragOnlyFromHalfTheWidthOn) {
  struct Case {
    float x;
    bool aims;
    bool fires;
  };
  for (const Case& c : {Case{324.0f, false, true}, Case{756.0f, true, false}, Case{540.0f, true, false}}) {
    Down(1, c.x, 900.0f);
    Frame();
    EXPECT_EQ(aim->TrackedTouchId() == 1, c.aims) << c.x;
    EXPECT_EQ(weapon->TriggerHeld(), c.fires) << c.x;
    Up(1);
    Frame();
    EXPECT_EQ(aim->TrackedTouchId(), Harrowmark::DragAimInput::NoTouch);
    EXPECT_FALSE(weapon->TriggerHeld());
  }
}

// 1080 x 1920 at sensitivity 1: 100 px right is 100 / 1080 x 120 degrees of yaw, 54 px up
// lowers the pitch by 54 / 1080 x 115 = 5.75 degrees.
TEST_F(DragAimTest, MovementIsDividedByTheShortSideAndScaledBySensitivity) {
  Down(3, 800.0f, 600.0f);
  Frame();
  // The first frame only starts following.
  EXPECT_EQ(turret->YawAngle(), 0.0f);
  Move(3, 900.0f, 600.0f);
  Frame();
  EXPECT_NEAR(turret->YawAngle(), 100.0f / 1080.0f * 120.0f, 1e-4f);
  EXPECT_NEAR(turret->YawAngle(), 11.1f, 0.02f);
  Move(3, 900.0f, 654.0f);
  Frame();
  EXPECT_NEAR(turret->PitchAngle(), -5.75f, 1e-4f);

  // Twice the sensitivity, twice the turn; read on every movement.
  Harrowmark::GamePreferences(w.world).SetAimSensitivity(2.0f);
  Move(3, 954.0f, 654.0f);
  Frame();
  EXPECT_NEAR(turret->YawAngle(), 11.1111f + 2.0f * 54.0f / 1080.0f * 120.0f, 1e-3f);

  // Landscape: the short side is now the height, the same 1080.
  w.world.GetDevice().SetScreenSize(1920, 1080);
  Harrowmark::GamePreferences(w.world).SetAimSensitivity(1.0f);
  float before = turret->YawAngle();
  Move(3, 1062.0f, 654.0f);
  Frame();
  EXPECT_NEAR(turret->YawAngle() - before, 108.0f / 1080.0f * 120.0f, 1e-3f);
}

TEST_F(DragAimTest, OneTouchAimsAtATimeAndKeepsAimingAnywhere) {
  Down(1, 800.0f, 600.0f);
  Frame();
  Down(2, 900.0f, 600.0f);
  Frame();
  Move(2, 1000.0f, 600.0f);
  Frame();
  EXPECT_EQ(turret->YawAngle(), 0.0f);
  // The followed touch aims even across into the fire region, and does not fire.
  Move(1, 200.0f, 600.0f);
  Frame();
  EXPECT_NEAR(turret->YawAngle(), -600.0f / 1080.0f * 120.0f, 1e-3f);
  EXPECT_FALSE(weapon->TriggerHeld());
  // Lifted: the second finger, already down, does not take over.
  Up(1);
  Frame();
  Move(2, 1050.0f, 600.0f);
  Frame();
  EXPECT_EQ(aim->TrackedTouchId(), Harrowmark::DragAimInput::NoTouch);
  EXPECT_NEAR(turret->YawAngle(), -600.0f / 1080.0f * 120.0f, 1e-3f);
}

TEST_F(DragAimTest, DisablingDropsTheTouchAndTrackingIsCountedWithTheFireInput) {
  Down(1, 800.0f, 600.0f);
  Frame();
  aim->SetEnabled(false);
  EXPECT_EQ(aim->TrackedTouchId(), Harrowmark::DragAimInput::NoTouch);
  EXPECT_TRUE(Touch().TrackingEnabled());
  fire->SetEnabled(false);
  EXPECT_FALSE(Touch().TrackingEnabled());
  aim->SetEnabled(true);
  EXPECT_TRUE(Touch().TrackingEnabled());
}

TEST_F(DragAimTest, WithoutATurretTouchesDoNothing) {
  aim->turretAimController.Reset();
  Down(1, 800.0f, 600.0f);
  Frame();
  Move(1, 900.0f, 600.0f);
  Frame();
  EXPECT_EQ(turret->YawAngle(), 0.0f);
}

// The label of an enabled button blocks; a switched-off button and a bare panel do not.
TEST_F(DragAimTest, TouchesOnInteractiveControlsAreLeftToTheInterface) {
  Engine::Button* button = nullptr;
  Engine::Vec2 onButton = AddControl({0.75f, 0.25f}, true, &button);
  Engine::Vec2 onPanel = AddControl({0.75f, 0.75f}, false);
  ASSERT_GT(onButton.x, 540.0f);

  Down(1, onButton.x, onButton.y);
  Frame();
  EXPECT_EQ(aim->TrackedTouchId(), Harrowmark::DragAimInput::NoTouch);
  Up(1);
  Frame();

  button->SetInteractable(false);
  Down(2, onButton.x, onButton.y);
  Frame();
  EXPECT_EQ(aim->TrackedTouchId(), 2);
  Up(2);
  Frame();

  Down(3, onPanel.x, onPanel.y);
  Frame();
  EXPECT_EQ(aim->TrackedTouchId(), 3);
}
