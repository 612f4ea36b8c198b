#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Engine/Render/Picture.h"
#include "Support/ImageChecks.h"
#include "Support/TestWorld.h"

// The player's program without --headless: a window where a display answers, a headless run
// with directions where none does.
namespace {

struct Desktop {
  TestSupport::TempFolder folder;
  std::string out;
  std::string err;

  int Run(const std::string& environment, const std::string& arguments) {
    std::string command = environment + " " + std::string(HARROWMARK_BIN_DIR) + "/harrowmark --assets '" +
                          HARROWMARK_SOURCE_ASSETS + "' --prefs '" + (folder.path / "prefs.json").string() + "' " +
                          arguments + " >'" + (folder.path / "out.txt").string() + "' 2>'" +
                          (folder.path / "err.txt").string() + "'";
    int status = std::system(command.c_str());
    out = Read(folder.path / "out.txt");
    err = Read(folder.path / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// A virtual display of our own for the length of one test. Tests run side by side, so a
// display number another one took (its server exits at once) moves on to the next.
struct VirtualDisplay {
  VirtualDisplay() {
    installed = std::system("command -v Xvfb >/dev/null 2>&1") == 0;
    if (!installed) return;
    for (int n = 300 + static_cast<int>(getpid() % 400), tries = 0; tries < 20; n += 7, ++tries) {
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      pid_t child = fork();
      if (child == 0) {
        // Appended, not `":" + text`: that trips a false -Wrestrict in GCC 12.
        std::string display(1, ':');
        display += std::to_string(n);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp", nullptr);
        _exit(127);
      }
      bool exited = false;
      for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
          exited = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (exited) continue;
      pid = child;
      number = n;
      ready = std::filesystem::exists(socket);
      return;
    }
  }
  ~VirtualDisplay() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  std::string Environment() const { return "env -u WAYLAND_DISPLAY DISPLAY=:" + std::to_string(number); }
  // Why a window test cannot run, for its skip message.
  std::string Problem() const {
    return installed ? "no virtual display could be started" : "Xvfb is not installed (Tools/setup/packages.sh lists it)";
  }
  pid_t pid = -1;
  int number = 0;
  bool installed = false;
  bool ready = false;
};

}  // namespace

TEST(Desktop, WithoutADisplayTheGameRunsHeadlessAndSaysHowToSeeIt) {
  Desktop d;
  ASSERT_EQ(d.Run("env -u DISPLAY -u WAYLAND_DISPLAY", "--frames 5 --seed 2"), 0) << d.err;
  EXPECT_NE(d.err.find("no window here"), std::string::npos) << d.err;
  EXPECT_NE(d.err.find("--screenshot"), std::string::npos) << "directions to a picture: " << d.err;
  EXPECT_NE(d.out.find("Ran 5 frames"), std::string::npos) << d.out;
  // Commands that paste as they are: the program as started (not a bare name that is not on
  // the PATH of a build tree), and a picture of a battle as well as of the first screen.
  const std::string program = std::string(HARROWMARK_BIN_DIR) + "/harrowmark";
  EXPECT_NE(d.err.find("  " + program + " --headless --frames 600 --screenshot shot.png"), std::string::npos) << d.err;
  EXPECT_NE(d.err.find("  " + program + " --headless --autoplay --frames 1800 --screenshot battle.png"),
            std::string::npos)
      << d.err;
}

// On a machine without sound the sound libraries once printed nine lines of their own before
// the game's one warning; now that warning is all there is.
TEST(Desktop, WithoutSoundOnlyTheGamesOwnWarningIsPrinted) {
  VirtualDisplay display;
  if (!display.ready) GTEST_SKIP() << display.Problem();
  Desktop d;
  ASSERT_EQ(d.Run("env -u ALSOFT_LOGLEVEL " + display.Environment(), "--seed 5 --window 320x180 --frames 5"), 0) << d.err;
  EXPECT_EQ(d.err.find("ALSA lib"), std::string::npos) << d.err;
  EXPECT_EQ(d.err.find("AL lib"), std::string::npos) << d.err;
  const std::string noSound = "the game runs without sound";
  EXPECT_EQ(d.err.find(noSound), d.err.rfind(noSound)) << "at most one warning: " << d.err;
}

TEST(Desktop, BadWindowOptionsAreNamed) {
  Desktop d;
  EXPECT_EQ(d.Run("env -u DISPLAY -u WAYLAND_DISPLAY", "--window 10x10"), 2);
  EXPECT_NE(d.err.find("--window needs WIDTHxHEIGHT"), std::string::npos) << d.err;
  EXPECT_EQ(d.Run("env -u DISPLAY -u WAYLAND_DISPLAY", "--script x.txt"), 2);
  EXPECT_NE(d.err.find("--headless"), std::string::npos) << d.err;
}

TEST(Desktop, TheWindowShowsWhatTheOffscreenRendererDraws) {
  VirtualDisplay display;
  if (!display.ready) GTEST_SKIP() << display.Problem();
  Desktop d;
  std::filesystem::path windowShot = d.folder.path / "window.png";
  ASSERT_EQ(d.Run(display.Environment(), "--seed 5 --window 640x360 --dt 0.0166666667 --frames 20 --screenshot '" +
                                            windowShot.string() + "'"),
            0)
      << d.err;
  EXPECT_EQ(d.err.find("no window here"), std::string::npos) << "a window opened: " << d.err;
  std::filesystem::path offscreenShot = d.folder.path / "offscreen.png";
  ASSERT_EQ(d.Run("", "--headless --seed 5 --screen 640x360 --dt 0.0166666667 --frames 20 --screenshot '" +
                          offscreenShot.string() + "'"),
            0)
      << d.err;
  Engine::Picture window, offscreen;
  std::string error;
  ASSERT_TRUE(Engine::ReadPng(windowShot, window, error)) << error;
  ASSERT_TRUE(Engine::ReadPng(offscreenShot, offscreen, error)) << error;
  EXPECT_EQ(window.width, 640);
  EXPECT_EQ(window.height, 360);
  TestSupport::ImageDifference diff = TestSupport::Compare(window, offscreen, 2);
  EXPECT_LT(diff.overFraction, 0.001) << "largest difference " << diff.largest;
}

TEST(Desktop, AWindowTallerThanWideShowsTheTurnNoticeOverThePausedGame) {
  VirtualDisplay display;
  if (!display.ready) GTEST_SKIP() << display.Problem();
  Desktop d;
  std::filesystem::path shot = d.folder.path / "tall.png";
  ASSERT_EQ(d.Run(display.Environment(), "--window 360x640 --frames 20 --screenshot '" + shot.string() + "'"), 0) << d.err;
  Engine::Picture picture;
  std::string error;
  ASSERT_TRUE(Engine::ReadPng(shot, picture, error)) << error;
  ASSERT_EQ(picture.width, 360);
  // The notice's backdrop (0.09, 0.13, 0.18) covers the window; its text is the only other
  // thing, in a band across the middle.
  int backdrop = 0, textInMiddle = 0, elsewhere = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.Pixel(x, y);
      bool plain = std::abs(p[0] - 23) <= 2 && std::abs(p[1] - 33) <= 2 && std::abs(p[2] - 46) <= 2;
      bool middle = y > picture.height * 0.4 && y < picture.height * 0.6;
      if (plain) ++backdrop;
      else if (middle) ++textInMiddle;
      else ++elsewhere;
    }
  }
  EXPECT_GT(backdrop, picture.width * picture.height * 9 / 10);
  EXPECT_GT(textInMiddle, 500) << "the notice's text is drawn";
  EXPECT_EQ(elsewhere, 0) << "nothing of the game shows through";
}

TEST(Desktop, WithoutASoundDeviceTheWindowedGameRunsSilentAfterOneWarning) {
  VirtualDisplay display;
  if (!display.ready) GTEST_SKIP() << display.Problem();
  Desktop d;
  // A sound library with no output it can use: what a machine without a sound card gives.
  ASSERT_EQ(d.Run(display.Environment() + " ALSOFT_DRIVERS=nosuchdriver", "--frames 30 --dt 0.0166666667"), 0) << d.err;
  std::size_t first = d.err.find("the game runs without sound");
  ASSERT_NE(first, std::string::npos) << d.err;
  EXPECT_EQ(d.err.find("the game runs without sound", first + 1), std::string::npos) << "one warning: " << d.err;
  EXPECT_EQ(d.err.find("no window here"), std::string::npos) << d.err;
}
