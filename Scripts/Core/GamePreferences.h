#pragma once
#include <string_view>

namespace Engine {
class PreferenceStore;
class World;
}  // namespace Engine

namespace Harrowmark {

// The player's settings and the terms acceptance, kept in the preference store of one world:
// a light view made on the spot, `GamePreferences(GetWorld()).AimSensitivity()`. Nothing is cached: every read goes to the store, so a value written by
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

  explicit GamePreferences(Engine::World& owner) : world(owner) {}

  bool TermsAccepted() const;
  void SetTermsAccepted(bool value);
  float AimSensitivity() const;
  void SetAimSensitivity(float value);
  float SoundVolume() const;
  // Also sets the global listener volume, so a moving slider is heard at once.
  void SetSoundVolume(float value);
  bool AutomaticReload() const;
  void SetAutomaticReload(bool value);
  bool CameraShake() const;
  void SetCameraShake(bool value);
  bool Vibration() const;
  void SetVibration(bool value);
  bool ControlHints() const;
  void SetControlHints(bool value);

  // Every setting back to its default, then Save; the terms acceptance is kept.
  void RestoreGameDefaults();
  void ApplyRuntimeSettings();
  void Save();

 private:
  Engine::PreferenceStore& Store() const;
  bool GetBool(std::string_view key, bool defaultValue) const;
  void SetBool(std::string_view key, bool value);

  Engine::World& world;
};

}  // namespace Harrowmark
