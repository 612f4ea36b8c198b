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
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Weapons/WeaponHitInfo.h"

namespace Harrowmark {

namespace {

using Engine::Rgba;

constexpr Rgba HudOutlineColour{0.0f, 0.0f, 0.0f, 0.9f};
constexpr Engine::Vec2 HudOutlineDistance{2.0f, -2.0f};
constexpr Rgba DevelopmentLabelColour{0.62f, 0.68f, 0.76f, 0.9f};
constexpr int DevelopmentLabelFontSize = 20;  // 10 points on a phone
constexpr Rgba RewardFlashColour{1.0f, 0.48f, 0.08f, 0.0f};
constexpr Engine::Vec2 SettingsButtonPosition{0.0f, 0.0f};
constexpr Engine::Vec2 ExitButtonPosition{0.0f, -115.0f};

constexpr float PhaseMessageSeconds = 2.0f;
constexpr float PhaseRewardSeconds = 3.0f;
constexpr float SupplyRewardSeconds = 2.2f;

struct WeaponMessage {
  std::string_view text;
  Rgba colour;
  float seconds;
};
constexpr WeaponMessage EmptyMagazineMessage{"RELOAD", {1.0f, 0.3f, 0.12f, 1.0f}, 0.65f};
constexpr WeaponMessage ReloadStartedMessage{"RELOADING", {1.0f, 0.78f, 0.2f, 1.0f}, 0.5f};
constexpr WeaponMessage ReloadCompletedMessage{"READY", {0.35f, 1.0f, 0.45f, 1.0f}, 0.45f};
constexpr WeaponMessage TargetDownMessage{"TARGET DOWN", {1.0f, 0.45f, 0.12f, 1.0f}, 0.55f};
constexpr Rgba PracticeMessageColour{1.0f, 0.72f, 0.16f, 1.0f};
constexpr float PracticeMessageSeconds = 2.5f;

constexpr std::string_view HitMarkerGlyph = "X";
constexpr Rgba HitMarkerColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba DefeatMarkerColour{1.0f, 0.3f, 0.12f, 1.0f};
constexpr float DefeatMarkerScale = 1.35f;

constexpr Rgba HeavyIncomingColour{1.0f, 0.25f, 0.08f, 1.0f};
constexpr Rgba IncomingColour{1.0f, 0.72f, 0.16f, 1.0f};
constexpr float HeavyIncomingSeconds = 1.1f;
constexpr float IncomingSeconds = 0.65f;

constexpr Rgba CelebrationColour{1.0f, 0.82f, 0.16f, 1.0f};
constexpr float CelebrationStartScale = 1.28f;
constexpr float CelebrationFlashAlpha = 0.16f;
// The flash is gone after the first 1/2.4 of the celebration.
constexpr float CelebrationFlashSpeed = 2.4f;

// The pan of each route's warning: the road on the right, the air on the left.
constexpr float RoadWarningPan = 0.75f;
constexpr float SeaWarningPan = -0.15f;
constexpr float AirWarningPan = -0.75f;
constexpr float LowlandWarningPan = 0.15f;

void SetPanelActive(const Engine::Ref<Engine::SceneObject>& panel, bool active) {
  if (panel) panel->SetActive(active);
}

void SetLabelActive(const Engine::Ref<Engine::TextLabel>& label, bool active) {
  if (label) label->Object().SetActive(active);
}

void SetUniformScale(Engine::TextLabel& label, float scale) { label.Object().SetLocalScale({scale, scale, scale}); }

// In place, so the kill and phase messages need no buffer of their own.
void AppendUpper(std::string& out, std::string_view text) {
  for (char c : text) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
}

std::string_view RouteLabel(BattlefieldSide side) {
  switch (side) {
    case BattlefieldSide::Road: return "ROAD \u2014 RIGHT";
    case BattlefieldSide::Sea: return "SEA \u2014 REAR";
    case BattlefieldSide::Air: return "AIR \u2014 LEFT";
    case BattlefieldSide::Lowland: return "LOWLAND \u2014 FRONT";
  }
  return {};
}

int RoundedUp(float value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::ceil(value));
}

float FillOf(float current, float maximum) { return maximum > 0.0f ? current / maximum : 0.0f; }

// A button's action through a weak reference: a click that arrives after the interface is gone
// does nothing.
template <class F>
void OnClick(const Engine::Ref<Engine::Button>& button, GameUI* ui, F action) {
  if (!button) return;
  button->onClick.Subscribe([self = Engine::Ref<GameUI>(ui), action] {
    if (GameUI* live = self.Get()) action(*live);
  });
}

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
  if (gameManager || !manager) return;
  gameManager = manager;
  AttachControlActions();
  ConfigureGamePresentation();
  SubscribeToWeapon();
  if (acceptTermsToggle) acceptTermsToggle->SetIsOnWithoutNotify(false);
  if (continueFromWelcomeButton) continueFromWelcomeButton->SetInteractable(false);
  RefreshSettingsControls();
  ApplyControlHints();
  SetMessageObjectsInactive();
  RefreshGameInformation();
}

