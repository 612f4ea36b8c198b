#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Core/Time.h"
#include "Engine/Math/Quat.h"
#include "Scripts/Feedback/Spinner.h"
#include "Support/TestWorld.h"

namespace {

// The turn of one frame as the rotor's rule states it: the rate times the frame's game time,
// about the normalised local axis, after the turns before it.
Engine::Quat Turned(Engine::Quat from, float degreesPerSecond, float dt, Engine::Vec3 axis) {
  const float degrees = std::fmod(degreesPerSecond * dt, 360.0f);
  const float half = degrees * 3.14159265358979f / 360.0f;
  const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  const float s = std::sin(half) / length;
  const Engine::Quat by{axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
  return from * by;
}

}  // namespace

TEST(Spinner, EachFrameTurnsByItsOwnTimeAboutTheAxisAsItIsThen) {
  // Steady frames, a longer frame, a paused one, the axis and the rate changed in between.
  struct Frame {
    float dt;
    float timeScale;
    Engine::Vec3 axis;
    float rate;
  };
  const Frame frames[] = {
      {1.0f / 60.0f, 1.0f, {0, 1, 0}, 900.0f}, {1.0f / 60.0f, 1.0f, {0, 1, 0}, 900.0f},
      {1.0f / 30.0f, 1.0f, {0, 1, 0}, 900.0f}, {1.0f / 60.0f, 0.0f, {0, 1, 0}, 900.0f},
      {1.0f / 60.0f, 1.0f, {0, 1, 0}, 900.0f}, {1.0f / 60.0f, 1.0f, {1, 0, 1}, 900.0f},
      {1.0f / 60.0f, 1.0f, {1, 0, 1}, 900.0f}, {1.0f / 60.0f, 1.0f, {1, 0, 1}, -240.0f},
      {1.0f / 60.0f, 1.0f, {0, 0, 2}, -240.0f},
  };
  TestSupport::TestWorld w;
  Engine::SceneObject& rotor = w.GetScene().CreateObject("Rotor");
  auto* spinner = rotor.AddComponent<Harrowmark::Spinner>();
  w.world.Tick(1.0f / 60.0f);  // its first frame
  Engine::Quat expected = rotor.LocalRotation();
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    const Frame& f = frames[i];
    spinner->axis = f.axis;
    spinner->degreesPerSecond = f.rate;
    w.world.GetTime().SetTimeScale(f.timeScale);
    w.world.Tick(f.dt);
    if (f.timeScale > 0.0f) expected = Turned(expected, f.rate, f.dt, f.axis);
    const Engine::Quat got = rotor.LocalRotation();
    EXPECT_NEAR(got.x, expected.x, 1e-5f) << "frame " << i;
    EXPECT_NEAR(got.y, expected.y, 1e-5f) << "frame " << i;
    EXPECT_NEAR(got.z, expected.z, 1e-5f) << "frame " << i;
    EXPECT_NEAR(got.w, expected.w, 1e-5f) << "frame " << i;
  }
}
