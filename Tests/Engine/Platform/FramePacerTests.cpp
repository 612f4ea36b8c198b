#include "Engine/Platform/FramePacer.h"

#include <gtest/gtest.h>

using namespace Engine;

TEST(FramePacer, WithoutVsyncFramesComeOneIntervalApart) {
  FramePacer pacer(false);
  const double interval = 1.0 / 60.0;
  // Frame work of 4 ms: the pacer waits out the rest of each interval.
  double now = 0.0;
  double wait = pacer.WaitAfterFrame(now + 0.004, 60);
  EXPECT_NEAR(wait, interval, 1e-9) << "the first frame starts the schedule";
  now += 0.004 + wait;
  for (int i = 0; i < 5; ++i) {
    double done = now + 0.004;
    wait = pacer.WaitAfterFrame(done, 60);
    EXPECT_NEAR(done + wait - now, interval, 1e-9);
    now = done + wait;
  }
  // A slow frame (10 ms over) is made up by the next wait as long as it is within one interval.
  double late = now + interval + 0.010;
  wait = pacer.WaitAfterFrame(late, 60);
  EXPECT_EQ(wait, 0.0);
  // A long stall starts the schedule afresh instead of rushing frames out: the next frame at
  // once, the ones after it an interval apart again.
  double stalled = late + 1.0;
  wait = pacer.WaitAfterFrame(stalled, 60);
  EXPECT_EQ(wait, 0.0);
  double next = stalled + 0.004;
  wait = pacer.WaitAfterFrame(next, 60);
  EXPECT_NEAR(next + wait - stalled, interval, 1e-9);
}

// The once-a-minute hitch of the window: a frame that took 40 ms of work (more than two
// intervals) was followed by a whole interval of waiting, so the player saw a 57 ms gap. Only
// the work itself may show.
TEST(FramePacer, AFrameThatRanLongIsNotFollowedByAWait) {
  const double interval = 1.0 / 60.0;
  for (double work : {0.020, 0.030, 0.034, 0.040, 0.056, 0.100}) {
    SCOPED_TRACE(work);
    FramePacer pacer(false);
    double now = 0.0;
    for (int i = 0; i < 5; ++i) {
      double done = now + 0.004;
      now = done + pacer.WaitAfterFrame(done, 60);
    }
    const double hitchStart = now;
    const double done = now + work;
    const double gap = done + pacer.WaitAfterFrame(done, 60) - hitchStart;
    EXPECT_NEAR(gap, work, 1e-9) << "the frame's own time and nothing more";
    EXPECT_GE(gap, interval - 1e-9);
  }
}

TEST(FramePacer, NoTargetMeansNoWait) {
  FramePacer pacer(false);
  EXPECT_EQ(pacer.WaitAfterFrame(1.0, -1), 0.0);
  EXPECT_EQ(pacer.WaitAfterFrame(1.001, 0), 0.0);
}

TEST(FramePacer, VsyncIsTrustedUntilFramesArriveFarTooFast) {
  FramePacer honest(true);
  double now = 0.0;
  for (int i = 0; i < 3 * FramePacer::FramesToJudge; ++i) {
    now += 1.0 / 60.0;
    EXPECT_EQ(honest.WaitAfterFrame(now, 60), 0.0);
  }
  EXPECT_FALSE(honest.Pacing());

  // A virtual screen swaps at once: 1 ms frames.
  FramePacer ignored(true);
  now = 0.0;
  double waited = 0.0;
  for (int i = 0; i <= FramePacer::FramesToJudge + 10; ++i) {
    now += 0.001;
    double wait = ignored.WaitAfterFrame(now, 60);
    now += wait;
    waited += wait;
  }
  EXPECT_TRUE(ignored.Pacing());
  EXPECT_GT(waited, 8.0 / 60.0);
}

TEST(FramePacer, CallbacksFasterThanTheTargetAreSkippedToHoldItOnAverage) {
  struct Case {
    double displayHz;
    int target;
    double framesPerSecond;
  };
  // A 120 Hz display at 60 runs every other callback; 144 at 60 runs 60 of 144; 60 at 60 and
  // any display without a target run every callback; a display slower than the target runs all.
  const Case cases[] = {{120.0, 60, 60.0}, {144.0, 60, 60.0}, {60.0, 60, 60.0}, {90.0, 0, 90.0}, {30.0, 60, 30.0}};
  for (const Case& c : cases) {
    FramePacer pacer(true);
    int ran = 0;
    const int callbacks = static_cast<int>(c.displayHz * 10.0);
    for (int i = 0; i < callbacks; ++i) ran += pacer.DueForFrame(1.0 / c.displayHz, c.target) ? 1 : 0;
    EXPECT_NEAR(ran / 10.0, c.framesPerSecond, 1.0) << c.displayHz << " Hz at " << c.target;
  }
  // A stall is not made up with a burst of frames: one frame runs, and one more at most.
  FramePacer stalled(true);
  EXPECT_TRUE(stalled.DueForFrame(1.0, 60));
  int burst = 0;
  for (int i = 0; i < 10; ++i) burst += stalled.DueForFrame(0.001, 60) ? 1 : 0;
  EXPECT_LE(burst, 1);
}
