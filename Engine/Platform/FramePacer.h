#pragma once

namespace Engine {

// Holds a frame rate when nothing else does. With vertical sync the swap waits for the
// screen and the pacer stays out of the way, unless frames keep arriving much faster than
// the target (a virtual screen, a driver that ignores the request): then it paces itself.
// Without vsync it schedules each frame one interval after the previous one, and starts the
// schedule afresh after a stall instead of rushing to catch up: the frame after a stall starts
// at once, and the ones after it an interval apart.
class FramePacer {
 public:
  // Frames measured before vsync is judged, and how much faster than the target counts as
  // vsync not working.
  static constexpr int FramesToJudge = 30;
  static constexpr double TooFast = 0.75;

  explicit FramePacer(bool vsyncRequested) : vsync(vsyncRequested) {}

  // Called when a frame is done at `now` (seconds); returns how long to wait before the next
  // one starts. A target of 0 or below asks for no limit.
  double WaitAfterFrame(double now, int targetFrameRate);
  bool Pacing() const { return !vsync; }

  // For a front-end whose frames come from a callback at the display's rate (the browser):
  // whether the callback `elapsed` seconds after the previous one runs a frame. A display
  // faster than the target (90, 120, 144 Hz) skips callbacks so that the game runs at its
  // target on average; the budget carries the remainder to the next callback. A target of 0 or
  // below runs every callback.
  bool DueForFrame(double elapsed, int targetFrameRate);
  // How early a callback may come and still run a frame: displays jitter.
  static constexpr double CallbackTolerance = 0.004;

 private:
  bool vsync;
  bool started = false;
  double deadline = 0.0;
  double judgeStart = 0.0;
  int judged = 0;
  double callbackBudget = 0.0;
};

}  // namespace Engine
