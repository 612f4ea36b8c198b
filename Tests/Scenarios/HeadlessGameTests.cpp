#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Engine/Runtime/HeadlessRunner.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Support/SmallDisk.h"
#include "Support/TestWorld.h"

// The shipped game through the real program, as the tools and browser tests drive it.
namespace {

struct Program {
  TestSupport::TempFolder folder;
  int Run(const std::string& script, const std::string& extra = {}) {
    std::filesystem::path scriptFile = folder.Write("script.txt", script);
    std::string command = std::string(HARROWMARK_BIN_DIR) + "/harrowmark --headless --assets '" +
                          HARROWMARK_SOURCE_ASSETS + "' --prefs '" + (folder.path / "prefs.json").string() +
                          "' --script '" + scriptFile.string() + "' --dump '" + (folder.path / "dump.jsonl").string() +
                          "' " + extra + " 2>'" + (folder.path / "stderr.txt").string() + "'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<Engine::Json> Dump() const {
    std::ifstream in(folder.path / "dump.jsonl");
    std::vector<Engine::Json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Engine::Json::parse(line));
    return lines;
  }
  static const Engine::Json* ComponentOf(const Engine::Json& object, std::string_view type) {
    for (const auto& c : object["components"])
      if (c["type"] == type) return &c;
    return nullptr;
  }
};

}  // namespace

TEST(HeadlessGame, ShippedSceneAssemblesIntoTheMainMenuWithAFullBase) {
  Program p;
  ASSERT_EQ(p.Run("frames 3\ndump \"[Harrowmark] Game\" PlayerBase\nfocus lost\nframes 1\ndump \"[Harrowmark] Game\"\n",
                  "--seed 7 --screen 1280x720"),
            0);
  auto lines = p.Dump();
  ASSERT_EQ(lines.size(), 2u);
  const auto& first = lines[0];
  for (const auto& entry : first["log"]) EXPECT_NE(entry["level"], "error") << entry.dump();
  ASSERT_EQ(first["objects"].size(), 2u);
  const auto* manager = Program::ComponentOf(first["objects"][0], "GameManager");
  ASSERT_NE(manager, nullptr) << first.dump();
  EXPECT_EQ((*manager)["fields"]["state"], "MainMenu");
  EXPECT_EQ((*manager)["fields"]["configured"], true);
  EXPECT_EQ((*manager)["fields"]["spawnZones"].size(), 4u);
  const auto* base = Program::ComponentOf(first["objects"][1], "PlayerBase");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ((*base)["fields"]["CurrentArmor"], 100.0);
  EXPECT_EQ((*base)["fields"]["CurrentHealth"], 100.0);
  // Losing focus in the menus changes nothing.
  EXPECT_EQ((*Program::ComponentOf(lines[1]["objects"][0], "GameManager"))["fields"]["state"], "MainMenu");
  EXPECT_EQ(lines[1]["timeScale"], 1.0);
}

TEST(HeadlessGame, MissingAssetsFolderFailsTheRunWithTheReason) {
  Program p;
  EXPECT_EQ(p.Run("frames 1\n", "--assets '" + (p.folder.path / "nothing").string() + "'"), 1);
  std::ifstream err(p.folder.path / "stderr.txt");
  std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Scenes/DefencePrototype.json: scene not found"), std::string::npos) << text;
}

namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The real program with `arguments`, its output kept; the exit code, or -1 when it crashed.
struct Command {
  TestSupport::TempFolder folder;
  std::string out, err;
  int Run(const std::string& arguments, const std::string& environment = {}) {
    const std::string command = environment + " '" + std::string(HARROWMARK_BIN_DIR) + "/harrowmark' " + arguments +
                                " >'" + (folder.path / "out.txt").string() + "' 2>'" +
                                (folder.path / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    out = ReadAll(folder.path / "out.txt");
    err = ReadAll(folder.path / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A copy of the shipped resources to break.
  std::filesystem::path CopyAssets() {
    const std::filesystem::path copy = folder.path / "Assets";
    std::filesystem::copy(HARROWMARK_SOURCE_ASSETS, copy, std::filesystem::copy_options::recursive);
    return copy;
  }
};

}  // namespace

// A broken asset leaves the game unassembled: the menu still works, the message is the same,
// and the run now says so in its exit code, so a script can tell a dead game from a good run.
TEST(HeadlessGame, AGameThatNeverAssembledEndsTheRunWithExitFour) {
  struct Case {
    const char* file;
    const char* text;
    const char* extra;
  };
  const Case cases[] = {
      {"Settings/GameBalanceSettings.json", R"({"enemyUnits": "none"})", "--frames 10"},
      {"Prefabs/PracticeTarget.json", "{ not json", "--frames 10"},
      {"Settings/GameBalanceSettings.json", R"({"enemyUnits": "none"})", "--autoplay --frames 120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.extra);
    Command p;
    const auto assets = p.CopyAssets();
    p.folder.Write("Assets/" + std::string(c.file), c.text);
    EXPECT_EQ(p.Run("--headless --assets '" + assets.string() + "' --prefs '" + (p.folder.path / "p.json").string() +
                    "' " + c.extra),
              Engine::ExitNotAssembled)
        << p.err;
    EXPECT_NE(p.err.find(Harrowmark::GameBootstrap::MissingAssetsMessage), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("the game could not assemble its battle"), std::string::npos) << p.err;
    if (std::string(c.extra).find("--autoplay") != std::string::npos) {
      EXPECT_NE(p.out.find("The game never started"), std::string::npos) << p.out;
    }
  }
  Command shipped;
  EXPECT_EQ(shipped.Run("--headless --frames 10 --prefs '" + (shipped.folder.path / "p.json").string() + "'"), 0)
      << shipped.err;
  Command help;
  EXPECT_EQ(help.Run("--help"), 0);
  EXPECT_NE(help.out.find("4  the game could not assemble its battle"), std::string::npos) << help.out;
}

// The autoplayer never acts while a script feeds the input, so the pair is refused by name;
// and it accepts the terms and changes settings, so it keeps them from the player's own file.
TEST(HeadlessGame, AutoplayTakesNoScriptAndLeavesThePlayersPreferencesAlone) {
  Command p;
  const auto script = p.folder.Write("s.txt", "frames 5\n");
  EXPECT_EQ(p.Run("--headless --autoplay --frames 10 --script '" + script.string() + "'"), Engine::ExitBadInput);
  EXPECT_NE(p.err.find("--autoplay plays by itself; it takes no --script"), std::string::npos) << p.err;

  const std::string home = "HOME='" + p.folder.path.string() + "' XDG_CONFIG_HOME='" +
                           (p.folder.path / "config").string() + "'";
  ASSERT_EQ(p.Run("--headless --autoplay --frames 900 --seed 3", home), 0) << p.err;
  EXPECT_FALSE(std::filesystem::exists(p.folder.path / "config")) << "the player's preferences were written";

  const auto named = p.folder.path / "autoplay-prefs.json";
  ASSERT_EQ(p.Run("--headless --autoplay --frames 900 --seed 3 --prefs '" + named.string() + "'", home), 0) << p.err;
  EXPECT_NE(ReadAll(named).find("\"ints\""), std::string::npos) << "a named file is the run's own to write";
}

// On a full disk (an 8 KB file system of its own) every output once left an 8,192-byte file
// and the run exited 0. Now each names the file and the reason and ends the run with exit 2;
// a recording or screenshot leaves nothing behind.
TEST(HeadlessGame, OutputsThatCannotBeWrittenWholeFailTheRun) {
  struct Case {
    const char* option;
    const char* file;
    const char* script;
    bool partialAllowed;  // the dump is written as it goes, a line at a time
  };
  const Case cases[] = {
      {"--dump", "dump.jsonl", "frames 2\ndump\nframes 2\ndump\n", true},
      {"--record", "session.txt", "frames 6000\n", false},
      {"--screenshot", "shot.png", "frames 2\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    TestSupport::SmallDisk disk(8192);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
    Command p;
    const auto script = p.folder.Write("s.txt", c.script);
    const auto target = disk.Path() / c.file;
    EXPECT_EQ(p.Run("--headless --seed 5 --screen 1280x720 --prefs '" + (p.folder.path / "p.json").string() +
                    "' --script '" + script.string() + "' " + c.option + " '" + target.string() + "'"),
              Engine::ExitBadInput)
        << p.err;
    EXPECT_NE(p.err.find(target.string()), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("No space left on device"), std::string::npos) << p.err;
    if (!c.partialAllowed) {
      EXPECT_FALSE(std::filesystem::exists(target)) << "a partial file was left";
    }
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
      left += entry.path() != target;
    EXPECT_EQ(left, 0) << "a temporary file was left";
  }
}
