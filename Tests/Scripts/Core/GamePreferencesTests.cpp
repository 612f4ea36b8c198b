/*
 * Checks how player settings pass between GamePreferences, the world's preference store and the
 * storage behind that store. The fixture tests write on one side and read on the other, so key
 * names, stored types and clamping are pinned as well as the round trip. The two plain tests at
 * the end look past the store: one counts writes to the backing storage, the other opens a second
 * world on the same file. A shared table drives the checks common to the boolean settings.
 */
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
  // Must stay above prefs: members are built in declaration order, and prefs takes w.world in its
  // initialiser.
  TestSupport::TestWorld w;
  GamePreferences prefs{w.world};
};

// A boolean preference as its key, its default and its two accessors.
struct BoolPreference {
  std::string_view key;
  bool defaultValue;
  // Called as (prefs.*p.get)(); the outer parentheses are needed because a call binds tighter than
  // .*.
  bool (GamePreferences::*get)() const;
  void (GamePreferences::*set)(bool);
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
  EXPECT_EQ(prefs.AimSensitivity(), 1.0f);
  EXPECT_EQ(prefs.SoundVolume(), 0.8f);
  for (const BoolPreference& p : BoolPreferences) {
    EXPECT_EQ((prefs.*p.get)(), p.defaultValue) << p.key;
    // Checked after the getter has run, so a getter that stored its own default would be caught
    // here.
    EXPECT_FALSE(Store().HasKey(p.key)) << p.key;
  }
  EXPECT_FALSE(Store().HasKey("AimSensitivity"));
  EXPECT_FALSE(Store().HasKey("SoundVolume"));
}

TEST_F(GamePreferencesTest, BooleansAreStoredAsOneOrZeroAndOnlyOneReadsTrue) {
  for (const BoolPreference& p : BoolPreferences) {
    (prefs.*p.set)(true);
    // The fallback of -1 is neither stored form, so a missing key cannot pass for a 0 or a 1.
    EXPECT_EQ(Store().GetInt(p.key, -1), 1) << p.key;
    EXPECT_TRUE((prefs.*p.get)()) << p.key;
    (prefs.*p.set)(false);
    EXPECT_EQ(Store().GetInt(p.key, -1), 0) << p.key;
    EXPECT_FALSE((prefs.*p.get)()) << p.key;
    // Anything but exactly 1, put there by other means, reads as off.
    Store().SetInt(p.key, 2);
    EXPECT_FALSE((prefs.*p.get)()) << p.key;
    Store().SetInt(p.key, -1);
    EXPECT_FALSE((prefs.*p.get)()) << p.key;
  }
}

TEST_F(GamePreferencesTest, SensitivityIsClampedOnWriteOnly) {
  struct Case {
    float written;
    float stored;
  };
  // 3.0 is held at the upper bound 2.0, 0.1 and -4.0 are raised to 0.45, while 1.3 and the bound
  // 2.0 itself pass unchanged.
  for (Case c : {Case{3.0f, 2.0f}, Case{0.1f, 0.45f}, Case{-4.0f, 0.45f}, Case{1.3f, 1.3f}, Case{2.0f, 2.0f}}) {
    prefs.SetAimSensitivity(c.written);
    EXPECT_EQ(Store().GetFloat("AimSensitivity", -1.0f), c.stored) << c.written;
    EXPECT_EQ(prefs.AimSensitivity(), c.stored) << c.written;
  }
  // Bypasses the setter: the getter hands back 5.0 although a write through SetAimSensitivity
  // would have stored 2.0.
  Store().SetFloat("AimSensitivity", 5.0f);
  EXPECT_EQ(prefs.AimSensitivity(), 5.0f);
}

