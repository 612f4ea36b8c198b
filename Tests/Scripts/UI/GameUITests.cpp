/*
 * Drives the game's interface through its own controls and checks what the player would see. A
 * case usually loads the shipped scene, passes the welcome screen, starts a game, then presses
 * buttons, moves sliders, damages the base or raises weapon events, and reads back labels, panels
 * and stored preferences. Messages and readouts run on real time, so cases count frames on both
 * sides of a deadline and often pause the game to hold its values still. Two cases build a bare
 * interface by hand, for missing parts and for the time before binding.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Math/Quat.h"
#include "Engine/Render/Camera.h"
#include "Engine/Runtime/World.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutRect.h"
#include "Engine/UI/Outline.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/TextLabel.h"
#include "Engine/UI/Toggle.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Weapons/WeaponHitInfo.h"
#include "Support/TestWorld.h"

using Harrowmark::BattlefieldSide;
using Harrowmark::GameState;
using Harrowmark::GameUI;

namespace {

// Short frames; the cases leave a frame of margin where real-time sums round.
constexpr float Step = 0.025f;

// The shipped game assembled from the shipped assets, through its first frame: the interface
// bound to the real manager, base and weapon.
struct ShippedGame {
  // MakeOptions is given the address of the storage pointer, through which the cases later count
  // the writes to storage.
  explicit ShippedGame(bool termsStoredEarlier = false)
      : world(TestSupport::TestWorld::MakeOptions({}, &storage)) {
    Harrowmark::InstallGame(world);
    // Stored before the scene loads, as if an earlier run had accepted the terms.
    if (termsStoredEarlier) Preferences().SetTermsAccepted(true);
    // Google Test's ASSERT macros cannot be used in a constructor, so a failed load is only
    // recorded here. The lookups below then leave null pointers instead of reading through missing
    // objects.
    EXPECT_TRUE(world.LoadScene("DefencePrototype"));
    Frames(1);
    Engine::SceneObject* interface = world.GetScene().Find("Game Interface");
    ui = interface ? interface->GetComponent<GameUI>() : nullptr;
    Engine::SceneObject* runtime = world.GetScene().Find("[Harrowmark] Game");
    manager = runtime ? runtime->GetComponent<Harrowmark::GameManager>() : nullptr;
  }
  void Frames(int count, float dt = Step) {
    // dt is real time. The world applies the time scale itself, so a paused game can still be
    // ticked.
    for (int i = 0; i < count; ++i) world.Tick(dt);
  }
  // Real seconds in whole frames of Step.
  void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / Step))); }
  Harrowmark::GamePreferences Preferences() { return Harrowmark::GamePreferences(world); }
  // The order matters: the continue button is not interactable until the toggle is on.
  void AcceptTerms() {
    ui->acceptTermsToggle->SetIsOn(true);
    ui->continueFromWelcomeButton->Press();
  }
  // Leaves the game in the Playing state. The new game button is on the main menu, which the
  // welcome screen covers until the terms are accepted.
  void StartPlaying() {
    AcceptTerms();
    ui->newGameButton->Press();
  }
  static bool Shown(const Engine::Ref<Engine::SceneObject>& panel) { return panel->ActiveInHierarchy(); }
  // Reads the label's own switch, not its parents'. A label can therefore be checked while the
  // display around it is hidden, and a message counts as hidden only if it was switched off
  // itself.
  static bool Shown(const Engine::Ref<Engine::TextLabel>& label) { return label->Object().ActiveSelf(); }
  static float Scale(const Engine::Ref<Engine::TextLabel>& label) { return label->Object().LocalScale().x; }
  // The flash is looked up by name under the display, because the interface has no field for it
  // here. Returns null if there is none.
  Engine::Image* RewardFlash() {
    Engine::SceneObject* flash = ui->headsUpDisplay->FindChild(GameUI::RewardFlashName);
    return flash ? flash->GetComponent<Engine::Image>() : nullptr;
  }

  // Must stay declared before world. Members are initialised in declaration order, so this null is
  // written first and the pointer is filled in while world is being built; the other way round,
  // the null would wipe it.
  Engine::MemoryPreferenceStorage* storage = nullptr;
  Engine::World world;
  GameUI* ui = nullptr;
  Harrowmark::GameManager* manager = nullptr;
};

}  // namespace

TEST(GameUI, WelcomeGateStandsBeforeTheFirstMainMenuOfEveryLaunch) {
  // Even with the terms stored from an earlier run the gate is shown, its toggle off and its
  // button disabled.
  ShippedGame g(/*termsStoredEarlier=*/true);
  ASSERT_NE(g.ui, nullptr);
  ASSERT_NE(g.manager, nullptr);
  EXPECT_TRUE(ShippedGame::Shown(g.ui->welcomePanel));
  EXPECT_FALSE(ShippedGame::Shown(g.ui->mainMenuPanel));
  EXPECT_FALSE(g.ui->acceptTermsToggle->IsOn());
  EXPECT_FALSE(g.ui->continueFromWelcomeButton->Interactable());

  g.ui->acceptTermsToggle->SetIsOn(true);
  EXPECT_TRUE(g.ui->continueFromWelcomeButton->Interactable());
  // The button has to follow the toggle in both directions, not just unlock once.
  g.ui->acceptTermsToggle->SetIsOn(false);
  EXPECT_FALSE(g.ui->continueFromWelcomeButton->Interactable());
  g.ui->acceptTermsToggle->SetIsOn(true);
  // Counted just before the press, so the difference of 1 below is the write made by accepting.
  int writes = g.storage->WriteCount();
  g.ui->continueFromWelcomeButton->Press();
  EXPECT_TRUE(g.Preferences().TermsAccepted());
  EXPECT_EQ(g.storage->WriteCount(), writes + 1);
  EXPECT_FALSE(ShippedGame::Shown(g.ui->welcomePanel));
  EXPECT_TRUE(ShippedGame::Shown(g.ui->mainMenuPanel));

  // Later main menus of the same run skip the gate.
  g.ui->newGameButton->Press();
  EXPECT_EQ(g.manager->State(), GameState::Playing);
  g.ui->pauseButton->Press();
  g.ui->mainMenuFromPauseButton->Press();
  EXPECT_EQ(g.manager->State(), GameState::MainMenu);
  EXPECT_TRUE(ShippedGame::Shown(g.ui->mainMenuPanel));
  EXPECT_FALSE(ShippedGame::Shown(g.ui->welcomePanel));
}

