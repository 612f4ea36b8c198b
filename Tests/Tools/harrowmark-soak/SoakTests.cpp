#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Scripts/Core/GameState.h"
#include "Support/TestWorld.h"
#include "Tools/harrowmark-soak/Soak.h"

namespace {

// A few game minutes of the endless run: the long run is the same code for hours.
TEST(Soak, ShortEndlessRunOnDisarmedAssetsStaysWithinItsBounds) {
  TestSupport::TempFolder folder;
  const auto assets = folder.path / "Assets";
  std::string error;
  ASSERT_TRUE(Harrowmark::MakeHarmlessAssets(HARROWMARK_SOURCE_ASSETS, assets, error)) << error;
  // The copy is disarmed, the shipped file untouched.
  auto units = nlohmann::json::parse(std::ifstream(assets / "Settings/GameBalanceSettings.json"))["enemyUnits"];
  ASSERT_EQ(units.size(), 9u);
  for (const auto& unit : units) EXPECT_EQ(unit["attackDamage"], 0.0);
  auto shipped = nlohmann::json::parse(std::ifstream(std::string(HARROWMARK_SOURCE_ASSETS) + "/Settings/GameBalanceSettings.json"));
  EXPECT_EQ(shipped["enemyUnits"][1]["attackDamage"], 15.0);
  // The copy's gun never runs dry: with the shipped 1,000 bullets the battle froze after about
  // four game hours. Its other settings stay as shipped.
  auto weapon = nlohmann::json::parse(std::ifstream(assets / "Settings/StandardMachineGunSettings.json"));
  EXPECT_GE(weapon["startingReserveBullets"].get<long long>(), 8LL * 3600 * 48);
  EXPECT_EQ(weapon["magazineSize"], 100);
  auto shippedWeapon =
      nlohmann::json::parse(std::ifstream(std::string(HARROWMARK_SOURCE_ASSETS) + "/Settings/StandardMachineGunSettings.json"));
  EXPECT_EQ(shippedWeapon["startingReserveBullets"], 1000);

  Harrowmark::SoakOptions options;
  options.assets = assets;
  options.hours = 4.0 / 60.0;
  Harrowmark::SoakResult result = Harrowmark::RunSoak(options, {});
  EXPECT_EQ(result.problem, "");
  ASSERT_EQ(result.samples.size(), 4u);
  EXPECT_NEAR(result.hoursSimulated, 4.0 / 60.0, 1e-6);
  for (const auto& s : result.samples) {
    EXPECT_GT(s.residentKiB, 0);
    EXPECT_EQ(s.playerShotCap, 56u);
    EXPECT_LE(s.playerShots, s.playerShotCap);
    EXPECT_TRUE(s.positionsFinite);
    EXPECT_EQ(s.state, static_cast<int>(Harrowmark::GameState::Playing));
  }
  // The autoplayer gets through the first phase in these minutes.
  EXPECT_GT(result.samples.back().phase, 1);
  EXPECT_GT(result.samples.back().kills, result.samples.front().kills);
}

// Kills and the phase must each move within every stall window; a frozen battle fails by name.
TEST(Soak, ABattleWhoseKillsOrPhaseStandStillForAnHourFails) {
  struct Case {
    const char* name;
    int killsFrozenFrom;  // minute from which kills stop, or -1
    int phaseFrozenFrom;  // minute from which the phase stops, or -1
    const char* expected;  // "" for a pass
  };
  const Case cases[] = {
      {"moving", -1, -1, ""},
      {"kills stop", 100, -1, "no kill for 60 game minutes (kills stayed at 1000 since minute 100)"},
      {"phase stops", -1, 90, "the phase stayed at 11 for 60 game minutes (since minute 90)"},
      {"both stop late", 170, 170, ""},  // still less than an hour by the last sample
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harrowmark::ProgressWatch watch(60.0);
    std::string problem;
    for (int minute = 1; minute <= 220 && problem.empty(); ++minute) {
      Harrowmark::SoakSample s;
      s.minutes = minute;
      s.kills = 10 * (c.killsFrozenFrom < 0 ? minute : std::min(minute, c.killsFrozenFrom));
      s.phase = (c.phaseFrozenFrom < 0 ? minute : std::min(minute, c.phaseFrozenFrom)) / 9 + 1;
      problem = watch.Check(s);
    }
    EXPECT_EQ(problem, c.expected);
  }
}

TEST(Soak, FlatnessIsJudgedAfterTheFirstPhase) {
  std::vector<Harrowmark::SoakSample> samples(12);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i].phase = i < 4 ? 1 : 2;
    samples[i].residentKiB = i < 4 ? 1000 : 9000;  // the first phase may grow; the rest is flat
    samples[i].objects = 300;
  }
  EXPECT_EQ(Harrowmark::CheckFlat(samples, 100, 10), "");
  samples.back().residentKiB = 9200;
  samples.back().objects = 320;
  EXPECT_EQ(Harrowmark::CheckFlat(samples, 100, 10),
            "resident memory grew from 9000 KiB to 9200 KiB; objects grew from 300 to 320; ");
  EXPECT_EQ(Harrowmark::CheckFlat(std::vector<Harrowmark::SoakSample>(3), 100, 10),
            "too few samples after the first phase to judge");
}

}  // namespace