void GameUI::AttachControlActions() {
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
  OnChanged(acceptTermsToggle, this, [](GameUI& ui, bool on) { ui.HandleTermsToggle(on); });
  OnClick(continueFromWelcomeButton, this, [](GameUI& ui) { ui.AcceptTermsAndContinue(); });
  OnChanged(sensitivitySlider, this, [](GameUI& ui, float value) { ui.HandleSensitivityChanged(value); });
  OnChanged(soundVolumeSlider, this, [](GameUI& ui, float value) { ui.HandleSoundVolumeChanged(value); });
  OnChanged(automaticReloadToggle, this,
            [](GameUI& ui, bool on) { GamePreferences(ui.GetWorld()).SetAutomaticReload(on); });
  OnChanged(cameraShakeToggle, this, [](GameUI& ui, bool on) { GamePreferences(ui.GetWorld()).SetCameraShake(on); });
  OnChanged(vibrationToggle, this, [](GameUI& ui, bool on) { GamePreferences(ui.GetWorld()).SetVibration(on); });
  OnChanged(controlHintsToggle, this, [](GameUI& ui, bool on) { ui.HandleControlHintsChanged(on); });
  OnClick(restoreDefaultsButton, this, [](GameUI& ui) { ui.RestoreDefaultSettings(); });
  OnClick(closeSettingsButton, this, [](GameUI& ui) { ui.CloseSettings(); });
}

void GameUI::SubscribeToWeapon() {
  WeaponController* weapon = gameManager ? gameManager->Weapon() : nullptr;
  if (!weapon) return;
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
  subscribedWeapon.Reset();
}

void GameUI::OnDestroyed() { UnsubscribeFromWeapon(); }

// ---- Dressing the layout --------------------------------------------------------------------

void GameUI::ConfigureGamePresentation() {
  SetPanelActive(welcomePanel, false);
  if (continueButton) {
    continueButton->SetInteractable(false);
    continueButton->Object().SetActive(false);
  }
  if (settingsFromMainButton)
    if (auto* layout = settingsFromMainButton->GetComponent<Engine::LayoutRect>()) layout->anchoredPosition = SettingsButtonPosition;
  if (exitGameButton)
    if (auto* layout = exitGameButton->GetComponent<Engine::LayoutRect>()) layout->anchoredPosition = ExitButtonPosition;
  if (headsUpDisplay) {
    std::vector<Engine::TextLabel*> labels;
    headsUpDisplay->GetComponentsInChildren(labels, /*includeInactive=*/true);
    for (Engine::TextLabel* label : labels) {
      if (label->GetComponent<Engine::Outline>()) continue;
      auto* outline = label->Object().AddComponent<Engine::Outline>();
      outline->effectColor = HudOutlineColour;
      outline->effectDistance = HudOutlineDistance;
      outline->useGraphicAlpha = true;
    }
  }
  CreateDevelopmentLabel();
  CreateRewardFlash();
  ConfigureWelcomeScreen();
}