// Walks through play, pause, resume, game over and restart. No frame runs between a press and its
// checks, so the panels have to change together with the state.
TEST(GameUI, PanelsFollowTheGameState) {
  ShippedGame g;
  g.StartPlaying();
  EXPECT_TRUE(ShippedGame::Shown(g.ui->headsUpDisplay));
  EXPECT_FALSE(ShippedGame::Shown(g.ui->mainMenuPanel));
  g.ui->pauseButton->Press();
  EXPECT_EQ(g.manager->State(), GameState::Paused);
  EXPECT_TRUE(ShippedGame::Shown(g.ui->pausePanel));
  // The pause panel lies over the display and does not replace it, whereas game over hides the
  // display.
  EXPECT_TRUE(ShippedGame::Shown(g.ui->headsUpDisplay));
  g.ui->resumeButton->Press();
  EXPECT_EQ(g.manager->State(), GameState::Playing);
  EXPECT_FALSE(ShippedGame::Shown(g.ui->pausePanel));
  // Far more than the base's armour and health together, so one hit ends the game.
  g.manager->PlayerBase()->TakeDamage(1.0e6f);
  EXPECT_EQ(g.manager->State(), GameState::GameOver);
  EXPECT_TRUE(ShippedGame::Shown(g.ui->gameOverPanel));
  EXPECT_FALSE(ShippedGame::Shown(g.ui->headsUpDisplay));
  g.ui->restartFromGameOverButton->Press();
  EXPECT_EQ(g.manager->State(), GameState::Playing);
  EXPECT_FALSE(ShippedGame::Shown(g.ui->gameOverPanel));
}

TEST(GameUI, SettingsPanelShowsAndStoresTheValues) {
  ShippedGame g;
  g.AcceptTerms();
  g.ui->settingsFromMainButton->Press();
  ASSERT_TRUE(ShippedGame::Shown(g.ui->settingsPanel));
  EXPECT_EQ(g.ui->sensitivityValueText->Text(), "1.00x");
  EXPECT_EQ(g.ui->soundVolumeValueText->Text(), "80%");
  EXPECT_FLOAT_EQ(g.ui->soundVolumeSlider->Value(), 0.8f);

  struct VolumeCase {
    float value;
    const char* shown;
  };
  // 12.5 shows as 12 and 37.5 as 38: a half is rounded to the even number. Both volumes are exact
  // in binary, so these really are ties.
  for (const VolumeCase& c : {VolumeCase{0.125f, "12%"}, VolumeCase{0.375f, "38%"}, VolumeCase{1.0f, "100%"}}) {
    g.ui->soundVolumeSlider->SetValue(c.value);
    EXPECT_EQ(g.ui->soundVolumeValueText->Text(), c.shown);
    EXPECT_FLOAT_EQ(g.Preferences().SoundVolume(), c.value);
    // The volume is heard at once, without closing the panel.
    EXPECT_FLOAT_EQ(g.world.ListenerVolume(), c.value);
  }
  // A control whose range is wider than the stored one: shown as it is, stored clamped.
  g.ui->sensitivitySlider->onValueChanged.Raise(3.0f);
  EXPECT_EQ(g.ui->sensitivityValueText->Text(), "3.00x");
  EXPECT_FLOAT_EQ(g.Preferences().AimSensitivity(), 2.0f);

  g.ui->vibrationToggle->SetIsOn(false);
  g.ui->cameraShakeToggle->SetIsOn(false);
  g.ui->automaticReloadToggle->SetIsOn(false);
  g.ui->controlHintsToggle->SetIsOn(false);
  EXPECT_FALSE(g.Preferences().Vibration());
  EXPECT_FALSE(g.Preferences().CameraShake());
  EXPECT_FALSE(g.Preferences().AutomaticReload());
  EXPECT_FALSE(g.Preferences().ControlHints());
  // The hints follow their toggle at once. The main menu is showing here, so it is the labels' own
  // switches that are read.
  EXPECT_FALSE(ShippedGame::Shown(g.ui->fireHintText));
  EXPECT_FALSE(ShippedGame::Shown(g.ui->aimHintText));

  // Taken after all the changes above, so the one write counted below belongs to closing the
  // panel.
  int writes = g.storage->WriteCount();
  g.ui->closeSettingsButton->Press();
  EXPECT_FALSE(ShippedGame::Shown(g.ui->settingsPanel));
  EXPECT_EQ(g.storage->WriteCount(), writes + 1);
  g.ui->settingsFromMainButton->Press();
  EXPECT_EQ(g.ui->sensitivityValueText->Text(), "2.00x");  // the stored, clamped value
  EXPECT_FALSE(g.ui->vibrationToggle->IsOn());

  g.ui->restoreDefaultsButton->Press();
  // Restoring the defaults moves the controls as well as the stored values, and the texts follow.
  EXPECT_FLOAT_EQ(g.ui->sensitivitySlider->Value(), 1.0f);
  EXPECT_FLOAT_EQ(g.ui->soundVolumeSlider->Value(), 0.8f);
  EXPECT_EQ(g.ui->sensitivityValueText->Text(), "1.00x");
  EXPECT_EQ(g.ui->soundVolumeValueText->Text(), "80%");
  for (auto* toggle : {g.ui->automaticReloadToggle.Get(), g.ui->cameraShakeToggle.Get(), g.ui->vibrationToggle.Get(),
                       g.ui->controlHintsToggle.Get()})
    EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(ShippedGame::Shown(g.ui->fireHintText));
  // One write for closing and one for restoring the defaults; opening the panel again added none.
  EXPECT_EQ(g.storage->WriteCount(), writes + 2);
}

TEST(GameUI, AStateChangeClosesTheSettingsWithoutFlushing) {
  ShippedGame g;
  g.StartPlaying();
  g.ui->pauseButton->Press();
  g.ui->settingsFromPauseButton->Press();
  ASSERT_TRUE(ShippedGame::Shown(g.ui->settingsPanel));
  int writes = g.storage->WriteCount();
  // The new volume can be read from the preferences straight away, but storage is not written
  // until something flushes it.
  g.ui->soundVolumeSlider->SetValue(0.25f);
  // Resuming through the manager goes round the panel's close button, and with it the flush that
  // the button does.
  g.manager->ResumeGame();
  EXPECT_FALSE(ShippedGame::Shown(g.ui->settingsPanel));
  EXPECT_FLOAT_EQ(g.Preferences().SoundVolume(), 0.25f);
  EXPECT_EQ(g.storage->WriteCount(), writes);
}

TEST(GameUI, TimeFormatShowsWholeMinutesAndSeconds) {
  // Part seconds are cut off, so 59.9 stays 00:59, and minutes run past two digits: 6000 s is
  // 100:00. Negative, infinite and NaN times show zero.
  struct Case {
    float seconds;
    const char* shown;
  };
  const Case cases[] = {{59.9f, "00:59"},
                        {61.0f, "01:01"},
                        {6000.0f, "100:00"},
                        {0.0f, "00:00"},
                        {-5.0f, "00:00"},
                        {std::numeric_limits<float>::infinity(), "00:00"},
                        {std::numeric_limits<float>::quiet_NaN(), "00:00"}};
  for (const Case& c : cases) EXPECT_EQ(GameUI::FormatTime(c.seconds), c.shown) << c.seconds;
}

