#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GamePreferences.h"
#include "Support/TestWorld.h"

using Harrowmark::GamePreferences;

namespace {

struct GamePreferencesTest : ::testing::Test {
  Engine::PreferenceStore& Store() { return w.world.GetPreferences(); }
  TestSupport::TestWorld w;
};

// A boolean preference as its key, its default and its two accessors.
struct BoolPreference {
  std::string_view key;
  bool defaultValue;
  bool (*get)();
  void (*set)(bool);
};

const BoolPreference BoolPreferences[] = {
    {"TermsAccepted_v1", false, &GamePreferences::TermsAccepted, &GamePreferences::SetTermsAccepted},
    {"AutomaticReload", true, &GamePreferences::AutomaticReload, &GamePreferences::SetAutomaticReload},
    {"CameraShake", true, &GamePreferences::CameraShake, &GamePreferences::SetCameraShake},
    {"Vibration", true, &GamePreferences::Vibration, &GamePreferences::SetVibration},
    {"ControlHints", true, &GamePreferences::ControlHints, &GamePreferences::SetControlHints},
};

}  // namespace

TEST_F(GamePreferencesTest, FirstStartReadsEveryDefaultWithoutWriting) {
  EXPECT_EQ(GamePreferences::AimSensitivity(), 1.0f);
  EXPECT_EQ(GamePreferences::SoundVolume(), 0.8f);
  for (const BoolPreference& p : BoolPreferences) {
    EXPECT_EQ(p.get(), p.defaultValue) << p.key;
    EXPECT_FALSE(Store().HasKey(p.key)) << p.key;
  }
  EXPECT_FALSE(Store().HasKey("AimSensitivity"));
  EXPECT_FALSE(Store().HasKey("SoundVolume"));
}

TEST_F(GamePreferencesTest, BooleansAreStoredAsOneOrZeroAndOnlyOneReadsTrue) {
  for (const BoolPreference& p : BoolPreferences) {
    p.set(true);
    EXPECT_EQ(Store().GetInt(p.key, -1), 1) << p.key;
    EXPECT_TRUE(p.get()) << p.key;
    p.set(false);
    EXPECT_EQ(Store().GetInt(p.key, -1), 0) << p.key;
    EXPECT_FALSE(p.get()) << p.key;
    // Anything but exactly 1, put there by other means, reads as off.
    Store().SetInt(p.key, 2);
    EXPECT_FALSE(p.get()) << p.key;
    Store().SetInt(p.key, -1);
    EXPECT_FALSE(p.get()) << p.key;
  }
}

TEST_F(GamePreferencesTest, SensitivityIsClampedOnWriteOnly) {
  struct Case {
    float written;
    float stored;
  };
  for (Case c : {Case{3.0f, 2.0f}, Case{0.1f, 0.45f}, Case{-4.0f, 0.45f}, Case{1.3f, 1.3f}, Case{2.0f, 2.0f}}) {
    GamePreferences::SetAimSensitivity(c.written);
    EXPECT_EQ(Store().GetFloat("AimSensitivity", -1.0f), c.stored) << c.written;
    EXPECT_EQ(GamePreferences::AimSensitivity(), c.stored) << c.written;
  }
  Store().SetFloat("AimSensitivity", 5.0f);
  EXPECT_EQ(GamePreferences::AimSensitivity(), 5.0f);
}

TEST_F(GamePreferencesTest, SoundVolumeIsClampedAndHeardAtOnce) {
  GamePreferences::SetSoundVolume(1.5f);
  EXPECT_EQ(Store().GetFloat("SoundVolume", -1.0f), 1.0f);
  EXPECT_EQ(w.world.ListenerVolume(), 1.0f);
  GamePreferences::SetSoundVolume(0.25f);
  EXPECT_EQ(Store().GetFloat("SoundVolume", -1.0f), 0.25f);
  EXPECT_EQ(w.world.ListenerVolume(), 0.25f);
  GamePreferences::SetSoundVolume(-3.0f);
  EXPECT_EQ(Store().GetFloat("SoundVolume", -1.0f), 0.0f);
  EXPECT_EQ(w.world.ListenerVolume(), 0.0f);
}

TEST_F(GamePreferencesTest, ApplyRuntimeSettingsUsesTheStoredVolumeAsItIs) {
  Store().SetFloat("SoundVolume", 0.3f);
  EXPECT_NE(w.world.ListenerVolume(), 0.3f);
  GamePreferences::ApplyRuntimeSettings();
  EXPECT_EQ(w.world.ListenerVolume(), 0.3f);
  Store().DeleteKey("SoundVolume");
  GamePreferences::ApplyRuntimeSettings();
  EXPECT_EQ(w.world.ListenerVolume(), 0.8f);
}

TEST(GamePreferences, RestoringDefaultsKeepsTheTermsAndFlushes) {
  TestSupport::TestWorld w;
  Engine::World& world = w.world;
  Engine::MemoryPreferenceStorage& written = w.Storage();

  GamePreferences::SetTermsAccepted(true);
  GamePreferences::SetAimSensitivity(1.7f);
  GamePreferences::SetSoundVolume(0.1f);
  for (const BoolPreference& p : BoolPreferences)
    if (p.defaultValue) p.set(false);
  EXPECT_EQ(written.WriteCount(), 0) << "writing a preference must not flush";

  GamePreferences::RestoreGameDefaults();
  EXPECT_TRUE(GamePreferences::TermsAccepted());
  EXPECT_EQ(GamePreferences::AimSensitivity(), 1.0f);
  EXPECT_EQ(GamePreferences::SoundVolume(), 0.8f);
  EXPECT_EQ(world.ListenerVolume(), 0.8f);
  for (const BoolPreference& p : BoolPreferences) EXPECT_EQ(p.get(), p.key == "TermsAccepted_v1" || p.defaultValue);
  EXPECT_EQ(written.WriteCount(), 1);
  EXPECT_EQ(written.Contents(), world.GetPreferences().Serialize());
}

TEST(GamePreferences, OnlySavedSettingsSurviveARestart) {
  TestSupport::TempFolder tmp;
  auto options = [&tmp] {
    Engine::WorldOptions o;
    o.preferencesFile = tmp.path / "preferences.json";
    return o;
  };
  Engine::LogCapture log;
  {
    Engine::World first(options());
    GamePreferences::SetVibration(false);
    GamePreferences::SetAimSensitivity(1.5f);
    GamePreferences::Save();
    // Changed after the last flush, then the application is killed.
    GamePreferences::SetControlHints(false);
  }
  Engine::World second(options());
  EXPECT_FALSE(GamePreferences::Vibration());
  EXPECT_EQ(GamePreferences::AimSensitivity(), 1.5f);
  EXPECT_TRUE(GamePreferences::ControlHints());
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}
