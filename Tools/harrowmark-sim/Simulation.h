#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Tools/harrowmark-sim/BattleRecord.h"

namespace Harrowmark {

struct SimulationOptions {
  int battles = 0;
  int jobs = 0;  // 0: every core
  std::filesystem::path assets;  // empty: the game's own resource root
  std::uint64_t seed = 1;        // battle i plays with seed + i
  double maxMinutes = 30.0;      // of game time per battle
  std::filesystem::path out = "sim-report";
  float frameSeconds = 1.0f / 60.0f;
};

// Reads the simulator's command line; false with `error` naming the bad argument.
bool ParseSimulationOptions(const std::vector<std::string>& args, SimulationOptions& out, std::string& error);
std::string SimulationUsage();

// Threads a run of `battles` battles uses.
int JobsFor(const SimulationOptions& options, int battles);
// "speed: ... game seconds per second and ... battles per hour per job", from the battles' game
// time and the run's wall-clock time.
std::string SpeedLine(const std::vector<BattleRecord>& battles, const SimulationOptions& options, double wallSeconds);

// Plays one autoplayed battle headless in a world of its own. False with `error` when the game
// does not assemble from the assets (the log names the file).
bool RunBattle(const SimulationOptions& options, std::uint64_t seed, BattleRecord& out, std::string& error);

// Every battle on `jobs` threads, one world each; `progress` sees (done, total) as they finish.
std::vector<BattleRecord> RunBattles(const SimulationOptions& options, std::vector<std::string>& errors,
                                     const std::function<void(int, int)>& progress);

// The report: a table on `terminal`, and CSV files and a self-contained HTML page with SVG
// charts in `folder`. False with `error` when the folder cannot be written.
bool WriteReport(const std::vector<BattleRecord>& battles, const SimulationOptions& options, std::ostream& terminal,
                 std::string& error);

}  // namespace Harrowmark
