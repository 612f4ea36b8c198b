#include "Engine/Platform/PointerTouch.h"

#include <gtest/gtest.h>

#include "Engine/Platform/TouchInput.h"

using namespace Engine;

namespace {

// A 640 x 360 window showing a 1280 x 720 pixel screen (a high-density display).
struct PointerTouchTest : ::testing::Test {
  PointerTouchTest() {
    touch.EnableTracking();
    pointer.SetGeometry({640, 360}, {1280, 720});
  }
  TouchInput touch;
  PointerTouch pointer{touch};
};

}  // namespace

TEST_F(PointerTouchTest, CursorBecomesScreenPixelsFromTheBottomLeftKeptOnScreen) {
  struct Case {
    Vec2 cursor;
    Vec2 screen;
  };
  const Case cases[] = {
      {{0, 0}, {0, 719}},          // top-left corner of the window
      {{320, 180}, {640, 360}},    // the middle
      {{100, 300}, {200, 120}},    // low on the left
      {{-50, 500}, {0, 0}},        // dragged out past the bottom-left
      {{900, -20}, {1279, 719}},   // out past the top-right
  };
  for (const Case& c : cases) {
    Vec2 s = pointer.ToScreen(c.cursor);
    EXPECT_FLOAT_EQ(s.x, c.screen.x) << c.cursor.x << "," << c.cursor.y;
    EXPECT_FLOAT_EQ(s.y, c.screen.y) << c.cursor.x << "," << c.cursor.y;
  }
}

TEST_F(PointerTouchTest, LeftButtonIsOneFingerThroughItsWholeGesture) {
  pointer.MouseMove({100, 100});  // no button: no finger
  touch.BeginFrame();
  EXPECT_EQ(touch.TouchCount(), 0);

  pointer.MouseButton(true, {320, 180});
  touch.BeginFrame();
  ASSERT_EQ(touch.TouchCount(), 1);
  EXPECT_EQ(touch.GetTouch(0).fingerId, PointerTouch::MouseFinger);
  EXPECT_EQ(touch.GetTouch(0).phase, TouchPhase::Began);

  pointer.MouseMove({330, 170});
  touch.BeginFrame();
  EXPECT_EQ(touch.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(touch.GetTouch(0).delta.x, 20.0f);
  EXPECT_FLOAT_EQ(touch.GetTouch(0).delta.y, 20.0f) << "cursor up is finger up the screen";

  pointer.MouseButton(false, {330, 170});
  touch.BeginFrame();
  ASSERT_EQ(touch.TouchCount(), 1);
  EXPECT_EQ(touch.GetTouch(0).phase, TouchPhase::Ended);
  touch.BeginFrame();
  EXPECT_EQ(touch.TouchCount(), 0);
}

TEST_F(PointerTouchTest, FireKeyHoldsASecondFingerOnTheLeftHalfWhileTheMouseAims) {
  pointer.MouseButton(true, {500, 180});
  pointer.FireKey(true);
  pointer.FireKey(true);  // a repeated press is the same finger
  touch.BeginFrame();
  ASSERT_EQ(touch.TouchCount(), 2);
  const Touch& fire = touch.GetTouch(1);
  EXPECT_EQ(fire.fingerId, PointerTouch::KeyFinger);
  EXPECT_LT(fire.position.x, 640.0f) << "on the fire side";
  EXPECT_FLOAT_EQ(fire.position.x, 320.0f);
  EXPECT_FLOAT_EQ(fire.position.y, 360.0f);

  pointer.FireKey(false);
  touch.BeginFrame();
  EXPECT_EQ(touch.GetTouch(1).phase, TouchPhase::Ended);
  EXPECT_EQ(touch.GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(PointerTouchTest, AfterLostFocusHeldButtonsStartFresh) {
  pointer.MouseButton(true, {100, 100});
  pointer.FireKey(true);
  touch.BeginFrame();
  touch.CancelAll();
  pointer.ReleaseAll();
  touch.BeginFrame();
  touch.BeginFrame();
  EXPECT_EQ(touch.TouchCount(), 0);
  EXPECT_FALSE(pointer.MouseHeld());
  // The release that arrives after the focus came back is not a second lift.
  pointer.MouseButton(false, {100, 100});
  pointer.MouseMove({120, 100});
  touch.BeginFrame();
  EXPECT_EQ(touch.TouchCount(), 0);
  // The next press is a new finger.
  pointer.MouseButton(true, {100, 100});
  touch.BeginFrame();
  ASSERT_EQ(touch.TouchCount(), 1);
  EXPECT_EQ(touch.GetTouch(0).phase, TouchPhase::Began);
}
