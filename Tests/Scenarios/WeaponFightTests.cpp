#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Support/TestWorld.h"

// A fight through the real program on a portrait phone screen: a finger held on the left half
// fires, another dragged on the right half aims, and the interface's buttons are pressed.
namespace {

constexpr const char* Game = "[Harrowmark] Game";
constexpr const char* Base = "PlayerBase";

struct Fight {
  TestSupport::TempFolder folder;
  std::string script;

  void Line(const std::string& line) { script += line + "\n"; }
  void Press(const char* path) { Line(std::string("press \"") + path + "\""); }
  void Dump() { Line(std::string("dump \"") + Game + "\" " + Base); }
  int Run() {
    std::filesystem::path scriptFile = folder.Write("fight.txt", script);
    std::string command = std::string(HARROWMARK_BIN_DIR) + "/harrowmark --headless --seed 3 --screen 1080x1920 --assets '" +
                          HARROWMARK_SOURCE_ASSETS + "' --prefs '" + (folder.path / "prefs.json").string() +
                          "' --script '" + scriptFile.string() + "' --dump '" + (folder.path / "dump.jsonl").string() +
                          "' 2>'" + (folder.path / "stderr.txt").string() + "'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<Engine::Json> Dumps() const {
    std::ifstream in(folder.path / "dump.jsonl");
    std::vector<Engine::Json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Engine::Json::parse(line));
    return lines;
  }
};

// The fields of a component of the named object in one dump line.
const Engine::Json& Fields(const Engine::Json& dump, const std::string& object, const std::string& type) {
  for (const auto& o : dump["objects"]) {
    if (o["name"] != object) continue;
    for (const auto& c : o["components"])
      if (c["type"] == type) return c["fields"];
  }
  static const Engine::Json missing = Engine::Json::object();
  ADD_FAILURE() << "no " << type << " on " << object;
  return missing;
}

const Engine::Json& Manager(const Engine::Json& dump) { return Fields(dump, Game, "GameManager"); }
const Engine::Json& Weapon(const Engine::Json& dump) { return Fields(dump, Base, "WeaponController"); }
const Engine::Json& Turret(const Engine::Json& dump) { return Fields(dump, Base, "TurretAimController"); }

}  // namespace

TEST(WeaponFight, FireAimReloadAndBlastThroughTouchesAndPresses) {
  Fight f;
  f.Line("frames 3");
  f.Press("Game Interface/Welcome/Welcome Card/Accept Terms");
  f.Line("frames 2");
  f.Press("Game Interface/Welcome/Welcome Card/Continue");
  f.Line("frames 2");
  f.Press("Game Interface/Main Menu/Safe Area/Buttons/New Game");
  f.Line("frames 5");
  f.Dump();  // 0: the practice target stands in the crosshair
  f.Line("touch begin 1 200 900");
  f.Line("frames 30");
  f.Dump();  // 1: the first hit took it down
  // Aim: 108 px to the right on a short side of 1080 px is 12 degrees of yaw.
  f.Line("touch begin 2 800 900");
  f.Line("frames 1");
  f.Line("touch move 2 854 900");
  f.Line("frames 1");
  f.Line("touch move 2 908 900");
  f.Line("frames 1");
  f.Line("touch end 2");
  f.Line("frames 1");
  f.Dump();  // 2
  f.Line("seconds 13");
  f.Dump();  // 3: the magazine ran dry and reloads by itself
  f.Line("seconds 3");
  f.Dump();  // 4: reloaded, and silent though the finger is still down
  f.Line("touch end 1");
  f.Line("frames 1");
  f.Line("touch begin 1 200 900");
  f.Line("frames 3");
  f.Dump();  // 5: firing again after a fresh press
  f.Press("Game Interface/Heads-Up Display/Safe Area/Area Blast");
  f.Line("frames 2");
  f.Dump();  // 6: the blast swept the field
  ASSERT_EQ(f.Run(), 0);
  auto d = f.Dumps();
  ASSERT_EQ(d.size(), 7u);
  for (const auto& line : d)
    for (const auto& entry : line["log"]) EXPECT_NE(entry["level"], "error") << entry.dump();

  EXPECT_EQ(Manager(d[0])["state"], "Playing");
  EXPECT_FALSE(Manager(d[0])["activePracticeTarget"].is_null());
  EXPECT_EQ(Weapon(d[0])["BulletsInMagazine"], 100);
  EXPECT_EQ(Weapon(d[0])["ReserveBullets"], 1000);
  EXPECT_EQ(Weapon(d[0])["ShotsFired"], 0);

  // Two shots a quarter second at least, one hit, and the target gone.
  EXPECT_TRUE(Manager(d[1])["activePracticeTarget"].is_null());
  EXPECT_EQ(Weapon(d[1])["ShotsHit"], 1);
  const int fired = Weapon(d[1])["ShotsFired"];
  EXPECT_GE(fired, 2);
  EXPECT_EQ(Weapon(d[1])["BulletsInMagazine"], 100 - fired);
  EXPECT_EQ(Weapon(d[1])["triggerHeld"], true);

  EXPECT_NEAR(Turret(d[2])["yawAngle"].get<double>() - Turret(d[1])["yawAngle"].get<double>(), 12.0, 1e-3);

  EXPECT_EQ(Weapon(d[3])["ShotsFired"], 100);
  EXPECT_EQ(Weapon(d[3])["BulletsInMagazine"], 0);
  EXPECT_EQ(Weapon(d[3])["IsReloading"], true);
  EXPECT_EQ(Weapon(d[3])["triggerHeld"], false);
  EXPECT_GE(Weapon(d[3])["ShotsHit"], 1);

  EXPECT_EQ(Weapon(d[4])["IsReloading"], false);
  EXPECT_EQ(Weapon(d[4])["BulletsInMagazine"], 100);
  EXPECT_EQ(Weapon(d[4])["ReserveBullets"], 900);
  EXPECT_EQ(Weapon(d[4])["ShotsFired"], 100);

  EXPECT_GT(Weapon(d[5])["ShotsFired"], 100);
  EXPECT_LT(Weapon(d[5])["BulletsInMagazine"], 100);

  // Phase 1 enemies have far less health than the blast deals: every active one falls, all
  // within one streak, each scored and rewarded.
  const int standing = static_cast<int>(Manager(d[5])["activeEnemies"].size());
  ASSERT_GE(standing, 5) << "the battle should have brought enemies by now";
  EXPECT_EQ(Manager(d[5])["areaBlastCharges"], 1);
  EXPECT_EQ(Manager(d[6])["areaBlastCharges"], 0);
  EXPECT_EQ(Manager(d[6])["kills"], standing);
  EXPECT_EQ(Manager(d[6])["defeatStreak"], standing);
  EXPECT_GT(Manager(d[6])["score"].get<int>(), 0);
  EXPECT_TRUE(Manager(d[6])["activeEnemies"].empty());
  // The fifth kill of the streak paid 25 bullets, besides any supply carrier's reward.
  EXPECT_GE(Weapon(d[6])["ReserveBullets"].get<int>(), Weapon(d[5])["ReserveBullets"].get<int>() + 25);
}
