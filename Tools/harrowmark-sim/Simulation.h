#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "Tools/harrowmark-sim/BattleRecord.h"
#include "Tools/harrowmark-sim/Variant.h"

namespace Harrowmark {

struct SimulationOptions {
  int battles = 0;
  int jobs = 0;  // 0: every core
  std::filesystem::path assets;  // empty: the game's own resource root
  std::uint64_t seed = 1;        // battle i plays with seed + i
  double maxMinutes = 30.0;      // of game time per battle
  std::filesystem::path out = "sim-report";
  float frameSeconds = 1.0f / 60.0f;
  // The baseline first, then each --variant in the order given; every one plays the same seeds.
  std::vector<BalanceVariant> variants;
  // This run plays battle i (seed + i) exactly when i % shardCount == shardIndex.
  int shardIndex = 0;
  int shardCount = 1;
  // Recorded with the results: the game's version and AssetsDigest of the resource root.
  std::string programVersion;
  std::string assetsDigest;
};

// The battle numbers (counted from 0) this run's shard plays, in order.
std::vector<int> ShardBattles(const SimulationOptions& options);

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

// Plays one battle on the resource root `assets` (empty: the options' own).
bool RunBattle(const SimulationOptions& options, const std::filesystem::path& assets, std::uint64_t seed,
               BattleRecord& out, std::string& error);

// The shard's battles of every variant on `jobs` threads, one world each, in the order variant
// then seed; `progress` sees (done, total) as they finish. Without variants, the baseline alone.
std::vector<BattleRecord> RunBattles(const SimulationOptions& options, std::vector<std::string>& errors,
                                     const std::function<void(int, int)>& progress);

// The report: a table on `terminal`, and CSV files, the comparison of each variant with the
// baseline and a self-contained HTML page with SVG charts in the options' folder. False with
// `error` when the folder cannot be written.
bool WriteReport(const std::vector<BattleRecord>& battles, const SimulationOptions& options, std::ostream& terminal,
                 std::string& error);

}  // namespace Harrowmark
