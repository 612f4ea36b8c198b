/*
 * Checks how a sound event chooses its clip, volume, pitch and cut-off time, and how the audio
 * settings turn a collider's tag or a battlefield side into a sound event. The picking tests use
 * generators with fixed seeds, so each run sees the same draws. The lookup tests fill a settings
 * object in code and compare the returned pointers with the events the test holds, so two events
 * with equal fields still count as different.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <map>

#include "Engine/Core/Random.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Audio/SoundEvent.h"
#include "Scripts/Data/GameAudioSettings.h"
#include "Support/AudioClips.h"

namespace Harrowmark {
namespace {

using TestSupport::MakeClip;

TEST(SoundEvent, PickingSkipsEmptyEntriesAndGivesEveryClipItsShare) {
  SoundEvent sound;
  const auto a = MakeClip(1.0f);
  const auto b = MakeClip(1.0f);
  sound.clips = {nullptr, a, nullptr, b, nullptr};
  EXPECT_TRUE(sound.HasClip());
  Engine::Random random(7);
  std::map<const Engine::AudioClip*, int> picks;
  // A null pick is counted under the null key. The check below uses count(), because operator[]
  // would add that key itself.
  for (int i = 0; i < 4000; ++i) ++picks[sound.PickClip(random).get()];
  EXPECT_EQ(picks.count(nullptr), 0u);
  // Two present clips share 4000 picks, so each expects 2000. The standard deviation is about 32
  // picks, so a margin of 150 leaves room for chance but still shows a bias towards one position
  // in the list.
  EXPECT_NEAR(picks[a.get()], 2000, 150);
  EXPECT_NEAR(picks[b.get()], 2000, 150);

  // One integer draw per present entry, none for the empty ones.
  Engine::Random used(11), reference(11);
  (void)sound.PickClip(used);
  (void)reference.Range(0, 1);
  (void)reference.Range(0, 2);
  // Both generators start from seed 11, so their next bits agree only if PickClip consumed as much
  // as the two Range calls. An extra draw for a null entry would shift every later random choice.
  EXPECT_EQ(used.NextBits(), reference.NextBits());
}

TEST(SoundEvent, OnlyEmptyEntriesOrNoneMeanNoClip) {
  SoundEvent sound;
  Engine::Random random(1);
  EXPECT_FALSE(sound.HasClip());
  EXPECT_EQ(sound.PickClip(random), nullptr);
  sound.clips = {nullptr, nullptr};
  EXPECT_FALSE(sound.HasClip());
  EXPECT_EQ(sound.PickClip(random), nullptr);
}

TEST(SoundEvent, PickedVolumeStaysWithinZeroToOneAndPitchAboveAHundredth) {
  SoundEvent loud;
  // 0.98 with a spread of 0.05 can reach 1.03, and 0.02 with the same spread can fall to -0.03, so
  // both limits are really put to use.
  loud.volume = 0.98f;
  loud.volumeVariation = 0.05f;
  SoundEvent quiet;
  quiet.volume = 0.02f;
  quiet.volumeVariation = 0.05f;
  SoundEvent low;
  low.pitch = 0.1f;
  low.pitchVariation = 0.5f;
  Engine::Random random(3);
  float loudest = 0.0f, quietest = 1.0f, lowest = 10.0f, highest = 0.0f;
  for (int i = 0; i < 2000; ++i) {
    loudest = std::max(loudest, loud.PickVolume(random));
    quietest = std::min(quietest, quiet.PickVolume(random));
    const float pitch = low.PickPitch(random);
    lowest = std::min(lowest, pitch);
    highest = std::max(highest, pitch);
  }
  // Exact comparison works here because a value past a limit becomes the limit itself.
  EXPECT_EQ(loudest, 1.0f);
  EXPECT_EQ(quietest, 0.0f);
  EXPECT_EQ(lowest, 0.01f) << "raised to 0.01, and reached often with this spread";
  // 0.1 with a spread of 0.5 runs from -0.4 to 0.6. Only the low end is raised, so the highest
  // pick must still come close to 0.6.
  EXPECT_GT(highest, 0.55f);
  EXPECT_LE(highest, 0.6f);
}

struct CutCase {
  float clipSeconds;
  float portion;
  float pitch;
  float expected;
};

TEST(SoundEvent, CutOffTimesFollowPortionLengthAndPitch) {
  // A quarter of 2 s is 0.5 s, which pitch 2 or -2 halves to 0.25 s. Pitch 0 counts as 0.01 and
  // gives 50 s. A tenth of 0.05 s would be 0.005 s and is raised to 0.02 s. Portions of 0 or less,
  // or of 1 or more, give -1: no cut-off.
  const CutCase cases[] = {
      {2.0f, 0.25f, 2.0f, 0.25f},   {2.0f, 0.25f, -2.0f, 0.25f}, {2.0f, 0.25f, 0.0f, 50.0f},
      {0.05f, 0.1f, 1.0f, 0.02f},   {2.0f, 0.25f, 1.0f, 0.5f},   {2.0f, 0.0f, 1.0f, -1.0f},
      {2.0f, 1.0f, 1.0f, -1.0f},    {2.0f, -0.5f, 1.0f, -1.0f},  {2.0f, 1.5f, 1.0f, -1.0f},
  };
  for (const CutCase& c : cases) {
    SoundEvent sound;
    sound.playPortion = c.portion;
    const auto clip = MakeClip(c.clipSeconds, 1, 1000);
    EXPECT_NEAR(sound.GetPlaySeconds(clip.get(), c.pitch), c.expected, 1e-5f)
        << c.clipSeconds << " s at portion " << c.portion << ", pitch " << c.pitch;
  }
  SoundEvent sound;
  sound.playPortion = 0.5f;
  EXPECT_EQ(sound.GetPlaySeconds(nullptr, 1.0f), -1.0f);
}

// Surface lookups on colliders of a small scene with one tag each.
struct SurfaceLookup : ::testing::Test {
  // Each call adds another object to the scene, which owns the collider, so the pointer is good
  // while the fixture lives.
  const Engine::Collider* Tagged(const char* tag) {
    Engine::SceneObject& object = scene.CreateObject(tag);
    object.SetTag(tag);
    return object.AddComponent<Engine::BoxCollider>();
  }
  static std::shared_ptr<SurfaceImpact> Entry(const char* tag, Engine::AssetRef<SoundEvent> sound) {
    auto entry = std::make_shared<SurfaceImpact>();
    entry->surfaceTag = tag;
    entry->sound = std::move(sound);
    return entry;
  }
  Engine::Scene scene;
  GameAudioSettings audio;
  Engine::AssetRef<SoundEvent> fallback = std::make_shared<SoundEvent>();
  Engine::AssetRef<SoundEvent> firstRock = std::make_shared<SoundEvent>();
  Engine::AssetRef<SoundEvent> secondRock = std::make_shared<SoundEvent>();
  Engine::AssetRef<SoundEvent> water = std::make_shared<SoundEvent>();
};

TEST_F(SurfaceLookup, TheFirstEntryWithASoundAndTheExactTagWins) {
  audio.defaultSurfaceImpact = fallback;
  // A null entry and a Rock entry without a sound stand ahead of firstRock, so the search has to
  // step past both. secondRock shows that list order decides between two usable entries.
  audio.surfaceImpacts = {nullptr, Entry("Rock", nullptr), Entry("", water), Entry("Rock", firstRock),
                          Entry("Rock", secondRock), Entry("Water", water)};
  EXPECT_EQ(audio.GetSurfaceImpact(Tagged("Rock")), firstRock.get());
  EXPECT_EQ(audio.GetSurfaceImpact(Tagged("Water")), water.get());
  EXPECT_EQ(audio.GetSurfaceImpact(Tagged("rock")), fallback.get()) << "tags match case and all";
  EXPECT_EQ(audio.GetSurfaceImpact(Tagged("Untagged")), fallback.get());
  EXPECT_EQ(audio.GetSurfaceImpact(nullptr), fallback.get());
}

TEST_F(SurfaceLookup, AnEntryWithoutASoundFallsThroughToTheDefault) {
  audio.defaultSurfaceImpact = fallback;
  audio.surfaceImpacts = {Entry("Rock", nullptr)};
  EXPECT_EQ(audio.GetSurfaceImpact(Tagged("Rock")), fallback.get());
  audio.defaultSurfaceImpact = nullptr;
  // With no default either, the lookup answers null, so a caller has to be ready for it.
  EXPECT_EQ(audio.GetSurfaceImpact(Tagged("Rock")), nullptr);
}

TEST(GameAudioSettings, EachRouteHasItsWarningSlot) {
  GameAudioSettings audio;
  // Four separate events, so a route wired to the wrong slot returns a different pointer.
  const std::array<Engine::AssetRef<SoundEvent>, 4> warnings{
      std::make_shared<SoundEvent>(), std::make_shared<SoundEvent>(), std::make_shared<SoundEvent>(),
      std::make_shared<SoundEvent>()};
  audio.roadWarning = warnings[0];
  audio.seaWarning = warnings[1];
  audio.airWarning = warnings[2];
  audio.lowlandWarning = warnings[3];
  EXPECT_EQ(audio.GetWarning(BattlefieldSide::Road), warnings[0].get());
  EXPECT_EQ(audio.GetWarning(BattlefieldSide::Sea), warnings[1].get());
  EXPECT_EQ(audio.GetWarning(BattlefieldSide::Air), warnings[2].get());
  EXPECT_EQ(audio.GetWarning(BattlefieldSide::Lowland), warnings[3].get());
  // Values just past either end of the four sides give null instead of some neighbouring slot.
  EXPECT_EQ(audio.GetWarning(static_cast<BattlefieldSide>(4)), nullptr);
  EXPECT_EQ(audio.GetWarning(static_cast<BattlefieldSide>(-1)), nullptr);
}

}  // namespace
}  // namespace Harrowmark
