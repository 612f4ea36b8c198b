/*
 * Turns command-line words into options and plays the battles they describe without a display.
 * RunBattles lays out one slot for each pair of variant and battle number, and worker threads
 * claim slots and call RunBattle, which builds a fresh world, lets an autoplayer drive it and has
 * an observer fill the record. The seed depends on the battle number alone, so variants meet the
 * same seeds and shards together play what one undivided sweep would. Workers share the options
 * read-only; errors and progress are guarded by a mutex.
 */
#include "Tools/harrowmark-sim/Simulation.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Engine/Core/Log.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/GameHost.h"
#include "Engine/Runtime/World.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Engine/Core/CharConv.h"
#include "Scripts/Input/Autoplayer.h"

namespace Harrowmark {

std::string SimulationUsage() {
  return "usage: harrowmark-sim --battles N [--jobs J] [--assets DIR] [--seed S] [--max-minutes M] [--out DIR]\n"
         "                     [--variant NAME=PATCH.json]... [--shard K/N]\n"
         "       harrowmark-sim merge OUT SHARD_DIR...\n"
         "  --battles N      autoplayed headless battles to run (1 to 100000)\n"
         "  --jobs J         battles played at once, one per core (default: every core)\n"
         "  --assets DIR     the resource root to play (default: the game's own Assets)\n"
         "  --seed S         battle i plays with seed S + i (default 1)\n"
         "  --max-minutes M  game minutes after which a battle is stopped (default 30)\n"
         "  --out DIR        where the CSV files and report.html go (default sim-report)\n"
         "  --variant NAME=PATCH.json\n"
         "                   also play the same seeds with the balance asset changed by a JSON merge\n"
         "                   patch (key \"weaponSettings\" patches the weapon's settings), compared\n"
         "                   with the shipped balance in the report; repeatable\n"
         "  --shard K/N      play only battle numbers i with i % N == K (K from 0 to N-1)\n"
         "  merge OUT DIR... merge the folders of every shard of one sweep into OUT\n";
}

namespace {

// Splits at the first '=', so "a=b=c.json" names variant a with the patch b=c.json. An empty name
// is left to the name check.
bool ParseVariant(const std::string& v, SimulationOptions& out, std::string& error) {
  const auto equals = v.find('=');
  if (equals == std::string::npos || equals + 1 == v.size())
    return error = "--variant needs NAME=PATCH.json, not \"" + v + "\"", false;
  BalanceVariant variant;
  variant.name = v.substr(0, equals);
  variant.patchFile = v.substr(equals + 1);
  if (!IsValidVariantName(variant.name))
    return error = "--variant: the name \"" + variant.name +
                   "\" must start with a letter or digit and hold only letters, digits, '_', '-' and '.' "
                   "(at most 64)",
           false;
  // The parser puts the baseline in the list first, so this loop also catches its reserved name,
  // with a message of its own.
  for (const BalanceVariant& other : out.variants)
    if (other.name == variant.name)
      return error = "--variant: the name \"" + variant.name +
                     (variant.name == BalanceVariant::BaselineName ? "\" is the shipped balance's"
                                                                   : "\" is given twice"),
             false;
  out.variants.push_back(std::move(variant));
  return true;
}

// The conditions run left to right, so the ranges are tested only once both numbers were read.
// "3/4" is the last of four shards; "4/4" is refused.
bool ParseShard(const std::string& v, SimulationOptions& out, std::string& error) {
  const auto slash = v.find('/');
  if (slash == std::string::npos || !Engine::ParseNumber(v.substr(0, slash), out.shardIndex) ||
      !Engine::ParseNumber(v.substr(slash + 1), out.shardCount) || out.shardCount < 1 || out.shardCount > 100000 ||
      out.shardIndex < 0 || out.shardIndex >= out.shardCount)
    return error = "--shard needs K/N with N from 1 to 100000 and K from 0 to N-1, not \"" + v + "\"", false;
  return true;
}

}  // namespace

bool ParseSimulationOptions(const std::vector<std::string>& args, SimulationOptions& out, std::string& error) {
  bool battlesGiven = false;
  // The baseline takes index 0, which the report compares the other variants against.
  out.variants.assign(1, BalanceVariant{BalanceVariant::BaselineName});
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A new option needs its name here and a branch below. The last branch takes whatever is left
    // as --shard, so an option listed only here would be parsed as one.
    const bool known = a == "--battles" || a == "--jobs" || a == "--assets" || a == "--seed" ||
                       a == "--max-minutes" || a == "--out" || a == "--variant" || a == "--shard";
    if (!known) return error = "unknown argument \"" + a + "\"", false;
    if (i + 1 >= args.size()) return error = a + " needs a value", false;
    const std::string& v = args[++i];
    if (a == "--battles") {
      if (!Engine::ParseNumber(v, out.battles) || out.battles < 1 || out.battles > 100000)
        return error = "--battles needs a whole number from 1 to 100000, not \"" + v + "\"", false;
      battlesGiven = true;
    } else if (a == "--jobs") {
      if (!Engine::ParseNumber(v, out.jobs) || out.jobs < 1 || out.jobs > 1024)
        return error = "--jobs needs a whole number from 1 to 1024, not \"" + v + "\"", false;
    } else if (a == "--assets") {
      out.assets = v;
    } else if (a == "--seed") {
      if (!Engine::ParseNumber(v, out.seed)) return error = "--seed needs a whole number >= 0, not \"" + v + "\"", false;
    } else if (a == "--max-minutes") {
      // The finite test matters for NaN, which would pass both range comparisons because each is
      // false for it.
      if (!Engine::ParseNumber(v, out.maxMinutes) || !std::isfinite(out.maxMinutes) || out.maxMinutes <= 0.0 ||
          out.maxMinutes > 24 * 60)
        return error = "--max-minutes needs minutes above 0 and at most a day, not \"" + v + "\"", false;
    } else if (a == "--out") {
      out.out = v;
    } else if (a == "--variant") {
      if (!ParseVariant(v, out, error)) return false;
    } else if (!ParseShard(v, out, error)) {
      return false;
    }
  }
  if (!battlesGiven) return error = "--battles is required", false;
  return true;
}

