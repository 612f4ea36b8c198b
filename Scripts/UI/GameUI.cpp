/*
 * Connects the scene's interface controls to the game and switches its panels with the game state.
 * Bind comes first: it stores the manager, wires buttons, toggles and sliders to it, listens to
 * the weapon and adds the generated elements; until then ShowState does nothing. Afterwards clicks
 * go out to the manager or the preferences, and the game's state comes back in through ShowState,
 * which decides what is visible and writes the closing summary. Control handlers hold the
 * interface weakly, while the weapon's handlers hold it directly and have to be removed when it is
 * destroyed.
 */
#include "Scripts/UI/GameUI.h"

#include <cmath>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Format.h"
#include "Engine/Core/Time.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutRect.h"
#include "Engine/UI/Outline.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/TextLabel.h"
#include "Engine/UI/Toggle.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Weapons/WeaponHitInfo.h"
#include "Scripts/UI/GameUIWidgets.h"

namespace Harrowmark {

namespace {

using Engine::Rgba;
using namespace GameUIWidgets;

constexpr Rgba HudOutlineColour{0.0f, 0.0f, 0.0f, 0.9f};
constexpr Engine::Vec2 HudOutlineDistance{2.0f, -2.0f};
constexpr Rgba DevelopmentLabelColour{0.62f, 0.68f, 0.76f, 0.9f};
constexpr int DevelopmentLabelFontSize = 20;  // 10 points on a phone
// Alpha 0: the flash covers the whole display from its creation but stays invisible until its
// alpha is raised.
constexpr Rgba RewardFlashColour{1.0f, 0.48f, 0.08f, 0.0f};
constexpr Engine::Vec2 SettingsButtonPosition{0.0f, 0.0f};
constexpr Engine::Vec2 ExitButtonPosition{0.0f, -115.0f};

// A button's action through a weak reference: a click that arrives after the interface is gone
// does nothing.
template <class F>
void OnClick(const Engine::Ref<Engine::Button>& button, GameUI* ui, F action) {
  if (!button) return;
  button->onClick.Subscribe([self = Engine::Ref<GameUI>(ui), action] {
    if (GameUI* live = self.Get()) action(*live);
  });
}

// The same weak hold for controls that report a value. The handler takes the value as auto, so one
// template serves toggles, which pass a bool, and sliders, which pass a float.
template <class Control, class F>
void OnChanged(const Engine::Ref<Control>& control, GameUI* ui, F action) {
  if (!control) return;
  control->onValueChanged.Subscribe([self = Engine::Ref<GameUI>(ui), action](auto value) {
    if (GameUI* live = self.Get()) action(*live, value);
  });
}

}  // namespace

// ---- Binding ---------------------------------------------------------------------------------

void GameUI::Bind(GameManager* manager) {
  // Binds once. A second pass would subscribe every handler again, and one click would then act
  // twice.
  if (gameManager || !manager) return;
  // Stored before the steps below, because SubscribeToWeapon gets the weapon through it.
  gameManager = manager;
  AttachControlActions();
  ConfigureGamePresentation();
  SubscribeToWeapon();
  // Set without notifying, so neither HandleTermsToggle nor the click sound runs; the continue
  // button is therefore switched off by hand on the next line.
  if (acceptTermsToggle) acceptTermsToggle->SetIsOnWithoutNotify(false);
  if (continueFromWelcomeButton) continueFromWelcomeButton->SetInteractable(false);
  RefreshSettingsControls();
  ApplyControlHints();
  SetMessageObjectsInactive();
  RefreshGameInformation();
}

void GameUI::AttachControlActions() {
  // Looks the manager up at the moment of the click rather than capturing it, so a button pressed
  // after the manager has gone does nothing.
  auto manager = [](GameUI& ui) -> GameManager* { return ui.gameManager.Get(); };
  OnClick(newGameButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->StartNewGame(); });
  OnClick(continueButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->ContinueGame(); });
  OnClick(settingsFromMainButton, this, [](GameUI& ui) { ui.OpenSettings(); });
  OnClick(exitGameButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->ExitGame(); });
  OnClick(pauseButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->PauseGame(); });
  OnClick(reloadButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->ReloadWeapon(); });
  OnClick(areaBlastButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->UseAreaBlast(); });
  OnClick(resumeButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->ResumeGame(); });
  OnClick(settingsFromPauseButton, this, [](GameUI& ui) { ui.OpenSettings(); });
  OnClick(restartFromPauseButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->RestartGame(); });
  OnClick(mainMenuFromPauseButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->ShowMainMenu(); });
  OnClick(restartFromGameOverButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->RestartGame(); });
  OnClick(mainMenuFromGameOverButton, this, [manager](GameUI& ui) { if (auto* m = manager(ui)) m->ShowMainMenu(); });
  // The terms toggle only unlocks the continue button; acceptance is recorded when that button is
  // clicked.
  OnChanged(acceptTermsToggle, this, [](GameUI& ui, bool on) { ui.HandleTermsToggle(on); });
  OnClick(continueFromWelcomeButton, this, [](GameUI& ui) { ui.AcceptTermsAndContinue(); });
  OnChanged(sensitivitySlider, this, [](GameUI& ui, float value) { ui.HandleSensitivityChanged(value); });
  OnChanged(soundVolumeSlider, this, [](GameUI& ui, float value) { ui.HandleSoundVolumeChanged(value); });
  // This toggle, the camera shake and the vibration write straight to the preferences, as nothing
  // on the screen depends on them here; the sliders and the control hints go through handlers of
  // the interface.
  OnChanged(automaticReloadToggle, this,
            [](GameUI& ui, bool on) { GamePreferences(ui.GetWorld()).SetAutomaticReload(on); });
  OnChanged(cameraShakeToggle, this, [](GameUI& ui, bool on) { GamePreferences(ui.GetWorld()).SetCameraShake(on); });
  OnChanged(vibrationToggle, this, [](GameUI& ui, bool on) { GamePreferences(ui.GetWorld()).SetVibration(on); });
  OnChanged(controlHintsToggle, this, [](GameUI& ui, bool on) { ui.HandleControlHintsChanged(on); });
  OnClick(restoreDefaultsButton, this, [](GameUI& ui) { ui.RestoreDefaultSettings(); });
  OnClick(closeSettingsButton, this, [](GameUI& ui) { ui.CloseSettings(); });
  AttachControlSounds();
}

