/*
 * Runs WeaponFeedback in a small test world and checks what a shot or a hit leaves behind: busy
 * director voices, clips in the null audio backend, pooled impact markers and the muzzle flash.
 * The fixture prepares settings and templates, but the director and the feedback component come
 * into being only when a test calls Director() or Configured(). A test can thus change the
 * settings first, or leave the director out to reach the fallback clips. Game time moves only
 * through w.Frames, so everything between two such calls happens at one instant.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Audio/AudioBackendNull.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Weapons/WeaponFeedback.h"
#include "Engine/Render/Camera.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"
#include "Support/AudioClips.h"
#include "Support/TestWorld.h"
#include "Support/VectorExpect.h"

namespace Harrowmark {
namespace {

using TestSupport::MakeClip;

// A null clip gives an event that exists but has an empty clip list, which is the case that must
// fall back to the weapon's own clip. Both variations are zeroed so that plays do not differ from
// each other.
std::shared_ptr<SoundEvent> EventWith(std::shared_ptr<const Engine::AudioClip> clip) {
  auto sound = std::make_shared<SoundEvent>();
  if (clip) sound->clips = {std::move(clip)};
  sound->volumeVariation = 0.0f;
  sound->pitchVariation = 0.0f;
  return sound;
}

// A weapon's feedback on a base with a muzzle, a director with audio settings, marker and flash
// templates made in code, and a tagged wall and enemy to hit.
struct Feedback : ::testing::Test {
  // Game types are registered before anything else because copies of the templates are made by
  // registered type.
  Feedback() {
    RegisterGameTypes();
    markerTemplate = std::make_unique<Engine::SceneObject>("BulletImpact");
    markerTemplate->AddComponent<Engine::MeshRenderer>();
    markerTemplate->AddComponent<WeaponImpactEffect>();
    flashTemplate = std::make_unique<Engine::SceneObject>("MuzzleFlash");
    flashTemplate->AddComponent<Engine::MeshRenderer>();

    // The tests count on these two numbers: the pool starts with 2 markers, and 0.05 s lies
    // between one and two frames of 0.03 s.
    weapon->preparedImpactEffects = 2;
    weapon->muzzleFlashDuration = 0.05f;
    // Each sound gets a clip of its own, so the pointer alone tells which one is playing. A shared
    // clip would make the checks by clip ambiguous.
    weapon->firingSound = MakeClip(0.3f);
    weapon->enemyHitSound = MakeClip(0.3f);
    weapon->enemyDefeatedSound = MakeClip(0.3f);
    audio->shotFired = EventWith(MakeClip(0.3f));
    audio->enemyHit = EventWith(MakeClip(0.3f));
    audio->enemyDefeated = EventWith(MakeClip(0.3f));
    audio->defaultSurfaceImpact = EventWith(MakeClip(0.3f));
    auto rock = std::make_shared<SurfaceImpact>();
    // Rock is the only tag with an entry. The enemy's Metal tag has none, so hits on it exercise
    // defaultSurfaceImpact.
    rock->surfaceTag = "Rock";
    rock->sound = EventWith(MakeClip(0.3f));
    audio->surfaceImpacts = {rock};

    base = &w.GetScene().CreateObject("Base");
    muzzle = &w.GetScene().CreateObject("Muzzle", base);
    // The offset keeps the muzzle's position different from the base's, so a sound placed at the
    // base would fail the position check.
    muzzle->SetLocalPosition({0.0f, 2.0f, 1.0f});
    rockWall = Collider("Rock Wall", "Rock");
    enemy = Collider("Enemy", "Metal");
  }
  // Creates the director on the first call and returns the same one afterwards. VoiceEvent and
  // BusyVoices dereference the pointer set here, so a test must call this before using them.
  AudioDirector& Director() {
    if (!director) {
      director = w.GetScene().CreateObject("Game").AddComponent<AudioDirector>();
      director->ApplySettings(audio);
    }
    return *director;
  }
  // Each call adds another component and points `feedback` at it, so call it once per test and use
  // `feedback` from then on. The templates stay owned by the fixture.
  WeaponFeedback& Configured() {
    feedback = base->AddComponent<WeaponFeedback>();
    feedback->Configure(muzzle, weapon, flashTemplate.get(), markerTemplate->GetComponent<WeaponImpactEffect>());
    return *feedback;
  }
  Engine::Collider* Collider(const char* name, const char* tag) {
    Engine::SceneObject& object = w.GetScene().CreateObject(name);
    object.SetTag(tag);
    return object.AddComponent<Engine::BoxCollider>();
  }
  // The point and normal are fixed and do not come from the collider, which matters here for its
  // tag. Defaults describe a hit on plain scenery.
  static WeaponHitInfo Hit(Engine::Collider* collider, bool damageable = false, bool defeated = false) {
    return WeaponHitInfo({1.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f}, collider, damageable, defeated);
  }
  // Index into the director's voice list. The tests expect voices to be taken in order from 0
  // while earlier ones are still busy.
  const SoundEvent* VoiceEvent(std::size_t i) const { return director->Voices()[i].Event; }
  int BusyVoices() const {
    int busy = 0;
    for (const auto& voice : director->Voices()) busy += voice.InUse ? 1 : 0;
    return busy;
  }
  Engine::NullAudioBackend& Null() { return *w.world.GetAudio().NullBackend(); }
  Engine::Rgba MarkerColour(std::size_t i) const {
    return ImpactAt(i).GetComponent<Engine::MeshRenderer>()->GetColor("_BaseColor");
  }
  // Indexes the children of the pool root, whether playing or not. The root must exist, so this
  // cannot be used when no marker template was configured.
  WeaponImpactEffect& ImpactAt(std::size_t i) const {
    return *feedback->ImpactPoolRoot()->Child(i)->GetComponent<WeaponImpactEffect>();
  }

  // Declared first and therefore destroyed last, after the settings and templates. The raw
  // pointers below own nothing; their objects belong to this world's scene.
  TestSupport::TestWorld w;
  std::unique_ptr<Engine::SceneObject> markerTemplate;
  std::unique_ptr<Engine::SceneObject> flashTemplate;
  std::shared_ptr<WeaponSettings> weapon = std::make_shared<WeaponSettings>();
  std::shared_ptr<GameAudioSettings> audio = std::make_shared<GameAudioSettings>();
  Engine::SceneObject* base = nullptr;
  Engine::SceneObject* muzzle = nullptr;
  Engine::Collider* rockWall = nullptr;
  Engine::Collider* enemy = nullptr;
  AudioDirector* director = nullptr;
  WeaponFeedback* feedback = nullptr;
};

TEST_F(Feedback, AShotWithAPlayableEventPlaysOnlyTheEventAtTheMuzzle) {
  Director();
  Configured().PlayShot();
  ASSERT_EQ(BusyVoices(), 1);
  EXPECT_EQ(VoiceEvent(0), audio->shotFired.get());
  EXPECT_EQ(director->Voices()[0].Source->Object().Position(), muzzle->Position());
  // The event replaces the flat clip: hearing both would double the shot.
  EXPECT_EQ(Null().PlayingCount(weapon->firingSound.get()), 0);
  EXPECT_FALSE(feedback->audioSource->IsPlaying());
}

TEST_F(Feedback, AnEventWithoutClipsFallsBackToTheFlatClipAtTheFiringVolume) {
  audio->shotFired = EventWith(nullptr);
  Director();
  Configured().PlayShot();
  EXPECT_EQ(BusyVoices(), 0);
  w.Frames(1);
  const auto* fallback = Null().Playing(weapon->firingSound.get());
  ASSERT_NE(fallback, nullptr);
  // The fixture sets no firing volume, so this also pins the default.
  EXPECT_FLOAT_EQ(fallback->mix.gain, 0.65f);
  EXPECT_EQ(feedback->audioSource->SpatialBlend(), 0.0f);
  EXPECT_FALSE(feedback->audioSource->PlayOnAwake());
}

TEST_F(Feedback, WithoutADirectorEveryMomentUsesItsFallbackAndSurfacesAreSilent) {
  Configured();
  feedback->PlayImpact(Hit(enemy, true, false));
  w.Frames(1);
  // The total over all clips is one, which shows that the surface made no sound of its own.
  EXPECT_EQ(Null().PlayingCount(), 1);
  const auto* hit = Null().Playing(weapon->enemyHitSound.get());
  ASSERT_NE(hit, nullptr);
  EXPECT_FLOAT_EQ(hit->mix.gain, 0.8f);
}

TEST_F(Feedback, AHitOnTaggedTerrainPlaysItsSurfaceAndShowsAnOrangeMarker) {
  Director();
  Configured().PlayImpact(Hit(rockWall));
  ASSERT_EQ(BusyVoices(), 1);
  EXPECT_EQ(VoiceEvent(0), audio->surfaceImpacts[0]->sound.get());
  EXPECT_EQ(director->Voices()[0].Source->Object().Position(), (Engine::Vec3{1.0f, 0.0f, 10.0f}));
  const Engine::Rgba orange = MarkerColour(0);
  EXPECT_FLOAT_EQ(orange.r, 1.0f);
  EXPECT_FLOAT_EQ(orange.g, 0.62f);
  EXPECT_FLOAT_EQ(orange.b, 0.15f);
  // 2.5 cm off the surface, facing along its normal.
  TestSupport::ExpectNear(ImpactAt(0).Object().Position(), {1.0f, 0.0f, 9.975f});
  TestSupport::ExpectNear(ImpactAt(0).Object().Forward(), {0.0f, 0.0f, -1.0f});
}

// A miss on the sea splashes pale blue-white; with the tag emptied it shows as any surface.
TEST_F(Feedback, AMissOnTheWaterSplashesInTheWaterColour) {
  Engine::Collider* sea = Collider("Sea", "Water");
  Configured().PlayImpact(Hit(sea));
  EXPECT_EQ(MarkerColour(0), (Engine::Rgba{0.85f, 0.93f, 1.0f, 1.0f}));
  // The first marker is still playing, so the next impact takes the second of the two prepared
  // ones. Its tag has to be emptied before that impact picks a colour.
  ImpactAt(1).waterSurfaceTag.clear();
  feedback->PlayImpact(Hit(sea));
  EXPECT_EQ(MarkerColour(1), (Engine::Rgba{1.0f, 0.62f, 0.15f, 1.0f}));
}

TEST_F(Feedback, ADefeatingHitShowsRedOrangeAndPlaysSurfaceAndDefeat) {
  Director();
  Configured().PlayImpact(Hit(enemy, true, true));
  // One hit takes two voices, the surface first and then the outcome; the checks below depend on
  // that order.
  ASSERT_EQ(BusyVoices(), 2);
  EXPECT_EQ(VoiceEvent(0), audio->defaultSurfaceImpact.get()) << "the enemy's tag has no entry";
  EXPECT_EQ(VoiceEvent(1), audio->enemyDefeated.get());
  const Engine::Rgba red = MarkerColour(0);
  EXPECT_FLOAT_EQ(red.g, 0.25f);
  EXPECT_FLOAT_EQ(red.b, 0.08f);
  EXPECT_EQ(ImpactAt(0).GetComponent<Engine::MeshRenderer>()->GetColor("_Color").g, 0.25f);

  feedback->PlayImpact(Hit(enemy, true, false));
  // No frame has passed, so voices 0 and 1 are still busy. This hit's surface sound takes voice 2
  // and the enemy hit voice 3.
  EXPECT_EQ(VoiceEvent(3), audio->enemyHit.get());
  EXPECT_FLOAT_EQ(MarkerColour(1).g, 1.0f) << "a surviving enemy's marker is white";
}

TEST_F(Feedback, AMarkerShrinksOverItsLifetimeInGameTimeAndReturns) {
  Configured().PlayImpact(Hit(rockWall));
  WeaponImpactEffect& marker = ImpactAt(0);
  EXPECT_TRUE(marker.Object().ActiveSelf());
  EXPECT_FLOAT_EQ(marker.Object().LocalScale().x, 0.24f);
  EXPECT_EQ(feedback->AvailableImpactCount(), 1u);
  w.Frames(1, 0.08f);
  // Halfway through the shrink from 0.24 to 0.03: (0.24 + 0.03) / 2 = 0.135. A second 0.08 s of
  // game time then ends the marker.
  EXPECT_NEAR(marker.Object().LocalScale().x, 0.135f, 1e-5f);
  // Paused, it waits.
  w.world.GetTime().timeScale = 0.0f;
  // These 0.4 s would outlast the marker several times over if it ignored the time scale.
  w.Frames(5, 0.08f);
  EXPECT_TRUE(marker.Playing());
  w.world.GetTime().timeScale = 1.0f;
  w.Frames(1, 0.08f);
  EXPECT_FALSE(marker.Playing());
  EXPECT_FALSE(marker.Object().ActiveSelf());
  EXPECT_EQ(feedback->AvailableImpactCount(), 2u);
}

TEST_F(Feedback, ThePoolGrowsOneMarkerPerShortageAndKeepsThem) {
  Configured();
  ASSERT_EQ(feedback->ImpactCount(), 2u);
  EXPECT_EQ(feedback->ImpactPoolRoot()->Name(), "Impact Effect Pool");
  EXPECT_EQ(feedback->ImpactPoolRoot()->Child(0)->Name(), "Bullet Impact");
  // No frame runs between the impacts, so no marker can return. The first two use the prepared
  // markers, and the third and fourth each add one: 2, 3, 4.
  for (int i = 0; i < 4; ++i) feedback->PlayImpact(Hit(rockWall));
  EXPECT_EQ(feedback->ImpactCount(), 4u);
  EXPECT_EQ(feedback->AvailableImpactCount(), 0u);
  w.Frames(3, 0.1f);
  EXPECT_EQ(feedback->ImpactCount(), 4u);
  EXPECT_EQ(feedback->AvailableImpactCount(), 4u);
  // Oldest first: the next impact takes the first marker that came back.
  feedback->PlayImpact(Hit(rockWall));
  EXPECT_TRUE(ImpactAt(0).Playing());
}

TEST_F(Feedback, ResettingHidesEveryMarkerAtOnceAndMakesAllAvailable) {
  Configured();
  for (int i = 0; i < 3; ++i) feedback->PlayImpact(Hit(rockWall));
  feedback->PlayShot();
  feedback->ResetFeedback();
  EXPECT_EQ(feedback->AvailableImpactCount(), 3u);
  EXPECT_FALSE(feedback->MuzzleFlash()->ActiveSelf());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(ImpactAt(i).Playing());
    EXPECT_FALSE(ImpactAt(i).Object().ActiveSelf());
  }
  // Half a second is longer than a marker lives, so a return still pending from before the reset
  // would push the count above 3.
  w.Frames(5, 0.1f);
  EXPECT_EQ(feedback->AvailableImpactCount(), 3u) << "no marker called back and came in twice";
  // Three impacts must find three different markers; a fourth in the pool would mean that one had
  // gone missing.
  for (int i = 0; i < 3; ++i) feedback->PlayImpact(Hit(rockWall));
  EXPECT_EQ(feedback->ImpactCount(), 3u);
}

TEST_F(Feedback, TheMuzzleFlashShowsForItsDurationAndEachShotRestartsIt) {
  Configured();
  Engine::SceneObject* flash = feedback->MuzzleFlash();
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->Name(), "Muzzle Flash");
  EXPECT_EQ(flash->Parent(), muzzle);
  EXPECT_FALSE(flash->ActiveSelf());
  feedback->PlayShot();
  EXPECT_TRUE(flash->ActiveSelf());
  w.Frames(1, 0.03f);
  feedback->PlayShot();
  // 0.06 s after the first shot but only 0.03 s after the second, so the flash is still on. The
  // next frame makes it 0.06 s after the second, past the 0.05 s.
  w.Frames(1, 0.03f);
  EXPECT_TRUE(flash->ActiveSelf()) << "the second shot restarted the 0.05 s";
  w.Frames(1, 0.03f);
  EXPECT_FALSE(flash->ActiveSelf());
  // Configuring again makes no second flash or pool.
  feedback->Configure(muzzle, weapon, flashTemplate.get(), markerTemplate->GetComponent<WeaponImpactEffect>());
  EXPECT_EQ(muzzle->ChildCount(), 1u);
  EXPECT_EQ(feedback->ImpactCount(), 2u);
}

TEST_F(Feedback, WithoutAMarkerTemplateImpactsStillSound) {
  Director();
  feedback = base->AddComponent<WeaponFeedback>();
  // Called directly because Configured() passes both templates.
  feedback->Configure(muzzle, weapon, nullptr, nullptr);
  feedback->PlayImpact(Hit(rockWall, true, false));
  EXPECT_EQ(feedback->ImpactPoolRoot(), nullptr);
  EXPECT_EQ(feedback->ImpactCount(), 0u);
  // The rock surface and the enemy hit take one voice each; the shot below adds the third.
  EXPECT_EQ(BusyVoices(), 2);
  feedback->PlayShot();
  EXPECT_EQ(feedback->MuzzleFlash(), nullptr);
  EXPECT_EQ(BusyVoices(), 3);
}

// A miss far away keeps a marker a player can see: at least 0.0065 of the view's height, about
// 4.7 of 720 pixels, all its life; close by the authored sizes stand. Sketch: a camera at the
// origin looking along +Z with a 60 degree view; misses at 3 m (the floor, 0.0225 m, is below
// the authored shrink to 0.03 m) and at 300 m (the floor, 2.25 m, holds all the way).
TEST_F(Feedback, AFarMissStaysAFewPixelsWideWhileANearOneKeepsItsSize) {
  Engine::SceneObject& eye = w.GetScene().CreateObject("Eye");
  eye.SetTag(std::string(Engine::Camera::MainCameraTag));
  eye.AddComponent<Engine::Camera>()->SetFieldOfView(60.0f);
  Configured();
  struct Case {
    float distance;
    float smallest;  // metres, over the marker's life
  };
  // 0.57735 is tan 30°, half the field of view. At 300 m the view is 2 * 300 * 0.57735 = 346.4 m
  // high, and 0.0065 of that is 2.25 m.
  for (const Case& c : {Case{3.0f, 0.03f}, Case{300.0f, 0.0065f * 2.0f * 300.0f * 0.57735f}}) {
    SCOPED_TRACE(c.distance);
    feedback->PlayImpact(WeaponHitInfo({0.0f, 0.0f, c.distance}, {0.0f, 0.0f, -1.0f}, rockWall, false, false));
    WeaponImpactEffect* marker = nullptr;
    // Looks for the playing marker instead of assuming an index. The loop below runs the first
    // case's marker to its end, so only one can be playing here.
    for (std::size_t i = 0; i < feedback->ImpactPoolRoot()->ChildCount(); ++i)
      if (ImpactAt(i).Playing()) marker = &ImpactAt(i);
    ASSERT_NE(marker, nullptr);
    float smallest = marker->Object().LocalScale().x;
    while (marker->Playing()) {
      w.Frames(1, 0.02f);
      // Playing is asked again after the frame, so the size of a marker that has just finished is
      // not counted.
      if (marker->Playing()) smallest = std::min(smallest, marker->Object().LocalScale().x);
    }
    EXPECT_NEAR(smallest, c.smallest, 1e-3f);
    if (c.distance > 100.0f) {
      // Turns metres back into pixels of a 720-line view: 2.25 * 720 / 346.4 is about 4.7.
      EXPECT_GE(smallest * 720.0f / (2.0f * c.distance * 0.57735f), 4.0f) << "pixels";
    }
  }
}

}  // namespace
}  // namespace Harrowmark
