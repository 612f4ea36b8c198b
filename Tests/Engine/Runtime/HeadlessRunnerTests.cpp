#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
  ENGINE_COMPONENT(TouchCounter)
  int downs = 0;
  Ref<SceneObject> buddy;
  void OnEnabled() override {
    GetWorld().GetTouch().EnableTracking();
    GetWorld().GetTouch().FingerDown.Subscribe([this](const Touch&) { ++downs; });
  }
  void OnFirstFrame() override { Log::Warning("counter ready", this); }
  void DescribeFields(FieldVisitor& v) override {
    Field(v, "downs", downs);
    Field(v, "buddy", buddy);
    ReadOnly(v, "Doubled", downs * 2);
  }
};

std::vector<Json> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<Json> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(Json::parse(line));
  return lines;
}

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
  EXPECT_EQ(first["objects"][1], Json::parse(R"({"path": "Nowhere/At All", "found": false})"));
  // The whole scene, depth first; log lines are not repeated.
  const Json& second = lines[1];
  EXPECT_TRUE(second["log"].empty());
  ASSERT_EQ(second["objects"].size(), 3u);
  EXPECT_EQ(second["objects"][2]["path"], "Other/Child");
  EXPECT_EQ(second["objects"][2]["activeSelf"], false);
}

TEST_F(HeadlessRun, FrameLimitStopsTheScript) {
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
    errors.str("");
    EXPECT_EQ(RunScript(c.script), ExitBadInput);
    EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
  }
}

TEST_F(HeadlessRun, FeaturesStillToComeStopWithAClearError) {
  EXPECT_EQ(RunScript("screenshot shot.png\n"), ExitUnsupported);
  EXPECT_NE(errors.str().find("script.txt:1: screenshot needs a renderer"), std::string::npos);
}

namespace {
struct Freezer : Component {
  ENGINE_COMPONENT(Freezer)
  void OnFrame() override { Time().SetTimeScale(0.0f); }
};
}  // namespace

TEST_F(HeadlessRun, FrozenGameTimeCannotPassSeconds) {
  ComponentRegistry::Register<Freezer>();
  assets.Write("Scenes/DefencePrototype.json", R"({"objects": [{"name": "F", "components": [{"type": "Freezer"}]}]})");
  EXPECT_EQ(RunScript("seconds 1\n"), ExitBadInput);
  EXPECT_NE(errors.str().find("game time is frozen"), std::string::npos);
}

TEST(HeadlessScript, CommentsStartAtTheFirstHashOutsideQuotes) {
  std::vector<ScriptCommand> commands;
  std::string error;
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
  for (auto bad : std::vector<std::vector<std::string>>{
           {"--screen", "800"}, {"--dt", "0"}, {"--seed", "-1"}, {"--frames"}, {"--bogus"}}) {
    HeadlessOptions x;
    EXPECT_FALSE(ParseHeadlessOptions(bad, x, error)) << bad[0];
  }
}
