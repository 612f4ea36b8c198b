#include "Scripts/Core/GamePreferences.h"

#include <algorithm>

#include "Engine/Runtime/World.h"

namespace Harrowmark {

namespace {

Engine::PreferenceStore& Store() { return Engine::World::Current().GetPreferences(); }

}  // namespace

bool GamePreferences::GetBool(std::string_view key, bool defaultValue) {
  // Only an exact 1 is true: a stray 2 written by hand reads as off.
  return Store().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void GamePreferences::SetBool(std::string_view key, bool value) { Store().SetInt(key, value ? 1 : 0); }

bool GamePreferences::TermsAccepted() { return GetBool(TermsAcceptedKey, false); }
void GamePreferences::SetTermsAccepted(bool value) { SetBool(TermsAcceptedKey, value); }

float GamePreferences::AimSensitivity() { return Store().GetFloat(AimSensitivityKey, DefaultAimSensitivity); }

void GamePreferences::SetAimSensitivity(float value) {
  Store().SetFloat(AimSensitivityKey, std::clamp(value, MinimumAimSensitivity, MaximumAimSensitivity));
}

float GamePreferences::SoundVolume() { return Store().GetFloat(SoundVolumeKey, DefaultSoundVolume); }

void GamePreferences::SetSoundVolume(float value) {
  Store().SetFloat(SoundVolumeKey, std::clamp(value, 0.0f, 1.0f));
  // What the store holds is what plays, even if it refused the value.
  ApplyRuntimeSettings();
}

bool GamePreferences::AutomaticReload() { return GetBool(AutomaticReloadKey, true); }
void GamePreferences::SetAutomaticReload(bool value) { SetBool(AutomaticReloadKey, value); }
bool GamePreferences::CameraShake() { return GetBool(CameraShakeKey, true); }
void GamePreferences::SetCameraShake(bool value) { SetBool(CameraShakeKey, value); }
bool GamePreferences::Vibration() { return GetBool(VibrationKey, true); }
void GamePreferences::SetVibration(bool value) { SetBool(VibrationKey, value); }
bool GamePreferences::ControlHints() { return GetBool(ControlHintsKey, true); }
void GamePreferences::SetControlHints(bool value) { SetBool(ControlHintsKey, value); }

void GamePreferences::RestoreGameDefaults() {
  SetAimSensitivity(DefaultAimSensitivity);
  SetSoundVolume(DefaultSoundVolume);
  SetAutomaticReload(true);
  SetCameraShake(true);
  SetVibration(true);
  SetControlHints(true);
  Save();
}

void GamePreferences::ApplyRuntimeSettings() { Engine::World::Current().SetListenerVolume(SoundVolume()); }

void GamePreferences::Save() { Store().Save(); }

}  // namespace Harrowmark
