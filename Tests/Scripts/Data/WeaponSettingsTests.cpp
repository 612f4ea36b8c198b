/*
 * Pins down the weapon record's numbers: the shot interval, the fast profile, the shipped asset
 * and the limits applied on load. The interval and profile tests work on a record built in memory,
 * while the other two go through the field description that loading and saving share. Whole
 * records are compared in their JSON form.
 */
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Resources/Resources.h"
#include "Scripts/Data/WeaponSettings.h"

namespace Harrowmark {
namespace {

// The interval is one over the rate, with the rate held to at least 0.1: 8 shots per second give
// 0.125 s, while 0.05, zero and negative rates give 10 s. NaN has to land on the floor too,
// although it compares false with any limit.
TEST(WeaponSettings, SecondsBetweenShotsFloorsTheRateAtOneTenth) {
  const struct {
    float shotsPerSecond;
    float expected;
  } cases[] = {
      {8.0f, 0.125f}, {10.0f, 0.1f}, {0.1f, 10.0f}, {0.05f, 10.0f}, {0.0f, 10.0f}, {-4.0f, 10.0f},
      {std::numeric_limits<float>::quiet_NaN(), 10.0f}, {-std::numeric_limits<float>::infinity(), 10.0f},
  };
  for (const auto& c : cases) {
    WeaponSettings settings;
    settings.shotsPerSecond = c.shotsPerSecond;
    EXPECT_FLOAT_EQ(settings.SecondsBetweenShots(), c.expected) << "shotsPerSecond " << c.shotsPerSecond;
  }
}

TEST(WeaponSettings, ApplyActionDefaultsSetsTheFastProfileOnly) {
  // The nine profile fields start at values unlike the profile's, so one that the call skips shows
  // up; the others must keep what is set here.
  WeaponSettings settings;
  settings.displayName = "Custom";
  settings.damagePerBullet = 3.0f;
  settings.reloadDuration = 4.0f;
  settings.startingSpreadDegrees = 1.5f;
  settings.verticalRecoilDegrees = 0.9f;
  settings.preparedImpactEffects = 7;
  settings.reloadAutomaticallyWhenEmpty = true;
  settings.shotsPerSecond = 2.0f;
  settings.magazineSize = 12;
  settings.startingReserveBullets = 5;
  settings.projectileSpeed = 20.0f;
  settings.projectileGravity = 1.0f;
  settings.maximumAimDistance = 30.0f;
  settings.projectileLifetime = 0.5f;
  settings.preparedProjectiles = 4;
  settings.maximumProjectiles = 4;

  settings.ApplyActionDefaults();

  EXPECT_FLOAT_EQ(settings.shotsPerSecond, 10.0f);
  EXPECT_EQ(settings.magazineSize, 100);
  EXPECT_EQ(settings.startingReserveBullets, 1000);
  EXPECT_FLOAT_EQ(settings.projectileSpeed, 85.0f);
  EXPECT_FLOAT_EQ(settings.projectileGravity, 9.81f);
  EXPECT_FLOAT_EQ(settings.maximumAimDistance, 240.0f);
  EXPECT_FLOAT_EQ(settings.projectileLifetime, 3.5f);
  EXPECT_EQ(settings.preparedProjectiles, 40);
  EXPECT_EQ(settings.maximumProjectiles, 80);

  EXPECT_EQ(settings.displayName, "Custom");
  EXPECT_FLOAT_EQ(settings.damagePerBullet, 3.0f);
  EXPECT_FLOAT_EQ(settings.reloadDuration, 4.0f);
  EXPECT_FLOAT_EQ(settings.startingSpreadDegrees, 1.5f);
  EXPECT_FLOAT_EQ(settings.verticalRecoilDegrees, 0.9f);
  EXPECT_EQ(settings.preparedImpactEffects, 7);
  EXPECT_TRUE(settings.reloadAutomaticallyWhenEmpty);
}

Engine::Json Written(WeaponSettings& settings) {
  Engine::Json json;
  Engine::JsonFieldWriter writer(json, nullptr);
  settings.DescribeFields(writer);
  return json;
}

TEST(WeaponSettings, ShippedAssetHoldsTheDefaults) {
  // The capture must exist before the load, so that whatever the load logs counts as a failure
  // below.
  Engine::LogCapture log;
  Engine::Resources resources(HARROWMARK_SOURCE_ASSETS);
  const auto shipped = resources.Load<WeaponSettings>("Settings/StandardMachineGunSettings");
  ASSERT_NE(shipped, nullptr);
  for (const Engine::LogEntry& entry : log.Entries()) ADD_FAILURE() << entry.message;

  WeaponSettings loaded = *shipped;
  WeaponSettings defaults;
  // Comparing the JSON covers each field the record describes, so a default that differs from the
  // asset's value fails here.
  EXPECT_EQ(Written(loaded), Written(defaults));
  EXPECT_FLOAT_EQ(shipped->SecondsBetweenShots(), 0.125f);
}

TEST(WeaponSettings, FileValuesOutsideThePoolLimitsAreClamped) {
  // The limits let prepared exceed maximum; the pool, not the record, reconciles them.
  const Engine::Json json = Engine::Json::parse(R"({"preparedProjectiles": 96, "maximumProjectiles": 2,
                                                    "preparedImpactEffects": 100, "shotsPerSecond": 0.05})");
  WeaponSettings settings;
  std::vector<std::string> errors, warnings;
  // Clamping is not an error: the load succeeds with one warning for each changed value, 2 to 4,
  // 100 to 48 and 0.05 to 0.1.
  ASSERT_TRUE(Engine::LoadSettingsFromJson(settings, json, "Gun.json", nullptr, errors, warnings));
  EXPECT_EQ(settings.preparedProjectiles, 96);
  EXPECT_EQ(settings.maximumProjectiles, 4);
  EXPECT_EQ(settings.preparedImpactEffects, 48);
  EXPECT_FLOAT_EQ(settings.shotsPerSecond, 0.1f);
  EXPECT_EQ(warnings.size(), 3u);
}

}  // namespace
}  // namespace Harrowmark
