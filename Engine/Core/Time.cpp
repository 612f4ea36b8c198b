#include "Engine/Core/Time.h"

#include <algorithm>

#include "Engine/Runtime/World.h"

namespace Engine {

void TimeState::Advance(float realSeconds) {
  realDeltaTime = std::max(0.0f, realSeconds);
  unscaledDeltaTime = std::min(realDeltaTime, maximumDeltaTime);
  deltaTime = unscaledDeltaTime * timeScale;
  realTime += realDeltaTime;
  gameTime += deltaTime;
  ++frameCount;
}

namespace {
TimeState& Current() { return World::Current().GetTime(); }
}  // namespace

float Time::DeltaTime() { return Current().deltaTime; }
float Time::RealDeltaTime() { return Current().realDeltaTime; }
float Time::GameTime() { return static_cast<float>(Current().gameTime); }
float Time::RealTime() { return static_cast<float>(Current().realTime); }
float Time::TimeScale() { return Current().timeScale; }
void Time::SetTimeScale(float scale) { Current().timeScale = std::max(0.0f, scale); }
int Time::TargetFrameRate() { return Current().targetFrameRate; }
void Time::SetTargetFrameRate(int framesPerSecond) { Current().targetFrameRate = framesPerSecond; }
std::uint64_t Time::FrameCount() { return Current().frameCount; }

}  // namespace Engine
