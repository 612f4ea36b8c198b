#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Support/TestWorld.h"

// A whole battle through the real program, played as a player would: accept the terms, start a
// new game, shoot the practice target with a touch on the fire side of the screen, then let
// the enemies come until the base is lost.
namespace {

struct Program {
  TestSupport::TempFolder folder;
  int Run(const std::string& script) {
    std::filesystem::path scriptFile = folder.Write("script.txt", script);
    std::string command = std::string(HARROWMARK_BIN_DIR) + "/harrowmark --headless --assets '" +
                          HARROWMARK_SOURCE_ASSETS + "' --prefs '" + (folder.path / "prefs.json").string() +
                          "' --script '" + scriptFile.string() + "' --dump '" + (folder.path / "dump.jsonl").string() +
                          "' --seed 7 --screen 1280x720 2>'" + (folder.path / "stderr.txt").string() + "'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<Engine::Json> Dump() const {
    std::ifstream in(folder.path / "dump.jsonl");
    std::vector<Engine::Json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Engine::Json::parse(line));
    return lines;
  }
  std::string Errors() const {
    std::ifstream err(folder.path / "stderr.txt");
    return std::string((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  }
};

const Engine::Json* ComponentOf(const Engine::Json& object, std::string_view type) {
  if (!object.contains("components")) return nullptr;
  for (const auto& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

// The fields of the first object in a dump that carries `type`.
const Engine::Json* FieldsOf(const Engine::Json& dump, std::string_view type) {
  for (const auto& object : dump["objects"])
    if (const Engine::Json* c = ComponentOf(object, type)) return &(*c)["fields"];
  return nullptr;
}

struct EnemySeen {
  std::string name;
  Engine::Json position;
  Engine::Json attackStop;
  bool arrived = false;
};

std::vector<EnemySeen> EnemiesIn(const Engine::Json& dump) {
  std::vector<EnemySeen> enemies;
  for (const auto& object : dump["objects"])
    if (const Engine::Json* unit = ComponentOf(object, "EnemyUnit"))
      enemies.push_back({object["name"], object["position"], (*unit)["fields"]["attackStop"],
                         (*unit)["fields"]["reachedAttackStop"].get<bool>()});
  return enemies;
}

int ShotsInFlight(const Engine::Json& dump) {
  int shots = 0;
  for (const auto& object : dump["objects"])
    if (const Engine::Json* shot = ComponentOf(object, "EnemyProjectile"))
      if (object["activeInHierarchy"] == true && (*shot)["fields"]["launched"] == true) ++shots;
  return shots;
}

float Horizontal(const Engine::Json& a, const Engine::Json& b) {
  const float dx = a[0].get<float>() - b[0].get<float>();
  const float dz = a[2].get<float>() - b[2].get<float>();
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

TEST(BattleScenario, APlayerShootsThePracticeTargetAndTheEnemiesComeUntilTheBaseIsLost) {
  std::string script =
      "frames 3\n"
      "press \"Game Interface/Welcome/Welcome Card/Accept Terms\"\n"
      "press \"Game Interface/Welcome/Welcome Card/Continue\"\n"
      "frames 2\n"
      "press \"Game Interface/Main Menu/Safe Area/Buttons/New Game\"\n"
      "frames 2\n"
      "dump\n"
      // The target stands at the crosshair: holding a finger on the fire side shoots it down.
      "touch begin 1 200 300\n"
      "seconds 2\n"
      "touch end 1\n"
      "seconds 4\n"
      "dump\n";
  // Every few seconds while the enemies approach, then in long steps until the base is lost
  // (about 200 s into the first wave, with nobody shooting back).
  for (int i = 0; i < 8; ++i) script += "seconds 3\ndump\n";
  for (int i = 0; i < 8; ++i) script += "seconds 60\ndump\n";

  Program p;
  ASSERT_EQ(p.Run(script), 0) << p.Errors();
  const std::vector<Engine::Json> dumps = p.Dump();
  ASSERT_EQ(dumps.size(), 18u);

  // A new game opens with the practice target, and nothing else to count.
  const Engine::Json* start = FieldsOf(dumps[0], "GameManager");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ((*start)["state"], "Playing");
  EXPECT_EQ((*start)["EnemiesRemaining"], 1);
  EXPECT_NE(FieldsOf(dumps[0], "PracticeTarget"), nullptr);
  EXPECT_EQ(FieldsOf(dumps[1], "PracticeTarget"), nullptr) << "the practice target still stands";

  // Enemies of the first phase, named by type, route and phase, travel to their positions.
  const std::regex name("(Soldier - (Road|Lowland)|SupplyCarrier - (Road|Lowland)|PatrolBoat - Sea) - Phase 1");
  std::map<std::string, std::vector<EnemySeen>> byPosition;  // one attack position holds one enemy
  int shotsSeen = 0;
  for (std::size_t d = 1; d < 10; ++d) {
    shotsSeen += ShotsInFlight(dumps[d]);
    for (const EnemySeen& enemy : EnemiesIn(dumps[d])) {
      EXPECT_TRUE(std::regex_match(enemy.name, name)) << enemy.name;
      byPosition[enemy.name + " " + enemy.attackStop.dump()].push_back(enemy);
    }
  }
  ASSERT_FALSE(byPosition.empty()) << "no enemy came";
  int travelled = 0;
  for (const auto& [key, sightings] : byPosition) {
    if (sightings.size() < 2 || sightings.front().arrived || !sightings.back().arrived) continue;
    EXPECT_GT(Horizontal(sightings.front().position, sightings.front().attackStop), 1.0f) << key;
    EXPECT_LT(Horizontal(sightings.back().position, sightings.back().attackStop), 0.5f) << key;
    ++travelled;
  }
  EXPECT_GT(travelled, 0) << "no enemy was seen on its way and then at its position";
  EXPECT_GT(shotsSeen, 0) << "no enemy shot was seen in flight";

  // The base loses its armour first, then its health, and the game ends.
  float lowestArmour = 100.0f;
  bool healthFellWithArmourLeft = false;
  std::size_t over = dumps.size();
  for (std::size_t d = 0; d < dumps.size(); ++d) {
    const Engine::Json* base = FieldsOf(dumps[d], "PlayerBase");
    ASSERT_NE(base, nullptr);
    const float armour = (*base)["CurrentArmor"].get<float>();
    const float health = (*base)["CurrentHealth"].get<float>();
    lowestArmour = std::min(lowestArmour, armour);
    if (health < 100.0f && armour > 0.0f) healthFellWithArmourLeft = true;
    if ((*FieldsOf(dumps[d], "GameManager"))["state"] == "GameOver" && over == dumps.size()) over = d;
  }
  EXPECT_LT(lowestArmour, 100.0f);
  EXPECT_FALSE(healthFellWithArmourLeft);
  ASSERT_LT(over, dumps.size()) << "the base was never lost";
  const Engine::Json& last = dumps.back();
  EXPECT_EQ((*FieldsOf(last, "PlayerBase"))["CurrentHealth"], 0.0);
  // The enemies stay on the field, counted, and no shot flies any more.
  const std::size_t standing = EnemiesIn(last).size();
  EXPECT_GT(standing, 0u);
  EXPECT_EQ((*FieldsOf(last, "GameManager"))["EnemiesRemaining"], standing);
  EXPECT_EQ(ShotsInFlight(last), 0);
  for (const auto& entry : last["log"]) EXPECT_NE(entry["level"], "error") << entry.dump();
}
