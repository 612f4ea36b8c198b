/*
 * Judges whether a variant's battles differ from the baseline's by a paired bootstrap. Compare
 * matches records by seed, reads every measure from both battles of a pair, then redraws the pairs
 * with replacement many times to see how far the means move by chance. Each measure that is kept
 * becomes one row with its means, percentile intervals and the shares of resamples that went lower
 * or higher. Sentence turns a row into a line of text, empty unless the row is clear.
 */
#include "Tools/harrowmark-sim/Comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "Engine/Reflect/Fields.h"
#include "Scripts/Data/BattlefieldTypes.h"

namespace Harrowmark {

namespace {

// splitmix64: small, fast and the same on every platform, unlike the standard distributions.
struct Resampler {
  std::uint64_t state;
  // Needs n above zero, since it takes a remainder; Compare returns before drawing when there are
  // no pairs.
  std::size_t Below(std::size_t n) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The bias of a remainder is below n / 2^64: nothing next to the noise being measured.
    return static_cast<std::size_t>(z % n);
  }
};

struct Measure {
  std::string name;
  std::function<double(const BattleRecord&)> value;
};

std::vector<Measure> Measures() {
  std::vector<Measure> m;
  m.push_back({"phase reached", [](const BattleRecord& b) { return static_cast<double>(b.phaseReached); }});
  m.push_back({"minutes survived", [](const BattleRecord& b) { return b.seconds / 60.0; }});
  for (int t = 0; t < UnitTypeCount; ++t) {
    const auto i = static_cast<std::size_t>(t);
    const std::string type(Engine::EnumNames<EnemyUnitType>::names[i]);
    // The index is captured by value because the function outlives this loop.
    m.push_back({"kills of " + type, [i](const BattleRecord& b) { return static_cast<double>(b.kills[i]); }});
  }
  for (int t = 0; t < UnitTypeCount; ++t) {
    const auto i = static_cast<std::size_t>(t);
    const std::string type(Engine::EnumNames<EnemyUnitType>::names[i]);
    m.push_back({"escapes of " + type, [i](const BattleRecord& b) { return static_cast<double>(b.escaped[i]); }});
  }
  m.push_back({"damage taken", [](const BattleRecord& b) {
                 double sum = 0.0;
                 for (double d : b.damageTakenBySide) sum += d;
                 return sum;
               }});
  for (int s = 0; s < SideCount; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const std::string side(Engine::EnumNames<BattlefieldSide>::names[i]);
    m.push_back({"damage taken from " + side, [i](const BattleRecord& b) { return b.damageTakenBySide[i]; }});
  }
  return m;
}

// The 2.5th and 97.5th percentiles of `values` (sorted here).
void Interval(std::vector<double>& values, double& low, double& high) {
  std::sort(values.begin(), values.end());
  // Interpolates between neighbours: with 1000 values, q = 0.025 gives position 24.975, so 97.5 %
  // of the way from values[24] to values[25]. An empty list would wrap size() - 1, so callers need
  // at least one value.
  const auto at = [&](double q) {
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const auto above = std::min(values.size() - 1, below + 1);
    return values[below] + (values[above] - values[below]) * (position - static_cast<double>(below));
  };
  low = at(0.025);
  high = at(0.975);
}

std::string Short(double value) {
  char text[32];
  std::snprintf(text, sizeof text, std::fabs(value) >= 1.0 || value == 0.0 ? "%.1f" : "%.2f", value);
  return text;
}

}  // namespace

std::string ComparisonRow::Sentence() const {
  if (!Clear()) return {};
  const bool lower = difference < 0.0;
  // Rounded down so the share is not overstated: 1999 of 2000 resamples reads 99, and 100 appears
  // only when all agree.
  const int percent = static_cast<int>(std::floor(100.0 * (lower ? shareLower : shareHigher)));
  return measure + ": " + Short(baseline) + " -> " + Short(variant) + ", " + (lower ? "lower" : "higher") + " in " +
         std::to_string(percent) + " % of resamples";
}