// Every button and toggle of the interface clicks, whatever it does.
void GameUI::AttachControlSounds() {
  // The world outlives its interface and every control in it.
  const Engine::World* world = &GetWorld();
  // Inactive objects are included because most panels are hidden at this point and their buttons
  // would otherwise stay silent. A button created after this call gets no sound from it.
  std::vector<Engine::Button*> buttons;
  Object().GetComponentsInChildren(buttons, /*includeInactive=*/true);
  for (Engine::Button* button : buttons)
    button->onClick.Subscribe([world] { AudioDirector::PlaySlotFlat(*world, &GameAudioSettings::buttonPressed); });
  std::vector<Engine::Toggle*> toggles;
  Object().GetComponentsInChildren(toggles, /*includeInactive=*/true);
  // A toggle sounds on a change of value, so one set without notifying makes no noise. Sliders are
  // left out: they would click over and over during a drag.
  for (Engine::Toggle* toggle : toggles)
    toggle->onValueChanged.Subscribe(
        [world](bool) { AudioDirector::PlaySlotFlat(*world, &GameAudioSettings::buttonPressed); });
}

void GameUI::SubscribeToWeapon() {
  // Without a weapon the subscriptions are skipped and subscribedWeapon stays empty, which later
  // makes the unsubscribing a no-op.
  WeaponController* weapon = gameManager ? gameManager->Weapon() : nullptr;
  if (!weapon) return;
  // Kept together with the subscription ids below, which belong to this weapon's events and no
  // other's.
  subscribedWeapon = weapon;
  // The interface outlives none of these: its destruction unsubscribes them.
  impactSubscription = weapon->ProjectileImpacted.Subscribe([this](const WeaponHitInfo& hit) { HandleProjectileImpact(hit); });
  emptyMagazineSubscription = weapon->EmptyMagazineTriggered.Subscribe([this] { HandleEmptyMagazine(); });
  reloadStartedSubscription = weapon->ReloadStarted.Subscribe([this] { HandleReloadStarted(); });
  reloadCompletedSubscription = weapon->ReloadCompleted.Subscribe([this] { HandleReloadCompleted(); });
}

