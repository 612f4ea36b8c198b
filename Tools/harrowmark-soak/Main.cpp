/*
 * Plays one long autoplayed battle and turns it into an exit code: 0 when it passed, 1 when setup
 * or the battle failed, 2 for bad arguments. The arguments fill the options, a disarmed copy of
 * the assets is made in the temporary folder, and RunSoak plays from that copy while a callback
 * writes CSV rows and progress. The copy must outlive the run and is removed right after it.
 * CheckFlat then judges the collected samples, and either its text or the run's own problem fails
 * the soak.
 */
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Engine/Core/CharConv.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Tools/harrowmark-soak/Soak.h"

namespace {

// Resident memory may rise this much after the first phase (allocator slack, caches warming).
constexpr long ResidentToleranceKiB = 4096;
// Objects may differ this much between the busiest minutes early and late (enemies on the field).
constexpr std::size_t ObjectTolerance = 64;

const char* Usage =
    "usage: harrowmark-soak [--hours H] [--seed S] [--assets DIR] [--csv FILE]\n"
    "  --hours H     game hours to play (default 4; above 0, at most 48)\n"
    "  --seed S      the battle's seed (default 1)\n"
    "  --assets DIR  the resource root to disarm and play (default: the game's own Assets)\n"
    "  --csv FILE    one line per game minute: memory, objects, pools, counters\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Harrowmark::SoakOptions options;
  std::filesystem::path source = Harrowmark::GameApplication().defaultAssets;
  std::filesystem::path csv;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The comma operator prints first and then returns the number after it; the error exits below
    // work the same way.
    if (a == "--help" || a == "-h") return std::cout << Usage, 0;
    // The options below all take a value, so this is tested before the name: a lone unknown option
    // at the end is told it needs a value.
    if (i + 1 >= args.size()) return std::cerr << "harrowmark-soak: " << a << " needs a value\n" << Usage, 2;
    const std::string& v = args[++i];
    if (a == "--hours") {
      // The finite test is needed for NaN, which is neither <= 0 nor > 48 and would pass both
      // range tests.
      if (!Engine::ParseNumber(v, options.hours) || !std::isfinite(options.hours) || options.hours <= 0.0 ||
          options.hours > 48.0)
        return std::cerr << "harrowmark-soak: --hours needs hours above 0 and at most 48, not \"" << v << "\"\n", 2;
    } else if (a == "--seed") {
      if (!Engine::ParseNumber(v, options.seed))
        return std::cerr << "harrowmark-soak: --seed needs a whole number >= 0, not \"" << v << "\"\n", 2;
    } else if (a == "--assets") {
      source = v;
    } else if (a == "--csv") {
      csv = v;
    } else {
      return std::cerr << "harrowmark-soak: unknown argument \"" << a << "\"\n" << Usage, 2;
    }
  }

  // The process id keeps two soaks running at once apart, since MakeHarmlessAssets deletes
  // whatever stands at its target.
  const std::filesystem::path harmless =
      std::filesystem::temp_directory_path() / ("harrowmark-soak-assets-" + std::to_string(::getpid()));
  std::string error;
  if (!Harrowmark::MakeHarmlessAssets(source, harmless, error)) return std::cerr << "harrowmark-soak: " << error << "\n", 1;
  options.assets = harmless;

  std::ofstream table;
  if (!csv.empty()) {
    table.open(csv, std::ios::trunc);
    if (!table) return std::cerr << "harrowmark-soak: cannot write " << csv << "\n", 1;
    table << "minute,resident_kib,objects,player_shots,enemy_shots,active_enemies,phase,wave,kills,score\n";
  }
  const auto started = std::chrono::steady_clock::now();
  Harrowmark::SoakResult result = Harrowmark::RunSoak(options, [&](const Harrowmark::SoakSample& s) {
    // A failed write turns the stream false, and later rows are then skipped.
    if (table)
      table << s.minutes << ',' << s.residentKiB << ',' << s.objects << ',' << s.playerShots << ',' << s.enemyShots
            << ',' << s.activeEnemies << ',' << s.phase << ',' << s.wave << ',' << s.kills << ',' << s.score << '\n';
    // Minutes come from frames times a float frame length and may be a hair off a whole number, so
    // they are rounded before the test for every tenth minute.
    if (static_cast<long>(std::lround(s.minutes)) % 10 == 0)
      std::fprintf(stderr, "\rminute %.0f: phase %d, %ld KiB, %zu objects", s.minutes, s.phase, s.residentKiB,
                   s.objects);
  });
  std::fprintf(stderr, "\n");
  std::error_code ec;
  // With an error code a failed cleanup does not throw, so the verdict is still printed.
  std::filesystem::remove_all(harmless, ec);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::string flat = Harrowmark::CheckFlat(result.samples, ResidentToleranceKiB, ObjectTolerance);
  // There are no samples when the game did not assemble, and front() and back() need at least one.
  if (!result.samples.empty()) {
    const auto& first = result.samples.front();
    const auto& last = result.samples.back();
    std::size_t mostEnemyShots = 0;
    std::size_t mostPlayerShots = 0;
    for (const auto& s : result.samples) {
      mostEnemyShots = std::max(mostEnemyShots, s.enemyShots);
      mostPlayerShots = std::max(mostPlayerShots, s.playerShots);
    }
    std::printf(
        "hours simulated: %.2f in %.0f s\nresident memory: %ld KiB at minute 1, %ld KiB at the end\n"
        "objects: %zu at minute 1, %zu at the end\npools: weapon %zu at most (cap %zu), enemy shots %zu at most\n"
        "reached phase %d, wave %d; %d kills, score %d\n",
        result.hoursSimulated, seconds, first.residentKiB, last.residentKiB, first.objects, last.objects,
        mostPlayerShots, last.playerShotCap, mostEnemyShots, last.phase, last.wave, last.kills, last.score);
  }
  if (!result.problem.empty()) std::printf("FAILED: %s\n", result.problem.c_str());
  if (!flat.empty()) std::printf("NOT FLAT (tolerance %ld KiB, %zu objects): %s\n", ResidentToleranceKiB, ObjectTolerance,
                                 flat.c_str());
  return result.problem.empty() && flat.empty() ? 0 : 1;
}
