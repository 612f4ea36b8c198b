// The simulator's report: the same numbers as a terminal table, CSV files and one HTML page with
// SVG charts, so a designer can rerun after editing the balance asset and compare.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>

#include "Engine/Reflect/Fields.h"
#include "Scripts/Data/BattlefieldTypes.h"
#include "Tools/harrowmark-sim/Simulation.h"

namespace Harrowmark {

namespace {

std::string TypeName(int type) {
  return std::string(Engine::EnumNames<EnemyUnitType>::names[static_cast<std::size_t>(type)]);
}
std::string SideName(int side) {
  return std::string(Engine::EnumNames<BattlefieldSide>::names[static_cast<std::size_t>(side)]);
}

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

struct Summary {
  std::vector<PhaseRow> phases;
  std::vector<TypeRow> types;
  std::array<double, SideCount> damageBySide{};
  int battles = 0, gameOvers = 0, kills = 0, shots = 0, hits = 0, bullets = 0;
  double seconds = 0.0, health = 0.0, armor = 0.0;
  int deepest = 0;
};

Summary Summarise(const std::vector<BattleRecord>& battles) {
  Summary s;
  s.battles = static_cast<int>(battles.size());
  for (const BattleRecord& b : battles) s.deepest = std::max(s.deepest, std::min(b.phaseReached, RecordedPhases));
  for (int p = 1; p <= s.deepest; ++p) {
    PhaseRow row{p};
    for (const BattleRecord& b : battles) {
      const auto i = static_cast<std::size_t>(p);
      if (b.phaseStartedAt[i] < 0.0) continue;
      ++row.reached;
      if (b.phaseClearedAt[i] >= 0.0) {
        ++row.cleared;
        row.secondsToClear += b.phaseClearedAt[i] - b.phaseStartedAt[i];
      }
    }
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

void Table(const Summary& s, std::ostream& out) {
  out << "\n" << s.battles << " battles, " << s.gameOvers << " ended in game over; "
      << Fixed(s.seconds / std::max(1, s.battles) / 60.0) << " game minutes each on average\n";
  out << "accuracy " << (s.shots ? Fixed(100.0 * s.hits / s.shots) : std::string("-")) << " % of " << s.shots
      << " shots; rewards: " << s.bullets << " bullets, " << Fixed(s.armor, 0) << " armour, " << Fixed(s.health, 0)
      << " health (with regeneration)\n\n";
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
  int byType = 0;
  for (const TypeRow& t : s.types) byType += t.kills;
  out << byType << " (the game counted " << s.kills << ")\n";
}

bool WriteFile(const std::filesystem::path& file, const std::string& text, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) return error = "cannot write " + file.string(), false;
  return true;
}

std::string BattlesCsv(const std::vector<BattleRecord>& battles) {
  std::ostringstream csv;
  csv << "seed,game_over,game_seconds,phase_reached,kills,score,shots_fired,shots_hit,bullets_rewarded";
  for (int side = 0; side < SideCount; ++side) csv << ",damage_from_" << SideName(side);
  csv << "\n";
  for (const BattleRecord& b : battles) {
    csv << b.seed << "," << (b.gameOver ? 1 : 0) << "," << Fixed(b.seconds, 2) << "," << b.phaseReached << ","
        << b.totalKills << "," << b.score << "," << b.shotsFired << "," << b.shotsHit << "," << b.bulletsRewarded;
    for (double d : b.damageTakenBySide) csv << "," << Fixed(d, 2);
    csv << "\n";
  }
  return csv.str();
}

std::string PhasesCsv(const Summary& s) {
  std::ostringstream csv;
  csv << "phase,reached,cleared,mean_seconds_to_clear\n";
  for (const PhaseRow& p : s.phases)
    csv << p.phase << "," << p.reached << "," << p.cleared << "," << Fixed(p.secondsToClear, 2) << "\n";
  return csv.str();
}

std::string EnemiesCsv(const Summary& s) {
  std::ostringstream csv;
  csv << "enemy,spawned,kills,escaped,mean_seconds_alive,damage_dealt\n";
  for (const TypeRow& t : s.types)
    csv << TypeName(t.type) << "," << t.spawned << "," << t.kills << "," << t.escaped << ","
        << Fixed(t.meanSurvival, 2) << "," << Fixed(t.damageDealt, 2) << "\n";
  return csv.str();
}

// A horizontal bar chart as inline SVG: one bar a label.
std::string Bars(const std::string& title, const std::vector<std::pair<std::string, double>>& values,
                 const std::string& unit) {
  double top = 1e-9;
  for (const auto& [label, value] : values) top = std::max(top, value);
  const int rowHeight = 24, labelWidth = 130, barWidth = 360;
  std::ostringstream svg;
  svg << "<h2>" << title << "</h2>\n<svg xmlns='http://www.w3.org/2000/svg' width='" << labelWidth + barWidth + 90
      << "' height='" << rowHeight * static_cast<int>(values.size()) + 8 << "' role='img' aria-label='" << title
      << "'>\n";
  int y = 4;
  for (const auto& [label, value] : values) {
    const int w = static_cast<int>(barWidth * value / top);
    svg << "<text x='0' y='" << y + 16 << "' font-size='13'>" << label << "</text>"
        << "<rect x='" << labelWidth << "' y='" << y + 3 << "' width='" << w << "' height='" << rowHeight - 6
        << "' fill='#d9822b'/>"
        << "<text x='" << labelWidth + w + 6 << "' y='" << y + 16 << "' font-size='13'>" << Fixed(value) << " "
        << unit << "</text>\n";
    y += rowHeight;
  }
  svg << "</svg>\n";
  return svg.str();
}

std::string Html(const Summary& s, const std::string& table) {
  std::vector<std::pair<std::string, double>> reached, survival, damage;
  for (const PhaseRow& p : s.phases) reached.emplace_back("phase " + std::to_string(p.phase), p.reached);
  for (const TypeRow& t : s.types)
    if (t.spawned > 0) survival.emplace_back(TypeName(t.type), t.meanSurvival);
  for (int side = 0; side < SideCount; ++side)
    damage.emplace_back(SideName(side), s.damageBySide[static_cast<std::size_t>(side)]);
  std::string escaped;
  for (char c : table) escaped += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
  std::ostringstream html;
  html << "<!doctype html>\n<html lang='en'><head><meta charset='utf-8'><title>Balance report</title>"
          "<style>body{font-family:sans-serif;margin:2em;max-width:60em}pre{background:#f4f1ea;padding:1em}"
          "</style></head><body>\n<h1>Balance report</h1>\n"
       << Bars("Battles reaching each phase", reached, "battles")
       << Bars("Mean time alive by enemy type", survival, "s") << Bars("Damage taken by route", damage, "")
       << "<h2>Numbers</h2>\n<pre>" << escaped << "</pre>\n</body></html>\n";
  return html.str();
}

}  // namespace

bool WriteReport(const std::vector<BattleRecord>& battles, const SimulationOptions& options, std::ostream& terminal,
                 std::string& error) {
  const Summary summary = Summarise(battles);
  std::ostringstream table;
  Table(summary, table);
  terminal << table.str();
  std::error_code code;
  std::filesystem::create_directories(options.out, code);
  if (code) return error = "cannot make the report folder " + options.out.string() + ": " + code.message(), false;
  return WriteFile(options.out / "battles.csv", BattlesCsv(battles), error) &&
         WriteFile(options.out / "phases.csv", PhasesCsv(summary), error) &&
         WriteFile(options.out / "enemies.csv", EnemiesCsv(summary), error) &&
         WriteFile(options.out / "report.html", Html(summary, table.str()), error);
}

}  // namespace Harrowmark