void GameUI::UnsubscribeFromWeapon() {
  // Whenever the weapon is still there, even if the manager has gone before it: a handler left
  // behind would call into a destroyed interface. A gone weapon took its events along.
  WeaponController* weapon = subscribedWeapon.Get();
  if (!weapon) return;
  weapon->ProjectileImpacted.Unsubscribe(impactSubscription);
  weapon->EmptyMagazineTriggered.Unsubscribe(emptyMagazineSubscription);
  weapon->ReloadStarted.Unsubscribe(reloadStartedSubscription);
  weapon->ReloadCompleted.Unsubscribe(reloadCompletedSubscription);
  // Emptied so that a second call returns early instead of handing back ids that are already
  // spent.
  subscribedWeapon.Reset();
}

// Needed because the weapon's handlers capture a plain this, unlike the control handlers, whose
// weak reference simply turns empty.
void GameUI::OnDestroyed() { UnsubscribeFromWeapon(); }

// ---- Dressing the layout --------------------------------------------------------------------

void GameUI::ConfigureGamePresentation() {
  // Hidden until ShowState or the welcome logic decides; which of the two menu screens appears
  // depends on welcomeDismissed.
  SetPanelActive(welcomePanel, false);
  if (continueButton) {
    // Both switched off and hidden, so the button cannot be pressed even if its object is shown
    // again without being made interactable.
    continueButton->SetInteractable(false);
    continueButton->Object().SetActive(false);
  }
  // The positions in the scene's layout are overridden here, so moving these two buttons in the
  // scene has no effect on the running game. The exit button ends up 115 units below the settings
  // button's offset.
  if (settingsFromMainButton)
    if (auto* layout = settingsFromMainButton->GetComponent<Engine::LayoutRect>()) layout->anchoredPosition = SettingsButtonPosition;
  if (exitGameButton)
    if (auto* layout = exitGameButton->GetComponent<Engine::LayoutRect>()) layout->anchoredPosition = ExitButtonPosition;
  if (headsUpDisplay) {
    std::vector<Engine::TextLabel*> labels;
    // Hidden labels are included, since messages and markers that appear only during play need the
    // outline as well.
    headsUpDisplay->GetComponentsInChildren(labels, /*includeInactive=*/true);
    for (Engine::TextLabel* label : labels) {
      // A label that brings its own outline keeps it, colours and all, and does not get a second
      // one.
      if (label->GetComponent<Engine::Outline>()) continue;
      auto* outline = label->Object().AddComponent<Engine::Outline>();
      outline->effectColor = HudOutlineColour;
      outline->effectDistance = HudOutlineDistance;
      outline->useGraphicAlpha = true;
    }
  }
  CreateDevelopmentLabel();
  CreateRewardFlash();
  CreateThreatArrows();
  ConfigureWelcomeScreen();
}

