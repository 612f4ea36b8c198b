#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tools/harrowmark-sim/Simulation.h"

namespace Harrowmark {

// What a run was made with, written as sweep.json beside its CSVs: the program's version, a
// digest of the assets, seeds, battles, game minutes, frame time, the variants with their
// patches, and the shard. Two folders belong to one sweep exactly when these agree but for the
// shard's number.
nlohmann::json SweepManifest(const SimulationOptions& options);

// The per-battle tables (battles.csv, battle_enemies.csv, battle_phases.csv), rows in the order
// variant then seed. Numbers are written as the shortest text that reads back to the same
// value, so a merge rebuilds every record exactly.
bool WriteBattleTables(const std::vector<BattleRecord>& battles, const SimulationOptions& options,
                       const std::filesystem::path& folder, std::string& error);

// Reads one run's folder back: its options (from sweep.json) and its battles. False with
// `error` naming the file and the reason.
bool ReadRunFolder(const std::filesystem::path& folder, SimulationOptions& options, std::vector<BattleRecord>& battles,
                   std::string& error);

// `harrowmark-sim merge OUT DIR...`: checks the folders are every shard of one sweep, once
// each, each holding every battle it was to play, then writes into `out` what one run of all
// the battles writes. False with the reason otherwise; nothing is written then.
bool MergeShards(const std::filesystem::path& out, const std::vector<std::filesystem::path>& folders,
                 std::ostream& terminal, std::string& error);

}  // namespace Harrowmark