TEST(GameUI, GameOverSummarySaysHowTheGameWent) {
  ShippedGame g;
  g.StartPlaying();
  // 61.5 / 0.25 = 246 frames, or 61.5 s of play, which the summary shows as 01:01.
  g.Frames(static_cast<int>(61.5f / 0.25f), 0.25f);
  // Enemies may act during that minute, so this makes sure the game has not ended before the case
  // ends it.
  ASSERT_EQ(g.manager->State(), GameState::Playing);
  // Put up just before the loss, to check that game over takes a running message down.
  g.ui->ShowIncomingAttack(BattlefieldSide::Road, false);
  g.manager->PlayerBase()->TakeDamage(1.0e6f);
  ASSERT_EQ(g.manager->State(), GameState::GameOver);
  // Phase, wave, kills and score depend on how the battle went and are read from the manager. The
  // accuracy is 0% because the case never fires.
  std::string expected = "PHASE " + std::to_string(g.manager->CurrentPhase()) + "   WAVE " +
                         std::to_string(g.manager->CurrentWave()) + "\nKILLS " + std::to_string(g.manager->Kills()) +
                         "   SCORE " + std::to_string(g.manager->Score()) + "\nACCURACY 0%   TIME 01:01";
  EXPECT_EQ(g.ui->gameOverSummaryText->Text(), expected);
  EXPECT_FALSE(ShippedGame::Shown(g.ui->incomingAttackText));
}

TEST(GameUI, ReadoutsShowTheGameAndRefreshTenTimesASecondOfRealTime) {
  ShippedGame g;
  g.StartPlaying();
  Harrowmark::PlayerBase& base = *g.manager->PlayerBase();
  Harrowmark::WeaponController& weapon = *g.manager->Weapon();
  g.Seconds(0.1f);  // the battle places its practice target after the state change's refresh
  EXPECT_EQ(g.ui->phaseText->Text(), "PHASE 1");
  EXPECT_EQ(g.ui->waveText->Text(), "WAVE 1");
  EXPECT_EQ(g.ui->scoreText->Text(), "SCORE 0");
  EXPECT_EQ(g.ui->enemyCountText->Text(), "TARGETS " + std::to_string(g.manager->EnemiesRemaining()));
  EXPECT_EQ(g.ui->timeText->Text(), "00:00");
  EXPECT_EQ(g.ui->bulletText->Text(), "BULLETS " + std::to_string(weapon.BulletsInMagazine()) + " / " +
                                          std::to_string(weapon.ReserveBullets()));
  EXPECT_EQ(g.ui->areaBlastText->Text(), "AREA BLAST  1");
  EXPECT_EQ(g.ui->armorText->Text(), "ARMOR 100");
  EXPECT_FLOAT_EQ(g.ui->healthFill->FillAmount(), 1.0f);

  // Paused, so only real time runs; the readouts follow within a tenth of a second.
  g.ui->pauseButton->Press();
  base.TakeDamage(99.8f);  // armour 0.2 left
  // The hit alone does not rewrite the text; it waits for the next timed refresh.
  EXPECT_EQ(g.ui->armorText->Text(), "ARMOR 100");
  int frames = 0;
  // The limit of 10 frames makes a refresh that never comes fail the checks below instead of
  // looping for ever.
  while (g.ui->armorText->Text() == "ARMOR 100" && frames < 10) {
    g.Frames(1);
    ++frames;
  }
  // Readouts round up, so 0.2 of armour still reads 1 and 0 means there is none left. The bar
  // shows the true share, 0.2 / 100 = 0.002.
  EXPECT_EQ(g.ui->armorText->Text(), "ARMOR 1");
  EXPECT_LE(frames, 4);  // 0.1 s in frames of 0.025 s
  EXPECT_NEAR(g.ui->armorFill->FillAmount(), 0.002f, 1e-5f);
  // Right after a refresh the next waits its turn.
  base.TakeDamage(1.19f);  // armour 0, health 99.01
  g.Frames(1);
  EXPECT_EQ(g.ui->armorText->Text(), "ARMOR 1");
  // Five frames since the last refresh, 0.125 s, which is past the tenth of a second.
  g.Frames(4);
  EXPECT_EQ(g.ui->armorText->Text(), "ARMOR 0");
  // Armour took 0.2 of the 1.19 and health the other 0.99. The 99.01 left rounds up to 100, while
  // the bar already shows the loss.
  EXPECT_EQ(g.ui->healthText->Text(), "HEALTH 100");
  EXPECT_NEAR(g.ui->healthFill->FillAmount(), 0.9901f, 1e-4f);
}

TEST(GameUI, AReadoutIsRewrittenOnlyWhenTheNumberItShowsChanges) {
  ShippedGame g;
  g.StartPlaying();
  Harrowmark::PlayerBase& base = *g.manager->PlayerBase();
  // Lets a first refresh go by, so that the readouts are settled before they are marked.
  g.Seconds(0.1f);
  // Paused, neither the game's clock nor the weapon moves, so the numbers change only when the
  // case changes them.
  g.ui->pauseButton->Press();
  // Marks on every readout: a refresh that rewrote one would wipe its mark.
  const std::array<Engine::TextLabel*, 5> labels{g.ui->scoreText.Get(), g.ui->armorText.Get(), g.ui->healthText.Get(),
                                                  g.ui->bulletText.Get(), g.ui->timeText.Get()};
  for (Engine::TextLabel* label : labels) label->SetText("MARK");
  // Half a second is time for several refreshes, each of which has to leave the marks alone.
  g.Seconds(0.5f);
  for (Engine::TextLabel* label : labels) EXPECT_EQ(label->Text(), "MARK") << "nothing shown changed";

  base.TakeDamage(0.4f);  // armour 99.6: still shown as 100
  g.Seconds(0.3f);
  EXPECT_EQ(g.ui->armorText->Text(), "MARK");
  base.TakeDamage(0.7f);  // armour 98.9: shown as 99
  // 99.6 - 0.7 = 98.9, which rounds up to 99. The shown number differs from the last one written,
  // so this time the mark goes.
  g.Seconds(0.3f);
  EXPECT_EQ(g.ui->armorText->Text(), "ARMOR 99");
  EXPECT_NEAR(g.ui->armorFill->FillAmount(), 0.989f, 1e-4f);
  // The damage stayed within the armour, so these numbers are the same as before and their marks
  // survive.
  for (Engine::TextLabel* label : {g.ui->scoreText.Get(), g.ui->healthText.Get(), g.ui->bulletText.Get()})
    EXPECT_EQ(label->Text(), "MARK");
}

