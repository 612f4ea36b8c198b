#pragma once
#include <optional>
#include <string>

namespace Engine {

// Watches a windowed run's frames for hitches: over each minute of real time it keeps the
// slowest frame with its parts apart (the world's tick, the paint, the buffer swap and the
// rest: events, pacing), and at the minute's end reports that frame once, so a hitch that
// comes back every minute shows which part it lives in.
class FrameWatch {
 public:
  struct Frame {
    double total = 0.0;  // seconds from the previous frame's start to this one's
    double tick = 0.0;
    double paint = 0.0;
    double swap = 0.0;
  };

  explicit FrameWatch(double periodSeconds = 60.0) : period(periodSeconds) {}

  // One frame, ended at `now` (seconds); the report of the period it closes, if it closes one.
  std::optional<std::string> Record(double now, const Frame& frame);

 private:
  double period;
  double periodStart = -1.0;
  Frame worst;
};

}  // namespace Engine
