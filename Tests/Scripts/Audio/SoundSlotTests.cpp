/*
 * Runs the shipped game on the null audio backend and checks that events in the menus and in
 * battle start the clip of the matching settings slot. ShippedGame loads the scene and keeps
 * pointers to the interface, the manager and the audio director; the tests act through these and
 * then ask the backend what is playing. Battle tests call StartPlaying first. Where a slot is
 * checked twice, frames run in between, so that a clip still sounding from before is not taken for
 * a new one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Engine/Audio/AudioBackendNull.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Toggle.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Support/TestWorld.h"

// Every authored slot is heard where a player expects it, as the null backend records it.
namespace {

using Harrowmark::AudioDirector;
using Harrowmark::GameAudioSettings;
using Slot = Engine::AssetRef<Harrowmark::SoundEvent> GameAudioSettings::*;

// Sixty steps make one second, so Frames(30) is half a second of game time.
constexpr float Step = 1.0f / 60.0f;

struct ShippedGame {
  ShippedGame() : world(TestSupport::TestWorld::MakeOptions({}, &storage)) {
    // The game has to be installed before the scene loads, because loading is what assembles it.
    // The seed is set in between, so the random choices made from the load onwards repeat.
    Harrowmark::InstallGame(world);
    world.GetRandom().Seed(11);
    // A constructor cannot use ASSERT_TRUE, which returns from its function. A failed load is
    // therefore only recorded here, and the pointers below may stay null.
    EXPECT_TRUE(world.LoadScene("DefencePrototype"));
    Frames(1);
    Engine::SceneObject* interface = world.GetScene().Find("Game Interface");
    ui = interface ? interface->GetComponent<Harrowmark::GameUI>() : nullptr;
    manager = world.GetScene().FindComponent<Harrowmark::GameManager>();
    director = AudioDirector::Instance(world);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Tick(Step);
  }
  Engine::NullAudioBackend& Null() { return *world.GetAudio().NullBackend(); }
  // The slot's one shipped clip.
  const Engine::AudioClip* Clip(Slot slot) {
    // The slot is a pointer to a settings member, so one helper serves them all. It gives null for
    // an empty slot, and Plays then answers false.
    const Harrowmark::SoundEvent* event = AudioDirector::Slot(world, slot);
    return event && !event->clips.empty() ? event->clips.front().get() : nullptr;
  }
  bool Plays(Slot slot) {
    const Engine::AudioClip* clip = Clip(slot);
    return clip && Null().Playing(clip) != nullptr;
  }
  // Runs frames until the slot's clip plays, at most `seconds` of them.
  bool HeardWithin(Slot slot, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / Step); ++i) {
      if (Plays(slot)) return true;
      Frames(1);
    }
    // The loop looks before each frame, so this last look covers the final one.
    return Plays(slot);
  }
  void StartPlaying() {
    // A new game lies behind the welcome screen: terms first, then continue, then the main menu.
    ui->acceptTermsToggle->SetIsOn(true);
    ui->continueFromWelcomeButton->Press();
    ui->newGameButton->Press();
    Frames(1);
  }
  // The shipped settings with one slot emptied.
  void Empty(Slot slot) {
    // Works on a copy because the loaded settings are a shared asset. The copy still points to the
    // same sound events; only the one slot changes.
    auto copy = std::make_shared<GameAudioSettings>(*director->settings);
    (copy.get()->*slot) = nullptr;
    director->settings = copy;
  }

  // Must stay declared before world. Members are initialised in declaration order, so this becomes
  // null first and MakeOptions then receives its address; the other way round, this initialiser
  // would wipe what was stored there.
  Engine::MemoryPreferenceStorage* storage = nullptr;
  Engine::World world;
  Harrowmark::GameUI* ui = nullptr;
  Harrowmark::GameManager* manager = nullptr;
  AudioDirector* director = nullptr;
};

}  // namespace

TEST(SoundSlots, TheInterfaceClicksOpensAndCloses) {
  ShippedGame g;
  ASSERT_TRUE(g.ui && g.manager && g.director);
  g.ui->acceptTermsToggle->SetIsOn(true);
  // No frame runs between the action and the check, so the sound has to start within the call
  // itself.
  EXPECT_TRUE(g.Plays(&GameAudioSettings::buttonPressed)) << "a toggle clicks";
  g.Frames(30);
  g.ui->continueFromWelcomeButton->Press();
  EXPECT_TRUE(g.Plays(&GameAudioSettings::buttonPressed)) << "a button clicks";
  g.Frames(30);
  g.ui->settingsFromMainButton->Press();
  EXPECT_TRUE(g.Plays(&GameAudioSettings::menuOpened));
  g.Frames(60);
  g.ui->closeSettingsButton->Press();
  EXPECT_TRUE(g.Plays(&GameAudioSettings::menuClosed));
  g.Frames(60);
  g.ui->newGameButton->Press();
  g.Frames(60);
  g.manager->PauseGame();
  EXPECT_TRUE(g.Plays(&GameAudioSettings::menuOpened)) << "the pause panel opens";
  g.Frames(60);
  g.manager->ResumeGame();
  EXPECT_TRUE(g.Plays(&GameAudioSettings::menuClosed)) << "and closes";
}

TEST(SoundSlots, TheValleyBedLoopsUnderABattleAndStopsWithIt) {
  ShippedGame g;
  EXPECT_FALSE(g.Plays(&GameAudioSettings::valleyAmbience)) << "menus have no bed";
  g.StartPlaying();
  ASSERT_TRUE(g.Plays(&GameAudioSettings::valleyAmbience));
  g.Frames(600);  // longer than the clip: it loops
  EXPECT_TRUE(g.Plays(&GameAudioSettings::valleyAmbience));
  g.manager->PauseGame();
  g.Frames(2);
  EXPECT_TRUE(g.Plays(&GameAudioSettings::valleyAmbience));
  // Counts the playing copies, since Plays would answer true for two beds as well.
  EXPECT_EQ(g.Null().PlayingCount(g.Clip(&GameAudioSettings::valleyAmbience)), 1) << "resuming adds no second bed";
  g.manager->ResumeGame();
  g.manager->ShowMainMenu();
  g.Frames(2);
  EXPECT_FALSE(g.Plays(&GameAudioSettings::valleyAmbience));
}

TEST(SoundSlots, TheBaseSoundsItsHitsItsArmourAndItsLoss) {
  ShippedGame g;
  g.StartPlaying();
  Harrowmark::PlayerBase& base = *g.manager->PlayerBase();
  base.TakeDamage(1.0f);
  EXPECT_TRUE(g.Plays(&GameAudioSettings::baseHit));
  EXPECT_FALSE(g.Plays(&GameAudioSettings::armorBroken)) << "armour left";
  g.Frames(120);
  // Exactly the armour that is left, read after the first hit, so this blow takes it to zero.
  base.TakeDamage(base.CurrentArmor());
  EXPECT_TRUE(g.Plays(&GameAudioSettings::armorBroken));
  // Three seconds for the breaking sound to end; otherwise the next check would still hear it.
  g.Frames(180);
  base.TakeDamage(1.0f);
  EXPECT_FALSE(g.Plays(&GameAudioSettings::armorBroken)) << "it breaks once";
  g.manager->UseAreaBlast();
  EXPECT_TRUE(g.Plays(&GameAudioSettings::areaBlast));
  base.TakeDamage(1.0e9f);
  EXPECT_EQ(g.manager->State(), Harrowmark::GameState::GameOver);
  EXPECT_TRUE(g.Plays(&GameAudioSettings::gameOver));
}

TEST(SoundSlots, WavesStartAndClearAndDefeatedVehiclesExplode) {
  ShippedGame g;
  g.StartPlaying();
  auto* target = g.world.GetScene().FindComponent<Harrowmark::PracticeTarget>();
  ASSERT_NE(target, nullptr);
  target->TakeDamage(1.0e9f);
  ASSERT_TRUE(g.HeardWithin(&GameAudioSettings::waveStarted, 10.0f));
  bool waveCleared = false;
  // Defeat everything the waves bring: the first exploding vehicle explodes with its sound, the first
  // falling aircraft sounds its fall and then its landing.
  bool vehicleDefeated = false, vehicleHeard = false;
  Engine::Ref<Harrowmark::EnemyUnit> falling;
  bool watchingFall = false, fallHeard = false, landingHeard = false;
  // At most 14400 frames, or 240 s of game time, so the test ends even if no aircraft ever comes.
  for (int i = 0; i < 60 * 240 && !(vehicleDefeated && landingHeard); ++i) {
    // A copy, because defeating an enemy can change the manager's list during the loop. The held
    // references become empty when their enemy is gone.
    std::vector<Engine::Ref<Harrowmark::EnemyUnit>> enemies(g.manager->ActiveEnemies().begin(),
                                                            g.manager->ActiveEnemies().end());
    for (const auto& held : enemies) {
      Harrowmark::EnemyUnit* enemy = held.Get();
      if (!enemy || enemy->IsDefeated()) continue;
      const Harrowmark::EnemyUnitSettings& settings = *enemy->UnitSettings();
      const bool aircraft = settings.travelMode == Harrowmark::EnemyTravelMode::Air && settings.crashesWhenDestroyed;
      // Only a unit authored to explode sounds its explosion.
      const bool vehicle =
          !aircraft && enemy->UnitType() != Harrowmark::EnemyUnitType::Soldier && settings.explosionOnDefeat;
      if (aircraft && watchingFall) continue;  // one fall at a time keeps the landing its own
      enemy->TakeDamage(1.0e9f);
      if (!enemy->IsDefeated()) continue;  // spawned this frame, not yet in the field
      if (vehicle && !vehicleDefeated) {
        vehicleDefeated = true;
        vehicleHeard = g.Plays(&GameAudioSettings::vehicleExplosion);
      }
      if (aircraft) {
        falling = enemy;
        watchingFall = true;
        fallHeard = g.Plays(&GameAudioSettings::aircraftCrashLoop);
      }
    }
    g.Frames(1);
    // The reference turns empty when the fallen aircraft is removed, which marks the landing. Its
    // sound must be playing after that very frame.
    if (watchingFall && !falling) {
      watchingFall = false;
      landingHeard = g.Plays(&GameAudioSettings::aircraftCrashImpact);
      ASSERT_TRUE(landingHeard) << "the fallen aircraft lands with its sound";
      EXPECT_FALSE(g.Plays(&GameAudioSettings::aircraftCrashLoop)) << "and its fall ends";
    }
    // Looked at after each frame and remembered, since the clip may have ended by the time the
    // loop does.
    if (g.Plays(&GameAudioSettings::waveCleared)) waveCleared = true;
  }
  EXPECT_TRUE(waveCleared);
  ASSERT_TRUE(vehicleDefeated);
  EXPECT_TRUE(vehicleHeard);
  EXPECT_TRUE(landingHeard);
  EXPECT_TRUE(fallHeard);
}

TEST(SoundSlots, AnEmptySlotStaysSilent) {
  ShippedGame g;
  g.Empty(&GameAudioSettings::buttonPressed);
  // An emptied slot has no clip to ask for, so the test compares the number of sounds started,
  // which shows a substitute as well.
  const std::uint64_t before = g.Null().StartedCount();
  g.ui->acceptTermsToggle->SetIsOn(true);
  EXPECT_EQ(g.Null().StartedCount(), before);
}
