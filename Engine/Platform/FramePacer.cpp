#include "Engine/Platform/FramePacer.h"

#include <algorithm>

namespace Engine {

double FramePacer::WaitAfterFrame(double now, int targetFrameRate) {
  if (targetFrameRate <= 0) {
    started = false;
    return 0.0;
  }
  const double interval = 1.0 / static_cast<double>(targetFrameRate);
  if (vsync) {
    if (judged == 0) judgeStart = now;
    if (++judged <= FramesToJudge) return 0.0;
    double average = (now - judgeStart) / FramesToJudge;
    if (average >= interval * TooFast) {
      judged = 0;  // judged again later, in case the screen changes
      return 0.0;
    }
    vsync = false;
  }
  // `deadline` is when this frame was due to start; the next one is due an interval later. A
  // frame that ran over catches up with the schedule; one that missed it by more than a whole
  // interval starts it afresh from now, with the next frame at once: waiting a whole interval
  // after a frame that was already late would add that interval to the hitch.
  if (!started) {
    started = true;
    deadline = now;
  } else if (now > deadline + 2.0 * interval) {
    deadline = now;
    return 0.0;
  }
  deadline += interval;
  return deadline > now ? deadline - now : 0.0;
}

bool FramePacer::DueForFrame(double elapsed, int targetFrameRate) {
  if (targetFrameRate <= 0) return true;
  const double interval = 1.0 / static_cast<double>(targetFrameRate);
  callbackBudget = std::min(callbackBudget + elapsed, 2.0 * interval);
  if (callbackBudget < interval - CallbackTolerance) return false;
  callbackBudget = std::max(callbackBudget - interval, -interval);
  return true;
}

}  // namespace Engine
