/*
 * Advances the frame clock: real time stays uncapped, while the game step is capped first, then
 * scaled.
 */
#include "Engine/Core/Time.h"

#include <algorithm>

namespace Engine {

void TimeState::Advance(float realSeconds) {
  realDeltaTime = std::max(0.0f, realSeconds);
  unscaledDeltaTime = std::min(realDeltaTime, maximumDeltaTime);
  deltaTime = unscaledDeltaTime * timeScale;
  realTime += realDeltaTime;
  gameTime += deltaTime;
  ++frameCount;
}

}  // namespace Engine
