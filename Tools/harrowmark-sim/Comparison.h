#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Tools/harrowmark-sim/BattleRecord.h"

namespace Harrowmark {

// One measure of a battle, baseline against variant over the battles both played (paired by
// seed): means with 95 % intervals from a bootstrap over battles, and the difference's.
struct ComparisonRow {
  std::string measure;  // "phase reached", "minutes survived", "kills of Tank", ...
  int battles = 0;      // pairs of battles compared
  double baseline = 0.0, baselineLow = 0.0, baselineHigh = 0.0;
  double variant = 0.0, variantLow = 0.0, variantHigh = 0.0;
  double difference = 0.0, differenceLow = 0.0, differenceHigh = 0.0;  // variant minus baseline
  double shareLower = 0.0;   // of resamples in which the variant's mean is below the baseline's
  double shareHigher = 0.0;  // ... above
  // The difference's interval leaves out zero: larger than the noise of these battles.
  bool Clear() const { return differenceLow > 0.0 || differenceHigh < 0.0; }
  // "phase reached: 6.1 -> 5.2, lower in 96 % of resamples"; empty unless Clear().
  std::string Sentence() const;
};

struct ComparisonSettings {
  int resamples = 2000;
  std::uint64_t seed = 1;  // the same seed gives the same intervals
};

// Every measure the report compares: phase reached, minutes survived, kills and escapes by
// enemy type, damage taken in all and by route (types and routes that neither side saw are left
// out).
std::vector<ComparisonRow> Compare(const std::vector<BattleRecord>& baseline, const std::vector<BattleRecord>& variant,
                                   const ComparisonSettings& settings);

}  // namespace Harrowmark