void GameUI::CreateDevelopmentLabel() {
  Engine::SceneObject* menu = mainMenuPanel.Get();
  if (!menu) return;
  // The font of the menu's first label, looked up before the new label joins the menu.
  const auto* firstLabel = menu->GetComponentInChildren<Engine::TextLabel>(/*includeInactive=*/true);
  std::string font = firstLabel ? firstLabel->font : std::string(Engine::TextLabel::DefaultFont);

  Engine::SceneObject& object = GetScene().CreateObject(std::string(DevelopmentLabelName), menu);
  object.SetLayer(menu->Layer());
  auto* layout = object.AddComponent<Engine::LayoutRect>();
  layout->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
  layout->pivot = {0.5f, 0.0f};
  layout->anchoredPosition = {0.0f, 16.0f};
  layout->sizeDelta = {0.0f, 28.0f};
  auto* label = object.AddComponent<Engine::TextLabel>();
  label->font = std::move(font);
  label->fontSize = DevelopmentLabelFontSize;
  label->alignment = Engine::TextAlignment::MiddleCenter;
  label->color = DevelopmentLabelColour;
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
  layout->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  layout->SetOffsetMin({0.0f, 0.0f});
  layout->SetOffsetMax({0.0f, 0.0f});
  auto* image = object.AddComponent<Engine::Image>();
  image->color = RewardFlashColour;
  image->raycastTarget = false;
  rewardFlash = image;
}

void GameUI::ConfigureWelcomeScreen() {
  if (!welcomePanel) return;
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
  SetPanelActive(mainMenuPanel, state == GameState::MainMenu && !welcomeDue);
  SetPanelActive(welcomePanel, welcomeDue);
  SetPanelActive(headsUpDisplay, state == GameState::Playing || state == GameState::Paused);
  SetPanelActive(pausePanel, state == GameState::Paused);
  SetPanelActive(settingsPanel, false);
  SetPanelActive(gameOverPanel, state == GameState::GameOver);

  if (state == GameState::GameOver && gameOverSummaryText) {
    WeaponController* weapon = gameManager->Weapon();
    float accuracy = weapon ? weapon->AccuracyPercentage() : 0.0f;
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
  if (state != GameState::Playing) {
    SetLabelActive(hitMarkerText, false);
    SetLabelActive(weaponMessageText, false);
    SetLabelActive(incomingAttackText, false);
  }
  RefreshGameInformation();
}

void GameUI::FormatTime(float seconds, std::string& out) {
  double whole = std::isfinite(seconds) ? std::floor(static_cast<double>(seconds)) : 0.0;
  if (whole < 0.0) whole = 0.0;
  long long total = static_cast<long long>(whole);
  Engine::FormatTo(out, "{0:00}:{1:00}", total / 60, total % 60);
}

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
  if (!acceptTermsToggle || !acceptTermsToggle->IsOn()) return;
  GamePreferences preferences(GetWorld());
  preferences.SetTermsAccepted(true);
  preferences.Save();
  welcomeDismissed = true;
  SetPanelActive(welcomePanel, false);
  SetPanelActive(mainMenuPanel, true);
}

// ---- Settings panel -------------------------------------------------------------------------

void GameUI::OpenSettings() {
  RefreshSettingsControls();
  SetPanelActive(settingsPanel, true);
}

void GameUI::CloseSettings() {
  GamePreferences(GetWorld()).Save();
  SetPanelActive(settingsPanel, false);
}

