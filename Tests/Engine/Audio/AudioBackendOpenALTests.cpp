#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Support/TestWorld.h"

namespace {

// Runs frames on the wall clock, as a device plays them.
void RunFor(TestSupport::TestWorld& w, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  auto last = Clock::now();
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto now = Clock::now();
    w.world.Tick(std::chrono::duration<float>(now - last).count());
    last = now;
  }
}

struct Energy {
  double left = 0.0;
  double right = 0.0;
};

Energy EnergyBetween(const Engine::AudioClip& recording, double from, double to) {
  Energy e;
  const auto first = static_cast<std::size_t>(from * recording.sampleRate);
  const auto last = std::min(recording.FrameCount(), static_cast<std::size_t>(to * recording.sampleRate));
  for (std::size_t frame = first; frame < last; ++frame) {
    const double l = recording.samples[frame * 2] / 32768.0;
    const double r = recording.samples[frame * 2 + 1] / 32768.0;
    e.left += l * l;
    e.right += r * r;
  }
  return e;
}

// OpenAL Soft's device writing what it plays into `recordingFile` (stereo, 16 bits), or null
// with the reason.
std::unique_ptr<Engine::AudioBackend> WaveFileDevice(TestSupport::TempFolder& folder,
                                                     const std::filesystem::path& recordingFile, std::string& whyNot) {
  const auto config = folder.Write("alsoft.conf", "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                                                  "[wave]\nfile = " + recordingFile.string() + "\n");
  // Read by OpenAL when it first starts in this process.
  setenv("ALSOFT_CONF", config.c_str(), 1);
  return Engine::CreateOpenALAudioBackend(whyNot);
}

// OpenAL Soft's wave-file output writes what the device plays, in real time, to a WAV file
// whose header is complete once the device closes. A shot played flat comes out on both
// channels alike; the same shot two metres to the listener's right comes out on the right.
// A world with a listener whose sound goes through OpenAL Soft's wave-file output; the test
// is skipped where OpenAL or that output is missing.
struct AudioBackendOpenAL : ::testing::Test {
  void SetUp() override {
#if !ENGINE_HAS_OPENAL
    GTEST_SKIP() << "OpenAL is not installed, so this build has no device backend";
#endif
    std::string whyNot;
    auto device = WaveFileDevice(folder, recordingFile, whyNot);
    if (!device) GTEST_SKIP() << "OpenAL could not open its wave-file output: " << whyNot;
    w.world.GetAudio().SetBackend(std::move(device));
    ASSERT_EQ(w.world.GetAudio().Backend().Name(), "OpenAL");
    w.GetScene().CreateObject("Listener").AddComponent<Engine::AudioListener>();
  }

  TestSupport::TempFolder folder;
  const std::filesystem::path recordingFile = folder.path / "recording.wav";
  TestSupport::TestWorld w;
};

TEST_F(AudioBackendOpenAL, AShotComesOutAndASoundOnTheRightIsLouderOnTheRight) {
  const auto shot = w.world.GetResources().Load<Engine::AudioClip>("Audio/MachineGunShot");
  ASSERT_NE(shot, nullptr);

  Engine::SceneObject& flatObject = w.GetScene().CreateObject("Flat");
  auto* flat = flatObject.AddComponent<Engine::AudioSource>();
  flat->SetClip(shot);
  Engine::SceneObject& rightObject = w.GetScene().CreateObject("Right");
  rightObject.SetPosition({2.0f, 0.0f, 0.0f});
  auto* right = rightObject.AddComponent<Engine::AudioSource>();
  right->SetClip(shot);
  right->SetSpatialBlend(1.0f);
  right->SetMinDistance(6.0f);

  flat->Play();
  RunFor(w, 0.6);
  EXPECT_FALSE(flat->IsPlaying()) << "the shot is shorter than 0.6 s";
  right->Play();
  RunFor(w, 0.6);
  // Closing the device completes the file.
  w.world.GetAudio().SetBackend(nullptr);

  Engine::AudioClip recording;
  std::string error;
  ASSERT_TRUE(recording.LoadFromFile(recordingFile, error)) << error;
  ASSERT_EQ(recording.channels, 2);
  ASSERT_GT(recording.Length(), 1.0f);
  const Energy centre = EnergyBetween(recording, 0.0, 0.5);
  const Energy side = EnergyBetween(recording, 0.65, recording.Length());
  EXPECT_GT(centre.left, 1.0) << "the shot came out";
  EXPECT_GT(centre.right, 1.0);
  EXPECT_NEAR(centre.left / centre.right, 1.0, 0.2);
  EXPECT_GT(side.right, 1.0);
  EXPECT_GT(side.right, 10.0 * side.left);
}

// The backend sends a playing sound only what changed since the last frame: a loop moved from
// the listener's right to its left, then turned quiet, must still be heard moving and fading.
TEST_F(AudioBackendOpenAL, APlayingLoopFollowsItsMoveAndItsVolume) {
  // A mono loop: only a mono clip is placed in space (the valley bed is stereo).
  const auto hum = w.world.GetResources().Load<Engine::AudioClip>("Audio/AircraftCrashLoop");
  ASSERT_NE(hum, nullptr);
  Engine::SceneObject& object = w.GetScene().CreateObject("Hum");
  object.SetPosition({2.0f, 0.0f, 0.0f});
  auto* source = object.AddComponent<Engine::AudioSource>();
  source->SetClip(hum);
  source->SetLoop(true);
  source->SetSpatialBlend(1.0f);
  source->SetMinDistance(6.0f);
  // Each stretch is long enough that its window keeps well clear of the changes even when a
  // loaded machine runs the frames or the device's mixing late.
  source->Play();
  RunFor(w, 0.8);
  object.SetPosition({-2.0f, 0.0f, 0.0f});
  RunFor(w, 0.8);
  source->SetVolume(0.0f);
  RunFor(w, 0.6);
  w.world.GetAudio().SetBackend(nullptr);

  Engine::AudioClip recording;
  std::string error;
  ASSERT_TRUE(recording.LoadFromFile(recordingFile, error)) << error;
  // Each window stays clear of the moments of change, which the device's buffering smears.
  const Energy right = EnergyBetween(recording, 0.2, 0.6);
  const Energy left = EnergyBetween(recording, 1.0, 1.4);
  const Energy quiet = EnergyBetween(recording, 1.8, 2.1);
  ASSERT_GT(right.right, 1.0) << "the loop came out";
  EXPECT_GT(right.right, 3.0 * right.left);
  EXPECT_GT(left.left, 3.0 * left.right);
  EXPECT_LT(quiet.left + quiet.right, 0.01 * (left.left + left.right));
}

}  // namespace
