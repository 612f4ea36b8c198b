/*
 * Exercises the director's pool of voices against a null audio backend, so nothing has to be
 * heard. A test builds a sound event in code, plays it through the director and steps the world's
 * frames, since running time is what ends a sound and frees its voice. Results are read in up to
 * three places: the voice slots, the director's count per event and what the backend reports as
 * playing. Voice and count have to rise and fall together; a voice freed without its count would
 * use up the event's limit for good.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Engine/Audio/AudioBackendNull.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Support/AudioClips.h"
#include "Support/TestWorld.h"

namespace Harrowmark {
namespace {

using TestSupport::MakeClip;

// A director on its own object and sound events made in code, without random spread.
struct Director : ::testing::Test {
  // The fixed seed makes random choices repeat from run to run.
  Director() {
    w.world.GetRandom().Seed(5);
    director = w.GetScene().CreateObject("Game").AddComponent<AudioDirector>();
  }
  // The director is handed raw pointers from these events, so a test must keep the returned shared
  // pointer while its sound may play. Zero variation lets volumes be compared exactly. The limit
  // of 16 applies to one event, so a test that wants more voices at once needs several events.
  static std::shared_ptr<SoundEvent> Event(float clipSeconds, int maxConcurrent = 16, float playPortion = 1.0f,
                                           bool loop = false) {
    auto sound = std::make_shared<SoundEvent>();
    sound->clips = {MakeClip(clipSeconds)};
    sound->volumeVariation = 0.0f;
    sound->pitchVariation = 0.0f;
    sound->maxConcurrent = maxConcurrent;
    sound->playPortion = playPortion;
    sound->loop = loop;
    return sound;
  }
  // Counts busy slots, not the size of the pool, which keeps its voices after their sounds end.
  int VoicesInUse() const {
    int busy = 0;
    for (const auto& voice : director->Voices()) busy += voice.InUse ? 1 : 0;
    return busy;
  }
  Engine::NullAudioBackend& Null() { return *w.world.GetAudio().NullBackend(); }

  TestSupport::TestWorld w;
  // Owned by the scene in w, and dangling once a test destroys the director's object.
  AudioDirector* director = nullptr;
};

TEST_F(Director, StartsWithTwelveVoicesGrowsToFortyEightAndThenRefuses) {
  Engine::SceneObject* root = director->Object().FindChild("Voices");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->ChildCount(), 12u);
  EXPECT_EQ(root->Child(0)->Name(), "Voice 00");
  EXPECT_EQ(root->Child(11)->Name(), "Voice 11");

  // Each play gets its own event, as a single one would stop at its limit of 16 long before the
  // pool is full. The vector keeps them alive while they sound.
  std::vector<std::shared_ptr<SoundEvent>> sounds;
  for (int i = 0; i < 13; ++i) {
    sounds.push_back(Event(10.0f));
    director->PlayAtPoint(sounds.back().get(), {});
  }
  ASSERT_EQ(root->ChildCount(), 13u);
  EXPECT_EQ(root->Child(12)->Name(), "Voice 12");
  // Plays 14 to 49: the first 35 add Voice 13 to Voice 47, and the last finds all 48 busy.
  for (int i = 13; i < 49; ++i) {
    sounds.push_back(Event(10.0f));
    director->PlayAtPoint(sounds.back().get(), {});
  }
  EXPECT_EQ(director->Voices().size(), 48u);
  EXPECT_EQ(root->Child(47)->Name(), "Voice 47");
  EXPECT_EQ(VoicesInUse(), 48);
  EXPECT_EQ(director->CountFor(sounds.back().get()), 0) << "the 49th sound was dropped, not counted";
  // The backend is asked after a frame has run, with 10 s clips that are still far from their end.
  w.Frames(1);
  EXPECT_EQ(Null().PlayingCount(), 48) << "no running sound was cut off to make room";
}

TEST_F(Director, APlayBeyondTheEventsLimitIsDroppedEvenWithVoicesFree) {
  const auto shot = Event(10.0f, 4);
  for (int i = 0; i < 5; ++i) director->PlayAtPoint(shot.get(), {});
  EXPECT_EQ(director->CountFor(shot.get()), 4);
  EXPECT_EQ(VoicesInUse(), 4);
  // Once one copy ends, the next play succeeds.
  AudioDirector::Handle handle = director->PlayAttached(shot.get(), &w.GetScene().CreateObject("Gun"));
  EXPECT_FALSE(handle);
  director->StopAll();
  handle = director->PlayAttached(shot.get(), &w.GetScene().CreateObject("Gun"));
  ASSERT_TRUE(handle);
  for (int i = 0; i < 3; ++i) director->PlayAtPoint(shot.get(), {});
  // One attached and three point plays already make four, so this fifth is dropped. Had it been
  // counted, the count would not be back at exactly 4 after the stop and the replay below.
  director->PlayAtPoint(shot.get(), {});
  EXPECT_EQ(director->CountFor(shot.get()), 4);
  handle.Stop();
  director->PlayAtPoint(shot.get(), {});
  EXPECT_EQ(director->CountFor(shot.get()), 4);
  EXPECT_EQ(VoicesInUse(), 4);
}

TEST_F(Director, AnEventWithoutClipsTakesNoVoiceAndIsNotCounted) {
  auto silent = std::make_shared<SoundEvent>();
  // A list holding one null clip, which is not the same case as an empty list.
  silent->clips = {nullptr};
  director->PlayAtPoint(silent.get(), {});
  director->PlayAtPoint(nullptr, {});
  EXPECT_EQ(VoicesInUse(), 0);
  EXPECT_EQ(director->CountFor(silent.get()), 0);
}

TEST_F(Director, APlayPortionFreesTheVoiceOnRealTimeWhilePaused) {
  const auto shot = Event(2.0f, 4, 0.25f);
  w.world.GetTime().timeScale = 0.0f;
  director->PlayAtPoint(shot.get(), {});
  // A quarter of the 2 s clip is 0.5 s.
  EXPECT_FLOAT_EQ(director->Voices()[0].SecondsRemaining, 0.5f);
  w.Frames(9, 0.05f);
  EXPECT_EQ(VoicesInUse(), 1) << "0.45 s of real time";
  // Eleven frames make 0.55 s, clear of the 0.5 s limit, where ten would land on it and depend on
  // rounding.
  w.Frames(2, 0.05f);
  EXPECT_EQ(VoicesInUse(), 0);
  EXPECT_EQ(director->CountFor(shot.get()), 0);
  EXPECT_FALSE(director->Voices()[0].Source->IsPlaying());
  // A negative remainder means no cut-off is pending; a freed voice must not keep an old countdown
  // for its next sound.
  EXPECT_EQ(director->Voices()[0].SecondsRemaining, -1.0f);
}

// The 0.2 s clip is still running after 0.15 s and over by 0.3 s, with no call to stop it.
TEST_F(Director, AFinishedSoundHandsItsVoiceBack) {
  const auto click = Event(0.2f);
  director->PlayAtPoint(click.get(), {});
  w.Frames(3, 0.05f);
  EXPECT_EQ(VoicesInUse(), 1);
  w.Frames(3, 0.05f);
  EXPECT_EQ(VoicesInUse(), 0);
  EXPECT_EQ(director->CountFor(click.get()), 0);
}

TEST_F(Director, ALoopKeepsItsVoiceUntilStoppedOrItsObjectIsGone) {
  // With the play portion applied, this loop would be cut after 0.025 s.
  const auto engine = Event(0.1f, 4, 0.25f, true);
  Engine::SceneObject& plane = w.GetScene().CreateObject("Plane");
  plane.SetPosition({5.0f, 50.0f, 0.0f});
  AudioDirector::Handle falling = director->PlayAttached(engine.get(), &plane);
  ASSERT_TRUE(falling);
  EXPECT_EQ(director->Voices()[0].SecondsRemaining, -1.0f) << "a loop is never cut off";
  plane.SetPosition({5.0f, 20.0f, 0.0f});
  // Three seconds, or thirty times the clip's length, so only looping can keep it playing.
  w.Frames(60, 0.05f);
  EXPECT_TRUE(falling.IsPlaying());
  EXPECT_EQ(director->CountFor(engine.get()), 1);
  EXPECT_EQ(director->Voices()[0].Source->Object().Position().y, 20.0f) << "the voice follows the plane";
  w.GetScene().Destroy(plane);
  // The handle outlives its target and must answer false, not fail.
  w.Frames(2);
  EXPECT_FALSE(falling.IsPlaying());
  EXPECT_EQ(director->CountFor(engine.get()), 0);

  AudioDirector::Handle bed = director->PlayAttached(engine.get(), &w.GetScene().CreateObject("Valley"));
  w.Frames(10, 0.05f);
  EXPECT_TRUE(bed.IsPlaying());
  // Stopping frees the voice and lowers the count at once, with no frame in between.
  bed.Stop();
  EXPECT_FALSE(bed.IsPlaying());
  EXPECT_EQ(director->CountFor(engine.get()), 0);
  EXPECT_FALSE(director->PlayAttached(engine.get(), nullptr)) << "no target, no sound";
}

TEST_F(Director, InterfaceSoundsPlayFlatEvenForAPositionalEvent) {
  const auto click = Event(1.0f);
  ASSERT_TRUE(click->positional);
  w.GetScene().CreateObject("Listener").SetPosition({0.0f, 0.0f, 500.0f});
  director->PlayUserInterface(click.get());
  w.Frames(1);
  const AudioDirector::Voice& voice = director->Voices()[0];
  EXPECT_EQ(voice.Source->SpatialBlend(), 0.0f);
  EXPECT_EQ(voice.Source->Object().Position(), Engine::Vec3::Zero());
  const auto* sound = Null().Playing(click->clips[0].get());
  ASSERT_NE(sound, nullptr);
  // Exact only because the event has no volume variation.
  EXPECT_FLOAT_EQ(sound->mix.gain, click->volume);
}

TEST_F(Director, PositionalSoundsArePlacedWithTheEventsSpace) {
  const auto shot = Event(1.0f);
  shot->minDistance = 2.0f;
  shot->maxDistance = 40.0f;
  shot->rolloff = SoundRolloff::Linear;
  director->PlayAtPoint(shot.get(), {3.0f, 0.0f, 4.0f});
  const Engine::AudioSource& source = *director->Voices()[0].Source;
  EXPECT_EQ(source.SpatialBlend(), 1.0f);
  EXPECT_EQ(source.MinDistance(), 2.0f);
  EXPECT_EQ(source.MaxDistance(), 40.0f);
  // The event's own rolloff type is translated to the engine's.
  EXPECT_EQ(source.Rolloff(), Engine::AudioRolloff::Linear);
  EXPECT_EQ(source.Object().Position(), (Engine::Vec3{3.0f, 0.0f, 4.0f}));
  // The test sets no volume, so 0.8 comes from the defaults.
  EXPECT_FLOAT_EQ(source.Volume(), 0.8f);
}

TEST_F(Director, ReleasingTwiceLowersTheCountOnce) {
  const auto a = Event(10.0f);
  AudioDirector::Handle first = director->PlayAttached(a.get(), &w.GetScene().CreateObject("One"));
  director->PlayAtPoint(a.get(), {});
  EXPECT_EQ(director->CountFor(a.get()), 2);
  first.Stop();
  // A second release that still counted would take away the other play's share and leave 0 instead
  // of 1.
  first.Stop();
  EXPECT_EQ(director->CountFor(a.get()), 1);
  director->StopAll();
  director->StopAll();
  EXPECT_EQ(director->CountFor(a.get()), 0);
}

TEST_F(Director, AHandleActsOnlyOnItsOwnSound) {
  const auto first = Event(0.1f);
  const auto second = Event(10.0f);
  AudioDirector::Handle old = director->PlayAttached(first.get(), &w.GetScene().CreateObject("One"));
  // 0.2 s outlasts the 0.1 s clip, so the voice is free again.
  w.Frames(4, 0.05f);
  ASSERT_FALSE(old.IsPlaying());
  // The freed voice goes to the next sound; the old handle must not see or stop it.
  director->PlayAtPoint(second.get(), {});
  // Proves that the slot really was reused; otherwise the checks on the old handle would show
  // nothing.
  ASSERT_TRUE(director->Voices()[0].InUse);
  EXPECT_FALSE(old.IsPlaying());
  old.Stop();
  EXPECT_TRUE(director->Voices()[0].InUse);
  EXPECT_EQ(director->CountFor(second.get()), 1);
}

TEST_F(Director, TheFirstDirectorStaysInChargeAndStaticsNeedOne) {
  EXPECT_EQ(AudioDirector::Instance(w.world), director);
  Engine::SceneObject& spare = w.GetScene().CreateObject("Spare");
  spare.AddComponent<AudioDirector>();
  // The spare's object is gone only after a frame has run.
  w.Frames(1);
  EXPECT_EQ(w.GetScene().Find("Spare"), nullptr) << "a second director removes its own object";
  EXPECT_EQ(AudioDirector::Instance(w.world), director);

  auto settings = std::make_shared<GameAudioSettings>();
  director->ApplySettings(settings);
  director->ApplySettings(std::make_shared<GameAudioSettings>());
  EXPECT_EQ(AudioDirector::Settings(w.world), settings.get()) << "the first settings stay";
  const auto click = Event(1.0f);
  AudioDirector::PlayInterface(w.world, click.get());
  EXPECT_EQ(VoicesInUse(), 1);

  // From here on the fixture's director pointer must not be used, so the checks go through the
  // static functions, which take the world.
  w.GetScene().Destroy(director->Object());
  w.Frames(1);
  EXPECT_EQ(AudioDirector::Instance(w.world), nullptr);
  EXPECT_EQ(AudioDirector::Settings(w.world), nullptr);
  AudioDirector::PlayPoint(w.world, click.get(), {});
  // The event and the target are both valid, so the empty handle can only come from there being no
  // director.
  EXPECT_FALSE(AudioDirector::PlayFollowing(w.world, click.get(), &w.GetScene().CreateObject("Any")));
}

}  // namespace
}  // namespace Harrowmark