void GameUI::CreateDevelopmentLabel() {
  Engine::SceneObject* menu = mainMenuPanel.Get();
  if (!menu) return;
  // The font of the menu's first label, looked up before the new label joins the menu.
  const auto* firstLabel = menu->GetComponentInChildren<Engine::TextLabel>(/*includeInactive=*/true);
  // Copied into a string of its own, with the default font standing in when the menu has no label
  // at all.
  std::string font = firstLabel ? firstLabel->font : std::string(Engine::TextLabel::DefaultFont);

  Engine::SceneObject& object = GetScene().CreateObject(std::string(DevelopmentLabelName), menu);
  object.SetLayer(menu->Layer());
  auto* layout = object.AddComponent<Engine::LayoutRect>();
  // Anchored to both bottom corners, so the width follows the menu; a sizeDelta of 0 across adds
  // nothing to it. With the pivot on the lower edge, an offset of 16 and a height of 28, the label
  // covers the strip from 16 to 44 units above the menu's bottom.
  layout->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
  layout->pivot = {0.5f, 0.0f};
  layout->anchoredPosition = {0.0f, 16.0f};
  layout->sizeDelta = {0.0f, 28.0f};
  auto* label = object.AddComponent<Engine::TextLabel>();
  label->font = std::move(font);
  label->fontSize = DevelopmentLabelFontSize;
  label->alignment = Engine::TextAlignment::MiddleCenter;
  label->color = DevelopmentLabelColour;
  // Not a target for touches, so the full-width strip does not block controls beneath it.
  label->raycastTarget = false;
  std::string text(DevelopmentLabelPrefix);
  text += GetWorld().GetDevice().ApplicationVersion();
  label->SetText(text);
}

void GameUI::CreateRewardFlash() {
  Engine::SceneObject* display = headsUpDisplay.Get();
  if (!display) return;
  Engine::SceneObject& object = GetScene().CreateObject(std::string(RewardFlashName), display);
  object.SetLayer(display->Layer());
  object.SetAsFirstSibling();  // drawn behind every other display element
  auto* layout = object.AddComponent<Engine::LayoutRect>();
  // Anchors on opposite corners with zero offsets stretch the image over the whole display at any
  // screen size.
  layout->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  layout->SetOffsetMin({0.0f, 0.0f});
  layout->SetOffsetMax({0.0f, 0.0f});
  auto* image = object.AddComponent<Engine::Image>();
  image->color = RewardFlashColour;
  // An image this large would otherwise catch touches meant for the game, even while invisible.
  image->raycastTarget = false;
  rewardFlash = image;
}

void GameUI::ConfigureWelcomeScreen() {
  if (!welcomePanel) return;
  // A scene without this child, or with no label on it, keeps the title it has.
  Engine::SceneObject* title = welcomePanel->FindChild(WelcomeTitlePath);
  Engine::TextLabel* label = title ? title->GetComponent<Engine::TextLabel>() : nullptr;
  if (!label) return;
  label->SetText(WelcomeTitleText);
  label->fontSize = WelcomeTitleFontSize;
}

// ---- Screens --------------------------------------------------------------------------------

void GameUI::ShowState(GameState state) {
  if (!gameManager) return;
  // The welcome screen stands in front of the first main menu of every run.
  bool welcomeDue = state == GameState::MainMenu && !welcomeDismissed;
  // The main menu and the welcome panel exclude each other through welcomeDue, so exactly one of
  // them is asked for in the main menu state.
  SetPanelActive(mainMenuPanel, state == GameState::MainMenu && !welcomeDue);
  SetPanelActive(welcomePanel, welcomeDue);
  // Stays up while paused, so the player still sees the figures around the pause panel.
  SetPanelActive(headsUpDisplay, state == GameState::Playing || state == GameState::Paused);
  // Read before the next line changes it; afterwards the old and new visibility could no longer be
  // compared.
  const bool pauseWasShown = pausePanel && pausePanel->ActiveSelf();
  SetPanelActive(pausePanel, state == GameState::Paused);
  // Sounds only on a real change: playing to paused plays the opening sound, paused to main menu
  // the closing one, and paused to paused or playing to game over none.
  if (pausePanel && pauseWasShown != (state == GameState::Paused))
    AudioDirector::PlaySlotFlat(GetWorld(), pauseWasShown ? &GameAudioSettings::menuClosed : &GameAudioSettings::menuOpened);
  // Any change of state closes the settings, whichever panel they were opened from.
  SetPanelActive(settingsPanel, false);
  SetPanelActive(gameOverPanel, state == GameState::GameOver);

  if (state == GameState::GameOver && gameOverSummaryText) {
    WeaponController* weapon = gameManager->Weapon();
    float accuracy = weapon ? weapon->AccuracyPercentage() : 0.0f;
    // The summary is built in two member buffers that keep their storage between uses: each piece
    // is formatted into partBuffer and then added to formatBuffer. The first piece is assigned
    // rather than appended, which drops whatever text the buffer held before.
    std::string& summary = formatBuffer;
    Engine::FormatTo(partBuffer, "PHASE {0}   WAVE {1}\n", gameManager->CurrentPhase(), gameManager->CurrentWave());
    summary = partBuffer;
    Engine::FormatTo(partBuffer, "KILLS {0}   SCORE {1}\n", gameManager->Kills(), gameManager->Score());
    summary += partBuffer;
    Engine::FormatTo(partBuffer, "ACCURACY {0:0}%   ", accuracy);
    summary += partBuffer;
    summary += "TIME ";
    FormatTime(gameManager->SurvivalTime(), partBuffer);
    summary += partBuffer;
    gameOverSummaryText->SetText(summary);
  }
  // These three labels belong to live action. Without this a hit marker or warning showing at the
  // moment of pausing would stay on the screen.
  if (state != GameState::Playing) {
    SetLabelActive(hitMarkerText, false);
    SetLabelActive(weaponMessageText, false);
    SetLabelActive(incomingAttackText, false);
  }
  // Brings the figures up to date with the new state at once.
  RefreshGameInformation();
}

