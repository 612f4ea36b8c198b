/*
 * Checks how the base spends armour and health, restores them, regenerates and is lost. A case
 * makes a base, brings it to a known state with damage, and often attaches an event log only then,
 * so that the log holds just the events under test. Time moves in quarter-second frames, which
 * lets the cases stop exactly before or on the regeneration delay. The order of the logged lines
 * matters as much as their values.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Time.h"
#include "Engine/Runtime/StateDump.h"
#include "Scripts/Player/PlayerBase.h"
#include "Support/TestWorld.h"

namespace {

// Quarter-second frames keep game time exact in binary floats.
constexpr float Step = 0.25f;

// Every event the base raises, in order, as text: "armor 40/100", "health 90/100", "lost".
struct EventLog {
  // The handlers keep a pointer to this log, so it must stay at its address for as long as the
  // base can raise events.
  explicit EventLog(Harrowmark::PlayerBase& base) {
    base.ArmorChanged.Subscribe([this](float c, float m) { Add("armor", c, m); });
    base.HealthChanged.Subscribe([this](float c, float m) { Add("health", c, m); });
    base.BaseLost.Subscribe([this] { lines.push_back("lost"); });
  }
  void Add(const char* what, float current, float maximum) { lines.push_back(Line(what, current, maximum)); }
  // std::to_string writes six decimals, so 40 of 100 becomes "armor 40.000000/100.000000".
  // Expected lines are built here too, so both sides get the same format.
  static std::string Line(const char* what, float current, float maximum) {
    return std::string(what) + " " + std::to_string(current) + "/" + std::to_string(maximum);
  }
  std::vector<std::string> lines;
};

// The fixture has the same name as the class it tests, which is why the class is written with its
// namespace throughout.
struct PlayerBase : ::testing::Test {
  Harrowmark::PlayerBase& MakeBase() {
    Engine::SceneObject& o = w.GetScene().CreateObject("PlayerBase");
    return *o.AddComponent<Harrowmark::PlayerBase>();
  }
  TestSupport::TestWorld w;
};

}  // namespace

TEST_F(PlayerBase, StartsFullWithDefaults) {
  Harrowmark::PlayerBase& base = MakeBase();
  EXPECT_EQ(base.CurrentArmor(), 100.0f);
  EXPECT_EQ(base.CurrentHealth(), 100.0f);
  EXPECT_EQ(base.healthRegenerationDelay, 7.0f);
  EXPECT_EQ(base.healthRegenerationPerSecond, 3.0f);
  EXPECT_TRUE(base.IsOperational());
}

TEST_F(PlayerBase, ArmourAbsorbsFirstAndTheRestReachesHealth) {
  Harrowmark::PlayerBase& base = MakeBase();
  base.TakeDamage(80.0f);  // armour 20
  EventLog events(base);
  // Armour takes 20 of the 30 and health the other 10, so 100 becomes 90. The armour event comes
  // first.
  base.TakeDamage(30.0f);
  EXPECT_EQ(base.CurrentArmor(), 0.0f);
  EXPECT_EQ(base.CurrentHealth(), 90.0f);
  EXPECT_EQ(events.lines,
            (std::vector<std::string>{EventLog::Line("armor", 0, 100), EventLog::Line("health", 90, 100)}));
}

TEST_F(PlayerBase, EmptyArmourPassesEverythingToHealth) {
  Harrowmark::PlayerBase& base = MakeBase();
  base.TakeDamage(100.0f);
  EventLog events(base);
  base.TakeDamage(15.0f);
  EXPECT_EQ(base.CurrentHealth(), 85.0f);
  // Armour was already 0 and does not change, so it raises no event.
  EXPECT_EQ(events.lines, (std::vector<std::string>{EventLog::Line("health", 85, 100)}));
}

TEST_F(PlayerBase, HitSwallowedByArmourStillDelaysRegeneration) {
  Harrowmark::PlayerBase& base = MakeBase();
  base.TakeDamage(150.0f);  // armour 0, health 50 at game time 0
  w.Frames(24, Step);       // 6 s
  // The armour is refilled so that the next hit of 10 is absorbed whole: 50 becomes 40 and health
  // is not touched.
  base.RestoreArmor(50.0f);
  EventLog events(base);
  base.TakeDamage(10.0f);
  EXPECT_EQ(base.CurrentArmor(), 40.0f);
  EXPECT_EQ(events.lines, (std::vector<std::string>{EventLog::Line("armor", 40, 100)}));

  // 12 s after the first hit but only 6 s after the second: no regeneration yet.
  w.Frames(24, Step);
  EXPECT_EQ(base.CurrentHealth(), 50.0f);
  w.Frames(6, Step);  // 7.5 s after the second hit
  EXPECT_GT(base.CurrentHealth(), 50.0f);
}

TEST_F(PlayerBase, LosingTheBaseRaisesBaseLostOnceAndIgnoresFurtherHits) {
  Harrowmark::PlayerBase& base = MakeBase();
  base.TakeDamage(195.0f);  // armour 0, health 5
  EventLog events(base);
  // 80 against the remaining 5 stops at 0 instead of going to -75, and the health event comes
  // before the loss.
  base.TakeDamage(80.0f);
  EXPECT_EQ(base.CurrentHealth(), 0.0f);
  EXPECT_FALSE(base.IsOperational());
  EXPECT_EQ(events.lines, (std::vector<std::string>{EventLog::Line("health", 0, 100), "lost"}));

  events.lines.clear();
  base.TakeDamage(10.0f);
  // Restoring health does not bring a lost base back. ResetForNewGame does, as a later case shows.
  base.RestoreHealth(50.0f);
  w.Frames(60, Step);  // long past the regeneration delay
  EXPECT_EQ(base.CurrentHealth(), 0.0f);
  EXPECT_TRUE(events.lines.empty());

  // Armour still takes rewards on a lost base.
  base.RestoreArmor(10.0f);
  EXPECT_EQ(events.lines, (std::vector<std::string>{EventLog::Line("armor", 10, 100)}));
}

TEST_F(PlayerBase, HealthRegeneratesAfterTheDelayUntilFullButArmourNever) {
  Harrowmark::PlayerBase& base = MakeBase();
  base.TakeDamage(150.0f);  // armour 0, health 50 at game time 0
  int healthEvents = 0;
  base.HealthChanged.Subscribe([&](float, float) { ++healthEvents; });

  // 27 frames of 0.25 s end one frame short of the 7 s delay.
  w.Frames(27, Step);  // 6.75 s
  EXPECT_EQ(base.CurrentHealth(), 50.0f);
  EXPECT_EQ(healthEvents, 0);
  w.Frames(5, Step);  // frames at 7, 7.25, 7.5, 7.75, 8 s each restore 3 x 0.25
  // Five frames of 0.75 each: 50 + 3.75 = 53.75, with one event per frame.
  EXPECT_FLOAT_EQ(base.CurrentHealth(), 53.75f);
  EXPECT_EQ(healthEvents, 5);

  // The missing 46.25 take about 15.4 s at 3 per second, so the 25 s run well past full and would
  // show an overshoot.
  w.Frames(100, Step);  // 25 s more: enough to fill and then some
  EXPECT_EQ(base.CurrentHealth(), 100.0f);
  EXPECT_EQ(base.CurrentArmor(), 0.0f);
  int eventsAtFull = healthEvents;
  // At full health regeneration is silent, unlike RestoreHealth, which raises its event even when
  // nothing is added.
  w.Frames(8, Step);
  EXPECT_EQ(healthEvents, eventsAtFull);
}

TEST_F(PlayerBase, RegenerationIsFrozenWhileTimeStands) {
  Harrowmark::PlayerBase& base = MakeBase();
  base.TakeDamage(150.0f);
  w.Frames(32, Step);  // 8 s: regenerating
  float before = base.CurrentHealth();
  ASSERT_GT(before, 50.0f);
  // Frames go on while the scale is 0, but game time does not, and regeneration counts game time.
  w.world.GetTime().SetTimeScale(0.0f);
  w.Frames(40, Step);
  EXPECT_EQ(base.CurrentHealth(), before);
  w.world.GetTime().SetTimeScale(1.0f);
  w.Frames(4, Step);
  // Four frames restore 4 x 0.75 = 3 straight away: the pause neither adds health nor starts the
  // delay again.
  EXPECT_FLOAT_EQ(base.CurrentHealth(), before + 3.0f);
}

TEST_F(PlayerBase, RestoresClampAtTheMaximumAndStillRaise) {
  Harrowmark::PlayerBase& base = MakeBase();
  // The base is full here, so both restores change nothing and still report the current values.
  EventLog events(base);
  base.RestoreArmor(10.0f);
  base.RestoreHealth(10.0f);
  EXPECT_EQ(events.lines,
            (std::vector<std::string>{EventLog::Line("armor", 100, 100), EventLog::Line("health", 100, 100)}));

  base.TakeDamage(130.0f);  // armour 0, health 70
  events.lines.clear();
  base.RestoreArmor(35.0f);
  // 70 + 45 would be 115; health stops at 100, and the event carries the clamped value.
  base.RestoreHealth(45.0f);
  EXPECT_EQ(events.lines,
            (std::vector<std::string>{EventLog::Line("armor", 35, 100), EventLog::Line("health", 100, 100)}));
}

TEST_F(PlayerBase, NonPositiveAndNaNAmountsAreIgnoredByEveryOperation) {
  Harrowmark::PlayerBase& base = MakeBase();
  base.TakeDamage(130.0f);  // armour 0, health 70
  base.RestoreArmor(40.0f);
  // One second passes between the real hit and the ignored ones, so that the check at the end can
  // tell which of them the delay counts from.
  w.Frames(4, Step);
  EventLog events(base);
  // Neither empty nor full, so a NaN taken for damage or for a restore would show.
  for (float amount : {0.0f, -5.0f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    base.TakeDamage(amount);
    base.RestoreArmor(amount);
    base.RestoreHealth(amount);
  }
  EXPECT_EQ(base.CurrentArmor(), 40.0f);
  EXPECT_EQ(base.CurrentHealth(), 70.0f);
  EXPECT_TRUE(events.lines.empty());
  // An ignored hit does not restart the quiet time: regeneration starts 7 s after the real hit.
  w.Frames(24, Step);
  // This is 7 s after the real hit but only 6 s after the ignored amounts. Had one of those
  // restarted the delay, health would still be 70.
  EXPECT_GT(base.CurrentHealth(), 70.0f);
}

// Infinity minus infinity is NaN, and NaN equals nothing, so the exact comparisons here also catch
// a value spoiled on the way.
TEST_F(PlayerBase, InfiniteAmountsSaturateWithoutCorruptingTheValues) {
  constexpr float Infinity = std::numeric_limits<float>::infinity();
  Harrowmark::PlayerBase& base = MakeBase();
  base.TakeDamage(130.0f);  // armour 0, health 70
  base.RestoreArmor(Infinity);
  base.RestoreHealth(Infinity);
  EXPECT_EQ(base.CurrentArmor(), 100.0f);
  EXPECT_EQ(base.CurrentHealth(), 100.0f);

  EventLog events(base);
  // 100 of armour leaves the rest of the hit infinite, and health has to stop at 0 rather than at
  // minus infinity.
  base.TakeDamage(Infinity);
  EXPECT_EQ(base.CurrentArmor(), 0.0f);
  EXPECT_EQ(base.CurrentHealth(), 0.0f);
  EXPECT_EQ(events.lines.back(), "lost");
}

TEST_F(PlayerBase, ResetRefillsRaisesArmourThenHealthAndRearmsBaseLost) {
  Harrowmark::PlayerBase& base = MakeBase();
  int lost = 0;
  base.BaseLost.Subscribe([&] { ++lost; });
  base.TakeDamage(500.0f);
  w.Frames(8, Step);  // 2 s
  // Attached after the loss, so the log holds the events of the reset alone.
  EventLog events(base);
  base.ResetForNewGame();
  EXPECT_EQ(events.lines,
            (std::vector<std::string>{EventLog::Line("armor", 100, 100), EventLog::Line("health", 100, 100)}));
  EXPECT_TRUE(base.IsOperational());

  base.TakeDamage(500.0f);
  // One loss before the reset and one after it. Without rearming, the count would stay at 1.
  EXPECT_EQ(lost, 2);
}

TEST_F(PlayerBase, SettingsBelowTheirMinimumsAreRaisedOnCreation) {
  Engine::SceneObject& o = w.GetScene().CreateObject("PlayerBase");
  // While the object is inactive the component has not started, so the fields can be set to bad
  // values first. Activating it is what runs the correction.
  o.SetActive(false);
  auto* base = o.AddComponent<Harrowmark::PlayerBase>();
  base->maximumArmor = 0.0f;
  base->maximumHealth = -20.0f;
  base->healthRegenerationDelay = -1.0f;
  base->healthRegenerationPerSecond = -3.0f;
  o.SetActive(true);
  // Both maximums are raised to 1, and the current values start from the corrected maximums. The
  // delay and the rate only have to be at least 0.
  EXPECT_EQ(base->CurrentArmor(), 1.0f);
  EXPECT_EQ(base->MaximumArmor(), 1.0f);
  EXPECT_EQ(base->CurrentHealth(), 1.0f);
  EXPECT_EQ(base->healthRegenerationDelay, 0.0f);
  EXPECT_EQ(base->healthRegenerationPerSecond, 0.0f);
}

TEST_F(PlayerBase, StateDumpShowsArmourAndHealth) {
  Harrowmark::PlayerBase& base = MakeBase();
  base.TakeDamage(130.0f);
  Engine::Json dump = Engine::DumpObject(base.Object(), &w.world.GetResources());
  // The base is the only component on the object, hence index 0. Names with a capital are values
  // read from the running base, while maximumArmor is its setting.
  const Engine::Json& fields = dump["components"][0]["fields"];
  EXPECT_EQ(fields["CurrentArmor"], 0.0);
  EXPECT_EQ(fields["CurrentHealth"], 70.0);
  EXPECT_EQ(fields["MaximumHealth"], 100.0);
  EXPECT_EQ(fields["IsOperational"], true);
  EXPECT_EQ(fields["maximumArmor"], 100.0);
}
