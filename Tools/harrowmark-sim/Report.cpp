// The simulator's report: the same numbers as a terminal table, CSV files and one HTML page with
// SVG charts, so a designer can rerun after editing the balance asset and compare.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <functional>
#include <limits>
#include <string>
#include <system_error>

#include "Engine/Reflect/Fields.h"
#include "Scripts/Data/BattlefieldTypes.h"
#include "Tools/harrowmark-sim/Comparison.h"
#include "Tools/harrowmark-sim/Simulation.h"
#include "Tools/harrowmark-sim/Sweep.h"

namespace Harrowmark {

namespace {

// The type number indexes the reflected names directly and unchecked, so it must lie from 0 to
// UnitTypeCount - 1. The callers here take it from loops over that range.
std::string TypeName(int type) {
  return std::string(Engine::EnumNames<EnemyUnitType>::names[static_cast<std::size_t>(type)]);
}
std::string SideName(int side) {
  return std::string(Engine::EnumNames<BattlefieldSide>::names[static_cast<std::size_t>(side)]);
}

// The buffer bounds the text: snprintf cuts it at 47 characters instead of writing past the end.
// Fixed(3.14159, 2) gives "3.14".
std::string Fixed(double value, int decimals = 1) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Per phase: how many battles reached it, cleared it, and how long clearing took.
struct PhaseRow {
  int phase = 0;
  int reached = 0;
  int cleared = 0;
  double secondsToClear = 0.0;  // mean over the battles that cleared it
};

struct TypeRow {
  int type = 0;
  int spawned = 0;
  int kills = 0;
  int escaped = 0;
  double meanSurvival = 0.0;
  double damageDealt = 0.0;
};

// What one variant's battles add up to. The charts index the rows directly, so their order
// matters: phases runs from 1 to deepest without gaps, making phases[p - 1] the row of phase p,
// and types has a row for every unit type in enum order. Seconds, health and armor are sums;
// averages are made where they are printed.
struct Summary {
  std::vector<PhaseRow> phases;
  std::vector<TypeRow> types;
  std::array<double, SideCount> damageBySide{};
  int battles = 0, gameOvers = 0, kills = 0, shots = 0, hits = 0, bullets = 0;
  double seconds = 0.0, health = 0.0, armor = 0.0;
  int deepest = 0;
};

// Works in separate passes: depth first, since it decides how many phase rows there are, then
// phases, types and plain totals. An empty list gives zeros and no phase rows, but still a full
// set of type rows, which Charts relies on when it indexes them.
Summary Summarise(const std::vector<BattleRecord>& battles) {
  Summary s;
  s.battles = static_cast<int>(battles.size());
  // A battle can go deeper than the phases recorded one by one, so the depth is capped before it
  // is used to index the per-phase times.
  for (const BattleRecord& b : battles) s.deepest = std::max(s.deepest, std::min(b.phaseReached, RecordedPhases));
  for (int p = 1; p <= s.deepest; ++p) {
    PhaseRow row{p};
    for (const BattleRecord& b : battles) {
      const auto i = static_cast<std::size_t>(p);
      // A negative time marks something that did not happen. A phase begun at 40 s and cleared at
      // 100 s adds 60 to the sum; one begun but not cleared counts as reached only.
      if (b.phaseStartedAt[i] < 0.0) continue;
      ++row.reached;
      if (b.phaseClearedAt[i] >= 0.0) {
        ++row.cleared;
        row.secondsToClear += b.phaseClearedAt[i] - b.phaseStartedAt[i];
      }
    }
    // Turns the sum into a mean over the battles that cleared the phase, not those that reached
    // it: clearing in 60 and 80 s while a third battle fails gives 70. When nobody cleared it the
    // value stays 0, and readers test cleared before showing it.
    if (row.cleared > 0) row.secondsToClear /= row.cleared;
    s.phases.push_back(row);
  }
  for (int t = 0; t < UnitTypeCount; ++t) {
    TypeRow row{t};
    int survivors = 0;
    for (const BattleRecord& b : battles) {
      const auto i = static_cast<std::size_t>(t);
      row.spawned += b.spawned[i];
      row.kills += b.kills[i];
      row.escaped += b.escaped[i];
      row.meanSurvival += b.survivalSeconds[i];
      survivors += b.survivalCount[i];
      row.damageDealt += b.damageDealt[i];
    }
    // Divides by the lives recorded, so battles with more enemies weigh more. Lives of 10 and 20 s
    // in one battle and 30 s in another give 60 / 3 = 20, not the 22.5 that averaging the two
    // battles' means would give.
    if (survivors > 0) row.meanSurvival /= survivors;
    s.types.push_back(row);
  }
  for (const BattleRecord& b : battles) {
    for (int side = 0; side < SideCount; ++side)
      s.damageBySide[static_cast<std::size_t>(side)] += b.damageTakenBySide[static_cast<std::size_t>(side)];
    s.gameOvers += b.gameOver ? 1 : 0;
    s.kills += b.totalKills;
    s.shots += b.shotsFired;
    s.hits += b.shotsHit;
    s.bullets += b.bulletsRewarded;
    s.seconds += b.seconds;
    s.health += b.healthRestored;
    s.armor += b.armorRestored;
  }
  return s;
}

// Writes to any stream because the same text serves twice: WriteReport sends it to the terminal
// and embeds it in the page.
void Table(const Summary& s, std::ostream& out) {
  out << "\n" << s.battles << " battles, " << s.gameOvers << " ended in game over; "
      << Fixed(s.seconds / std::max(1, s.battles) / 60.0) << " game minutes each on average\n";
  // A run without shots prints a dash instead of dividing by zero. The factor 100.0 also makes the
  // division a floating one: 30 hits of 40 shots give 75.0.
  out << "accuracy " << (s.shots ? Fixed(100.0 * s.hits / s.shots) : std::string("-")) << " % of " << s.shots
      << " shots; rewards: " << s.bullets << " bullets, " << Fixed(s.armor, 0) << " armour, " << Fixed(s.health, 0)
      << " health (with regeneration)\n\n";
  // The column widths stand in both the heading and the row formats, so change them together or
  // the columns drift apart.
  char line[160];
  std::snprintf(line, sizeof line, "%-7s %9s %9s %16s\n", "phase", "reached", "cleared", "seconds to clear");
  out << line;
  for (const PhaseRow& p : s.phases) {
    std::snprintf(line, sizeof line, "%-7d %9d %9d %16s\n", p.phase, p.reached, p.cleared,
                  p.cleared ? Fixed(p.secondsToClear).c_str() : "-");
    out << line;
  }
  std::snprintf(line, sizeof line, "\n%-14s %8s %7s %8s %14s %14s\n", "enemy", "spawned", "kills", "escaped",
                "mean life (s)", "damage dealt");
  out << line;
  for (const TypeRow& t : s.types) {
    std::snprintf(line, sizeof line, "%-14s %8d %7d %8d %14s %14s\n", TypeName(t.type).c_str(), t.spawned, t.kills,
                  t.escaped, Fixed(t.meanSurvival).c_str(), Fixed(t.damageDealt).c_str());
    out << line;
  }
  out << "\ndamage taken by route:";
  for (int side = 0; side < SideCount; ++side)
    out << "  " << SideName(side) << " " << Fixed(s.damageBySide[static_cast<std::size_t>(side)]);
  out << "\nkills counted by type: ";
  // The two kill counts come from different fields of the record, the per-type counts and
  // totalKills. Printing them side by side lets a disagreement show.
  int byType = 0;
  for (const TypeRow& t : s.types) byType += t.kills;
  out << byType << " (the game counted " << s.kills << ")\n";
}

// Binary mode keeps line ends as "\n" on every platform, and truncation replaces the file of an
// earlier run. If the file cannot be opened, the insertion does nothing and the stream stays
// failed, so the check below reports that too. The comma expression sets the error and then
// returns false.
bool WriteFile(const std::filesystem::path& file, const std::string& text, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) return error = "cannot write " + file.string(), false;
  return true;
}

// One variant's battles and what the report says of them.
struct VariantReport {
  std::string name;
  std::vector<BattleRecord> battles;
  Summary summary;
  std::vector<ComparisonRow> comparison;  // against the baseline; empty for the baseline itself
};

// Sorts the records into one entry per variant, in the order of options.variants, then summarises
// each. Entry 0 is taken as the baseline, and the comparisons and charts below depend on that
// position.
std::vector<VariantReport> ByVariant(const std::vector<BattleRecord>& battles, const SimulationOptions& options) {
  std::vector<VariantReport> variants;
  // Without a variant list there is still one entry, for the records that carry variant 0; Html
  // relies on the result not being empty.
  if (options.variants.empty()) variants.push_back({BalanceVariant::BaselineName});
  for (const BalanceVariant& v : options.variants) variants.push_back({v.name});
  // Records whose index fits no entry are left out rather than used to index past the end.
  for (const BattleRecord& b : battles)
    if (b.variant >= 0 && static_cast<std::size_t>(b.variant) < variants.size())
      variants[static_cast<std::size_t>(b.variant)].battles.push_back(b);
  for (std::size_t i = 0; i < variants.size(); ++i) {
    variants[i].summary = Summarise(variants[i].battles);
    // The battles are resampled 2000 times, starting from the sweep's own seed, so repeating a
    // sweep repeats its intervals.
    if (i > 0) variants[i].comparison = Compare(variants[0].battles, variants[i].battles, {2000, options.seed});
  }
  return variants;
}

// One row per variant and phase. The mean is left empty where no battle cleared the phase, so a
// spreadsheet reads it as missing and not as zero seconds.
std::string PhasesCsv(const std::vector<VariantReport>& variants) {
  std::ostringstream csv;
  csv << "variant,phase,reached,cleared,mean_seconds_to_clear\n";
  for (const VariantReport& v : variants)
    for (const PhaseRow& p : v.summary.phases)
      csv << v.name << "," << p.phase << "," << p.reached << "," << p.cleared << ","
          << (p.cleared ? Fixed(p.secondsToClear, 2) : std::string()) << "\n";
  return csv.str();
}

// Unlike the charts, this keeps the types that did not spawn, so the set of rows for a variant is
// the same from run to run.
std::string EnemiesCsv(const std::vector<VariantReport>& variants) {
  std::ostringstream csv;
  csv << "variant,enemy,spawned,kills,escaped,mean_seconds_alive,damage_dealt\n";
  for (const VariantReport& v : variants)
    for (const TypeRow& t : v.summary.types)
      csv << v.name << "," << TypeName(t.type) << "," << t.spawned << "," << t.kills << "," << t.escaped << ","
          << Fixed(t.meanSurvival, 2) << "," << Fixed(t.damageDealt, 2) << "\n";
  return csv.str();
}

// The baseline's comparison is empty and adds no rows, so a run without further variants writes
// the heading alone. The order of the fields must follow the heading.
std::string ComparisonCsv(const std::vector<VariantReport>& variants) {
  std::ostringstream csv;
  csv << "variant,measure,battles,baseline_mean,baseline_low,baseline_high,variant_mean,variant_low,variant_high,"
         "difference,difference_low,difference_high,share_lower,share_higher,clear\n";
  for (const VariantReport& v : variants)
    for (const ComparisonRow& r : v.comparison)
      csv << v.name << "," << r.measure << "," << r.battles << "," << Fixed(r.baseline, 4) << ","
          << Fixed(r.baselineLow, 4) << "," << Fixed(r.baselineHigh, 4) << "," << Fixed(r.variant, 4) << ","
          << Fixed(r.variantLow, 4) << "," << Fixed(r.variantHigh, 4) << "," << Fixed(r.difference, 4) << ","
          << Fixed(r.differenceLow, 4) << "," << Fixed(r.differenceHigh, 4) << "," << Fixed(r.shareLower, 4) << ","
          << Fixed(r.shareHigher, 4) << "," << (r.Clear() ? "true" : "false") << "\n";
  return csv.str();
}

// Replaces the characters that would start markup, and the single quote because the attributes
// written here are single-quoted. Going character by character keeps the inserted ampersands from
// being escaped again.
std::string Escape(const std::string& text) {
  std::string escaped;
  for (char c : text)
    escaped += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : c == '\'' ? std::string("&#39;")
                                                                                              : std::string(1, c);
  return escaped;
}

// Bars side by side: one group a category, one bar a variant, with an optional 95 % interval
// drawn as a whisker. Inline SVG, so the page needs nothing beside it.
struct Bar {
  double value = 0.0;
  double low = -1.0, high = -1.0;  // no whisker when low > high
};
// Needs bars[c][s] for every category c and series s, since the loops index without checking.
// Heights follow from the counts: two series make a group 2 * 14 + 10 = 38 pixels high, and the
// total must match how far y advances below, or the last groups are cut off.
std::string GroupedBars(const std::string& title, const std::vector<std::string>& categories,
                        const std::vector<std::string>& series, const std::vector<std::vector<Bar>>& bars,
                        const std::string& unit, int decimals = 1) {
  // Colours repeat from the seventh series on; the 6 in the modulo below must follow the length of
  // this list.
  static constexpr const char* Colours[] = {"#d9822b", "#2b7bd9", "#3a9d4f", "#9d3a8c", "#8c7a2b", "#2b9d9d"};
  // The largest value or interval end sets the scale, so whiskers stay within the bar area too.
  // The tiny starting value keeps a chart of zeros from dividing by zero.
  double top = 1e-9;
  for (const auto& group : bars)
    for (const Bar& b : group) top = std::max({top, b.value, b.high});
  const int barHeight = 14, groupGap = 10, labelWidth = 170, barWidth = 360, legend = 20;
  const int groupHeight = barHeight * static_cast<int>(series.size()) + groupGap;
  std::ostringstream svg;
  svg << "<h2>" << Escape(title) << "</h2>\n<svg xmlns='http://www.w3.org/2000/svg' width='"
      << labelWidth + barWidth + 110 << "' height='" << legend + groupHeight * static_cast<int>(categories.size()) + 8
      << "' role='img' aria-label='" << Escape(title) << "'>\n";
  if (series.size() > 1)
    for (std::size_t s = 0; s < series.size(); ++s)
      svg << "<rect x='" << labelWidth + 110 * static_cast<int>(s) << "' y='4' width='10' height='10' fill='"
          << Colours[s % 6] << "'/><text x='" << labelWidth + 14 + 110 * static_cast<int>(s)
          << "' y='13' font-size='12'>" << Escape(series[s]) << "</text>\n";
  int y = legend;
  for (std::size_t c = 0; c < categories.size(); ++c) {
    svg << "<text x='0' y='" << y + barHeight << "' font-size='13'>" << Escape(categories[c]) << "</text>\n";
    for (std::size_t s = 0; s < series.size(); ++s) {
      const Bar& b = bars[c][s];
      // Turns a value into a whole pixel right of the label column: with top 20, a value of 5
      // lands at 170 + 90 = 260. Negative values are held at the axis. A bar's width subtracts the
      // label column again.
      const auto x = [&](double v) { return labelWidth + static_cast<int>(barWidth * std::max(0.0, v) / top); };
      svg << "<rect x='" << labelWidth << "' y='" << y + 1 << "' width='" << x(b.value) - labelWidth << "' height='"
          << barHeight - 2 << "' fill='" << Colours[s % 6] << "'/>";
      if (b.low <= b.high)
        svg << "<line x1='" << x(b.low) << "' x2='" << x(b.high) << "' y1='" << y + barHeight / 2 << "' y2='"
            << y + barHeight / 2 << "' stroke='#222' stroke-width='1.5'/>";
      // The number stands beyond the bar or the whisker, whichever reaches further, so neither
      // runs through it.
      svg << "<text x='" << std::max(x(b.value), b.low <= b.high ? x(b.high) : 0) + 6 << "' y='" << y + barHeight - 2
          << "' font-size='11'>" << Fixed(b.value, decimals) << " " << unit << "</text>\n";
      y += barHeight;
    }
    y += groupGap;
  }
  svg << "</svg>\n";
  return svg.str();
}

// Builds the charts one after another into one string. The names are in the order of variants, so
// each group must hold its bars in that order too. The shared categories and bars have to be
// cleared between charts, or the previous chart's groups would appear again.
std::string Charts(const std::vector<VariantReport>& variants, double maxMinutes) {
  std::vector<std::string> names;
  for (const VariantReport& v : variants) names.push_back(v.name);
  std::ostringstream html;
  // Phase reached: how many battles got at least that far.
  int deepest = 0;
  for (const VariantReport& v : variants) deepest = std::max(deepest, v.summary.deepest);
  std::vector<std::string> categories;
  std::vector<std::vector<Bar>> bars;
  for (int p = 1; p <= deepest; ++p) {
    categories.push_back("phase " + std::to_string(p));
    bars.emplace_back();
    for (const VariantReport& v : variants) {
      const auto& phases = v.summary.phases;
      // A variant that did not get this far has fewer phase rows; it draws a zero bar instead of
      // reading past its end.
      bars.back().push_back({p <= static_cast<int>(phases.size()) ? static_cast<double>(phases[p - 1].reached) : 0.0});
    }
  }
  html << GroupedBars("Battles reaching each phase", categories, names, bars, "battles", 0);
  // The last phase begun, past the phases counted one by one: endless phases go on for ever.
  int lowest = std::numeric_limits<int>::max(), highest = 0;
  for (const VariantReport& v : variants)
    for (const BattleRecord& b : v.battles) {
      lowest = std::min(lowest, b.phaseReached);
      highest = std::max(highest, b.phaseReached);
    }
  categories.clear();
  bars.clear();
  // With no battles at all, lowest keeps its starting maximum above highest, and the chart stays
  // without groups.
  if (highest >= lowest) {
    // Divides the span by 15 and rounds up, which keeps the chart to 15 groups at most. Phases 1
    // to 40 give (39 + 15) / 15 = 3 phases a group: fourteen groups, the last being "phase 40"
    // alone.
    const int width = std::max(1, (highest - lowest + 15) / 15);
    for (int from = lowest; from <= highest; from += width) {
      const int to = std::min(highest, from + width - 1);
      categories.push_back(from == to ? "phase " + std::to_string(from)
                                      : "phases " + std::to_string(from) + "-" + std::to_string(to));
      bars.emplace_back();
      for (const VariantReport& v : variants) {
        int count = 0;
        for (const BattleRecord& b : v.battles) count += b.phaseReached >= from && b.phaseReached <= to ? 1 : 0;
        bars.back().push_back({static_cast<double>(count)});
      }
    }
  }
  html << GroupedBars("Phase reached", categories, names, bars, "battles", 0);
  // Time survived in sixths of the longest battle allowed.
  categories.clear();
  bars.clear();
  const int bins = 6;
  for (int i = 0; i < bins; ++i) {
    const double from = maxMinutes * i / bins, to = maxMinutes * (i + 1) / bins;
    // Whole numbers suffice when the limit divides evenly: 30 minutes gives "0-5 min", while 20
    // gives "0.0-3.3 min".
    const int decimals = std::fmod(maxMinutes, bins) == 0.0 ? 0 : 1;
    categories.push_back(Fixed(from, decimals) + "-" + Fixed(to, decimals) + " min");
    bars.emplace_back();
    for (const VariantReport& v : variants) {
      int count = 0;
      for (const BattleRecord& b : v.battles) {
        const double minutes = b.seconds / 60.0;
        // In a 30-minute run a battle of 12.5 minutes gives 2.5 and falls in bin 2, from 10 to 15.
        // One that ran to the limit would give 6, so it is clamped into the last bin. Each battle
        // lands in exactly one bin.
        const int bin = std::clamp(static_cast<int>(minutes / maxMinutes * bins), 0, bins - 1);
        count += bin == i ? 1 : 0;
      }
      bars.back().push_back({static_cast<double>(count)});
    }
  }
  html << GroupedBars("Time survived", categories, names, bars, "battles", 0);
  categories.clear();
  bars.clear();
  for (int t = 0; t < UnitTypeCount; ++t) {
    bool seen = false;
    // One variant seeing the type is enough to keep the group, so that a type missing from another
    // variant shows there as zero.
    for (const VariantReport& v : variants) seen = seen || v.summary.types[static_cast<std::size_t>(t)].spawned > 0;
    if (!seen) continue;
    categories.push_back(TypeName(t));
    bars.emplace_back();
    for (const VariantReport& v : variants)
      bars.back().push_back({v.summary.types[static_cast<std::size_t>(t)].meanSurvival});
  }
  html << GroupedBars("Mean time alive by enemy type", categories, names, bars, "s");
  // Per battle, with the bootstrap's interval where there is a comparison.
  auto perBattle = [&](const std::string& title, const std::string& prefix, const std::vector<std::string>& keys,
                       const std::function<double(const VariantReport&, std::size_t)>& mean) {
    // Intervals are looked up by text: prefix and key together must spell a measure as Compare
    // names it, such as "kills of Tank".
    std::vector<std::string> shown;
    std::vector<std::vector<Bar>> groups;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      std::vector<Bar> group;
      bool seen = false;
      for (std::size_t i = 0; i < variants.size(); ++i) {
        Bar bar{mean(variants[i], k)};
        seen = seen || bar.value > 0.0;
        for (const ComparisonRow& r : variants[i].comparison)
          if (r.measure == prefix + keys[k]) bar.low = r.variantLow, bar.high = r.variantHigh;
        // The baseline has no comparison of its own, so its interval comes from the baseline
        // columns of the first variant's comparison.
        if (i == 0 && variants.size() > 1)
          for (const ComparisonRow& r : variants[1].comparison)
            if (r.measure == prefix + keys[k]) bar.low = r.baselineLow, bar.high = r.baselineHigh;
        group.push_back(bar);
      }
      if (!seen) continue;
      shown.push_back(keys[k]);
      groups.push_back(group);
    }
    html << GroupedBars(title, shown, names, groups, "");
  };
  std::vector<std::string> types, sides;
  // Filled in enum order with nothing skipped, because the functions below use a key's position to
  // index the summary's types and damageBySide.
  for (int t = 0; t < UnitTypeCount; ++t) types.push_back(TypeName(t));
  for (int s = 0; s < SideCount; ++s) sides.push_back(SideName(s));
  // Returning a double keeps the fraction when whole counts are divided: 3 kills in 2 battles are
  // 1.5. The floor of one covers a variant without battles.
  auto battlesOf = [](const VariantReport& v) { return static_cast<double>(std::max<std::size_t>(1, v.battles.size())); };
  perBattle("Kills per battle by enemy type", "kills of ", types,
            [&](const VariantReport& v, std::size_t t) { return v.summary.types[t].kills / battlesOf(v); });
  perBattle("Escapes per battle by enemy type", "escapes of ", types,
            [&](const VariantReport& v, std::size_t t) { return v.summary.types[t].escaped / battlesOf(v); });
  perBattle("Damage taken by route", "damage taken from ", sides,
            [&](const VariantReport& v, std::size_t s) { return v.summary.damageBySide[s] / battlesOf(v); });
  return html.str();
}

