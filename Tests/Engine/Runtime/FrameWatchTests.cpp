#include "Engine/Runtime/FrameWatch.h"

#include <gtest/gtest.h>

using Engine::FrameWatch;

// Frames of 16 ms with one hitch of 50 ms, most of it in the swap: the minute's report names
// the hitch and its parts, once, and the next minute starts afresh.
TEST(FrameWatch, ReportsEachMinutesSlowestFrameWithItsPartsApart) {
  FrameWatch watch;
  double now = 0.0;
  int reports = 0;
  std::string first;
  for (int i = 0; i < 3800; ++i) {
    const bool hitch = i == 1200;
    FrameWatch::Frame frame{.total = hitch ? 0.050 : 0.016, .tick = 0.003, .paint = 0.004,
                            .swap = hitch ? 0.040 : 0.006};
    now += frame.total;
    if (auto report = watch.Record(now, frame)) {
      if (++reports == 1) first = *report;
    }
  }
  ASSERT_EQ(reports, 1);  // 3800 frames are a little over one minute
  EXPECT_EQ(first, "slowest frame of the last minute: 50.0 ms (tick 3.0, paint 4.0, swap 40.0, other 3.0 ms)");
}

TEST(FrameWatch, AQuietMinuteReportsItsOrdinaryFrame) {
  FrameWatch watch(1.0);
  std::optional<std::string> report;
  for (double now = 0.0; !report; now += 0.25) report = watch.Record(now, {.total = 0.25, .tick = 0.25});
  EXPECT_EQ(*report, "slowest frame of the last minute: 250.0 ms (tick 250.0, paint 0.0, swap 0.0, other 0.0 ms)");
}
