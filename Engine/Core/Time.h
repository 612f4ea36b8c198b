#pragma once
#include <cstdint>

namespace Engine {

// The clocks of one running game. Game time is scaled and frozen at time scale 0; real time
// always runs. A frame's game delta is capped so that a stall does not teleport everything.
struct TimeState {
  double gameTime = 0.0;
  double realTime = 0.0;
  float deltaTime = 0.0f;
  float realDeltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int targetFrameRate = -1;  // -1: the platform's default
  std::uint64_t frameCount = 0;

  // Starts a frame that took `realSeconds` of wall time.
  void Advance(float realSeconds);

  // As game code reads the clocks: seconds as 32-bit floats.
  float DeltaTime() const { return deltaTime; }
  float RealDeltaTime() const { return realDeltaTime; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime; }
  float GameTime() const { return static_cast<float>(gameTime); }
  float RealTime() const { return static_cast<float>(realTime); }
  float TimeScale() const { return timeScale; }
  // Negative and NaN scales stop time.
  void SetTimeScale(float scale) { timeScale = scale > 0.0f ? scale : 0.0f; }
  int TargetFrameRate() const { return targetFrameRate; }
  void SetTargetFrameRate(int framesPerSecond) { targetFrameRate = framesPerSecond; }
  std::uint64_t FrameCount() const { return frameCount; }
};

}  // namespace Engine