TEST(GameUI, AreaBlastAndReloadButtonsWorkOnlyWhilePlaying) {
  ShippedGame g;
  EXPECT_FALSE(g.ui->areaBlastButton->Interactable());  // main menu
  g.StartPlaying();
  ASSERT_EQ(g.manager->AreaBlastCharges(), 1);
  EXPECT_TRUE(g.ui->areaBlastButton->Interactable());
  // Compared with the weapon's own answer, since whether a reload is possible depends on its
  // magazine and reserve.
  EXPECT_EQ(g.ui->reloadButton->Interactable(), g.manager->Weapon()->CanReload());
  g.ui->pauseButton->Press();
  // The state change switches both buttons off at once, without waiting for a refresh.
  EXPECT_FALSE(g.ui->areaBlastButton->Interactable());
  EXPECT_FALSE(g.ui->reloadButton->Interactable());
  g.ui->resumeButton->Press();
  g.ui->areaBlastButton->Press();  // the one charge spent
  EXPECT_EQ(g.manager->AreaBlastCharges(), 0);
  // The spent charge, unlike the pause, is only looked for after the time of one refresh.
  g.Seconds(0.1f);
  EXPECT_FALSE(g.ui->areaBlastButton->Interactable());
  EXPECT_EQ(g.ui->areaBlastText->Text(), "AREA BLAST  0");
  g.manager->PlayerBase()->TakeDamage(1.0e6f);
  EXPECT_FALSE(g.ui->areaBlastButton->Interactable());
}

TEST(GameUI, KillMessageNamesTheTargetAndItsBonuses) {
  ShippedGame g;
  g.StartPlaying();
  // A streak of 1 and bonuses of 0 add nothing to the line, and the name is put in capitals.
  g.ui->ShowEnemyDefeated("Tank", 150, 1, 0, 0);
  EXPECT_EQ(g.ui->rewardMessageText->Text(), "TANK DOWN   +150");
  g.ui->ShowEnemyDefeated("Tank", 150, 10, 25, 1);
  EXPECT_EQ(g.ui->rewardMessageText->Text(), "TANK DOWN   +150   STREAK x10   AMMO +25   AREA BLAST +1");
  // The ammunition part is left out on its own when it is 0. The blast part reads +1 for a last
  // argument of 3 just as it does for 1.
  g.ui->ShowEnemyDefeated("Patrol boat", 40, 2, 0, 3);
  EXPECT_EQ(g.ui->rewardMessageText->Text(), "PATROL BOAT DOWN   +40   STREAK x2   AREA BLAST +1");
}

TEST(GameUI, KillCelebrationShrinksTheLabelAndFlashesTheScreen) {
  ShippedGame g;
  g.StartPlaying();
  Engine::Image* flash = g.RewardFlash();
  ASSERT_NE(flash, nullptr);
  // The celebration takes its first step inside this call, so the checks that follow need no
  // frame.
  g.ui->ShowEnemyDefeated("Soldier", 10, 1, 0, 0);  // first step: one frame of 0.025 s
  EXPECT_TRUE(ShippedGame::Shown(g.ui->rewardMessageText));
  EXPECT_EQ(g.ui->rewardMessageText->color, Engine::Rgba(1.0f, 0.82f, 0.16f, 1.0f));
  // A straight shrink from 1.28 to 1 over 0.85 s fits the numbers here: about 1.272 after one step
  // and 1.14 half way.
  EXPECT_GT(ShippedGame::Scale(g.ui->rewardMessageText), 1.27f);
  EXPECT_GT(flash->color.a, 0.14f);
  g.Frames(16);  // 17 steps: 0.425 s, half way
  EXPECT_NEAR(ShippedGame::Scale(g.ui->rewardMessageText), 1.14f, 1e-4f);
  // The flash fades faster than the label shrinks and is gone by half time. Only its alpha drops;
  // the red stays.
  EXPECT_FLOAT_EQ(flash->color.a, 0.0f);
  EXPECT_FLOAT_EQ(flash->color.r, 1.0f);
  g.Frames(16);  // 0.825 s: still going
  EXPECT_TRUE(ShippedGame::Shown(g.ui->rewardMessageText));
  g.Frames(3);  // past 0.85 s, with the frame on which the routine ends
  EXPECT_FALSE(ShippedGame::Shown(g.ui->rewardMessageText));
  // Colour and size are put back at the end, so that the next message does not inherit them.
  EXPECT_EQ(g.ui->rewardMessageText->color, Engine::Rgba::White());
  EXPECT_FLOAT_EQ(ShippedGame::Scale(g.ui->rewardMessageText), 1.0f);
}

TEST(GameUI, APlainRewardTakesOverTheCelebrationAtOnce) {
  ShippedGame g;
  g.StartPlaying();
  g.ui->ShowEnemyDefeated("Supply carrier", 60, 1, 0, 0);
  // Stops the celebration in its middle, with the label still coloured and enlarged and its
  // routine still running.
  g.Frames(4);
  // The plain message has to undo the colour, the size and the flash. It must also stop the old
  // routine, which would otherwise hide the label at 0.85 s. The armour's 12.5 shows as 12.
  g.ui->ShowSupplyReward(50, 12.5f, 0.0f);
  EXPECT_EQ(g.ui->rewardMessageText->Text(), "SUPPLIES RECOVERED   BULLETS +50   ARMOR +12   HEALTH +0");
  EXPECT_EQ(g.ui->rewardMessageText->color, Engine::Rgba::White());
  EXPECT_FLOAT_EQ(ShippedGame::Scale(g.ui->rewardMessageText), 1.0f);
  EXPECT_FLOAT_EQ(g.RewardFlash()->color.a, 0.0f);
  g.Seconds(2.1f);  // well past the celebration's end
  EXPECT_TRUE(ShippedGame::Shown(g.ui->rewardMessageText));
  EXPECT_FLOAT_EQ(ShippedGame::Scale(g.ui->rewardMessageText), 1.0f);
  // 2.1 s and 2.25 s lie on either side of the plain message's time.
  g.Seconds(0.15f);
  EXPECT_FALSE(ShippedGame::Shown(g.ui->rewardMessageText));

  // Halves go to the even number here too: 25.5 reads 26 and 30.5 reads 30.
  g.ui->ShowRewardMessage(25.5f, 30.5f, 200, 1);
  EXPECT_EQ(g.ui->rewardMessageText->Text(), "PHASE REWARD   HEALTH +26   ARMOR +30   BULLETS +200   AREA BLAST +1");
  // Health, armour and bullets are listed even at +0; the area blast is left out at 0.
  g.ui->ShowRewardMessage(10.0f, 0.0f, 0, 0);
  EXPECT_EQ(g.ui->rewardMessageText->Text(), "PHASE REWARD   HEALTH +10   ARMOR +0   BULLETS +0");
}

