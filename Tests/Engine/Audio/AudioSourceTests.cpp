/*
 * Plays sounds in a test world and checks what arrives at the null audio backend: how many sounds
 * are playing, and with which gain, direction and loop flag. A typical test sets up a source,
 * calls Play, steps some frames and then reads the mix back, because changes to the listener, the
 * source or a mixer group are expected in the mix after the next frame. The distance curve is also
 * tested by itself, without a world.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Audio/AudioBackendNull.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Support/AudioClips.h"
#include "Support/TestWorld.h"
#include "Support/VectorExpect.h"

namespace {

using Engine::AudioSource;
using TestSupport::MakeClip;

// Built afresh for each test, so every test starts with its own world holding one listener and no
// sources.
struct AudioScene : ::testing::Test {
  AudioScene() {
    listener = &w.GetScene().CreateObject("Listener");
    listener->AddComponent<Engine::AudioListener>();
  }
  // Looks the backend up on each call, so it follows a SetBackend. The pointer is dereferenced
  // unchecked, so the world must be running on a null backend.
  Engine::NullAudioBackend& Null() { return *w.world.GetAudio().NullBackend(); }
  // Play on awake is switched off so that nothing sounds until the test asks for it. A spatial
  // blend of 0 is a flat sound, 1 a fully placed one.
  AudioSource& Source(Engine::Vec3 position = {}, float spatialBlend = 0.0f) {
    Engine::SceneObject& object = w.GetScene().CreateObject("Source");
    object.SetPosition(position);
    auto* source = object.AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetSpatialBlend(spatialBlend);
    return *source;
  }
  // The mix the backend was given for the latest playing sound of `clip`.
  Engine::SoundMix MixOf(const std::shared_ptr<const Engine::AudioClip>& clip) {
    // A sound that is not playing records a failure and yields a default mix, so the test carries
    // on instead of dereferencing null.
    const auto* sound = Null().Playing(clip.get());
    EXPECT_NE(sound, nullptr);
    return sound ? sound->mix : Engine::SoundMix{};
  }

  TestSupport::TestWorld w;
  // Not owned here; the scene holds the object, and the pointer must not be used once the object
  // is destroyed.
  Engine::SceneObject* listener = nullptr;
};

TEST_F(AudioScene, APlaybackEndsAfterTheClipLengthOverThePitchOnRealTime) {
  const auto clip = MakeClip(1.0f);
  AudioSource& source = Source();
  source.SetClip(clip);
  source.SetPitch(2.0f);
  w.world.GetTime().timeScale = 0.0f;  // paused games still hear their sounds end
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  w.Frames(9, 0.05f);
  EXPECT_TRUE(source.IsPlaying()) << "0.45 s of a 0.5 s playback";
  // Eleven frames make 0.55 s, clearly past the 0.5 s end. Checking at exactly ten would depend on
  // how the 0.05 steps round.
  w.Frames(2, 0.05f);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioScene, ALoopPlaysUntilStoppedAndOneShotsPlayOverIt) {
  const auto bed = MakeClip(0.2f);
  const auto shot = MakeClip(0.1f);
  AudioSource& source = Source();
  source.SetClip(bed);
  source.SetLoop(true);
  source.SetVolume(0.5f);
  source.Play();
  source.PlayOneShot(shot, 0.4f);
  // The 0.1 s shot must still be listed after these two frames, since the checks down to the
  // restart read it. Longer steps here could end it first.
  w.Frames(2, 0.05f);
  EXPECT_EQ(Null().PlayingCount(), 2);
  EXPECT_NEAR(MixOf(shot).gain, 0.2f, 1e-6f) << "volume times the one-shot's scale";
  EXPECT_TRUE(MixOf(bed).loop);
  EXPECT_FALSE(MixOf(shot).loop);
  // Play restarts the main playback only.
  source.Play();
  EXPECT_EQ(Null().PlayingCount(bed.get()), 1);
  EXPECT_EQ(Null().PlayingCount(shot.get()), 1);
  // One second covers five passes of the 0.2 s bed, so only looping can keep it playing, while the
  // shot is long over.
  w.Frames(20, 0.05f);
  EXPECT_EQ(Null().PlayingCount(shot.get()), 0);
  EXPECT_TRUE(source.IsPlaying());
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(Null().PlayingCount(), 0);
}

TEST_F(AudioScene, TheOldestOneShotGivesWayWhenAllAreTaken) {
  AudioSource& source = Source();
  const auto first = MakeClip(1.0f);
  source.PlayOneShot(first);
  // Together with the first this makes one more than the limit, so exactly one sound has to go.
  // Each pass makes its own clip, which lets the count for the first clip single out that one
  // sound.
  for (int i = 0; i < AudioSource::MaximumOneShots; ++i) source.PlayOneShot(MakeClip(1.0f));
  EXPECT_EQ(Null().PlayingCount(first.get()), 0);
  EXPECT_EQ(Null().PlayingCount(), AudioSource::MaximumOneShots);
}

TEST_F(AudioScene, PlacedSoundsComeFromTheirSideOfTheListener) {
  const auto clip = MakeClip(5.0f);
  // Directions are unit vectors as the listener hears them, with x to its right and z ahead. Two
  // metres along +X from a listener facing +Z is therefore (1, 0, 0).
  AudioSource& right = Source({2.0f, 0.0f, 0.0f}, 1.0f);
  right.SetClip(clip);
  right.Play();
  w.Frames(1);
  TestSupport::ExpectNear(MixOf(clip).direction, {1.0f, 0.0f, 0.0f});
  // Turned to face +X, the listener has that sound ahead.
  listener->SetEulerAngles({0.0f, 90.0f, 0.0f});
  w.Frames(1);
  TestSupport::ExpectNear(MixOf(clip).direction, {0.0f, 0.0f, 1.0f});
  // A flat sound follows the stereo pan wherever it stands.
  right.SetSpatialBlend(0.0f);
  right.SetStereoPan(-1.0f);
  w.Frames(1);
  TestSupport::ExpectNear(MixOf(clip).direction, {-1.0f, 0.0f, 0.0f});
}

TEST_F(AudioScene, WithoutAListenerTheMainCameraHears) {
  // Has to go at once, before the next frame, or the mix would still be worked out from this
  // listener and not from the camera.
  w.GetScene().DestroyImmediate(*listener);
  Engine::SceneObject& camera = w.GetScene().CreateObject("Camera");
  camera.SetTag(std::string(Engine::Camera::MainCameraTag));
  camera.AddComponent<Engine::Camera>();
  camera.SetPosition({10.0f, 0.0f, 0.0f});
  const auto clip = MakeClip(5.0f);
  // The camera is at x = 10 and the source at x = 8, so the offset of -2 puts the sound on the
  // left.
  AudioSource& source = Source({8.0f, 0.0f, 0.0f}, 1.0f);
  source.SetClip(clip);
  source.Play();
  w.Frames(1);
  TestSupport::ExpectNear(w.world.GetAudio().ListenerPosition(), {10.0f, 0.0f, 0.0f});
  TestSupport::ExpectNear(MixOf(clip).direction, {-1.0f, 0.0f, 0.0f});
}

struct RolloffCase {
  Engine::AudioRolloff rolloff;
  float distance;
  float expected;
};

// At 12 m the logarithmic curve gives (0.5 - 0.05) / 0.95, and at 60 m (0.1 - 0.05) / 0.95. Linear
// at 63 m gives (120 - 63) / (120 - 6) = 0.5. Custom is expected to match the logarithmic curve.
TEST(AudioRolloff, BothCurvesFallFromFullAtTheMinimumToSilenceAtTheMaximum) {
  using Engine::AudioRolloff;
  // Minimum 6 m, maximum 120 m. Logarithmic: (6 / d - 6 / 120) / (1 - 6 / 120).
  const RolloffCase cases[] = {
      {AudioRolloff::Logarithmic, 0.0f, 1.0f},   {AudioRolloff::Logarithmic, 6.0f, 1.0f},
      {AudioRolloff::Logarithmic, 12.0f, 0.45f / 0.95f}, {AudioRolloff::Logarithmic, 60.0f, 0.05f / 0.95f},
      {AudioRolloff::Logarithmic, 120.0f, 0.0f}, {AudioRolloff::Logarithmic, 500.0f, 0.0f},
      {AudioRolloff::Linear, 6.0f, 1.0f},        {AudioRolloff::Linear, 63.0f, 0.5f},
      {AudioRolloff::Linear, 120.0f, 0.0f},      {AudioRolloff::Custom, 12.0f, 0.45f / 0.95f},
  };
  for (const RolloffCase& c : cases)
    EXPECT_NEAR(Engine::DistanceGain(c.rolloff, c.distance, 6.0f, 120.0f), c.expected, 1e-5f)
        << static_cast<int>(c.rolloff) << " at " << c.distance;
  // With minimum and maximum equal, the linear formula would divide by zero. The curve becomes a
  // step instead: full at 5 m, silent at 11 m.
  EXPECT_EQ(Engine::DistanceGain(AudioRolloff::Linear, 5.0f, 10.0f, 10.0f), 1.0f);
  EXPECT_EQ(Engine::DistanceGain(AudioRolloff::Linear, 11.0f, 10.0f, 10.0f), 0.0f);
}

TEST_F(AudioScene, GainMultipliesVolumeGroupDistanceAndListenerVolume) {
  auto group = std::make_shared<Engine::AudioMixerGroup>();
  group->volume = 0.5f;
  const auto clip = MakeClip(5.0f);
  // 63 m lies halfway between the 6 m and 120 m set below, so the linear rolloff contributes a
  // factor of 0.5.
  AudioSource& source = Source({0.0f, 0.0f, 63.0f}, 1.0f);
  source.SetClip(clip);
  source.SetVolume(0.8f);
  source.SetMixerGroup(group);
  source.SetRolloff(Engine::AudioRolloff::Linear);
  source.SetMinDistance(6.0f);
  source.SetMaxDistance(120.0f);
  w.world.SetListenerVolume(0.5f);
  source.Play();
  w.Frames(1);
  EXPECT_NEAR(MixOf(clip).gain, 0.8f * 0.5f * 0.5f * 0.5f, 1e-6f);
  // The sound is already playing; a group's new volume has to reach it on the next frame without a
  // restart.
  w.world.GetAudio().SetGroupVolume(*group, 1.0f);
  // The distance factor becomes 1 + 0.5 * (0.5 - 1) = 0.75, for a total gain of 0.3.
  source.SetSpatialBlend(0.5f);  // halfway between flat and placed: half the fall
  w.Frames(1);
  EXPECT_NEAR(MixOf(clip).gain, 0.8f * 1.0f * 0.75f * 0.5f, 1e-6f);
  source.SetSpatialBlend(0.0f);
  w.Frames(1);
  EXPECT_NEAR(MixOf(clip).gain, 0.8f * 0.5f, 1e-6f) << "flat sounds do not fade with distance";
}

// Values out of range are moved to the nearest limit, not refused. The limits are representable
// exactly, so plain equality is enough.
TEST_F(AudioScene, PropertiesKeepTheirLimits) {
  AudioSource& source = Source();
  source.SetVolume(1.5f);
  source.SetPitch(-7.0f);
  source.SetStereoPan(2.0f);
  source.SetSpatialBlend(-1.0f);
  source.SetMinDistance(-3.0f);
  EXPECT_EQ(source.Volume(), 1.0f);
  EXPECT_EQ(source.Pitch(), -3.0f);
  EXPECT_EQ(source.StereoPan(), 1.0f);
  EXPECT_EQ(source.SpatialBlend(), 0.0f);
  EXPECT_EQ(source.MinDistance(), 0.0f);
}

TEST_F(AudioScene, DisablingStopsAndADisabledSourcePlaysNothingWithOneWarning) {
  const auto clip = MakeClip(5.0f);
  AudioSource& source = Source();
  source.SetClip(clip);
  source.Play();
  // Deactivating the object, not the component, must also silence the source, and at once: no
  // frame is stepped before the checks.
  source.Object().SetActive(false);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(Null().PlayingCount(), 0);
  source.Play();
  source.PlayOneShot(clip);
  EXPECT_EQ(Null().PlayingCount(), 0);
  // Both refused calls, Play and PlayOneShot, share a single warning.
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Warning), 1);
}

TEST_F(AudioScene, PlayOnAwakePlaysWhenEnabledAndANewClipStopsTheOld) {
  Engine::SceneObject& object = w.GetScene().CreateObject("Bed");
  // Inactive while it is set up, so that the clip is in place when activation triggers play on
  // awake. The flag is left at its default, which this test needs to be on.
  object.SetActive(false);
  auto* source = object.AddComponent<AudioSource>();
  const auto clip = MakeClip(5.0f);
  source->SetClip(clip);
  object.SetActive(true);
  EXPECT_TRUE(source->IsPlaying());
  // Both clips last 5 s, so the old playback ends because its clip was replaced. The new clip does
  // not start by itself.
  source->SetClip(MakeClip(5.0f));
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioScene, ANewBackendTakesOverWithEverySoundStopped) {
  AudioSource& source = Source();
  source.SetClip(MakeClip(5.0f));
  source.Play();
  w.world.GetAudio().SetBackend(Engine::CreateNullAudioBackend());
  EXPECT_FALSE(source.IsPlaying());
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  // Null() now returns the new backend. A count of 1 shows that the playback from before the swap
  // was not started again there.
  EXPECT_EQ(Null().StartedCount(), 1u);
}

}  // namespace