void GameUI::RefreshSettingsControls() {
  GamePreferences preferences(GetWorld());
  float sensitivity = preferences.AimSensitivity();
  float volume = preferences.SoundVolume();
  if (sensitivitySlider) sensitivitySlider->SetValueWithoutNotify(sensitivity);
  if (soundVolumeSlider) soundVolumeSlider->SetValueWithoutNotify(volume);
  if (automaticReloadToggle) automaticReloadToggle->SetIsOnWithoutNotify(preferences.AutomaticReload());
  if (cameraShakeToggle) cameraShakeToggle->SetIsOnWithoutNotify(preferences.CameraShake());
  if (vibrationToggle) vibrationToggle->SetIsOnWithoutNotify(preferences.Vibration());
  if (controlHintsToggle) controlHintsToggle->SetIsOnWithoutNotify(preferences.ControlHints());
  ShowSensitivity(sensitivity);
  ShowSoundVolume(volume);
}

void GameUI::ShowSensitivity(float value) {
  if (!sensitivityValueText) return;
  Engine::FormatTo(formatBuffer, "{0:0.00}x", value);
  sensitivityValueText->SetText(formatBuffer);
}

void GameUI::ShowSoundVolume(float value) {
  if (!soundVolumeValueText) return;
  Engine::FormatTo(formatBuffer, "{0}%", Engine::RoundToIntHalfToEven(value * 100.0f));
  soundVolumeValueText->SetText(formatBuffer);
}

void GameUI::HandleSensitivityChanged(float value) {
  GamePreferences(GetWorld()).SetAimSensitivity(value);
  ShowSensitivity(value);  // unclamped: the panel shows what the slider says
}

void GameUI::HandleSoundVolumeChanged(float value) {
  GamePreferences(GetWorld()).SetSoundVolume(value);
  ShowSoundVolume(value);
}

void GameUI::HandleControlHintsChanged(bool value) {
  GamePreferences(GetWorld()).SetControlHints(value);
  ApplyControlHints();
}

void GameUI::RestoreDefaultSettings() {
  GamePreferences(GetWorld()).RestoreGameDefaults();
  RefreshSettingsControls();
  ApplyControlHints();
}

void GameUI::ApplyControlHints() {
  bool show = GamePreferences(GetWorld()).ControlHints();
  SetLabelActive(fireHintText, show);
  SetLabelActive(aimHintText, show);
}

void GameUI::SetMessageObjectsInactive() {
  SetLabelActive(phaseMessageText, false);
  SetLabelActive(rewardMessageText, false);
  SetLabelActive(incomingAttackText, false);
  SetLabelActive(hitMarkerText, false);
  SetLabelActive(weaponMessageText, false);
  SetPanelActive(settingsPanel, false);
}

// ---- Heads-up display -----------------------------------------------------------------------

void GameUI::OnFrame() {
  if (!gameManager) return;
  float now = Time().RealTime();
  if (now < nextInformationRefreshTime) return;
  nextInformationRefreshTime = now + InformationRefreshInterval;
  RefreshGameInformation();
}