TEST(GameUI, PhaseBannerNamesThePhaseForTwoSeconds) {
  ShippedGame g;
  g.StartPlaying();
  // Kept for comparison, because the banner shows in the colour the layout gave it.
  Engine::Rgba authored = g.ui->phaseMessageText->color;
  g.ui->ShowPhaseMessage(2, "Storm front");
  EXPECT_EQ(g.ui->phaseMessageText->Text(), "PHASE 2\nSTORM FRONT");
  EXPECT_EQ(g.ui->phaseMessageText->color, authored);
  // 1.95 s and then 2.05 s: one check on each side of the two seconds, with room for rounding in
  // the summed frames.
  g.Seconds(1.95f);
  EXPECT_TRUE(ShippedGame::Shown(g.ui->phaseMessageText));
  g.Seconds(0.1f);
  EXPECT_FALSE(ShippedGame::Shown(g.ui->phaseMessageText));
}

// Shots come every fraction of a second under fire: the message stays up through them and goes
// its time after the last one; a shorter message after a longer one ends at its own time.
TEST(GameUI, IncomingFireKeepsItsMessageUpUntilTheLastShotsTimeIsOver) {
  ShippedGame g;
  g.StartPlaying();
  for (int shot = 0; shot < 10; ++shot) {
    g.ui->ShowIncomingAttack(BattlefieldSide::Road, false);
    // Shorter than the 0.65 s a light shot's message lasts. Each call has to restart the
    // countdown, or the one from the shot before would hide the text 0.15 s into the next.
    g.Seconds(0.5f);
    ASSERT_TRUE(ShippedGame::Shown(g.ui->incomingAttackText)) << shot;
  }
  g.Seconds(0.25f);  // 0.75 s after the last shot, of its 0.65 s
  EXPECT_FALSE(ShippedGame::Shown(g.ui->incomingAttackText));

  g.ui->ShowIncomingAttack(BattlefieldSide::Sea, true);  // 1.1 s
  g.Seconds(0.25f);
  g.ui->ShowIncomingAttack(BattlefieldSide::Road, false);  // 0.65 s from here, before the heavy one's end
  EXPECT_EQ(g.ui->incomingAttackText->Text(), "INCOMING   ROAD \u2014 RIGHT");
  // 0.5 s after the light shot, so its message is still within its time.
  g.Seconds(0.5f);
  EXPECT_TRUE(ShippedGame::Shown(g.ui->incomingAttackText));
  // Now 0.75 s after the light shot but only 1 s after the heavy one, whose 1.1 s are not over.
  // The text is gone, so the newer, shorter time decides.
  g.Seconds(0.25f);
  EXPECT_FALSE(ShippedGame::Shown(g.ui->incomingAttackText));
}

TEST(GameUI, IncomingFireRestartsItsMessageAndPansOneWarningAtATime) {
  ShippedGame g;
  g.StartPlaying();
  auto clip = std::make_shared<Engine::AudioClip>();
  clip->samples.assign(44100, 0);  // one second
  g.ui->roadWarningSound = clip;
  // Both routes need a sound; without one the sea's warning would stay silent for another reason
  // than the busy source.
  g.ui->seaWarningSound = clip;
  Engine::AudioSource* source = g.ui->warningAudioSource.Get();
  ASSERT_NE(source, nullptr);

  g.ui->ShowIncomingAttack(BattlefieldSide::Road, false);
  EXPECT_EQ(g.ui->incomingAttackText->Text(), "INCOMING   ROAD \u2014 RIGHT");
  EXPECT_EQ(g.ui->incomingAttackText->color, Engine::Rgba(1.0f, 0.72f, 0.16f, 1.0f));
  // A positive pan is to the right, matching the side named in the text.
  EXPECT_FLOAT_EQ(source->StereoPan(), 0.75f);
  EXPECT_TRUE(source->IsPlaying());
  g.Seconds(0.5f);
  // The road's warning still plays: the sea's is skipped and the road's keeps its side.
  g.ui->ShowIncomingAttack(BattlefieldSide::Sea, true);
  // The text and its colour change for the new shot even though its sound is skipped.
  EXPECT_EQ(g.ui->incomingAttackText->Text(), "HEAVY SHOT INCOMING   SEA \u2014 REAR");
  EXPECT_EQ(g.ui->incomingAttackText->color, Engine::Rgba(1.0f, 0.25f, 0.08f, 1.0f));
  EXPECT_FLOAT_EQ(source->StereoPan(), 0.75f);
  g.Seconds(1.0f);  // past the first one's 0.65 s, within the heavy one's 1.1 s
  EXPECT_TRUE(ShippedGame::Shown(g.ui->incomingAttackText));
  // 1.15 s after the heavy shot, just past its 1.1 s.
  g.Seconds(0.15f);
  EXPECT_FALSE(ShippedGame::Shown(g.ui->incomingAttackText));

  // Routes without a clip still set the pan and the text, and play nothing.
  g.Seconds(1.0f);
  // Cleared so that these two routes have no clip, whatever the shipped scene gave them.
  g.ui->airWarningSound = nullptr;
  g.ui->lowlandWarningSound = nullptr;
  struct Case {
    BattlefieldSide side;
    const char* route;
    float pan;
  };
  for (const Case& c : {Case{BattlefieldSide::Air, "AIR \u2014 LEFT", -0.75f},
                        Case{BattlefieldSide::Lowland, "LOWLAND \u2014 FRONT", 0.15f}}) {
    g.ui->ShowIncomingAttack(c.side, false);
    EXPECT_EQ(g.ui->incomingAttackText->Text(), std::string("INCOMING   ") + c.route);
    EXPECT_FLOAT_EQ(source->StereoPan(), c.pan);
    EXPECT_FALSE(source->IsPlaying());
  }
  // No route has this value. The text falls back to the bare number and the pan to the centre, and
  // the pan of 0.15 left by the lowland shows that it really is reset.
  g.ui->ShowIncomingAttack(static_cast<BattlefieldSide>(7), false);
  EXPECT_EQ(g.ui->incomingAttackText->Text(), "INCOMING   7");
  EXPECT_FLOAT_EQ(source->StereoPan(), 0.0f);
}

