#include "Engine/Platform/FramePacer.h"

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
  if (!started || now > deadline + interval) {
    started = true;
    deadline = now;
  }
  deadline += interval;
  return deadline > now ? deadline - now : 0.0;
}

}  // namespace Engine
