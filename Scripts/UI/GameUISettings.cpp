/*
 * Runs the settings panel. Its controls are filled from the stored preferences when it opens, the
 * change handlers write to the preferences at once, and closing saves them. Values go to the
 * controls without notification, so a refresh does not come back as a change by the player. The
 * control hints lie outside the refresh and have to be applied separately.
 */
#include "Scripts/UI/GameUI.h"

#include "Engine/Core/Format.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/TextLabel.h"
#include "Engine/UI/Toggle.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/UI/GameUIWidgets.h"

namespace Harrowmark {

using namespace GameUIWidgets;

// ---- Settings panel -------------------------------------------------------------------------

void GameUI::OpenSettings() {
  // Filled before it is shown, so the panel does not appear with old values.
  RefreshSettingsControls();
  SetPanelActive(settingsPanel, true);
  AudioDirector::PlaySlotFlat(GetWorld(), &GameAudioSettings::menuOpened);
}

void GameUI::CloseSettings() {
  // The change handlers below make no Save call of their own, so hiding the panel any other way
  // would skip this step.
  GamePreferences(GetWorld()).Save();
  SetPanelActive(settingsPanel, false);
  AudioDirector::PlaySlotFlat(GetWorld(), &GameAudioSettings::menuClosed);
}

bool GameUI::CloseSettingsIfOpen() {
  // A missing or hidden panel gives false, with no save and no sound.
  if (!settingsPanel || !settingsPanel->ActiveSelf()) return false;
  CloseSettings();
  return true;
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
  // 0.5 gives 50%; an exact half goes to the even number, so 0.125 gives 12%.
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
  // Reads the preference back, so it must follow the set.
  ApplyControlHints();
}

void GameUI::RestoreDefaultSettings() {
  GamePreferences(GetWorld()).RestoreGameDefaults();
  RefreshSettingsControls();
  // The refresh moved the toggle without notifying, so HandleControlHintsChanged did not run and
  // the hints need this call.
  ApplyControlHints();
}

void GameUI::ApplyControlHints() {
  bool show = GamePreferences(GetWorld()).ControlHints();
  SetLabelActive(fireHintText, show);
  SetLabelActive(aimHintText, show);
}

}  // namespace Harrowmark
