#pragma once
#include <string_view>

namespace Harrowmark {

// The player's settings and the terms acceptance, kept in the platform's preference store of
// the current world. Nothing is cached: every read goes to the store, so a value written by
// any means is seen at once. Writes change the store now and reach storage on Save.
//
// Booleans are stored as integers (1 true, 0 false) and read as true only when exactly 1.
// Floats are clamped on write, never on read.
class GamePreferences {
 public:
  static constexpr std::string_view TermsAcceptedKey = "TermsAccepted_v1";
  static constexpr std::string_view AimSensitivityKey = "AimSensitivity";
  static constexpr std::string_view SoundVolumeKey = "SoundVolume";
  static constexpr std::string_view AutomaticReloadKey = "AutomaticReload";
  static constexpr std::string_view CameraShakeKey = "CameraShake";
  static constexpr std::string_view VibrationKey = "Vibration";
  static constexpr std::string_view ControlHintsKey = "ControlHints";

  static constexpr float DefaultAimSensitivity = 1.0f;
  static constexpr float MinimumAimSensitivity = 0.45f;
  static constexpr float MaximumAimSensitivity = 2.0f;
  static constexpr float DefaultSoundVolume = 0.8f;

  GamePreferences() = delete;

  static bool TermsAccepted();
  static void SetTermsAccepted(bool value);
  static float AimSensitivity();
  static void SetAimSensitivity(float value);
  static float SoundVolume();
  // Also sets the global listener volume, so a moving slider is heard at once.
  static void SetSoundVolume(float value);
  static bool AutomaticReload();
  static void SetAutomaticReload(bool value);
  static bool CameraShake();
  static void SetCameraShake(bool value);
  static bool Vibration();
  static void SetVibration(bool value);
  static bool ControlHints();
  static void SetControlHints(bool value);

  // Every setting back to its default, then Save; the terms acceptance is kept.
  static void RestoreGameDefaults();
  static void ApplyRuntimeSettings();
  static void Save();

 private:
  static bool GetBool(std::string_view key, bool defaultValue);
  static void SetBool(std::string_view key, bool value);
};

}  // namespace Harrowmark