// Whole seconds to show: 125.9 gives 125, and -0.5, which floors to -1, gives 0. NaN and infinity
// become 0 before the cast, because converting them to an integer has no defined result.
long long GameUI::ShownSeconds(float seconds) {
  double whole = std::isfinite(seconds) ? std::floor(static_cast<double>(seconds)) : 0.0;
  if (whole < 0.0) whole = 0.0;
  return static_cast<long long>(whole);
}

// Splits the whole seconds into minutes and seconds: 125.9 becomes 125, then 2 and 5, shown as
// 02:05. Minutes do not roll over into hours, so 3600 seconds read 60:00.
void GameUI::FormatTime(float seconds, std::string& out) {
  long long total = ShownSeconds(seconds);
  Engine::FormatTo(out, "{0:00}:{1:00}", total / 60, total % 60);
}

// Returns a fresh string for callers without a buffer; the form above writes into one that can be
// reused.
std::string GameUI::FormatTime(float seconds) {
  std::string out;
  FormatTime(seconds, out);
  return out;
}

// ---- Welcome screen -------------------------------------------------------------------------

void GameUI::HandleTermsToggle(bool accepted) {
  if (continueFromWelcomeButton) continueFromWelcomeButton->SetInteractable(accepted);
}

void GameUI::AcceptTermsAndContinue() {
  // Checked again although the button is locked while the toggle is off, so a call arriving by
  // another route cannot record an acceptance that was not given.
  if (!acceptTermsToggle || !acceptTermsToggle->IsOn()) return;
  GamePreferences preferences(GetWorld());
  preferences.SetTermsAccepted(true);
  preferences.Save();
  // From here on ShowState goes straight to the main menu. The flag is a member, separate from the
  // saved preference, and ShowState looks only at the flag.
  welcomeDismissed = true;
  // The panels are swapped directly because the game state is still the main menu and does not
  // change with this click.
  SetPanelActive(welcomePanel, false);
  SetPanelActive(mainMenuPanel, true);
}

// ---- Fields ---------------------------------------------------------------------------------

