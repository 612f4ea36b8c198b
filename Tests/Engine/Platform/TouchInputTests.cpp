/*
 * Checks how queued finger events become per-frame touches. Events wait until BeginFrame, which
 * folds them into at most one phase per finger and then notifies FingerDown and FingerUp
 * subscribers. When one frame's events would need two phases for a finger, the remainder waits for
 * the next frame. The fixture enables tracking and records notifications; the tests at the end
 * build their own input to examine the tracking switch itself.
 */
#include "Engine/Platform/TouchInput.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/Log.h"

using Engine::LogCapture;
using Engine::LogLevel;
using Engine::Touch;
using Engine::TouchInput;
using Engine::TouchPhase;
using Engine::Vec2;

namespace {

// Touch input with tracking on and every notification recorded.
class TouchInputFixture : public testing::Test {
 protected:
  void SetUp() override {
    input.EnableTracking();
    // Stores copies, so the recorded touches keep the phase they had when notified, even after
    // later frames change the live ones.
    input.FingerDown.Subscribe([this](const Touch& touch) { downs.push_back(touch); });
    input.FingerUp.Subscribe([this](const Touch& touch) { ups.push_back(touch); });
  }

  // Clears the records first, so downs and ups describe the latest frame alone.
  void Frame() {
    downs.clear();
    ups.clear();
    input.BeginFrame();
  }

  const Touch* Find(int fingerId) const {
    for (const Touch& touch : input.Touches()) {
      if (touch.fingerId == fingerId) return &touch;
    }
    return nullptr;
  }

  // The finger must be present, because Find returns null otherwise and the result is
  // dereferenced. Tests that expect a finger to be absent call Find directly.
  TouchPhase PhaseOf(int fingerId) const { return Find(fingerId)->phase; }

  TouchInput input;
  std::vector<Touch> downs;
  std::vector<Touch> ups;
};

using TouchInputFrames = TouchInputFixture;

}  // namespace

TEST_F(TouchInputFrames, FingerLifeGoesThroughEveryPhase) {
  input.QueueDown(3, {100, 200});
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 3);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(100, 200));
  EXPECT_EQ(input.GetTouch(0).delta, Vec2(0, 0));
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].fingerId, 3);
  EXPECT_EQ(downs[0].phase, TouchPhase::Began);

  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_TRUE(downs.empty());

  input.QueueMove(3, {110, 190});
  input.QueueMove(3, {130, 180});
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  // Both moves merge into one delta measured from the previous frame: 130 - 100 = 30 and 180 - 200
  // = -20.
  EXPECT_EQ(input.GetTouch(0).delta, Vec2(30, -20));

  // Moving back to where it was still counts as no movement this frame.
  input.QueueMove(3, {0, 0});
  input.QueueMove(3, {130, 180});
  Frame();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.GetTouch(0).delta, Vec2(0, 0));

  input.QueueUp(3);
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].phase, TouchPhase::Ended);
  EXPECT_EQ(ups[0].position, Vec2(130, 180));

  // An ended touch stays listed for the one frame that reports it and is gone in the next.
  Frame();
  EXPECT_EQ(input.TouchCount(), 0);
  EXPECT_TRUE(ups.empty());
}

TEST_F(TouchInputFrames, TapShorterThanAFrameIsSeenInTwoFrames) {
  input.QueueDown(1, {10, 10});
  input.QueueMove(1, {12, 14});
  input.QueueUp(1);
  // The down and the move merge into Began at the moved position (12, 14). The up is held back, so
  // game code that polls once per frame still sees the tap begin.
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(12, 14));
  EXPECT_EQ(downs.size(), 1u);
  EXPECT_TRUE(ups.empty());

  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(downs.empty());
  EXPECT_EQ(ups.size(), 1u);

  Frame();
  EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(TouchInputFrames, LiftAndPressAgainInOneFrameGivesTwoTouches) {
  input.QueueDown(1, {10, 10});
  Frame();
  input.QueueUp(1);
  input.QueueDown(1, {50, 50});
  input.QueueMove(1, {60, 50});
  // The lift closes the old touch at (10, 10). The new press has the same finger id and must wait,
  // or one frame would need both Ended and Began for finger 1.
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(PhaseOf(1), TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(10, 10));
  EXPECT_EQ(ups.size(), 1u);

  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(PhaseOf(1), TouchPhase::Began);
  // The move queued after the second press was held back with it, so the touch begins at 60
  // instead of 50.
  EXPECT_EQ(input.GetTouch(0).position, Vec2(60, 50));
  EXPECT_EQ(downs.size(), 1u);
}