std::string ComparisonHtml(const std::vector<VariantReport>& variants) {
  // With the baseline alone there is nothing to compare, and the page simply goes without this
  // section.
  if (variants.size() < 2) return {};
  std::ostringstream html;
  html << "<h2>Compared with the baseline</h2>\n<p>Means per battle over the same seeds; intervals are 95 % "
          "bootstrap intervals over battles. A sentence appears where a difference's interval leaves out zero.</p>\n";
  for (std::size_t i = 1; i < variants.size(); ++i) {
    const VariantReport& v = variants[i];
    html << "<h3>" << Escape(v.name) << "</h3>\n<ul>\n";
    int sentences = 0;
    // The list holds just the differences whose interval leaves out zero; the table after it shows
    // every measure, so nothing is hidden by that choice.
    for (const ComparisonRow& r : v.comparison)
      if (r.Clear()) {
        html << "<li>" << Escape(r.Sentence()) << "</li>\n";
        ++sentences;
      }
    if (!sentences) html << "<li>No difference is larger than its interval.</li>\n";
    html << "</ul>\n<table><tr><th>measure</th><th>baseline</th><th>" << Escape(v.name)
         << "</th><th>difference</th></tr>\n";
    for (const ComparisonRow& r : v.comparison)
      html << "<tr><td>" << Escape(r.measure) << "</td><td>" << Fixed(r.baseline, 2) << " [" << Fixed(r.baselineLow, 2)
           << ", " << Fixed(r.baselineHigh, 2) << "]</td><td>" << Fixed(r.variant, 2) << " [" << Fixed(r.variantLow, 2)
           << ", " << Fixed(r.variantHigh, 2) << "]</td><td>" << Fixed(r.difference, 2) << " ["
           << Fixed(r.differenceLow, 2) << ", " << Fixed(r.differenceHigh, 2) << "]</td></tr>\n";
    html << "</table>\n";
  }
  return html.str();
}