// Under fire every shot asks for a warning. Sketch, with a 0.2 s clip and the 1.5 s interval:
// road at 0 plays; road at 0.5 is too soon; sea at 0.5 plays; road at 1.6 plays again.
TEST(GameUI, EachRoutesWarningPlaysAtMostOnceInItsInterval) {
  ShippedGame g;
  g.StartPlaying();
  auto clip = std::make_shared<Engine::AudioClip>();
  // 8820 samples, 0.2 s at 44100 a second: short enough to be over before the next shot is tried.
  clip->samples.assign(44100 / 5, 0);
  g.ui->roadWarningSound = clip;
  g.ui->seaWarningSound = clip;
  Engine::AudioSource* source = g.ui->warningAudioSource.Get();
  ASSERT_NE(source, nullptr);
  EXPECT_FLOAT_EQ(g.ui->minimumSecondsBetweenWarnings, 1.5f);

  // Inside this case the name hides the frame length Step from the top of the file; g.Seconds
  // still uses that one.
  struct Step {
    float at;
    BattlefieldSide side;
    bool plays;
  };
  float now = 0.0f;
  for (const Step& step : {Step{0.0f, BattlefieldSide::Road, true}, Step{0.5f, BattlefieldSide::Road, false},
                           Step{0.5f, BattlefieldSide::Sea, true}, Step{1.6f, BattlefieldSide::Road, true}}) {
    g.Seconds(step.at - now);
    now = step.at;
    SCOPED_TRACE(testing::Message() << "at " << step.at << " s, route " << static_cast<int>(step.side));
    ASSERT_FALSE(source->IsPlaying());  // each 0.2 s warning is over before the next shot
    // The source is known to be idle here, so a warning that does not play was held back by its
    // route's interval and not by another sound.
    g.ui->ShowIncomingAttack(step.side, false);
    EXPECT_EQ(source->IsPlaying(), step.plays);
    g.Seconds(0.3f);
    now += 0.3f;
  }

  // An interval of 0 leaves only one warning at a time.
  g.ui->minimumSecondsBetweenWarnings = 0.0f;
  // Only 0.3 s after the road's last warning, which the 1.5 s interval would have refused.
  g.ui->ShowIncomingAttack(BattlefieldSide::Road, false);
  EXPECT_TRUE(source->IsPlaying());
}

TEST(GameUI, HitMarkersAndWeaponMessagesRunOnRealTime) {
  ShippedGame g;
  g.StartPlaying();
  Harrowmark::WeaponController& weapon = *g.manager->Weapon();
  // The last two arguments say whether a target was hit and whether that hit destroyed it. With
  // both false there is nothing to mark.
  g.ui->HandleProjectileImpact(Harrowmark::WeaponHitInfo({}, {}, nullptr, false, false));
  EXPECT_FALSE(ShippedGame::Shown(g.ui->hitMarkerText));  // a surface: no marker
  g.ui->HandleProjectileImpact(Harrowmark::WeaponHitInfo({}, {}, nullptr, true, false));
  EXPECT_TRUE(ShippedGame::Shown(g.ui->hitMarkerText));
  EXPECT_EQ(g.ui->hitMarkerText->Text(), "X");
  EXPECT_EQ(g.ui->hitMarkerText->color, Engine::Rgba::White());
  EXPECT_FLOAT_EQ(ShippedGame::Scale(g.ui->hitMarkerText), 1.0f);
  // Two frames more than the weapon's own marker time, as margin for rounding.
  g.Seconds(weapon.HitMarkerDuration() + 0.05f);
  EXPECT_FALSE(ShippedGame::Shown(g.ui->hitMarkerText));

  // Raised on the weapon instead of called on the interface, so this also checks that binding
  // subscribed to the event.
  weapon.ProjectileImpacted.Raise(Harrowmark::WeaponHitInfo({}, {}, nullptr, true, true));
  EXPECT_EQ(g.ui->hitMarkerText->color, Engine::Rgba(1.0f, 0.3f, 0.12f, 1.0f));
  // A destroying hit is told apart by colour and by a marker 1.35 times the size.
  EXPECT_FLOAT_EQ(ShippedGame::Scale(g.ui->hitMarkerText), 1.35f);
  EXPECT_EQ(g.ui->weaponMessageText->Text(), "TARGET DOWN");
  EXPECT_EQ(g.ui->weaponMessageText->color, Engine::Rgba(1.0f, 0.45f, 0.12f, 1.0f));

  // Paused: the game clock stops, the messages still expire on time.
  g.ui->pauseButton->Press();
  EXPECT_FALSE(ShippedGame::Shown(g.ui->weaponMessageText));  // a pause hides it
  struct Case {
    // A pointer to the weapon's event, so that one loop can raise all three and compare text,
    // colour and time.
    Engine::Event<>* event;
    const char* text;
    Engine::Rgba colour;
    float seconds;
  };
  const Case cases[] = {{&weapon.EmptyMagazineTriggered, "RELOAD", {1.0f, 0.3f, 0.12f, 1.0f}, 0.65f},
                        {&weapon.ReloadStarted, "RELOADING", {1.0f, 0.78f, 0.2f, 1.0f}, 0.5f},
                        {&weapon.ReloadCompleted, "READY", {0.35f, 1.0f, 0.45f, 1.0f}, 0.45f}};
  for (const Case& c : cases) {
    c.event->Raise();
    EXPECT_EQ(g.ui->weaponMessageText->Text(), c.text);
    EXPECT_EQ(g.ui->weaponMessageText->color, c.colour);
    // Looks 0.05 s before the message's time and, after the next wait, 0.05 s past it. The game is
    // still paused, so these times can only be real ones.
    g.Seconds(c.seconds - 0.05f);
    EXPECT_TRUE(ShippedGame::Shown(g.ui->weaponMessageText)) << c.text;
    g.Seconds(0.1f);
    EXPECT_FALSE(ShippedGame::Shown(g.ui->weaponMessageText)) << c.text;
  }
  EXPECT_EQ(g.manager->State(), GameState::Paused);

  g.ui->ShowPracticeMessage("DESTROY THE PRACTICE TARGET");
  EXPECT_EQ(g.ui->weaponMessageText->Text(), "DESTROY THE PRACTICE TARGET");
  EXPECT_EQ(g.ui->weaponMessageText->color, Engine::Rgba(1.0f, 0.72f, 0.16f, 1.0f));
}

