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
};

// Static access to the current world's clocks, as game code reads them.
class Time {
 public:
  static float DeltaTime();
  static float RealDeltaTime();
  static float GameTime();
  static float RealTime();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static int TargetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);
  static std::uint64_t FrameCount();
};

}  // namespace Engine
