#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/OffscreenCapture.h"
#include "Engine/Render/Picture.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Input/Autoplayer.h"
#include "Support/ImageChecks.h"
#include "Support/TestWorld.h"

// Pictures of the shipped game through the real program, as a player would see it. They stay
// in build/screenshots for people and CI to look at.
namespace {

const std::filesystem::path ShotFolder = std::filesystem::path(HARROWMARK_BIN_DIR).parent_path() / "screenshots";

struct Shooter {
  TestSupport::TempFolder folder;
  std::string stderrText;

  int Run(const std::string& script, const std::string& extra = {}) {
    std::filesystem::path scriptFile = folder.Write("script.txt", script);
    std::filesystem::path err = folder.path / "stderr.txt";
    std::string command = std::string(HARROWMARK_BIN_DIR) + "/harrowmark --headless --seed 11 --screen 1280x720 --assets '" +
                          HARROWMARK_SOURCE_ASSETS + "' --prefs '" + (folder.path / "prefs.json").string() +
                          "' --script '" + scriptFile.string() + "' " + extra + " 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    std::ifstream in(err);
    stderrText.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static Engine::Picture Load(const std::filesystem::path& file) {
    Engine::Picture image;
    std::string error;
    EXPECT_TRUE(Engine::ReadPng(file, image, error)) << error;
    return image;
  }
};

// A picture a player could make sense of: something drawn, not one flat colour.
void ExpectAPicture(const Engine::Picture& image) {
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 720);
  TestSupport::RegionStats all = TestSupport::Measure(image);
  EXPECT_GT(all.deviation, 12.0) << "not uniform";
  EXPECT_GT(all.distinctColours, 64) << "not blank";
}

// The player's way in: accept the terms, continue to the main menu.
const std::string ToMainMenu = "frames 5\n"
                               "press \"Game Interface/Welcome/Welcome Card/Accept Terms\"\n"
                               "press \"Game Interface/Welcome/Welcome Card/Continue\"\n"
                               "frames 10\n";

std::string Shot(const std::filesystem::path& file) { return "screenshot \"" + file.string() + "\"\n"; }

// Regions of a 1280 x 720 picture, from the top-left: an empty patch of sky in the battle, the
// pause button and the phase, wave and score labels of the heads-up display, a menu's middle.
struct Region {
  int x, y, width, height;
};
constexpr Region SkyPatch{300, 150, 200, 100};
constexpr Region PauseButton{1140, 28, 100, 44};
constexpr Region StatusLabels{20, 20, 120, 90};
constexpr Region MenuMiddle{440, 300, 400, 260};

TestSupport::RegionStats Of(const Engine::Picture& image, Region r) {
  return TestSupport::Measure(image, r.x, r.y, r.width, r.height);
}

}  // namespace

TEST(Screenshots, MenusAndTheBattleAsThePlayerSeesThem) {
  Shooter s;
  std::filesystem::create_directories(ShotFolder);
  const auto menu = ShotFolder / "main-menu.png";
  const auto settings = ShotFolder / "settings.png";
  const auto battle = ShotFolder / "battle.png";
  const auto paused = ShotFolder / "paused.png";
  for (const auto& f : {menu, settings, battle, paused}) std::filesystem::remove(f);
  std::string script = ToMainMenu + Shot(menu) + "press \"Game Interface/Main Menu/Safe Area/Buttons/Settings\"\n" +
                       "frames 5\n" + Shot(settings) + "press \"Game Interface/Settings/Safe Area/Card/Close\"\n" +
                       "press \"Game Interface/Main Menu/Safe Area/Buttons/New Game\"\n" +
                       // Shoot the practice target down with a finger on the left half, let the
                       // first wave come closer, then picture it under fire.
                       "seconds 1\ntouch begin 4 320 300\nseconds 4\ntouch end 4\nseconds 12\n" +
                       "touch begin 4 320 300\nseconds 1\n" + Shot(battle) + "touch end 4\nfocus lost\nframes 5\n" +
                       Shot(paused);
  ASSERT_EQ(s.Run(script), 0) << s.stderrText;
  std::cout << "screenshots in " << ShotFolder.string() << "\n";

  for (const auto& f : {menu, settings, battle, paused}) {
    SCOPED_TRACE(f.filename().string());
    Engine::Picture image = Shooter::Load(f);
    ExpectAPicture(image);
  }
  // Menus: a panel with buttons and text in the middle, over a dimmed battlefield.
  for (const auto& f : {menu, settings}) {
    Engine::Picture image = Shooter::Load(f);
    TestSupport::RegionStats middle = Of(image, MenuMiddle);
    EXPECT_GT(middle.deviation, 20.0) << f.filename().string() << ": buttons and labels, not a flat panel";
  }
  // The battle: sky where nothing stands, and the heads-up display drawn over it.
  Engine::Picture image = Shooter::Load(battle);
  TestSupport::RegionStats sky = Of(image, SkyPatch);
  TestSupport::RegionStats pause = Of(image, PauseButton);
  TestSupport::RegionStats labels = Of(image, StatusLabels);
  EXPECT_GT(sky.mean[2], sky.mean[0] + 30) << "a blue sky";
  EXPECT_GT(TestSupport::MeanDistance(pause, sky), 80.0) << "the pause button stands out from the sky";
  EXPECT_GT(labels.deviation, sky.deviation + 15.0) << "the status labels are text over the sky";
  // The paused game dims the battle behind its menu.
  Engine::Picture dim = Shooter::Load(paused);
  EXPECT_LT(Of(dim, SkyPatch).mean[2], sky.mean[2] - 40);
}

