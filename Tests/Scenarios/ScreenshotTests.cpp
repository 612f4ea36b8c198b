#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "Engine/Render/Image.h"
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

  static Engine::Image Load(const std::filesystem::path& file) {
    Engine::Image image;
    std::string error;
    EXPECT_TRUE(Engine::ReadPng(file, image, error)) << error;
    return image;
  }
};

// A picture a player could make sense of: something drawn, not one flat colour.
void ExpectAPicture(const Engine::Image& image) {
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 720);
  TestSupport::RegionStats all = TestSupport::Measure(image);
  EXPECT_GT(all.deviation, 12.0) << "not uniform";
  EXPECT_GT(all.distinctColours, 64) << "not blank";
}

}  // namespace

TEST(Screenshots, MainMenuOverTheBattlefield) {
  Shooter s;
  std::filesystem::create_directories(ShotFolder);
  std::filesystem::path file = ShotFolder / "main-menu.png";
  std::filesystem::remove(file);
  ASSERT_EQ(s.Run("frames 20\nscreenshot \"" + file.string() + "\"\n"), 0) << s.stderrText;
  std::cout << "screenshots in " << ShotFolder.string() << "\n";
  Engine::Image image = Shooter::Load(file);
  ExpectAPicture(image);
  // The upper middle is sky: blue over red, brighter than the ground at the bottom.
  TestSupport::RegionStats sky = TestSupport::Measure(image, 560, 20, 160, 60);
  TestSupport::RegionStats ground = TestSupport::Measure(image, 0, 660, 1280, 60);
  EXPECT_GT(sky.mean[2], sky.mean[0] + 20);
  EXPECT_GT(TestSupport::MeanDistance(sky, ground), 30.0);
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