// Steps through the whole sweep's numbers: ten battles with shard 1/3 give 1, 4 and 7. The result
// is empty when the index is not below the battle count. The minimum step of 1 keeps a zero count
// from looping for ever.
std::vector<int> ShardBattles(const SimulationOptions& options) {
  std::vector<int> battles;
  for (int i = options.shardIndex; i < options.battles; i += std::max(1, options.shardCount)) battles.push_back(i);
  return battles;
}

// hardware_concurrency may return 0 when the number of cores is unknown, hence the floor of one.
// There are no more jobs than battles, but at least one even for none, so SpeedLine can divide by
// it.
int JobsFor(const SimulationOptions& options, int battles) {
  const int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return std::max(1, std::min(jobs, battles));
}

// Per job, so runs on different numbers of cores compare: the tool's own measure of its speed.
std::string SpeedLine(const std::vector<BattleRecord>& battles, const SimulationOptions& options, double wallSeconds) {
  double gameSeconds = 0.0;
  for (const BattleRecord& b : battles) gameSeconds += b.seconds;
  const int jobs = JobsFor(options, static_cast<int>(battles.size()));
  // Wall time multiplied by jobs: 8 battles of 3600 game seconds in all, played in 10 s on 4 jobs,
  // give 40 job seconds, so 90 game seconds per second and 720 battles per hour per job.
  const double perJob = std::max(wallSeconds, 1e-9) * jobs;
  char line[256];
  std::snprintf(line, sizeof line,
                "speed: %zu battles, %.0f game seconds in %.2f s on %d jobs: %.0f game seconds per second and "
                "%.0f battles per hour per job",
                battles.size(), gameSeconds, wallSeconds, jobs, gameSeconds / perJob,
                static_cast<double>(battles.size()) * 3600.0 / perJob);
  return line;
}

bool RunBattle(const SimulationOptions& options, std::uint64_t seed, BattleRecord& out, std::string& error) {
  return RunBattle(options, {}, seed, out, error);
}