TEST_F(GamePreferencesTest, SoundVolumeIsClampedAndHeardAtOnce) {
  prefs.SetSoundVolume(1.5f);
  EXPECT_EQ(Store().GetFloat("SoundVolume", -1.0f), 1.0f);
  // Holds without a call to ApplyRuntimeSettings, so the setter itself must pass the clamped value
  // on.
  EXPECT_EQ(w.world.ListenerVolume(), 1.0f);
  prefs.SetSoundVolume(0.25f);
  EXPECT_EQ(Store().GetFloat("SoundVolume", -1.0f), 0.25f);
  EXPECT_EQ(w.world.ListenerVolume(), 0.25f);
  prefs.SetSoundVolume(-3.0f);
  EXPECT_EQ(Store().GetFloat("SoundVolume", -1.0f), 0.0f);
  EXPECT_EQ(w.world.ListenerVolume(), 0.0f);
}

TEST_F(GamePreferencesTest, ApplyRuntimeSettingsUsesTheStoredVolumeAsItIs) {
  Store().SetFloat("SoundVolume", 0.3f);
  // Shows that a raw store write does not reach the listener, so the match below can only come
  // from ApplyRuntimeSettings.
  EXPECT_NE(w.world.ListenerVolume(), 0.3f);
  prefs.ApplyRuntimeSettings();
  EXPECT_EQ(w.world.ListenerVolume(), 0.3f);
  Store().DeleteKey("SoundVolume");
  prefs.ApplyRuntimeSettings();
  EXPECT_EQ(w.world.ListenerVolume(), 0.8f);
}

TEST(GamePreferences, RestoringDefaultsKeepsTheTermsAndFlushes) {
  TestSupport::TestWorld w;
  Engine::World& world = w.world;
  GamePreferences prefs(world);
  Engine::MemoryPreferenceStorage& written = w.Storage();

  prefs.SetTermsAccepted(true);
  prefs.SetAimSensitivity(1.7f);
  prefs.SetSoundVolume(0.1f);
  // Skips the terms, whose default is false, so they keep the true set above while the other four
  // are switched away from their defaults.
  for (const BoolPreference& p : BoolPreferences)
    if (p.defaultValue) (prefs.*p.set)(false);
  EXPECT_EQ(written.WriteCount(), 0) << "writing a preference must not flush";

  prefs.RestoreGameDefaults();
  EXPECT_TRUE(prefs.TermsAccepted());
  EXPECT_EQ(prefs.AimSensitivity(), 1.0f);
  EXPECT_EQ(prefs.SoundVolume(), 0.8f);
  EXPECT_EQ(world.ListenerVolume(), 0.8f);
  // The terms are expected to be true against their default of false; the other booleans must be
  // back at theirs.
  for (const BoolPreference& p : BoolPreferences) EXPECT_EQ((prefs.*p.get)(), p.key == "TermsAccepted_v1" || p.defaultValue);
  EXPECT_EQ(written.WriteCount(), 1);
  EXPECT_EQ(written.Contents(), world.GetPreferences().Serialize());
}

TEST(GamePreferences, OnlySavedSettingsSurviveARestart) {
  TestSupport::TempFolder tmp;
  // Both worlds are built from this, so they open the same file; tmp is declared first and
  // outlives them.
  auto options = [&tmp] {
    Engine::WorldOptions o;
    o.preferencesFile = tmp.path / "preferences.json";
    return o;
  };
  Engine::LogCapture log;
  {
    // The inner scope ends the first world before the second opens the file. Destroying it must
    // not flush either, or the late ControlHints change would be found below.
    Engine::World first(options());
    GamePreferences prefs(first);
    prefs.SetVibration(false);
    prefs.SetAimSensitivity(1.5f);
    prefs.Save();
    // Changed after the last flush, then the application is killed.
    prefs.SetControlHints(false);
  }
  Engine::World second(options());
  GamePreferences prefs(second);
  EXPECT_FALSE(prefs.Vibration());
  EXPECT_EQ(prefs.AimSensitivity(), 1.5f);
  EXPECT_TRUE(prefs.ControlHints());
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}