void GameUI::RefreshGameInformation() {
  GameManager* manager = gameManager.Get();
  if (!manager) return;
  PlayerBase* base = manager->PlayerBase();
  WeaponController* weapon = manager->Weapon();
  auto write = [this](const Engine::Ref<Engine::TextLabel>& label) {
    if (label) label->SetText(formatBuffer);
  };

  Engine::FormatTo(formatBuffer, "PHASE {0}", manager->CurrentPhase());
  write(phaseText);
  Engine::FormatTo(formatBuffer, "WAVE {0}", manager->CurrentWave());
  write(waveText);
  Engine::FormatTo(formatBuffer, "SCORE {0}", manager->Score());
  write(scoreText);
  Engine::FormatTo(formatBuffer, "TARGETS {0}", manager->EnemiesRemaining());
  write(enemyCountText);
  FormatTime(manager->SurvivalTime(), formatBuffer);
  write(timeText);
  if (weapon && weapon->IsReloading())
    Engine::FormatTo(formatBuffer, "RELOADING {0}%", Engine::RoundToIntHalfToEven(weapon->ReloadProgress() * 100.0f));
  else
    Engine::FormatTo(formatBuffer, "BULLETS {0} / {1}", weapon ? weapon->BulletsInMagazine() : 0,
                     weapon ? weapon->ReserveBullets() : 0);
  write(bulletText);
  float armor = base ? base->CurrentArmor() : 0.0f;
  float health = base ? base->CurrentHealth() : 0.0f;
  Engine::FormatTo(formatBuffer, "ARMOR {0}", RoundedUp(armor));
  write(armorText);
  Engine::FormatTo(formatBuffer, "HEALTH {0}", RoundedUp(health));
  write(healthText);
  Engine::FormatTo(formatBuffer, "AREA BLAST  {0}", manager->AreaBlastCharges());
  write(areaBlastText);
  if (armorFill) armorFill->SetFillAmount(base ? FillOf(armor, base->MaximumArmor()) : 0.0f);
  if (healthFill) healthFill->SetFillAmount(base ? FillOf(health, base->MaximumHealth()) : 0.0f);
  bool playing = manager->State() == GameState::Playing;
  if (areaBlastButton) areaBlastButton->SetInteractable(playing && manager->AreaBlastCharges() > 0);
  if (reloadButton) reloadButton->SetInteractable(playing && weapon && weapon->CanReload());
  if (crosshairText) {
    float spread = weapon ? weapon->SpreadAmount() : 0.0f;
    spread = std::isnan(spread) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, spread));
    SetUniformScale(*crosshairText, restingCrosshairScale + (maximumCrosshairScale - restingCrosshairScale) * spread);
  }
}

// ---- Message channels -----------------------------------------------------------------------

Engine::RoutineId& GameUI::ChannelRoutine(Channel channel) {
  switch (channel) {
    case Channel::Phase: return phaseMessageRoutine;
    case Channel::Reward: return rewardMessageRoutine;
    case Channel::Incoming: return incomingMessageRoutine;
    case Channel::HitMarker: return hitMarkerRoutine;
    case Channel::WeaponMessage: return weaponMessageRoutine;
  }
  return phaseMessageRoutine;
}

void GameUI::StopChannel(Channel channel) {
  Engine::RoutineId& routine = ChannelRoutine(channel);
  if (routine != 0) StopRoutine(routine);
  routine = 0;
}

// The label has its text already; the channel's previous routine leaves it as it was.
void GameUI::StartMessage(Channel channel, Engine::TextLabel& label, float seconds) {
  ChannelRoutine(channel) = StartRoutine(ShowMessageForSeconds(Engine::Ref<Engine::TextLabel>(&label), seconds));
}

Engine::Routine GameUI::ShowMessageForSeconds(Engine::Ref<Engine::TextLabel> label, float seconds) {
  if (!label) co_return;
  label->Object().SetActive(true);
  co_await Engine::WaitRealSeconds{seconds};
  if (label) label->Object().SetActive(false);
}

void GameUI::ShowPhaseMessage(int phaseNumber, std::string_view phaseName) {
  if (!phaseMessageText) return;
  StopChannel(Channel::Phase);
  Engine::FormatTo(formatBuffer, "PHASE {0}\n", phaseNumber);
  AppendUpper(formatBuffer, phaseName);
  phaseMessageText->SetText(formatBuffer);
  StartMessage(Channel::Phase, *phaseMessageText, PhaseMessageSeconds);
}

void GameUI::ShowPracticeMessage(std::string_view message) {
  ShowWeaponMessage(message, PracticeMessageColour, PracticeMessageSeconds);
}

void GameUI::ShowWeaponMessage(std::string_view message, Rgba colour, float duration) {
  if (!weaponMessageText) return;
  StopChannel(Channel::WeaponMessage);
  weaponMessageText->SetText(message);
  weaponMessageText->color = colour;
  StartMessage(Channel::WeaponMessage, *weaponMessageText, duration);
}

void GameUI::HandleEmptyMagazine() {
  ShowWeaponMessage(EmptyMagazineMessage.text, EmptyMagazineMessage.colour, EmptyMagazineMessage.seconds);
}

