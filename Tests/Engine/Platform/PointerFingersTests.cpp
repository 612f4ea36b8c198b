#include "Engine/Platform/PointerFingers.h"

#include <gtest/gtest.h>

#include "Engine/Platform/TouchInput.h"

using namespace Engine;

namespace {

struct PointerFingersTest : ::testing::Test {
  PointerFingersTest() { touch.EnableTracking(); }
  const Touch* FingerOf(int fingerId) const {
    for (int i = 0; i < touch.TouchCount(); ++i)
      if (touch.GetTouch(i).fingerId == fingerId) return &touch.GetTouch(i);
    return nullptr;
  }
  TouchInput touch;
  PointerFingers fingers{touch};
};

}  // namespace

TEST_F(PointerFingersTest, PointersBecomeTheLowestFreeFingersAndLiftWhereTheyWereLast) {
  // Browser identifiers are any numbers; the game sees fingers 0, 1, ... as a phone numbers them.
  fingers.Down(9001, {100, 100});
  fingers.Down(-4, {200, 200});
  fingers.Down(9001, {150, 150});  // a repeated down is the same finger
  touch.BeginFrame();
  ASSERT_EQ(touch.TouchCount(), 2);
  ASSERT_NE(FingerOf(0), nullptr);
  ASSERT_NE(FingerOf(1), nullptr);
  EXPECT_FLOAT_EQ(FingerOf(0)->position.x, 100.0f);
  EXPECT_FLOAT_EQ(FingerOf(1)->position.x, 200.0f);

  // A flick: the lift comes away from the last move, and the lift's place counts.
  fingers.Move(9001, {120, 100});
  fingers.Up(9001, {180, 100});
  touch.BeginFrame();
  EXPECT_EQ(FingerOf(0)->phase, TouchPhase::Ended);
  EXPECT_FLOAT_EQ(FingerOf(0)->position.x, 180.0f);
  touch.BeginFrame();

  // Its id is free again; a pointer that is not down neither moves nor lifts.
  fingers.Down(77, {300, 300});
  fingers.Move(12345, {1, 1});
  fingers.Up(12345, {1, 1});
  touch.BeginFrame();
  ASSERT_EQ(touch.TouchCount(), 2);
  EXPECT_EQ(FingerOf(0)->phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(FingerOf(0)->position.x, 300.0f);

  // A cancelled pointer never lifts, and a key-like pointer lifts where it rests.
  fingers.Cancel(-4);
  fingers.Up(77);
  touch.BeginFrame();
  EXPECT_EQ(FingerOf(1)->phase, TouchPhase::Cancelled);
  EXPECT_EQ(FingerOf(0)->phase, TouchPhase::Ended);
  EXPECT_FLOAT_EQ(FingerOf(0)->position.x, 300.0f);
}

TEST_F(PointerFingersTest, ForgottenPointersStartFresh) {
  fingers.Down(5, {10, 10});
  touch.BeginFrame();
  touch.CancelAll();  // focus lost: the world cancels the touches itself
  fingers.Forget();
  EXPECT_FALSE(fingers.Held(5));
  fingers.Up(5, {20, 20});  // the lift that arrives later is not a second one
  touch.BeginFrame();
  touch.BeginFrame();
  EXPECT_EQ(touch.TouchCount(), 0);
  fingers.Down(5, {30, 30});
  touch.BeginFrame();
  ASSERT_EQ(touch.TouchCount(), 1);
  EXPECT_EQ(touch.GetTouch(0).fingerId, 0);
  EXPECT_EQ(touch.GetTouch(0).phase, TouchPhase::Began);
}