// Puts the comparison first, then the charts, then the terminal's own table as preformatted text,
// so the page and the terminal show the same numbers.
std::string Html(const std::vector<VariantReport>& variants, const SimulationOptions& options,
                 const std::string& table) {
  std::ostringstream html;
  html << "<!doctype html>\n<html lang='en'><head><meta charset='utf-8'><title>Balance report</title>"
          "<style>body{font-family:sans-serif;margin:2em;max-width:60em}pre{background:#f4f1ea;padding:1em}"
          "table{border-collapse:collapse}td,th{padding:2px 8px;text-align:left;border-bottom:1px solid #ddd}"
          "</style></head><body>\n<h1>Balance report</h1>\n<p>"
       << variants.front().battles.size() << " battles per variant, seeds from " << options.seed << ", up to "
       << Fixed(options.maxMinutes) << " game minutes each.</p>\n"
       << ComparisonHtml(variants) << Charts(variants, options.maxMinutes) << "<h2>Numbers</h2>\n<pre>"
       << Escape(table) << "</pre>\n</body></html>\n";
  return html.str();
}

}  // namespace

// Groups the battles once and derives the text, the CSV files and the page from that one result,
// so they agree with each other. On failure error says what could not be written.
bool WriteReport(const std::vector<BattleRecord>& battles, const SimulationOptions& options, std::ostream& terminal,
                 std::string& error) {
  const std::vector<VariantReport> variants = ByVariant(battles, options);
  std::ostringstream table;
  for (const VariantReport& v : variants) {
    if (variants.size() > 1) table << "\nvariant " << v.name << ":";
    Table(v.summary, table);
  }
  for (std::size_t i = 1; i < variants.size(); ++i) {
    table << "\n" << variants[i].name << " against the baseline:\n";
    int sentences = 0;
    for (const ComparisonRow& r : variants[i].comparison)
      if (r.Clear()) table << "  " << r.Sentence() << "\n", ++sentences;
    if (!sentences) table << "  no difference is larger than its interval\n";
  }
  // Printed before any folder or file is touched, so the numbers are still seen when writing
  // fails.
  terminal << table.str();
  std::error_code code;
  // A folder that already exists is no error here; other failures arrive in code instead of as an
  // exception.
  std::filesystem::create_directories(options.out, code);
  if (code) return error = "cannot make the report folder " + options.out.string() + ": " + code.message(), false;
  // The chain stops at the first failure and leaves the files already written; the page comes
  // last.
  return WriteBattleTables(battles, options, options.out, error) &&
         WriteFile(options.out / "phases.csv", PhasesCsv(variants), error) &&
         WriteFile(options.out / "enemies.csv", EnemiesCsv(variants), error) &&
         WriteFile(options.out / "comparison.csv", ComparisonCsv(variants), error) &&
         WriteFile(options.out / "report.html", Html(variants, options, table.str()), error);
}

}  // namespace Harrowmark
