/*
 * Drives whole headless runs through RunHeadless and judges them from outside: by exit code, by
 * the text written to the error stream and by the JSON lines of the dump file. The fixture puts a
 * small scene, the preferences, the script and the dump into one temporary folder and points the
 * options there. A test then adjusts the options, runs one or more scripts and reads the results
 * back. Options and error text last for the whole test, so tests with several runs reset what the
 * next run must not inherit. The script and option parsers are also called directly, without a
 * world.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Engine/Runtime/HeadlessRunner.h"
#include "Engine/Runtime/HeadlessScript.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

// Counts touches so the dump shows that scripted input reached the game.
struct TouchCounter : Component {
  // Scene files name the component by this type, and SetUp must register it before a run loads the
  // scene.
  ENGINE_COMPONENT(TouchCounter)
  int downs = 0;
  // The scene gives this as the path "Other/Child" and the dump writes it back as a path. The
  // target is inactive, and the reference still finds it.
  Ref<SceneObject> buddy;
  void OnEnabled() override {
    GetWorld().GetTouch().EnableTracking();
    // Only FingerDown is counted, so the begin and end of one tap add 1, not 2.
    GetWorld().GetTouch().FingerDown.Subscribe([this](const Touch&) { ++downs; });
  }
  // Passing this ties the line to its object: the dump shows the object's path as the log entry's
  // context.
  void OnFirstFrame() override { Log::Warning("counter ready", this); }
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "downs", downs);
    Field(v, "buddy", buddy);
    // A value worked out for the visitor and not stored: one tap gives downs 1 and Doubled 2.
    ReadOnly(v, "Doubled", downs * 2);
  }
};

// Reads one JSON value per line. A file that cannot be opened gives an empty list, the same as an
// empty file, while a malformed line throws from Json::parse.
std::vector<Json> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<Json> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(Json::parse(line));
  return lines;
}

// GoogleTest builds a new fixture for each test, so nothing here passes from one test to another.
// Several runs within one test do share the folder, the options and the error stream.
struct HeadlessRun : ::testing::Test {
  void SetUp() override {
    ComponentRegistry::Register<TouchCounter>();
    assets.Write("Scenes/DefencePrototype.json", R"({"name": "DefencePrototype", "objects": [
        {"name": "[Harrowmark] Game", "position": [1, 2, 3], "components": [
            {"type": "TouchCounter", "fields": {"buddy": "Other/Child"}},
            {"type": "MeshRenderer", "fields": {"mesh": "Sphere"}}]},
        {"name": "Other", "children": [{"name": "Child", "active": false}]}]})");
    options.assets = assets.path;
    options.preferences = assets.path / "prefs.json";
    options.dump = assets.path / "dump.jsonl";
    options.application.firstScene = "DefencePrototype";
  }
  // Leaves options.script set, so a later direct call of RunHeadless in the same test runs this
  // script again. Error text is added to the stream, not replaced.
  int RunScript(const std::string& script) {
    options.script = assets.Write("script.txt", script);
    return RunHeadless(options, nullptr, errors);
  }
  TestSupport::TempFolder assets;
  HeadlessOptions options;
  std::ostringstream errors;
  LogCapture quiet;
};

}  // namespace

TEST_F(HeadlessRun, ScriptedRunProducesADumpOfTheScene) {
  // The first dump names two paths, quoted because they hold spaces, and the second matches
  // nothing. The dump without paths takes the whole scene.
  int code = RunScript(R"(# a tap and two dumps
frames 2
touch begin 1 100 200
frames 1
touch end 1
seconds 0.5
dump "[Harrowmark] Game" "Nowhere/At All"
dump
quit
frames 1000
)");
  ASSERT_EQ(code, ExitOk) << errors.str();
  auto lines = ReadLines(options.dump);
  ASSERT_EQ(lines.size(), 2u);
  const Json& first = lines[0];
  EXPECT_EQ(first["frame"], 33);  // 3 frames, then 30 frames of 1/60 s for half a second
  EXPECT_NEAR(first["gameTime"].get<double>(), 33.0 / 60.0, 1e-6);
  EXPECT_EQ(first["timeScale"], 1.0);
  ASSERT_EQ(first["log"].size(), 1u);
  EXPECT_EQ(first["log"][0]["message"], "counter ready");
  EXPECT_EQ(first["log"][0]["context"], "[Harrowmark] Game");
  ASSERT_EQ(first["objects"].size(), 2u);
  const Json& game = first["objects"][0];
  EXPECT_EQ(game["path"], "[Harrowmark] Game");
  EXPECT_EQ(game["position"], Json::parse("[1.0, 2.0, 3.0]"));
  EXPECT_EQ(game["components"][0]["type"], "TouchCounter");
  EXPECT_EQ(game["components"][0]["enabled"], true);
  EXPECT_EQ(game["components"][0]["fields"]["downs"], 1);
  EXPECT_EQ(game["components"][0]["fields"]["Doubled"], 2);
  EXPECT_EQ(game["components"][0]["fields"]["buddy"], "Other/Child");
  EXPECT_EQ(game["components"][1]["fields"]["mesh"], "Sphere");
  // A path that matches nothing gets an entry of its own and does not stop the run, which still
  // ends with ExitOk.
  EXPECT_EQ(first["objects"][1], Json::parse(R"({"path": "Nowhere/At All", "found": false})"));
  // The whole scene, depth first; log lines are not repeated.
  const Json& second = lines[1];
  EXPECT_TRUE(second["log"].empty());
  ASSERT_EQ(second["objects"].size(), 3u);
  // Depth first, the game object is 0, Other is 1 and its child is 2. Inactive objects are listed
  // too.
  EXPECT_EQ(second["objects"][2]["path"], "Other/Child");
  EXPECT_EQ(second["objects"][2]["activeSelf"], false);
}

TEST_F(HeadlessRun, FrameLimitStopsTheScript) {
  // The limit falls inside the script's 100 frames and still counts as a normal end. Since the
  // script holds a dump command, no final state is written in its place, unlike for scripts that
  // have none.
  options.frames = 5;
  ASSERT_EQ(RunScript("frames 100\ndump\n"), ExitOk);
  auto lines = ReadLines(options.dump);
  EXPECT_TRUE(lines.empty()) << "the run ended at the limit, before the dump";
}

TEST_F(HeadlessRun, BadScriptStopsBeforeRunningWithTheLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"frames 1\njump 3\n", "script.txt:2: unknown command \"jump\""},
      {"frames -1\n", "script.txt:1: frames needs one whole number >= 0"},
      {"touch begin 1 10\n", "script.txt:1: touch begin needs ID X Y"},
      {"focus maybe\n", "script.txt:1: focus needs lost or gained"},
      {"seconds abc\n", "script.txt:1: seconds needs one number >= 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Without this, a message left by an earlier case could satisfy the search below.
    errors.str("");
    EXPECT_EQ(RunScript(c.script), ExitBadInput);
    EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
  }
}

TEST_F(HeadlessRun, AScreenshotWithoutARendererStopsWithAClearError) {
  // The fixture sets no options.capture, so the run has nothing to take the picture with. The exit
  // code differs from that of a badly written script.
  EXPECT_EQ(RunScript("screenshot shot.png\n"), ExitUnsupported);
  EXPECT_NE(errors.str().find("script.txt:1: screenshots need the renderer"), std::string::npos) << errors.str();
}

namespace {
// With a time scale of 0 the frames go on but game time stands still.
struct Freezer : Component {
  ENGINE_COMPONENT(Freezer)
  void OnFrame() override { Time().SetTimeScale(0.0f); }
};
}  // namespace

TEST_F(HeadlessRun, FrozenGameTimeCannotPassSeconds) {
  ComponentRegistry::Register<Freezer>();
  // Replaces the fixture's scene under the same name, so firstScene now loads the freezer.
  assets.Write("Scenes/DefencePrototype.json", R"({"objects": [{"name": "F", "components": [{"type": "Freezer"}]}]})");
  // The seconds command waits for game time, so here it could never finish; the run has to notice
  // that and stop with an error.
  EXPECT_EQ(RunScript("seconds 1\n"), ExitBadInput);
  EXPECT_NE(errors.str().find("game time is frozen"), std::string::npos);
}

TEST(HeadlessScript, CommentsStartAtTheFirstHashOutsideQuotes) {
  std::vector<ScriptCommand> commands;
  std::string error;
  // The hash in "A#1" belongs to the path, because it is inside quotes; the one after B starts the
  // comment. Each command also keeps its line number for later messages.
  ASSERT_TRUE(ParseHeadlessScript("dump \"A#1\" B  # two paths\nframes 2 # wait\n", "s.txt", commands, error)) << error;
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].arguments, (std::vector<std::string>{"A#1", "B"}));
  EXPECT_EQ(commands[1].count, 2);
  EXPECT_EQ(commands[1].line, 2);
}

TEST(HeadlessOptions, ParsesEveryOptionAndRefusesBadOnes) {
  HeadlessOptions o;
  std::string error;
  ASSERT_TRUE(ParseHeadlessOptions({"--headless", "--assets", "A", "--prefs", "p.json", "--seed", "42", "--screen",
                                    "800x600", "--dt", "0.02", "--frames", "10", "--script", "s", "--dump", "d"},
                                   o, error))
      << error;
  EXPECT_EQ(o.assets, "A");
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_EQ(o.screenWidth, 800);
  EXPECT_EQ(o.screenHeight, 600);
  EXPECT_DOUBLE_EQ(o.frameSeconds, 0.02);
  EXPECT_EQ(*o.frames, 10);
  // Each list goes into fresh options, so no refusal depends on the one before. "--frames" stands
  // last with no value after it, and "800" lacks a height.
  for (auto bad : std::vector<std::vector<std::string>>{
           {"--screen", "800"}, {"--dt", "0"}, {"--seed", "-1"}, {"--frames"}, {"--bogus"}}) {
    HeadlessOptions x;
    EXPECT_FALSE(ParseHeadlessOptions(bad, x, error)) << bad[0];
  }
}

TEST(HeadlessOptions, HelpListsEveryOptionCommandAndExitCode) {
  // The program name and the first scene must come through into the help text, in the usage line
  // and as the default scene.
  std::string help = HeadlessUsage(ApplicationInfo{.programName = "runner", .firstScene = "Start"});
  for (const char* option : {"--headless", "--assets", "--prefs", "--seed", "--screen", "--dt", "--frames", "--script",
                             "--dump", "--scene", "--record", "--replay", "--help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  for (const char* command : {"frames N", "seconds S", "touch begin ID X Y", "touch move ID X Y", "touch end ID",
                              "press PATH", "screenshot FILE", "focus lost|gained", "app pause|resume",
                              "dump [PATH ...]", "quit"})
    EXPECT_NE(help.find(command), std::string::npos) << command;
  for (const char* code : {"0  the run finished", "1  the scene could not be loaded", "2  a bad option",
                           "3  a script command this build or machine cannot serve",
                           "4  the game could not assemble its battle"})
    EXPECT_NE(help.find(code), std::string::npos) << code;
  EXPECT_NE(help.find("usage: runner --headless"), std::string::npos);
  EXPECT_NE(help.find("(default: Start)"), std::string::npos);
}

TEST_F(HeadlessRun, ADumpFileWithoutADumpCommandGetsTheFinalState) {
  struct Case {
    const char* script;  // null: no script at all
    long long frames;
    std::uint64_t finalFrame;
  };
  // Without a script the limit of 3 frames ends the run. With a limit of 50 the script ends it
  // sooner: after its 2 frames, or at quit after 1, so "frames 5" is not run.
  const Case cases[] = {{nullptr, 3, 3}, {"frames 2\n", 50, 2}, {"frames 1\nquit\nframes 5\n", 50, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script ? c.script : "no script");
    options.frames = c.frames;
    // The case without a script has to come first, because RunScript leaves options.script set for
    // the runs after it.
    int code = c.script ? RunScript(c.script) : RunHeadless(options, nullptr, errors);
    ASSERT_EQ(code, ExitOk) << errors.str();
    auto lines = ReadLines(options.dump);
    // All three cases write to the same file, so a single line also shows that each run starts the
    // dump afresh.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["frame"], c.finalFrame);
    EXPECT_FALSE(lines[0]["objects"].empty());
  }
}

TEST_F(HeadlessRun, WhatTheWorldLogsWhileItIsBuiltReachesTheFirstDump) {
  // The text is not JSON, so reading the preferences logs a warning while the world is being
  // built, before any frame has run.
  assets.Write("prefs.json", "this is not a preferences file");
  ASSERT_EQ(RunScript("frames 1\ndump\n"), ExitOk) << errors.str();
  auto lines = ReadLines(options.dump);
  ASSERT_EQ(lines.size(), 1u);
  bool warned = false;
  // Searches every entry, since the component's own "counter ready" warning is in the same log.
  for (const auto& line : lines[0]["log"])
    warned = warned || line["message"].get<std::string>().find("prefs.json") != std::string::npos;
  EXPECT_TRUE(warned) << lines[0]["log"].dump();
}

TEST_F(HeadlessRun, RunsThatCouldNeverEndAreRefusedBeforeTheyStart) {
  struct Case {
    const char* dt;  // --dt, or null for the default
    const char* script;
    const char* message;
  };
  // At the default step of 1/60 s, 1e9 seconds are 6e10 frames, far above 1e8. The step 1e-40 is
  // still above zero as a 32-bit float, so the option is accepted, but one second would take about
  // 1e40 frames.
  const Case cases[] = {
      {nullptr, "seconds 1e300\n", "script.txt:1: seconds 1e+300 would take"},
      {"1e-40", "frames 1\nseconds 1\n", "script.txt:2: seconds 1 would take"},
      {nullptr, "seconds 1e9\n", "one command may take at most 1e+08 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    errors.str("");
    // The parser writes the step into the shared options; this copy, put back at the end of the
    // pass, keeps it out of the next case.
    HeadlessOptions base = options;
    std::string parseError;
    if (c.dt) {
      ASSERT_TRUE(ParseHeadlessOptions({"--dt", c.dt}, options, parseError)) << parseError;
    }
    EXPECT_EQ(RunScript(c.script), ExitBadInput);
    EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
    options = base;
  }
  // A step that is zero as a float never advances: refused as an option.
  HeadlessOptions parsed;
  std::string error;
  EXPECT_FALSE(ParseHeadlessOptions({"--dt", "1e-300"}, parsed, error));
  EXPECT_NE(error.find("32-bit float"), std::string::npos) << error;
  // An ordinary one still runs.
  EXPECT_EQ(RunScript("seconds 0.05\n"), ExitOk) << errors.str();
}

TEST_F(HeadlessRun, AScriptBeyondItsLimitIsRefusedUnread) {
  // 17 << 20 bytes are 17.0 MB when a megabyte is 2^20 bytes. The content is nothing but empty
  // lines, so only the size can be refused.
  EXPECT_EQ(RunScript(std::string(std::size_t{17} << 20, '\n')), ExitBadInput);
  EXPECT_NE(errors.str().find("script.txt: the file is 17.0 MB, more than the 16.0 MB allowed for a script"),
            std::string::npos)
      << errors.str();
}

// A FIFO that nothing writes to once hung the start for ever. As the script it is refused
// (exit 2, named); as the preferences the run goes on with them in memory and the FIFO stays.
TEST_F(HeadlessRun, FifosAsScriptOrPreferencesAreRefusedWithoutWaiting) {
  const std::filesystem::path fifo = assets.path / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  struct stat made {};
  // mkfifo may report success and still leave something else behind, so the file type is checked
  // before the test relies on it.
  if (::lstat(fifo.c_str(), &made) != 0 || !S_ISFIFO(made.st_mode)) GTEST_SKIP() << "this file system cannot make a FIFO";
  for (bool asScript : {true, false}) {
    SCOPED_TRACE(asScript ? "--script FIFO" : "--prefs FIFO");
    // In the second pass the script path is empty, so the frame limit alone ends the run.
    options.script = asScript ? fifo : std::filesystem::path{};
    options.preferences = asScript ? assets.path / "prefs.json" : fifo;
    options.frames = 2;
    errors.str("");
    std::atomic<bool> done{false};
    // Unblocks the old behaviour after two seconds so it fails on time rather than hanging.
    std::thread unblock([&] {
      for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
           !done && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // A non-blocking open for writing fails at once when nobody is reading, and then there is
      // nothing to close. If a reader is stuck in its open, this one succeeds and frees it, and
      // the close then gives the reader end of file.
      if (int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    LogCapture log;
    const int code = RunHeadless(options, nullptr, errors);
    // Must come before the join: the helper sees it at its next 20 ms check. Otherwise the join
    // would take the full two seconds, and the time check below includes it.
    done = true;
    unblock.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the start waited";
    if (asScript) {
      EXPECT_EQ(code, ExitBadInput);
      EXPECT_NE(errors.str().find(fifo.string() + ": is a FIFO, not a regular file"), std::string::npos) << errors.str();
    } else {
      EXPECT_EQ(code, ExitOk) << errors.str();
      EXPECT_TRUE(log.Contains("is a FIFO, not a regular file"));
    }
    // lstat looks at the path itself, so an ordinary file saved over the FIFO would show here.
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO was replaced";
  }
}

// A screenshot of the largest --screen once aborted the run on std::bad_alloc; a screen beyond
// what a picture may hold is refused before the run starts, with the limit.
TEST_F(HeadlessRun, AScreenshotLargerThanAPictureMayHoldIsRefusedWithTheLimit) {
  struct Case {
    int width, height;
    bool screenshot;
    int code;  // without a renderer a screenshot the size allows is unsupported (3)
  };
  // The limit is on the area and includes its last value: 16384x4096 and 8192x8192 are both
  // exactly 67108864 pixels and pass, while 16384x4097 is 16384 pixels over. Without a screenshot
  // the largest screen runs.
  const Case cases[] = {
      {16384, 16384, true, ExitBadInput},
      {16384, 4097, true, ExitBadInput},
      {8192, 8192, true, ExitUnsupported},
      {16384, 4096, true, ExitUnsupported},
      {16384, 16384, false, ExitOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    options.frames = 1;
    options.screenshot = c.screenshot ? assets.path / "shot.png" : std::filesystem::path{};
    errors.str("");
    EXPECT_EQ(RunHeadless(options, nullptr, errors), c.code) << errors.str();
    if (c.code == ExitBadInput) {
      EXPECT_NE(errors.str().find("more than the 67108864 pixels (8192x8192) a screenshot may hold"), std::string::npos)
          << errors.str();
    }
  }
  // A script's screenshot command counts too.
  options.screenWidth = options.screenHeight = 16384;
  // Cleared so that the script's command is the only request for a picture. The size is refused as
  // bad input, ahead of the missing renderer.
  options.screenshot.clear();
  EXPECT_EQ(RunScript("frames 1\nscreenshot shot.png\n"), ExitBadInput) << errors.str();
}
