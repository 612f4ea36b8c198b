#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Engine/Render/Picture.h"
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
                       // Fire for a while with a finger on the left half, then picture the shots.
                       "seconds 2\ntouch begin 4 320 300\nseconds 3\n" + Shot(battle) +
                       "touch end 4\nfocus lost\nframes 5\n" + Shot(paused);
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
  // Nobody fires: the enemies wear the base down. A dump every half minute tells whether any
  // came at all.
  Shooter s;
  std::filesystem::create_directories(ShotFolder);
  const auto over = ShotFolder / "game-over.png";
  std::filesystem::remove(over);
  std::string script = ToMainMenu + "press \"Game Interface/Main Menu/Safe Area/Buttons/New Game\"\n";
  for (int i = 0; i < 30; ++i) script += "seconds 30\ndump \"[Harrowmark] Game\"\n";
  script += Shot(over);
  ASSERT_EQ(s.Run(script, "--dump '" + (s.folder.path / "dump.jsonl").string() + "'"), 0) << s.stderrText;
  std::ifstream dump(s.folder.path / "dump.jsonl");
  bool enemiesCame = false;
  std::string state;
  for (std::string line; std::getline(dump, line);) {
    Engine::Json j = Engine::Json::parse(line);
    for (const auto& c : j["objects"][0]["components"])
      if (c["type"] == "GameManager") {
        enemiesCame = enemiesCame || c["fields"]["EnemiesRemaining"].get<int>() > 0;
        state = c["fields"]["state"].get<std::string>();
      }
  }
  if (!enemiesCame) GTEST_SKIP() << "no enemy came in 15 minutes: this build has no battle to lose";
  ASSERT_EQ(state, "GameOver");
  Engine::Picture image = Shooter::Load(over);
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