void GameUI::HandleReloadStarted() {
  ShowWeaponMessage(ReloadStartedMessage.text, ReloadStartedMessage.colour, ReloadStartedMessage.seconds);
}

void GameUI::HandleReloadCompleted() {
  ShowWeaponMessage(ReloadCompletedMessage.text, ReloadCompletedMessage.colour, ReloadCompletedMessage.seconds);
}

void GameUI::HandleProjectileImpact(const WeaponHitInfo& hit) {
  if (!hit.HitDamageableTarget() || !hitMarkerText) return;
  WeaponController* weapon = gameManager ? gameManager->Weapon() : nullptr;
  bool defeated = hit.TargetWasDefeated();
  StopChannel(Channel::HitMarker);
  hitMarkerText->SetText(HitMarkerGlyph);
  hitMarkerText->color = defeated ? DefeatMarkerColour : HitMarkerColour;
  SetUniformScale(*hitMarkerText, defeated ? DefeatMarkerScale : 1.0f);
  float seconds = defeated ? (weapon ? weapon->DefeatedMarkerDuration() : 0.2f) : (weapon ? weapon->HitMarkerDuration() : 0.1f);
  StartMessage(Channel::HitMarker, *hitMarkerText, seconds);
  if (defeated) ShowWeaponMessage(TargetDownMessage.text, TargetDownMessage.colour, TargetDownMessage.seconds);
}

void GameUI::ResetRewardPresentation() {
  if (rewardMessageText) {
    SetUniformScale(*rewardMessageText, 1.0f);
    rewardMessageText->color = Rgba::White();
  }
  if (Engine::Image* flash = rewardFlash.Get()) flash->color.a = 0.0f;
}

void GameUI::ShowReward(std::string_view message, float seconds) {
  StopChannel(Channel::Reward);
  ResetRewardPresentation();
  if (!rewardMessageText) return;
  rewardMessageText->SetText(message);
  StartMessage(Channel::Reward, *rewardMessageText, seconds);
}

void GameUI::ShowRewardMessage(float health, float armor, int bullets, int blastCharges) {
  std::string& message = formatBuffer;
  Engine::FormatTo(message, "PHASE REWARD   HEALTH +{0}   ", Engine::RoundToIntHalfToEven(health));
  Engine::FormatTo(partBuffer, "ARMOR +{0}   BULLETS +{1}", Engine::RoundToIntHalfToEven(armor), bullets);
  message += partBuffer;
  if (blastCharges > 0) {
    Engine::FormatTo(partBuffer, "   AREA BLAST +{0}", blastCharges);
    message += partBuffer;
  }
  ShowReward(message, PhaseRewardSeconds);
}

void GameUI::ShowSupplyReward(int bullets, float armor, float health) {
  std::string& message = formatBuffer;
  Engine::FormatTo(message, "SUPPLIES RECOVERED   BULLETS +{0}   ", bullets);
  Engine::FormatTo(partBuffer, "ARMOR +{0}   ", Engine::RoundToIntHalfToEven(armor));
  message += partBuffer;
  Engine::FormatTo(partBuffer, "HEALTH +{0}", Engine::RoundToIntHalfToEven(health));
  message += partBuffer;
  ShowReward(message, SupplyRewardSeconds);
}

void GameUI::ShowEnemyDefeated(std::string_view targetName, int scoreGained, int streak, int bulletBonus,
                               int blastBonus) {
  StopChannel(Channel::Reward);
  ResetRewardPresentation();
  if (!rewardMessageText) return;
  std::string& message = formatBuffer;
  message.clear();
  AppendUpper(message, targetName);
  Engine::FormatTo(partBuffer, " DOWN   +{0}", scoreGained);
  message += partBuffer;
  if (streak >= 2) {
    Engine::FormatTo(partBuffer, "   STREAK x{0}", streak);
    message += partBuffer;
  }
  if (bulletBonus > 0) {
    Engine::FormatTo(partBuffer, "   AMMO +{0}", bulletBonus);
    message += partBuffer;
  }
  if (blastBonus > 0) message += "   AREA BLAST +1";
  rewardMessageText->SetText(message);
  rewardMessageRoutine = StartRoutine(PlayKillCelebration());
}

