#include <gtest/gtest.h>

#include <sstream>

#include "Engine/Render/ScreenCapture.h"
#include "Engine/Runtime/HeadlessRunner.h"
#include "Engine/Runtime/World.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

// Records when and where it was asked for pictures; `result` decides how each ends.
struct RecordingCapture : ScreenCapture {
  struct Shot {
    std::filesystem::path file;
    std::uint64_t frame;
    int width;
    int height;
  };
  Result Capture(World& world, const std::filesystem::path& file, std::string& error) override {
    // Noted before the result is looked at, so failed requests are in the list too; the last test
    // relies on that.
    shots.push_back({file, world.GetTime().frameCount, world.GetDevice().ScreenWidth(), world.GetDevice().ScreenHeight()});
    if (result != Result::Written) error = "the disk is full";
    return result;
  }
  std::vector<Shot> shots;
  // Stays in force until a test changes it, for all the requests that follow.
  Result result = Result::Written;
};

struct HeadlessScreenshots : ::testing::Test {
  void SetUp() override {
    assets.Write("Scenes/Tiny.json", R"({"name": "Tiny", "objects": [{"name": "Thing"}]})");
    options.assets = assets.path;
    options.preferences = assets.path / "prefs.json";
    options.application.firstScene = "Tiny";
    options.screenWidth = 320;
    options.screenHeight = 200;
  }
  int RunScript(const std::string& script) {
    options.script = assets.Write("script.txt", script);
    return RunHeadless(options, nullptr, errors);
  }
  TestSupport::TempFolder assets;
  HeadlessOptions options;
  RecordingCapture capture;
  std::ostringstream errors;
  LogCapture quiet;
};

}  // namespace

TEST_F(HeadlessScreenshots, ScriptCommandsAndTheOptionTakePicturesWhereTheyStand) {
  options.capture = &capture;
  options.screenshot = "last.png";
  // The frames add up to the numbers checked below: 3, then 3 + 2 = 5, then 5 + 4 = 9 at the end
  // of the run.
  ASSERT_EQ(RunScript("frames 3\nscreenshot \"first shot.png\"\nframes 2\nscreenshot second.png\nframes 4\n"), ExitOk)
      << errors.str();
  ASSERT_EQ(capture.shots.size(), 3u);
  EXPECT_EQ(capture.shots[0].file, "first shot.png");
  EXPECT_EQ(capture.shots[0].frame, 3u);
  EXPECT_EQ(capture.shots[1].frame, 5u);
  EXPECT_EQ(capture.shots[2].file, "last.png");
  EXPECT_EQ(capture.shots[2].frame, 9u) << "--screenshot pictures the frame the run ended on";
  EXPECT_EQ(capture.shots[2].width, 320);
  EXPECT_EQ(capture.shots[2].height, 200);
}

TEST_F(HeadlessScreenshots, WithoutAScriptTheOptionFollowsTheFrames) {
  options.capture = &capture;
  options.screenshot = "end.png";
  options.frames = 7;
  // No script is set, so the limit of 7 frames ends the run and the option takes its one picture
  // there.
  ASSERT_EQ(RunHeadless(options, nullptr, errors), ExitOk) << errors.str();
  ASSERT_EQ(capture.shots.size(), 1u);
  EXPECT_EQ(capture.shots[0].frame, 7u);
}

TEST_F(HeadlessScreenshots, FailuresStopTheRunWithTheirExitCodes) {
  // No renderer in this program: the command is a service it cannot give.
  EXPECT_EQ(RunScript("frames 1\nscreenshot a.png\nframes 5\n"), ExitUnsupported);
  EXPECT_NE(errors.str().find("script.txt:2: screenshots need the renderer"), std::string::npos) << errors.str();

  options.capture = &capture;
  // Now a capture object is present but reports that it has no renderer, which must end with the
  // same exit code as having none.
  capture.result = ScreenCapture::Result::NoRenderer;
  errors.str("");
  EXPECT_EQ(RunScript("screenshot a.png\n"), ExitUnsupported);

  capture.result = ScreenCapture::Result::WriteFailed;
  errors.str("");
  EXPECT_EQ(RunScript("screenshot a.png\nframes 1\nscreenshot b.png\n"), ExitBadInput);
  EXPECT_NE(errors.str().find("the disk is full"), std::string::npos) << errors.str();
  // The list still holds the request of the run before, so only its last entry is checked: it
  // would be "b.png" if the script had gone on.
  EXPECT_EQ(capture.shots.back().file, "a.png") << "the run stops at the failed picture";
}
