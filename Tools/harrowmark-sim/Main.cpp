/*
 * Runs the simulator from the command line, either merging the folders of finished shards or
 * playing a sweep and reporting on it. A sweep patches the variants' assets into a work folder,
 * plays the battles, removes that folder and then writes the report. Tables and closing messages
 * go to stdout, while progress, timing and errors go to stderr, so redirected output stays
 * readable. Exit code 2 means the arguments or patches were refused, 1 that something failed
 * later.
 */
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "Scripts/Core/GameBootstrap.h"
#include "Tools/harrowmark-sim/Simulation.h"
#include "Tools/harrowmark-sim/Sweep.h"

namespace {

// Here args[0] is the word "merge" and args[1] the output folder, so three arguments are the least
// that name one shard.
int Merge(const std::vector<std::string>& args) {
  if (args.size() < 3) {
    std::cerr << "harrowmark-sim: merge needs the merged folder and the folders of the shards\n"
              << Harrowmark::SimulationUsage();
    return 2;
  }
  std::vector<std::filesystem::path> shards(args.begin() + 2, args.end());
  std::string error;
  if (!Harrowmark::MergeShards(args[1], shards, std::cout, error)) {
    std::cerr << "harrowmark-sim: merge refused: " << error << "\n";
    return 1;
  }
  std::cout << "Merged " << shards.size() << " shards: " << (std::filesystem::path(args[1]) / "report.html").string()
            << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help wins wherever it stands, even after "merge" or beside arguments the parser would refuse.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::cout << Harrowmark::SimulationUsage();
      return 0;
    }
  if (!args.empty() && args.front() == "merge") return Merge(args);
  Harrowmark::SimulationOptions options;
  std::string error;
  if (!Harrowmark::ParseSimulationOptions(args, options, error)) {
    std::cerr << "harrowmark-sim: " << error << "\n" << Harrowmark::SimulationUsage();
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  // Every patch is checked before any battle runs; the patched assets live in the report folder
  // while the battles play.
  const std::filesystem::path assets =
      options.assets.empty() ? Harrowmark::GameApplication().defaultAssets : options.assets;
  const std::filesystem::path work = options.out / ".variant-assets";
  std::vector<std::string> errors;
  if (!Harrowmark::PrepareVariants(options.variants, assets, work, errors)) {
    for (const std::string& e : errors) std::cerr << "harrowmark-sim: " << e << "\n";
    std::cerr << "harrowmark-sim: no battle was played\n";
    // Passing an error_code keeps a failed clean-up from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 2;
  }
  options.assetsDigest = Harrowmark::AssetsDigest(assets);
  const auto played = std::chrono::steady_clock::now();
  // RunBattles calls this from its worker threads but under its lock, so progress lines do not
  // interleave.
  const auto battles = Harrowmark::RunBattles(options, errors, [&](int done, int total) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "\rbattles %d/%d done, %.0f s", done, total, seconds);
    std::fflush(stderr);
  });
  std::fprintf(stderr, "\n");
  // Taken before the clean-up, so removing the work folder counts as overhead and not as playing
  // time.
  const auto playedUntil = std::chrono::steady_clock::now();
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  const double wall = std::chrono::duration<double>(playedUntil - played).count();
  std::fprintf(stderr, "%s\n", Harrowmark::SpeedLine(battles, options, wall).c_str());
  for (const std::string& e : errors) std::cerr << "harrowmark-sim: " << e << "\n";
  // A shard may rightly hold no battles, as with more shards than battles; it still gets its
  // report.
  if (battles.empty() && !Harrowmark::ShardBattles(options).empty()) {
    std::cerr << "harrowmark-sim: no battle could be played\n";
    return 1;
  }
  if (!Harrowmark::WriteReport(battles, options, std::cout, error)) {
    std::cerr << "harrowmark-sim: " << error << "\n";
    return 1;
  }
  // What the sweep itself costs beside the battles: patching and copying the assets, the
  // digest, the tables, the bootstrap and the page.
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "overhead: %.2f s of %.2f s (%.1f %%) outside the battles\n", total - wall, total,
               total > 0.0 ? 100.0 * (total - wall) / total : 0.0);
  std::cout << "Report: " << (options.out / "report.html").string()
            << " (and battles.csv, battle_enemies.csv, battle_phases.csv, phases.csv, enemies.csv, comparison.csv, "
               "sweep.json)\n";
  // Failed battles leave the report standing but still turn the exit code to 1.
  return errors.empty() ? 0 : 1;
}