// An empty variantAssets falls back to the assets in the options, and then to the game's default.
// False means the game did not start; a battle stopped by the time limit still returns true.
bool RunBattle(const SimulationOptions& options, const std::filesystem::path& variantAssets, std::uint64_t seed,
               BattleRecord& out, std::string& error) {
  out = BattleRecord{};
  out.seed = seed;
  const Engine::ApplicationInfo app = GameApplication();
  const std::filesystem::path assets = !variantAssets.empty() ? variantAssets
                                       : options.assets.empty() ? app.defaultAssets
                                                                : options.assets;
  Engine::LogCapture log;  // per thread: this battle's lines only
  // Each battle starts from a player's first launch and never touches the player's file.
  const auto owned = Engine::MakeWorld(
      app, {.assets = assets, .preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>(), .seed = seed});
  Engine::World& world = *owned;
  // Starting can succeed without a GameManager in the scene, so that is tested as well. The error
  // gathers the captured error lines, as the reason is found there.
  if (std::string ignored; !Engine::StartGame(world, app, InstallGame, {}, ignored) ||
                           !world.GetScene().FindComponent<GameManager>()) {
    error = "the game did not assemble from " + assets.string();
    for (const Engine::LogEntry& e : log.Entries())
      if (e.level == Engine::LogLevel::Error) error += "\n  " + e.message;
    return false;
  }
  Autoplayer player;
  BattleObserver observer(out);
  // The limit counts game time, not wall time: 30 minutes at 0.5 s a frame would be 3600 frames.
  const auto frameLimit = static_cast<long long>(options.maxMinutes * 60.0 / options.frameSeconds);
  for (long long frame = 0; frame < frameLimit; ++frame) {
    // Asked before the tick, so once the player stops no further frame is played or observed.
    if (!player.BeforeFrame(world)) break;
    world.Tick(options.frameSeconds);
    observer.AfterFrame(world);
  }
  return true;
}

std::vector<BattleRecord> RunBattles(const SimulationOptions& options, std::vector<std::string>& errors,
                                     const std::function<void(int, int)>& progress) {
  const std::vector<int> numbers = ShardBattles(options);
  const std::size_t variantCount = std::max<std::size_t>(1, options.variants.size());
  const int total = static_cast<int>(numbers.size() * variantCount);
  std::vector<BattleRecord> records(static_cast<std::size_t>(total));
  // Chars and not bools, because vector<bool> packs neighbours into shared bytes and threads
  // writing different slots would race.
  std::vector<char> ok(records.size(), 0);
  const int jobs = JobsFor(options, total);
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex lock;
  auto work = [&] {
    // The atomic increment hands each slot to one worker, so records and ok need no lock.
    for (int i = next++; i < total; i = next++) {
      std::string error;
      const auto index = static_cast<std::size_t>(i);
      // Slots run variant by variant. With battle numbers 1 and 3 and two variants, slot 3 is
      // variant 1, number 3, played with seed S + 3.
      const std::size_t variant = index / numbers.size();
      const int number = numbers[index % numbers.size()];
      const std::filesystem::path assets = options.variants.empty() ? std::filesystem::path{}
                                                                     : options.variants[variant].assets;
      ok[index] = RunBattle(options, assets, options.seed + static_cast<std::uint64_t>(number), records[index], error);
      // Set after the battle because RunBattle resets the whole record at its start.
      records[index].variant = static_cast<int>(variant);
      std::lock_guard guard(lock);
      if (!ok[index])
        errors.push_back((variantCount > 1 ? "variant " + options.variants[variant].name + ", " : std::string()) +
                         "battle " + std::to_string(number + 1) + ": " + error);
      if (progress) progress(++done, total);
    }
  };
  std::vector<std::thread> threads;
  // JobsFor returns at least 1, so the minimum with total is what starts no thread for an empty
  // shard.
  for (int j = 0; j < std::min(jobs, total); ++j) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  std::vector<BattleRecord> played;
  // Failed battles are dropped and the rest keep slot order, whichever thread finished first.
  for (std::size_t i = 0; i < records.size(); ++i)
    if (ok[i]) played.push_back(records[i]);
  return played;
}

}  // namespace Harrowmark