Engine::Routine GameUI::PlayKillCelebration() {
  Engine::Ref<Engine::TextLabel> label = rewardMessageText;
  if (!label) co_return;
  label->color = CelebrationColour;
  label->Object().SetActive(true);
  float elapsed = 0.0f;
  while (elapsed < KillCelebrationDuration) {
    elapsed += Time().RealDeltaTime();
    float t = std::fmin(1.0f, std::fmax(0.0f, elapsed / KillCelebrationDuration));
    float eased = 3.0f * t * t - 2.0f * t * t * t;
    if (label) SetUniformScale(*label, CelebrationStartScale + (1.0f - CelebrationStartScale) * eased);
    if (Engine::Image* flash = rewardFlash.Get())
      flash->color.a = CelebrationFlashAlpha * (1.0f - std::fmin(1.0f, CelebrationFlashSpeed * t));
    co_await Engine::WaitFrame{};
  }
  if (label) label->Object().SetActive(false);
  ResetRewardPresentation();
  rewardMessageRoutine = 0;
}

void GameUI::ShowIncomingAttack(BattlefieldSide side, bool isHeavy) {
  if (!incomingAttackText) return;
  StopChannel(Channel::Incoming);
  std::string& message = formatBuffer;
  message = isHeavy ? "HEAVY SHOT INCOMING   " : "INCOMING   ";
  std::string_view route = RouteLabel(side);
  if (!route.empty()) {
    message += route;
  } else {
    // A value outside the four routes shows its name, or its number when it has none.
    std::size_t index = static_cast<std::size_t>(side);
    const auto& names = Engine::EnumNames<BattlefieldSide>::names;
    if (static_cast<int>(side) >= 0 && index < names.size()) AppendUpper(message, names[index]);
    else message += std::to_string(static_cast<int>(side));
  }
  incomingAttackText->SetText(message);
  incomingAttackText->color = isHeavy ? HeavyIncomingColour : IncomingColour;
  StartMessage(Channel::Incoming, *incomingAttackText, isHeavy ? HeavyIncomingSeconds : IncomingSeconds);
  PlayDirectionWarningSound(side);
}

void GameUI::PlayDirectionWarningSound(BattlefieldSide side) {
  Engine::AudioSource* source = warningAudioSource.Get();
  if (!source) return;
  const Engine::AssetRef<Engine::AudioClip>* clip = nullptr;
  float pan = 0.0f;
  switch (side) {
    case BattlefieldSide::Road: clip = &roadWarningSound; pan = RoadWarningPan; break;
    case BattlefieldSide::Sea: clip = &seaWarningSound; pan = SeaWarningPan; break;
    case BattlefieldSide::Air: clip = &airWarningSound; pan = AirWarningPan; break;
    case BattlefieldSide::Lowland: clip = &lowlandWarningSound; pan = LowlandWarningPan; break;
  }
  source->SetStereoPan(pan);
  if (clip && *clip) source->PlayOneShot(*clip);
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
  Field(v, "restingCrosshairScale", restingCrosshairScale, Engine::Min(0.5));
  Field(v, "maximumCrosshairScale", maximumCrosshairScale, Engine::Min(1.0));

  Field(v, "warningAudioSource", warningAudioSource);
  Field(v, "roadWarningSound", roadWarningSound);
  Field(v, "seaWarningSound", seaWarningSound);
  Field(v, "airWarningSound", airWarningSound);
  Field(v, "lowlandWarningSound", lowlandWarningSound);

  Engine::ReadOnly(v, "bound", static_cast<bool>(gameManager));
  Engine::ReadOnly(v, "welcomeDismissed", welcomeDismissed);
  Engine::ReadOnly(v, "nextInformationRefreshTime", nextInformationRefreshTime);
}

}  // namespace Harrowmark