TEST_F(TouchInputFrames, RepeatedDownIsAMoveAndStrayEventsAreIgnored) {
  input.QueueDown(1, {10, 10});
  // Fingers 7, 8 and 9 were not pressed, so their events must create no touch and send no
  // notification.
  input.QueueUp(7);
  input.QueueMove(8, {1, 1});
  input.QueueCancel(9);
  Frame();
  input.QueueDown(1, {20, 10});
  Frame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(PhaseOf(1), TouchPhase::Moved);
  // The second down for a finger already held counts as a move from 10 to 20, and FingerDown stays
  // silent.
  EXPECT_EQ(input.GetTouch(0).delta, Vec2(10, 0));
  EXPECT_TRUE(downs.empty());
  EXPECT_TRUE(ups.empty());
}

TEST_F(TouchInputFrames, MovementBeforeLiftIsTheEndDelta) {
  input.QueueDown(1, {10, 10});
  Frame();
  input.QueueMove(1, {15, 10});
  input.QueueUp(1);
  // Comes after the lift, so it belongs to no touch and must not shift the final position from
  // (15, 10).
  input.QueueMove(1, {99, 99});
  Frame();
  EXPECT_EQ(PhaseOf(1), TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(0).delta, Vec2(5, 0));
  EXPECT_EQ(input.GetTouch(0).position, Vec2(15, 10));
}

TEST_F(TouchInputFrames, TouchesKeepTheOrderTheirFingersWentDown) {
  input.QueueDown(5, {1, 1});
  input.QueueDown(2, {2, 2});
  input.QueueDown(9, {3, 3});
  Frame();
  input.QueueUp(2);
  Frame();
  // The first frame reports finger 2 as Ended, and this one removes it. The remaining touches
  // close up without changing order.
  Frame();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 5);
  EXPECT_EQ(input.GetTouch(1).fingerId, 9);
  EXPECT_EQ(input.GetTouch(1).position, Vec2(3, 3));
  EXPECT_EQ(input.Touches().size(), 2u);
  // An index outside the list, past the end or negative, yields a touch with finger id -1.
  EXPECT_EQ(input.GetTouch(2).fingerId, -1);
  EXPECT_EQ(input.GetTouch(-1).fingerId, -1);
}

TEST_F(TouchInputFrames, ElevenFingersKeepTenAndAFreedSlotIsReused) {
  // The bound is inclusive, so one finger more than the limit goes down, and the last one is
  // refused.
  for (int finger = 0; finger <= TouchInput::MaximumTouches; ++finger) input.QueueDown(finger, {1.0f * finger, 0});
  Frame();
  EXPECT_EQ(input.TouchCount(), TouchInput::MaximumTouches);
  EXPECT_EQ(Find(TouchInput::MaximumTouches), nullptr);
  // The refused finger has no touch, so its lift must not produce a FingerUp.
  input.QueueUp(TouchInput::MaximumTouches);
  Frame();
  EXPECT_TRUE(ups.empty());

  // One lifts while a new one lands: the newcomer begins once the slot is free.
  input.QueueUp(0);
  input.QueueDown(20, {5, 5});
  Frame();
  EXPECT_EQ(PhaseOf(0), TouchPhase::Ended);
  // Finger 0 still occupies its slot while it reports Ended, so the press of 20 is kept for the
  // next frame instead of being refused.
  EXPECT_EQ(Find(20), nullptr);
  Frame();
  ASSERT_NE(Find(20), nullptr);
  EXPECT_EQ(PhaseOf(20), TouchPhase::Began);
  EXPECT_EQ(input.TouchCount(), TouchInput::MaximumTouches);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].fingerId, 20);
}

