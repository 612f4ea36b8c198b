#include "Tools/harrowmark-sim/Simulation.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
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
         "  --battles N      autoplayed headless battles to run (1 to 100000)\n"
         "  --jobs J         battles played at once, one per core (default: every core)\n"
         "  --assets DIR     the resource root to play (default: the game's own Assets)\n"
         "  --seed S         battle i plays with seed S + i (default 1)\n"
         "  --max-minutes M  game minutes after which a battle is stopped (default 30)\n"
         "  --out DIR        where the CSV files and report.html go (default sim-report)\n";
}

bool ParseSimulationOptions(const std::vector<std::string>& args, SimulationOptions& out, std::string& error) {
  bool battlesGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) return error = a == "--battles" || a == "--jobs" || a == "--assets" || a == "--seed" ||
                                                     a == "--max-minutes" || a == "--out"
                                                 ? a + " needs a value"
                                                 : "unknown argument \"" + a + "\"",
                                      false;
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
      if (!Engine::ParseNumber(v, out.maxMinutes) || !std::isfinite(out.maxMinutes) || out.maxMinutes <= 0.0 ||
          out.maxMinutes > 24 * 60)
        return error = "--max-minutes needs minutes above 0 and at most a day, not \"" + v + "\"", false;
    } else if (a == "--out") {
      out.out = v;
    } else {
      return error = "unknown argument \"" + a + "\"", false;
    }
  }
  if (!battlesGiven) return error = "--battles is required", false;
  return true;
}

bool RunBattle(const SimulationOptions& options, std::uint64_t seed, BattleRecord& out, std::string& error) {
  out = BattleRecord{};
  out.seed = seed;
  const Engine::ApplicationInfo app = GameApplication();
  const std::filesystem::path assets = options.assets.empty() ? app.defaultAssets : options.assets;
  Engine::LogCapture log;  // per thread: this battle's lines only
  // Each battle starts from a player's first launch and never touches the player's file.
  const auto owned = Engine::MakeWorld(
      app, {.assets = assets, .preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>(), .seed = seed});
  Engine::World& world = *owned;
  if (std::string ignored; !Engine::StartGame(world, app, InstallGame, {}, ignored) ||
                           !world.GetScene().FindComponent<GameManager>()) {
    error = "the game did not assemble from " + assets.string();
    for (const Engine::LogEntry& e : log.Entries())
      if (e.level == Engine::LogLevel::Error) error += "\n  " + e.message;
    return false;
  }
  Autoplayer player;
  BattleObserver observer(out);
  const auto frameLimit = static_cast<long long>(options.maxMinutes * 60.0 / options.frameSeconds);
  for (long long frame = 0; frame < frameLimit; ++frame) {
    if (!player.BeforeFrame(world)) break;
    world.Tick(options.frameSeconds);
    observer.AfterFrame(world);
  }
  return true;
}

std::vector<BattleRecord> RunBattles(const SimulationOptions& options, std::vector<std::string>& errors,
                                     const std::function<void(int, int)>& progress) {
  std::vector<BattleRecord> records(static_cast<std::size_t>(options.battles));
  std::vector<char> ok(records.size(), 0);
  int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  jobs = std::min(jobs, options.battles);
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex lock;
  auto work = [&] {
    for (int i = next++; i < options.battles; i = next++) {
      std::string error;
      const auto index = static_cast<std::size_t>(i);
      ok[index] = RunBattle(options, options.seed + static_cast<std::uint64_t>(i), records[index], error) ? 1 : 0;
      std::lock_guard guard(lock);
      if (!ok[index]) errors.push_back("battle " + std::to_string(i + 1) + ": " + error);
      if (progress) progress(++done, options.battles);
    }
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  std::vector<BattleRecord> played;
  for (std::size_t i = 0; i < records.size(); ++i)
    if (ok[i]) played.push_back(records[i]);
  return played;
}

}  // namespace Harrowmark
