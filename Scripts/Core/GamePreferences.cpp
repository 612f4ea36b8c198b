/*
 * Reads and writes the player's settings directly through the world's preference store and keeps
 * no copy here. Getters pass the store a default with each key, and setters change the store
 * without saving, so a caller that sets one value must call Save itself. Sound volume is the one
 * setting whose setter also acts on the running world.
 */
#include "Scripts/Core/GamePreferences.h"

#include <algorithm>

#include "Engine/Runtime/World.h"

namespace Harrowmark {

Engine::PreferenceStore& GamePreferences::Store() const { return world.GetPreferences(); }

bool GamePreferences::GetBool(std::string_view key, bool defaultValue) const {
  // Only an exact 1 is true: a stray 2 written by hand reads as off.
  return Store().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void GamePreferences::SetBool(std::string_view key, bool value) { Store().SetInt(key, value ? 1 : 0); }

bool GamePreferences::TermsAccepted() const { return GetBool(TermsAcceptedKey, false); }
void GamePreferences::SetTermsAccepted(bool value) { SetBool(TermsAcceptedKey, value); }

float GamePreferences::AimSensitivity() const { return Store().GetFloat(AimSensitivityKey, DefaultAimSensitivity); }

void GamePreferences::SetAimSensitivity(float value) {
  // With the limits 0.45 and 2.0, a request for 0.2 is stored as 0.45 and one for 5 as 2.0.
  Store().SetFloat(AimSensitivityKey, std::clamp(value, MinimumAimSensitivity, MaximumAimSensitivity));
}

float GamePreferences::SoundVolume() const { return Store().GetFloat(SoundVolumeKey, DefaultSoundVolume); }

void GamePreferences::SetSoundVolume(float value) {
  Store().SetFloat(SoundVolumeKey, std::clamp(value, 0.0f, 1.0f));
  // What the store holds is what plays, even if it refused the value.
  ApplyRuntimeSettings();
}

// The default given here and in the three getters below is repeated in RestoreGameDefaults; change
// both together.
bool GamePreferences::AutomaticReload() const { return GetBool(AutomaticReloadKey, true); }
void GamePreferences::SetAutomaticReload(bool value) { SetBool(AutomaticReloadKey, value); }
bool GamePreferences::CameraShake() const { return GetBool(CameraShakeKey, true); }
void GamePreferences::SetCameraShake(bool value) { SetBool(CameraShakeKey, value); }
bool GamePreferences::Vibration() const { return GetBool(VibrationKey, true); }
void GamePreferences::SetVibration(bool value) { SetBool(VibrationKey, value); }
bool GamePreferences::ControlHints() const { return GetBool(ControlHintsKey, true); }
void GamePreferences::SetControlHints(bool value) { SetBool(ControlHintsKey, value); }

// Going through the setters makes the restored volume audible at once, and the single Save at the
// end writes all six values together.
void GamePreferences::RestoreGameDefaults() {
  SetAimSensitivity(DefaultAimSensitivity);
  SetSoundVolume(DefaultSoundVolume);
  SetAutomaticReload(true);
  SetCameraShake(true);
  SetVibration(true);
  SetControlHints(true);
  Save();
}

void GamePreferences::ApplyRuntimeSettings() { world.SetListenerVolume(SoundVolume()); }

void GamePreferences::Save() { Store().Save(); }

}  // namespace Harrowmark
