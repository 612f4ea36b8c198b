/*
 * Checks how a world is built from an application's description and one run's settings, how a game
 * is started in it, and how option text becomes values. Worlds come from MakeWorld with their
 * preferences kept in memory, and StartGame then works on a world that already exists. The scenes
 * asked for do not exist, so the install step and the error text can be seen without a scene
 * loading. The option readers need no world: they take text, return a bool and fill either the
 * value or the message.
 */
#include "Engine/Runtime/GameHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/World.h"

using namespace Engine;

namespace {

// The StartGame test gets its load error from firstScene, which must stay a name that matches no
// scene.
ApplicationInfo Application() {
  return {.programName = "host-test",
          .version = "4.5.6",
          .preferencesFolder = "host-test",
          .defaultAssets = HARROWMARK_SOURCE_ASSETS,
          .firstScene = "NoSuchScene"};
}

}  // namespace

TEST(GameHost, TheWorldTakesTheApplicationsNamesAndTheRunsSettings) {
  const ApplicationInfo app = Application();
  auto a = MakeWorld(app, {.preferenceStorage = std::make_unique<MemoryPreferenceStorage>(),
                           .screenWidth = 800,
                           .screenHeight = 600,
                           .seed = 99});
  // This one gives no screen size and has the seed in common with the first, so the equal draws
  // below rest on the seed.
  auto b = MakeWorld(app, {.preferenceStorage = std::make_unique<MemoryPreferenceStorage>(), .seed = 99});
  EXPECT_EQ(a->GetDevice().ApplicationVersion(), "4.5.6");
  EXPECT_EQ(a->GetResources().Root(), std::filesystem::path(HARROWMARK_SOURCE_ASSETS)) << "the default resource root";
  EXPECT_EQ(a->GetDevice().ScreenWidth(), 800);
  EXPECT_EQ(a->GetDevice().ScreenHeight(), 600);
  EXPECT_EQ(a->GetRandom().NextBits(), b->GetRandom().NextBits()) << "the same seed, the same draws";

  auto other = MakeWorld(app, {.assets = "Elsewhere", .preferenceStorage = std::make_unique<MemoryPreferenceStorage>()});
  EXPECT_EQ(other->GetResources().Root(), std::filesystem::path("Elsewhere")) << "--assets wins over the default";
}

TEST(GameHost, StartingInstallsTheGameAndNamesASceneThatCannotLoad) {
  const ApplicationInfo app = Application();
  LogCapture log;
  auto world = MakeWorld(app, {.preferenceStorage = std::make_unique<MemoryPreferenceStorage>()});
  int installs = 0;
  std::string error;
  EXPECT_FALSE(StartGame(*world, app, [&](World&) { ++installs; }, {}, error));
  EXPECT_EQ(installs, 1) << "installed before the scene loads";
  EXPECT_EQ(error, "the scene \"NoSuchScene\" could not be loaded") << "the application's first scene";
  // A null install function is accepted, and a scene given by name takes the place of firstScene.
  EXPECT_FALSE(StartGame(*world, app, nullptr, "AlsoMissing", error));
  EXPECT_EQ(error, "the scene \"AlsoMissing\" could not be loaded") << "a scene asked for by name";
}

TEST(GameHost, SharedOptionsReadTheirValuesWithOneSetOfRules) {
  std::string error;
  std::optional<std::uint64_t> seed;
  EXPECT_TRUE(Options::Seed("12", seed, error));
  EXPECT_EQ(seed, 12u);
  EXPECT_FALSE(Options::Seed("-1", seed, error));
  EXPECT_EQ(error, "--seed needs a whole number >= 0, not \"-1\"");

  std::optional<long long> frames;
  EXPECT_TRUE(Options::Frames("0", frames, error));
  EXPECT_FALSE(Options::Frames("-3", frames, error));

  double dt = 0.0;
  // 1e-50 is above zero as a double but below the smallest 32-bit float, about 1.4e-45, so it
  // would round to zero there. 1.5 is over the top of the range, while 1 itself is accepted below.
  for (const char* bad : {"0", "1.5", "nan", "1e-50", "x"}) EXPECT_FALSE(Options::FrameSeconds(bad, dt, error)) << bad;
  EXPECT_TRUE(Options::FrameSeconds("1", dt, error));
  EXPECT_EQ(dt, 1.0);

  int w = 0, h = 0;
  // The argument 64 is the smallest side allowed. 64x16384 sits on both limits at once, and 63 and
  // 16385 below are one step outside them.
  EXPECT_TRUE(Options::ScreenSize("--window", "64x16384", 64, w, h, error));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 16384);
  for (const char* bad : {"63x100", "100x16385", "100", "100x", "x100", "100x100x"})
    EXPECT_FALSE(Options::ScreenSize("--window", bad, 64, w, h, error)) << bad;
  // The message is the one left by the last entry of the loop, so this text depends on the order
  // of that list.
  EXPECT_EQ(error, "--window needs WIDTHxHEIGHT in pixels (64 to 16384), not \"100x100x\"");

  const std::vector<std::string> args{"--assets"};
  std::size_t i = 0;
  std::string value;
  EXPECT_FALSE(Options::TakeValue(args, i, value, error));
  EXPECT_EQ(error, "--assets needs a value");
}
