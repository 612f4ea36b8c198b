/*
 * Plays the game without a player for hours of game time and looks for what only shows after long
 * play: leaks, stalls, counters that go wrong. MakeHarmlessAssets prepares assets on which the
 * battle can go on, and RunSoak ticks a world built from them frame by frame. After each block of
 * frames it fills a sample, which goes through Problem and then ProgressWatch; the first complaint
 * ends the run. CheckFlat works afterwards on the whole list of samples, since growth can only be
 * judged by comparing early with late.
 */
#include "Tools/harrowmark-soak/Soak.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Runtime/GameHost.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/Input/Autoplayer.h"

namespace Harrowmark {

namespace {

constexpr const char* BalanceFile = "Settings/GameBalanceSettings.json";
constexpr const char* WeaponFile = "Settings/StandardMachineGunSettings.json";
// Bullets for about 3,400 hours of the autoplayer's fire: with the shipped 1,000 it ran dry
// after about four game hours and the battle froze, kills and phases and all.
constexpr int SoakReserveBullets = 100000000;

// Reads a JSON asset of the copy, lets `change` edit it, and writes it back.
// Read as the game reads its files (nesting limited), since the copy is printed back whole.
template <class Change>
bool EditAsset(const std::filesystem::path& file, Change change, std::string& error) {
  Engine::Json data;
  if (!Engine::ReadJsonFile(file, file.string(), data, error)) return false;
  if (!data.is_object()) return error = file.string() + ": not a JSON object to change", false;
  // The change reports its reason through the same error string, which gets the file name put in
  // front here.
  if (!change(data)) return error = file.string() + ": " + error, false;
  // Opening truncates the file, so this waits until the change has succeeded; a refused edit
  // leaves the file as it was.
  std::ofstream out(file, std::ios::trunc);
  out << data.dump(2) << "\n";
  // Closing flushes the buffer, so a write that fails only then, as on a full disk, is still
  // caught by the test below.
  out.close();
  if (!out) return error = "cannot write " + file.string(), false;
  return true;
}

bool Finite(Engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Adds the object and everything below it to the sample, depth first: a root with two childless
// children adds 3. The finite flag is only ever cleared, so one bad position marks the whole
// sample.
void Walk(const Engine::SceneObject& object, SoakSample& sample) {
  ++sample.objects;
  if (object.GetComponent<EnemyProjectile>()) ++sample.enemyShots;
  if (!Finite(object.Position())) sample.positionsFinite = false;
  for (std::size_t i = 0; i < object.ChildCount(); ++i) Walk(*object.Child(i), sample);
}

std::string Describe(const SoakSample& s) {
  char text[256];
  std::snprintf(text, sizeof text, "minute %.0f (phase %d, wave %d, score %d, kills %d)", s.minutes, s.phase, s.wave,
                s.score, s.kills);
  return text;
}

// The first thing wrong with `now`, given the sample before it (null for the first).
std::string Problem(const SoakSample& now, const SoakSample* before) {
  if (!now.positionsFinite) return "a position is not finite";
  if (now.playerShots > now.playerShotCap) return "the weapon's pool grew past its cap";
  // Phases count from 1, so a sample taken without a GameManager, whose phase stays 0, is stopped
  // here too.
  if (now.score < 0 || now.kills < 0 || now.phase < 1 || now.wave < 0) return "a counter went below zero";
  // Tested before the general case below, which would also match a lost game but say less.
  if (now.state == static_cast<int>(GameState::GameOver)) return "the game was lost on harmless assets";
  if (now.state != static_cast<int>(GameState::Playing)) return "the game left play";
  // Equal values pass, since a quiet minute is no error; standing still too long is left to
  // ProgressWatch.
  if (before && (now.score < before->score || now.kills < before->kills || now.phase < before->phase))
    return "a counter went back";
  return {};
}

}  // namespace

// Keeps the minute of the last change for kills and phase apart; the first sample starts both
// clocks. With a limit of 60 and the last kill seen at minute 12, minute 71 passes and minute 72
// is reported.
std::string ProgressWatch::Check(const SoakSample& sample) {
  if (!started || sample.kills != kills) killsSince = sample.minutes;
  if (!started || sample.phase != phase) phaseSince = sample.minutes;
  started = true;
  kills = sample.kills;
  phase = sample.phase;
  char text[160];
  if (sample.minutes - killsSince >= stallMinutes) {
    std::snprintf(text, sizeof text, "no kill for %.0f game minutes (kills stayed at %d since minute %.0f)",
                  sample.minutes - killsSince, kills, killsSince);
    return text;
  }
  if (sample.minutes - phaseSince >= stallMinutes) {
    std::snprintf(text, sizeof text, "the phase stayed at %d for %.0f game minutes (since minute %.0f)", phase,
                  sample.minutes - phaseSince, phaseSince);
    return text;
  }
  return {};
}

bool MakeHarmlessAssets(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) {
  std::error_code ec;
  // An old copy must go first: the copy below has no overwrite option and fails on files that
  // already exist.
  std::filesystem::remove_all(to, ec);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, ec);
  if (ec) return error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message(), false;
  const bool disarmed = EditAsset(to / BalanceFile, [&](nlohmann::json& data) {
    // The key is looked up with contains first, because operator[] on a missing key would insert a
    // null.
    if (!data.contains("enemyUnits") || !data["enemyUnits"].is_array()) return error = "no list of enemy units to disarm", false;
    for (auto& unit : data["enemyUnits"]) unit["attackDamage"] = 0.0;
    return true;
  }, error);
  // The weapon file is touched only once the balance edit succeeded, so the error is that of the
  // first failure.
  return disarmed && EditAsset(to / WeaponFile, [](nlohmann::json& data) {
    data["startingReserveBullets"] = SoakReserveBullets;
    return true;
  }, error);
}

// The second number in statm is the resident size in pages: with 4096-byte pages, 25000 pages give
// 100000 KiB.
long ResidentKiB() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  long size = 0;
  long resident = 0;
  const int got = std::fscanf(statm, "%ld %ld", &size, &resident);
  std::fclose(statm);
  return got == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

SoakResult RunSoak(const SoakOptions& options, const std::function<void(const SoakSample&)>& onSample) {
  SoakResult result;
  const Engine::ApplicationInfo app = GameApplication();
  const std::filesystem::path assets = options.assets.empty() ? app.defaultAssets : options.assets;
  Engine::LogCapture log;
  const auto owned = Engine::MakeWorld(app, {.assets = assets,
                                             .preferenceStorage = std::make_unique<Engine::MemoryPreferenceStorage>(),
                                             .seed = options.seed});
  Engine::World& world = *owned;
  if (std::string ignored; !Engine::StartGame(world, app, InstallGame, {}, ignored) ||
                           !world.GetScene().FindComponent<GameManager>()) {
    result.problem = "the game did not assemble from " + assets.string();
    return result;
  }
  Autoplayer player;
  // Rounded, not truncated: 1/60 as a float is slightly too large, so one minute comes to about
  // 3599.9998 frames and truncation would lose one.
  const auto framesPerSample = static_cast<long long>(std::llround(options.sampleMinutes * 60.0 / options.frameSeconds));
  // A part of a sample is dropped: 0.01 hours at one-minute samples is 0.6, so no frame is played
  // and the list stays empty.
  const auto samples = static_cast<long long>(std::floor(options.hours * 60.0 / options.sampleMinutes));
  result.samples.reserve(static_cast<std::size_t>(samples));
  ProgressWatch progress(options.stallMinutes);
  long long frames = 0;
  for (long long s = 0; s < samples; ++s) {
    // The frame count runs on across samples, and time is always multiplied out from it, so
    // rounding errors do not add up.
    for (long long f = 0; f < framesPerSample; ++f, ++frames) {
      if (!player.BeforeFrame(world)) {
        result.problem = "the autoplayer stopped at minute " + std::to_string(frames * options.frameSeconds / 60.0);
        break;
      }
      world.Tick(options.frameSeconds);
    }
    // Set before the check below, so a run the autoplayer ended still reports how long it played;
    // the break above leaves only the inner loop.
    result.hoursSimulated = static_cast<double>(frames) * options.frameSeconds / 3600.0;
    if (!result.problem.empty()) break;

    const auto* game = world.GetScene().FindComponent<GameManager>();
    const auto* weapon = world.GetScene().FindComponent<WeaponController>();
    SoakSample sample;
    sample.minutes = static_cast<double>(frames) * options.frameSeconds / 60.0;
    sample.residentKiB = ResidentKiB();
    for (const auto& root : world.GetScene().Roots()) Walk(*root, sample);
    if (weapon) {
      sample.playerShots = weapon->ProjectileCount();
      // Without settings the cap is 0, so a single projectile then counts as past it.
      sample.playerShotCap = weapon->weaponSettings ? static_cast<std::size_t>(weapon->weaponSettings->maximumProjectiles) : 0;
    }
    if (game) {
      sample.phase = game->CurrentPhase();
      sample.wave = game->CurrentWave();
      sample.kills = game->Kills();
      sample.score = game->Score();
      sample.state = static_cast<int>(game->State());
      for (const auto& enemy : game->ActiveEnemies())
        if (enemy) ++sample.activeEnemies;
    }
    // Must come before the push_back, while back() is still the previous sample; afterwards the
    // sample would be compared with itself.
    std::string problem = Problem(sample, result.samples.empty() ? nullptr : &result.samples.back());
    if (problem.empty()) problem = progress.Check(sample);
    // A failing sample is stored and passed on before the loop ends, so the figures that failed
    // are in the record.
    result.samples.push_back(sample);
    if (onSample) onSample(sample);
    if (!problem.empty()) {
      result.problem = problem + " at " + Describe(sample);
      break;
    }
  }
  // Logged errors fail a run that otherwise passed; a problem found during play keeps its place as
  // the first cause.
  const int errors = log.Count(Engine::LogLevel::Error);
  if (result.problem.empty() && errors > 0)
    result.problem = std::to_string(errors) + " errors logged, the first: " +
                     [&] {
                       for (const auto& e : log.Entries())
                         if (e.level == Engine::LogLevel::Error) return e.message;
                       return std::string();
                     }();
  return result;
}

std::string CheckFlat(const std::vector<SoakSample>& samples, long residentToleranceKiB, std::size_t objectTolerance) {
  // If the battle never left phase 1 this is the end, the count is 0 and the run is refused as too
  // short.
  auto first = std::find_if(samples.begin(), samples.end(), [](const SoakSample& s) { return s.phase > 1; });
  const auto count = samples.end() - first;
  if (count < 4) return "too few samples after the first phase to judge";
  // With 240 samples of which the first 10 are in phase 1, 230 remain and a quarter is 57: samples
  // 10 to 66 are compared with 183 to 239.
  const auto quarter = count / 4;
  long earlyResident = 0;
  long lateResident = 0;
  std::size_t earlyObjects = 0;
  std::size_t lateObjects = 0;
  for (auto it = first; it != first + quarter; ++it) {
    earlyResident = std::max(earlyResident, it->residentKiB);
    earlyObjects = std::max(earlyObjects, it->objects);
  }
  for (auto it = samples.end() - quarter; it != samples.end(); ++it) {
    lateResident = std::max(lateResident, it->residentKiB);
    lateObjects = std::max(lateObjects, it->objects);
  }
  std::string problem;
  if (lateResident > earlyResident + residentToleranceKiB)
    problem += "resident memory grew from " + std::to_string(earlyResident) + " KiB to " +
               std::to_string(lateResident) + " KiB; ";
  // The tolerance is added to the early value because subtracting unsigned counts would wrap when
  // the late one is smaller.
  if (lateObjects > earlyObjects + objectTolerance)
    problem += "objects grew from " + std::to_string(earlyObjects) + " to " + std::to_string(lateObjects) + "; ";
  return problem;
}

}  // namespace Harrowmark