TEST(GameUI, BindingDressesTheAuthoredLayout) {
  ShippedGame g;
  GameUI& ui = *g.ui;
  // A path through the children: the title must sit under the welcome card for binding to find and
  // rewrite it.
  Engine::SceneObject* title = ui.welcomePanel->FindChild("Welcome Card/Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetComponent<Engine::TextLabel>()->Text(), "WELCOME TO HARROWMARK\nPROTOTYPE DEVELOPMENT BUILD");
  EXPECT_EQ(title->GetComponent<Engine::TextLabel>()->fontSize, 38);

  // Continue is both hidden and disabled, and the buttons below are checked at the places they
  // take without it.
  EXPECT_FALSE(ui.continueButton->Object().ActiveSelf());
  EXPECT_FALSE(ui.continueButton->Interactable());
  EXPECT_EQ(ui.settingsFromMainButton->GetComponent<Engine::LayoutRect>()->anchoredPosition, Engine::Vec2(0.0f, 0.0f));
  EXPECT_EQ(ui.exitGameButton->GetComponent<Engine::LayoutRect>()->anchoredPosition, Engine::Vec2(0.0f, -115.0f));

  Engine::SceneObject* development = ui.mainMenuPanel->FindChild("Development Label");
  ASSERT_NE(development, nullptr);
  auto* label = development->GetComponent<Engine::TextLabel>();
  // The version is read from the device, so the case does not need changing with each release.
  EXPECT_EQ(label->Text(), "PROTOTYPE DEVELOPMENT BUILD / v" + std::string(g.world.GetDevice().ApplicationVersion()));
  EXPECT_EQ(label->fontSize, 20);  // 10 points on a phone, whose canvas keeps half a point per unit
  EXPECT_EQ(label->color, Engine::Rgba(0.62f, 0.68f, 0.76f, 0.9f));
  // The label only shows text and must not catch touches meant for the controls.
  EXPECT_FALSE(label->raycastTarget);
  auto* strip = development->GetComponent<Engine::LayoutRect>();
  EXPECT_EQ(strip->anchorMin, Engine::Vec2(0.0f, 0.0f));
  EXPECT_EQ(strip->anchorMax, Engine::Vec2(1.0f, 0.0f));
  EXPECT_EQ(strip->pivot, Engine::Vec2(0.5f, 0.0f));
  EXPECT_EQ(strip->anchoredPosition, Engine::Vec2(0.0f, 16.0f));
  EXPECT_EQ(strip->sizeDelta, Engine::Vec2(0.0f, 28.0f));

  // The flash has to be the display's first child, before the authored readouts.
  Engine::SceneObject* flash = ui.headsUpDisplay->Child(0);
  ASSERT_EQ(flash->Name(), "Reward Flash");
  // Alpha 0 keeps it invisible until a kill. As it reaches across the display, it must not be a
  // touch target either.
  EXPECT_EQ(flash->GetComponent<Engine::Image>()->color, Engine::Rgba(1.0f, 0.48f, 0.08f, 0.0f));
  EXPECT_FALSE(flash->GetComponent<Engine::Image>()->raycastTarget);
  EXPECT_EQ(flash->GetComponent<Engine::LayoutRect>()->anchorMax, Engine::Vec2(1.0f, 1.0f));

  auto* outline = ui.phaseMessageText->GetComponent<Engine::Outline>();  // hidden at binding, dressed too
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->effectColor, Engine::Rgba(0.0f, 0.0f, 0.0f, 0.9f));
  EXPECT_EQ(outline->effectDistance, Engine::Vec2(2.0f, -2.0f));
  EXPECT_TRUE(outline->useGraphicAlpha);
  EXPECT_EQ(ui.gameOverSummaryText->GetComponent<Engine::Outline>(), nullptr);  // not on the display
}

// A hand-made interface with only the six screens and a few labels, bound to a manager that
// was never configured: optional parts missing, authored details kept.
TEST(GameUI, OptionalPartsMaySafelyBeMissing) {
  TestSupport::TestWorld w;
  Engine::Scene& scene = w.GetScene();
  Engine::SceneObject& root = scene.CreateObject("Interface");
  auto* ui = root.AddComponent<GameUI>();
  ui->welcomePanel = &scene.CreateObject("Welcome", &root);
  ui->mainMenuPanel = &scene.CreateObject("Main Menu", &root);
  ui->headsUpDisplay = &scene.CreateObject("HUD", &root);
  ui->pausePanel = &scene.CreateObject("Pause", &root);
  ui->settingsPanel = &scene.CreateObject("Settings", &root);
  ui->gameOverPanel = &scene.CreateObject("Game Over", &root);
  // Binding looks for the title under a "Welcome Card", which this interface lacks, so the text
  // stays as it was.
  Engine::SceneObject& titled = scene.CreateObject("Title", ui->welcomePanel.Get());  // not under "Welcome Card"
  titled.AddComponent<Engine::TextLabel>()->SetText("AUTHORED");
  Engine::SceneObject& score = scene.CreateObject("Score", ui->headsUpDisplay.Get());
  ui->scoreText = score.AddComponent<Engine::TextLabel>();
  // A label that already has an outline keeps it; binding adds one only where there is none.
  auto* own = score.AddComponent<Engine::Outline>();
  own->effectColor = Engine::Rgba::Red();
  Engine::SceneObject& reward = scene.CreateObject("Reward", ui->headsUpDisplay.Get());
  ui->rewardMessageText = reward.AddComponent<Engine::TextLabel>();
  ui->phaseMessageText = scene.CreateObject("Phase", ui->headsUpDisplay.Get()).AddComponent<Engine::TextLabel>();

  auto* manager = scene.CreateObject("Manager").AddComponent<Harrowmark::GameManager>();
  manager->SetEnabled(false);  // an unconfigured manager would report itself at its first frame
  // Called by hand, after the panels and labels are set, since there is no shipped scene here to
  // do it.
  ui->Bind(manager);
  EXPECT_EQ(titled.GetComponent<Engine::TextLabel>()->Text(), "AUTHORED");
  EXPECT_EQ(score.GetComponent<Engine::Outline>()->effectColor, Engine::Rgba::Red());
  // Binding fills the readouts itself: no frame has run yet.
  EXPECT_EQ(ui->scoreText->Text(), "SCORE 0");
  // The development label takes the platform font when the menu has no label to copy.
  Engine::SceneObject* development = ui->mainMenuPanel->FindChild("Development Label");
  ASSERT_NE(development, nullptr);
  EXPECT_EQ(development->GetComponent<Engine::TextLabel>()->font, Engine::TextLabel::DefaultFont);

  // There is no attack text, warning source, hit marker or weapon message here. These calls have
  // to pass over what is missing, and the log must hold no errors at the end.
  ui->ShowIncomingAttack(BattlefieldSide::Road, true);
  ui->HandleProjectileImpact(Harrowmark::WeaponHitInfo({}, {}, nullptr, true, true));
  ui->HandleReloadStarted();
  ui->ShowPracticeMessage("HELLO");
  ui->ShowEnemyDefeated("Jet", 80, 3, 0, 0);
  EXPECT_EQ(ui->rewardMessageText->Text(), "JET DOWN   +80   STREAK x3");
  // Lets the celebration run out, so that the label is seen to hide itself here as well.
  w.Frames(60);
  EXPECT_FALSE(reward.ActiveSelf());
  EXPECT_EQ(w.log.Count(Engine::LogLevel::Error), 0);
}