std::vector<ComparisonRow> Compare(const std::vector<BattleRecord>& baseline, const std::vector<BattleRecord>& variant,
                                   const ComparisonSettings& settings) {
  // Pairs of battles of the same seed: the variant changes the balance, not the dice.
  std::map<std::uint64_t, const BattleRecord*> bySeed;
  // emplace keeps the first record of a repeated seed. The map and the pairs point into the
  // caller's vectors, which must stay unchanged during the call.
  for (const BattleRecord& b : baseline) bySeed.emplace(b.seed, &b);
  std::vector<std::pair<const BattleRecord*, const BattleRecord*>> pairs;
  for (const BattleRecord& v : variant)
    if (auto it = bySeed.find(v.seed); it != bySeed.end()) pairs.emplace_back(it->second, &v);
  std::vector<ComparisonRow> rows;
  if (pairs.empty()) return rows;
  const std::size_t n = pairs.size();
  // At least one resample, so the intervals have a value to read and the shares don't divide by
  // zero.
  const int resamples = std::max(1, settings.resamples);

  struct Series {
    ComparisonRow row;
    std::vector<double> base, other;
  };
  std::vector<Series> series;
  for (const Measure& m : Measures()) {
    Series s;
    s.row.measure = m.name;
    s.row.battles = static_cast<int>(n);
    // These names must match those in Measures exactly. The three are reported even when all zero;
    // other measures are dropped if no paired battle has a nonzero value.
    bool seen = m.name == "phase reached" || m.name == "minutes survived" || m.name == "damage taken";
    for (const auto& [b, v] : pairs) {
      s.base.push_back(m.value(*b));
      s.other.push_back(m.value(*v));
      seen = seen || s.base.back() != 0.0 || s.other.back() != 0.0;
    }
    if (seen) series.push_back(std::move(s));
  }

  Resampler random{settings.seed ^ 0x5bd1e995a1b2c3d4ull};
  std::vector<std::size_t> picks(n);
  std::vector<std::vector<double>> baseMeans(series.size()), otherMeans(series.size()), differences(series.size());
  std::vector<int> lower(series.size(), 0), higher(series.size(), 0);
  for (int r = 0; r < resamples; ++r) {
    // One draw of pairs serves both sides and every measure, so each battle stays beside its
    // partner of the same seed and luck they share cancels in the difference.
    for (std::size_t& p : picks) p = random.Below(n);
    for (std::size_t m = 0; m < series.size(); ++m) {
      double sb = 0.0, so = 0.0;
      for (std::size_t p : picks) {
        sb += series[m].base[p];
        so += series[m].other[p];
      }
      const double mb = sb / static_cast<double>(n), mo = so / static_cast<double>(n);
      baseMeans[m].push_back(mb);
      otherMeans[m].push_back(mo);
      differences[m].push_back(mo - mb);
      // A tie counts for neither side, so the two shares can add up to less than 1.
      lower[m] += mo < mb ? 1 : 0;
      higher[m] += mo > mb ? 1 : 0;
    }
  }
  for (std::size_t m = 0; m < series.size(); ++m) {
    ComparisonRow& row = series[m].row;
    // The reported means come from the real pairs, each counted once, not from the resamples.
    double sb = 0.0, so = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      sb += series[m].base[i];
      so += series[m].other[i];
    }
    row.baseline = sb / static_cast<double>(n);
    row.variant = so / static_cast<double>(n);
    row.difference = row.variant - row.baseline;
    // Interval sorts in place, after which the lists no longer line up by resample; the lower and
    // higher counts are already taken by then.
    Interval(baseMeans[m], row.baselineLow, row.baselineHigh);
    Interval(otherMeans[m], row.variantLow, row.variantHigh);
    Interval(differences[m], row.differenceLow, row.differenceHigh);
    row.shareLower = static_cast<double>(lower[m]) / resamples;
    row.shareHigher = static_cast<double>(higher[m]) / resamples;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace Harrowmark