TEST(Screenshots, GameOverWhenTheBaseFalls) {
  // A player who holds the line for five minutes and then puts the phone down: the phases that
  // come next bring the base down. The player is the autoplayer, which only touches and presses;
  // a player who never fires cannot lose phase 1, whose health comes back faster than its first
  // wave takes it.
  Engine::WorldOptions options;
  options.assetsRoot = HARROWMARK_SOURCE_ASSETS;
  options.preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>();
  options.screenWidth = 1280;
  options.screenHeight = 720;
  Engine::World world(std::move(options));
  world.GetRandom().Seed(11);
  Engine::LogCapture quiet;
  Harrowmark::InstallGame(world);
  ASSERT_TRUE(world.LoadScene(Harrowmark::GameApplication().firstScene));
  Harrowmark::Autoplayer player;
  while (world.GetTime().gameTime < 300.0 && player.BeforeFrame(world)) world.Tick(1.0f / 60.0f);
  world.GetTouch().CancelAll();  // every finger leaves the screen
  auto* manager = world.GetScene().FindComponent<Harrowmark::GameManager>();
  ASSERT_NE(manager, nullptr);
  for (int frame = 0; frame < 60 * 60 * 30 && manager->State() != Harrowmark::GameState::GameOver; ++frame)
    world.Tick(1.0f / 60.0f);
  ASSERT_EQ(manager->State(), Harrowmark::GameState::GameOver) << "half an hour without a defender";
  for (int frame = 0; frame < 30; ++frame) world.Tick(1.0f / 60.0f);

  Engine::OffscreenCapture capture;
  Engine::Picture image;
  std::string error;
  ASSERT_TRUE(capture.Render(world, image, error)) << error;
  std::filesystem::create_directories(ShotFolder);
  ASSERT_TRUE(Engine::WritePng(ShotFolder / "game-over.png", image, error)) << error;
  ExpectAPicture(image);
  EXPECT_GT(Of(image, MenuMiddle).deviation, 20.0) << "the summary and its buttons";
}

TEST(Screenshots, TheOptionAndTheCommandGiveTheSamePictureOfTheSameFrame) {
  Shooter s;
  std::filesystem::path byCommand = s.folder.path / "command.png";
  std::filesystem::path byOption = s.folder.path / "option.png";
  ASSERT_EQ(s.Run("frames 12\nscreenshot \"" + byCommand.string() + "\"\n", "--screenshot '" + byOption.string() + "'"),
            0)
      << s.stderrText;
  TestSupport::ImageDifference d = TestSupport::Compare(Shooter::Load(byCommand), Shooter::Load(byOption), 0);
  EXPECT_EQ(d.largest, 0);
}

TEST(Screenshots, AnUnwritableFileIsABadInputNamedInTheMessage) {
  Shooter s;
  s.folder.Write("blocker", "a file where a folder should be");
  std::string target = (s.folder.path / "blocker" / "shot.png").string();
  EXPECT_EQ(s.Run("frames 1\nscreenshot \"" + target + "\"\n"), 2);
  EXPECT_NE(s.stderrText.find(target), std::string::npos) << s.stderrText;
}