TEST_F(TouchInputFrames, CancelAllCancelsEveryFingerButNotLaterOnes) {
  input.QueueDown(1, {1, 1});
  input.QueueDown(2, {2, 2});
  Frame();
  input.QueueDown(3, {3, 3});
  // Finger 3 is still queued at this point. It must begin before it can be cancelled, so its
  // cancel slips to the next frame, and the press of finger 4 waits behind it.
  input.CancelAll();
  input.QueueDown(4, {4, 4});
  Frame();
  EXPECT_EQ(PhaseOf(1), TouchPhase::Cancelled);
  EXPECT_EQ(PhaseOf(2), TouchPhase::Cancelled);
  EXPECT_EQ(PhaseOf(3), TouchPhase::Began);
  EXPECT_EQ(ups.size(), 2u);
  EXPECT_EQ(Find(4), nullptr) << "a finger put down after the cancel must not be cancelled with it";

  Frame();
  EXPECT_EQ(Find(1), nullptr);
  EXPECT_EQ(PhaseOf(3), TouchPhase::Cancelled);
  EXPECT_EQ(PhaseOf(4), TouchPhase::Began);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].fingerId, 3);

  Frame();
  EXPECT_EQ(PhaseOf(4), TouchPhase::Stationary);
  EXPECT_EQ(input.TouchCount(), 1);
}

TEST_F(TouchInputFrames, CancelledFingerReportsCancelled) {
  input.QueueDown(1, {1, 1});
  Frame();
  input.QueueCancel(1);
  Frame();
  EXPECT_EQ(PhaseOf(1), TouchPhase::Cancelled);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].phase, TouchPhase::Cancelled);
}

TEST_F(TouchInputFrames, ManyMovesInOneFrameAreNotDropped) {
  input.QueueDown(1, {0, 0});
  input.QueueDown(2, {0, 0});
  Frame();
  LogCapture log;
  // Queues far more moves than MaximumQueuedEvents, alternating between two fingers. None may push
  // out the final lift, and the total delta must still span the whole path of finger 1.
  for (int step = 1; step <= 10 * TouchInput::MaximumQueuedEvents; ++step) {
    input.QueueMove(1, {1.0f * step, 0});
    input.QueueMove(2, {0, 1.0f * step});
  }
  input.QueueUp(2);
  Frame();
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(Find(1)->delta, Vec2(10.0f * TouchInput::MaximumQueuedEvents, 0));
  EXPECT_EQ(PhaseOf(2), TouchPhase::Ended);
}

TEST(TouchInput, TrackingIsACountedSwitch) {
  TouchInput input;
  EXPECT_FALSE(input.TrackingEnabled());
  int downs = 0;
  input.FingerDown.Subscribe([&](const Touch&) { ++downs; });

  input.QueueDown(1, {1, 1});
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0);

  input.EnableTracking();
  // Enabled twice, so the first DisableTracking below leaves tracking on and the second one turns
  // it off.
  input.EnableTracking();
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0) << "events queued while off are dropped";
  input.QueueDown(1, {1, 1});
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 1);

  input.DisableTracking();
  EXPECT_TRUE(input.TrackingEnabled());
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 1);

  input.QueueDown(2, {2, 2});
  // Reaching zero clears the live touch at once, without waiting for a frame, and discards the
  // press of finger 2 queued just before.
  input.DisableTracking();
  EXPECT_FALSE(input.TrackingEnabled());
  EXPECT_EQ(input.TouchCount(), 0);
  EXPECT_TRUE(input.Touches().empty());

  // Back on: a fresh start, nothing left over from before.
  input.EnableTracking();
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0);
  // Counts finger 1 alone: the presses queued while tracking was off or dropped by the switch sent
  // no notification.
  EXPECT_EQ(downs, 1);
}

TEST(TouchInput, UnbalancedDisableWarnsAndStaysUsable) {
  TouchInput input;
  LogCapture log;
  input.DisableTracking();
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  // The surplus disable must not drive the count below zero, or this single enable would not be
  // enough to turn tracking on.
  input.EnableTracking();
  EXPECT_TRUE(input.TrackingEnabled());
}

TEST(TouchInput, HandlerThatSwitchesTrackingOffEndsTheNotifications) {
  TouchInput input;
  input.EnableTracking();
  int downs = 0;
  input.FingerDown.Subscribe([&](const Touch& touch) {
    ++downs;
    EXPECT_EQ(touch.phase, TouchPhase::Began);
    // Runs inside BeginFrame, while finger 2 is still due to be announced. Switching off must stop
    // that second notification and leave no touches behind.
    input.DisableTracking();
  });
  input.QueueDown(1, {1, 1});
  input.QueueDown(2, {2, 2});
  input.BeginFrame();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(input.TouchCount(), 0);
}