void GameUI::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "welcomePanel", welcomePanel);
  Field(v, "mainMenuPanel", mainMenuPanel);
  Field(v, "headsUpDisplay", headsUpDisplay);
  Field(v, "pausePanel", pausePanel);
  Field(v, "settingsPanel", settingsPanel);
  Field(v, "gameOverPanel", gameOverPanel);

  Field(v, "acceptTermsToggle", acceptTermsToggle);
  Field(v, "continueFromWelcomeButton", continueFromWelcomeButton);

  Field(v, "newGameButton", newGameButton);
  Field(v, "continueButton", continueButton);
  Field(v, "settingsFromMainButton", settingsFromMainButton);
  Field(v, "exitGameButton", exitGameButton);

  Field(v, "pauseButton", pauseButton);
  Field(v, "reloadButton", reloadButton);
  Field(v, "areaBlastButton", areaBlastButton);

  Field(v, "resumeButton", resumeButton);
  Field(v, "settingsFromPauseButton", settingsFromPauseButton);
  Field(v, "restartFromPauseButton", restartFromPauseButton);
  Field(v, "mainMenuFromPauseButton", mainMenuFromPauseButton);

  Field(v, "sensitivitySlider", sensitivitySlider);
  Field(v, "sensitivityValueText", sensitivityValueText);
  Field(v, "soundVolumeSlider", soundVolumeSlider);
  Field(v, "soundVolumeValueText", soundVolumeValueText);
  Field(v, "automaticReloadToggle", automaticReloadToggle);
  Field(v, "cameraShakeToggle", cameraShakeToggle);
  Field(v, "vibrationToggle", vibrationToggle);
  Field(v, "controlHintsToggle", controlHintsToggle);
  Field(v, "restoreDefaultsButton", restoreDefaultsButton);
  Field(v, "closeSettingsButton", closeSettingsButton);

  Field(v, "restartFromGameOverButton", restartFromGameOverButton);
  Field(v, "mainMenuFromGameOverButton", mainMenuFromGameOverButton);

  Field(v, "phaseText", phaseText);
  Field(v, "waveText", waveText);
  Field(v, "scoreText", scoreText);
  Field(v, "enemyCountText", enemyCountText);
  Field(v, "timeText", timeText);
  Field(v, "bulletText", bulletText);
  Field(v, "armorText", armorText);
  Field(v, "healthText", healthText);
  Field(v, "areaBlastText", areaBlastText);
  Field(v, "armorFill", armorFill);
  Field(v, "healthFill", healthFill);
  Field(v, "fireHintText", fireHintText);
  Field(v, "aimHintText", aimHintText);

  Field(v, "phaseMessageText", phaseMessageText);
  Field(v, "rewardMessageText", rewardMessageText);
  Field(v, "incomingAttackText", incomingAttackText);
  Field(v, "gameOverSummaryText", gameOverSummaryText);

  Field(v, "crosshairText", crosshairText);
  Field(v, "hitMarkerText", hitMarkerText);
  Field(v, "weaponMessageText", weaponMessageText);
  // The resting scale may go down to 0.5, below natural size, while the maximum may not go under
  // 1.
  Field(v, "restingCrosshairScale", restingCrosshairScale, Engine::Min(0.5));
  Field(v, "maximumCrosshairScale", maximumCrosshairScale, Engine::Min(1.0));

  Field(v, "warningAudioSource", warningAudioSource);
  Field(v, "roadWarningSound", roadWarningSound);
  Field(v, "seaWarningSound", seaWarningSound);
  Field(v, "airWarningSound", airWarningSound);
  Field(v, "lowlandWarningSound", lowlandWarningSound);
  Field(v, "minimumSecondsBetweenWarnings", minimumSecondsBetweenWarnings, Engine::Min(0));
  Field(v, "threatArrowSeconds", threatArrowSeconds, Engine::Min(0));
  Field(v, "threatArrowFontSize", threatArrowFontSize, Engine::Min(1));
  Field(v, "threatArrowColour", threatArrowColour);
  Field(v, "threatArrowInset", threatArrowInset, Engine::Range(0, 0.45));

  // Read-only entries let the running interface be inspected without being changed. The reference
  // is turned into a bool here, so this tells whether a manager is attached, not which one.
  Engine::ReadOnly(v, "bound", static_cast<bool>(gameManager));
  Engine::ReadOnly(v, "welcomeDismissed", welcomeDismissed);
  Engine::ReadOnly(v, "threatArrowsShown", threatArrowsShown);
  Engine::ReadOnly(v, "nextInformationRefreshTime", nextInformationRefreshTime);
}

}  // namespace Harrowmark
