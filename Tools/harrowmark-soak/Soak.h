#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Harrowmark {

struct SoakOptions {
  double hours = 4.0;            // of game time
  std::filesystem::path assets;  // a resource root where enemies cannot win: see MakeHarmlessAssets
  std::uint64_t seed = 1;
  float frameSeconds = 1.0f / 60.0f;
  double sampleMinutes = 1.0;
  // A battle whose kills or phase stand still this long has stopped: the run fails.
  double stallMinutes = 60.0;
};

// What the run looked like at one game minute.
struct SoakSample {
  double minutes = 0.0;
  long residentKiB = 0;  // from /proc/self/statm
  std::size_t objects = 0;  // every object in the scene, children included
  std::size_t playerShots = 0;  // the weapon's pool: every projectile it made
  std::size_t playerShotCap = 0;
  std::size_t enemyShots = 0;  // every enemy shot in the scene, idle or in flight
  std::size_t activeEnemies = 0;
  int phase = 0;
  int wave = 0;
  int kills = 0;
  int score = 0;
  int state = 0;  // GameState as its number
  bool positionsFinite = true;
};

struct SoakResult {
  std::vector<SoakSample> samples;
  double hoursSimulated = 0.0;
  // Empty when every sample passed; else what went wrong first and when.
  std::string problem;
};

// Copies `from` to `to` (replaced) with every enemy's attack damage set to 0 in the balance
// settings and the weapon's reserve so large it never runs dry, so the autoplayer can play on,
// killing and advancing, for as long as wanted. False with `error`.
bool MakeHarmlessAssets(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

// Watches that the battle keeps moving: kills and the phase each advance at least once in every
// `stallMinutes` of game time. A soak that only keeps the process alive would pass a frozen
// battle (the phase stood still for the last two of six hours, and the run passed).
class ProgressWatch {
 public:
  explicit ProgressWatch(double limitMinutes) : stallMinutes(limitMinutes) {}
  // Empty while the battle moves; else what stood still and since when.
  std::string Check(const SoakSample& sample);

 private:
  double stallMinutes;
  bool started = false;
  int kills = 0;
  int phase = 0;
  double killsSince = 0.0;
  double phaseSince = 0.0;
};

// Resident memory of this process in KiB; 0 when /proc cannot tell.
long ResidentKiB();

// Plays one autoplayed battle for `options.hours` of game time, checking each sample as it is
// taken: positions finite, pools within their caps, counters never going back or below zero,
// the game never over, kills and phases still advancing (ProgressWatch). `onSample` sees each one (may be empty).
SoakResult RunSoak(const SoakOptions& options, const std::function<void(const SoakSample&)>& onSample);

// Memory and objects flat after the first phase: the largest value in the last quarter of the
// samples taken after phase 1 may exceed the largest in the first quarter by at most
// `residentToleranceKiB` and `objectTolerance`. Empty when flat, else the figures.
std::string CheckFlat(const std::vector<SoakSample>& samples, long residentToleranceKiB, std::size_t objectTolerance);

}  // namespace Harrowmark