TEST(GameUI, NothingRunsBeforeBinding) {
  TestSupport::TestWorld w;
  Engine::SceneObject& root = w.GetScene().CreateObject("Interface");
  auto* ui = root.AddComponent<GameUI>();
  ui->scoreText = w.GetScene().CreateObject("Score", &root).AddComponent<Engine::TextLabel>();
  ui->scoreText->SetText("AUTHORED");
  // Without a manager there is nothing to read, so a refresh, a state change and plain frames all
  // have to leave the label alone.
  ui->RefreshGameInformation();
  ui->ShowState(GameState::Playing);
  w.Frames(10);
  EXPECT_EQ(ui->scoreText->Text(), "AUTHORED");
}

TEST(GameUI, LeavesTheWeaponsEventsEvenWhenTheManagerWentFirst) {
  ShippedGame g;
  g.StartPlaying();
  // Taken while the manager still exists; after it is destroyed, g.manager must not be used to
  // reach the weapon.
  Harrowmark::WeaponController* weapon = g.manager->Weapon();
  ASSERT_TRUE(weapon->ProjectileImpacted.HasSubscribers());
  // The manager goes first on purpose. The interface then has to leave the weapon's events without
  // asking the manager for the weapon.
  g.world.GetScene().Destroy(g.manager->Object());
  g.Frames(1);
  g.world.GetScene().Destroy(g.ui->Object());
  g.Frames(1);
  EXPECT_FALSE(weapon->ProjectileImpacted.HasSubscribers());
  EXPECT_FALSE(weapon->EmptyMagazineTriggered.HasSubscribers());
  EXPECT_FALSE(weapon->ReloadStarted.HasSubscribers());
  EXPECT_FALSE(weapon->ReloadCompleted.HasSubscribers());
  // A handler left behind would run on the destroyed interface here.
  weapon->ProjectileImpacted.Raise(Harrowmark::WeaponHitInfo({}, {}, nullptr, true, true));
}

// Escape on the desktop, a phone's back gesture: pause, then close the settings opened from
// the pause screen, then resume; in the menus it does nothing.
TEST(GameUI, BackPausesClosesSettingsAndResumes) {
  ShippedGame g;
  // Stops at the main menu, so that the first back request is made outside a game.
  g.AcceptTerms();
  g.world.RequestBack();
  EXPECT_EQ(g.manager->State(), GameState::MainMenu);
  g.ui->newGameButton->Press();
  g.world.RequestBack();
  EXPECT_EQ(g.manager->State(), GameState::Paused);
  EXPECT_TRUE(ShippedGame::Shown(g.ui->pausePanel));
  g.ui->settingsFromPauseButton->Press();
  ASSERT_TRUE(ShippedGame::Shown(g.ui->settingsPanel));
  // The settings lie over the pause screen and close first; the same request must not resume the
  // game as well.
  g.world.RequestBack();
  EXPECT_FALSE(ShippedGame::Shown(g.ui->settingsPanel));
  EXPECT_EQ(g.manager->State(), GameState::Paused);
  // With the settings gone, the next request reaches the pause screen and resumes.
  g.world.RequestBack();
  EXPECT_EQ(g.manager->State(), GameState::Playing);
  EXPECT_FALSE(ShippedGame::Shown(g.ui->pausePanel));
}

// A shooter out of view gets an arrow at the edge of the screen on its side, which fades and
// goes once it has not fired for threatArrowSeconds; looking at it, the arrow goes at once.
TEST(GameUI, AShooterOutOfViewGetsAnArrowTowardIt) {
  ShippedGame g;
  g.StartPlaying();
  // Destroyed before the wait, which then looks for a shooter among the manager's active enemies.
  g.world.GetScene().FindComponent<Harrowmark::PracticeTarget>()->TakeDamage(1.0e9f);
  Harrowmark::EnemyUnit* shooter = nullptr;
  // 40 x 40 frames of 0.025 s make the 40 s limit. A unit that has not fired yet has no finite
  // firing time, so the first finite one ends the wait.
  for (int i = 0; i < 40 * 40 && !shooter; ++i) {
    g.Frames(1);
    for (const auto& held : g.manager->ActiveEnemies())
      if (held && std::isfinite(held->LastFiredAt())) shooter = held.Get();
  }
  ASSERT_NE(shooter, nullptr) << "someone fires within 40 s";
  // Makes up for damage taken while waiting, so that the base does not fall during the checks. The
  // large amount stops at the maximum.
  g.manager->PlayerBase()->RestoreHealth(1000.0f);
  Engine::Camera* camera = Engine::Camera::Main(g.world.GetScene());
  ASSERT_NE(camera, nullptr);
  Engine::SceneObject& eye = camera->Object();
  const Engine::Vec3 toShooter = shooter->Object().Position() - eye.Position();
  // Looking at it: no arrow for it. Looking the other way: an arrow, low on the screen and
  // pointing down (behind the player), or at a side.
  eye.SetRotation(Engine::Quat::LookRotation(toShooter, Engine::Vec3::Up()));
  g.Frames(1);
  // Other enemies may have arrows of their own, so this count is a baseline to compare with and is
  // not expected to be 0.
  const int facing = g.ui->ThreatArrowsShown();
  // Turns the camera the opposite way. The height is left out, which keeps the view level instead
  // of tilting it up or down.
  eye.SetRotation(Engine::Quat::LookRotation(Engine::Vec3{-toShooter.x, 0.0f, -toShooter.z}, Engine::Vec3::Up()));
  g.Frames(1);
  EXPECT_GT(g.ui->ThreatArrowsShown(), facing);
  // Arrows are named by number from 0, so the first one exists as soon as any is shown.
  Engine::SceneObject* arrow = g.ui->headsUpDisplay->FindChild(std::string(GameUI::ThreatArrowName) + " 0");
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->ActiveSelf());
  const auto* layout = arrow->GetComponent<Engine::LayoutRect>();
  const Engine::Vec2 at = layout->anchorMin;
  // Anchors run from 0 to 1 with the centre at 0.5. More than 0.4 away from it means below 0.1 or
  // above 0.9, the outer tenth of the screen, on at least one axis.
  EXPECT_TRUE(std::fabs(at.x - 0.5f) > 0.4f || std::fabs(at.y - 0.5f) > 0.4f) << "at an edge: " << at.x << ", " << at.y;
  // Shots stop (the game is paused): the arrows go.
  g.manager->PauseGame();
  g.Frames(1);
  EXPECT_EQ(g.ui->ThreatArrowsShown(), 0);
  EXPECT_FALSE(arrow->ActiveSelf());
}
