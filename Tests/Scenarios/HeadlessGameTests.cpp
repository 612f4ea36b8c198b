#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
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
