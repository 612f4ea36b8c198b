/*
 * Stores the results of a simulator run as CSV tables plus a JSON manifest, reads such a folder
 * back, and joins the folders of a sharded sweep into one report. Writing turns battle records
 * into text in which a variant's name and a seed identify a battle; reading rebuilds the records,
 * taking the manifest first, then the battles, then the enemy and phase rows that attach to them.
 * A merge reads the shards, compares their manifests, checks that no shard or battle is missing,
 * doubled or foreign, and only then hands the sorted records to WriteReport. The writer and the
 * reader share the header texts and the column order, so a change to one side must be made on the
 * other.
 */
#include "Tools/harrowmark-sim/Sweep.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "Engine/Reflect/Fields.h"
#include "Engine/Reflect/JsonFields.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Data/BattlefieldTypes.h"

namespace Harrowmark {

namespace {

using Json = nlohmann::json;
// SweepManifest writes this number and OptionsFromManifest accepts no other, so raising it makes
// folders written before the change unreadable to a merge.
constexpr int ManifestFormat = 1;
constexpr const char* ManifestFile = "sweep.json";

// Indexes the name table directly, so the caller must pass a value within the enum; the loop over
// UnitTypeCount does.
std::string TypeName(int type) {
  return std::string(Engine::EnumNames<EnemyUnitType>::names[static_cast<std::size_t>(type)]);
}
std::string SideName(int side) {
  return std::string(Engine::EnumNames<BattlefieldSide>::names[static_cast<std::size_t>(side)]);
}

// The shortest text that reads back to the same double, always with a decimal point, so a
// column of whole values still loads as numbers with fractions.
std::string Exact(double value) {
  // The shortest form of a double takes at most 24 characters, so 32 leave room and the result of
  // to_chars needs no check.
  char text[32];
  auto r = std::to_chars(text, text + sizeof text, value);
  std::string exact(text, r.ptr);
  // 12 is written as "12" and becomes "12.0", while 1e+30 is left alone for its 'e'. The 'n' in
  // the set keeps "inf" and "nan" from gaining a ".0".
  if (exact.find_first_of(".eEn") == std::string::npos) exact += ".0";
  return exact;
}

// An index outside the list gives the baseline's name, which covers a run without variants, where
// the list is empty.
std::string VariantName(const SimulationOptions& options, int variant) {
  if (variant >= 0 && static_cast<std::size_t>(variant) < options.variants.size())
    return options.variants[static_cast<std::size_t>(variant)].name;
  return BalanceVariant::BaselineName;
}

// One damage column follows for each side, in index order; WriteBattleTables and ReadRunFolder
// walk damageTakenBySide in that same order.
std::string BattlesHeader() {
  std::string header =
      "variant,seed,game_over,game_seconds,phase_reached,wave_reached,kills,score,shots_fired,shots_hit,"
      "bullets_rewarded,health_restored,armor_restored";
  for (int side = 0; side < SideCount; ++side) header += ",damage_from_" + SideName(side);
  return header;
}
constexpr const char* EnemiesHeader = "variant,seed,enemy,spawned,kills,escaped,seconds_alive,left_field,damage_dealt";
constexpr const char* PhasesHeader = "variant,seed,phase,started_at,cleared_at";

bool WriteText(const std::filesystem::path& file, const std::string& text, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // The comma expression sets the message and then yields false, so one statement both reports and
  // fails; the functions below use the same form.
  if (!out) return error = "cannot write " + file.string(), false;
  return true;
}

// A table of this program's own writing: the header must match exactly, and every row has as
// many cells. Cells never hold commas or quotes (names are checked where they come in).
struct Csv {
  std::vector<std::vector<std::string>> rows;
};

bool ReadCsv(const std::filesystem::path& file, const std::string& header, Csv& out, std::string& error) {
  std::string text;
  // The limit is 2^30 bytes, so a table of more than 1 GiB is refused.
  if (!Engine::ReadTextFile(file, file.string(), text, error, {std::uintmax_t{1} << 30, "a table"})) return false;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != header)
    return error = file.string() + ": the header is not \"" + header + "\"", false;
  // One more column than commas: the phases header has four commas, so its rows need five cells.
  const auto columns = static_cast<std::size_t>(std::count(header.begin(), header.end(), ',') + 1);
  for (int number = 2; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
      cells.push_back(line.substr(start, comma - start));
    // The rest after the last comma is a cell even when it is empty. A phase that was not cleared,
    // as in "baseline,7,2,31.5,", therefore still has five cells.
    cells.push_back(line.substr(start));
    if (cells.size() != columns)
      return error = file.string() + ":" + std::to_string(number) + ": " + std::to_string(cells.size()) +
                     " cells, expected " + std::to_string(columns),
             false;
    out.rows.push_back(std::move(cells));
  }
  return true;
}

template <class T>
bool Cell(const std::string& text, T& out) {
  // from_chars ignores the locale and skips no blanks. The whole text must be used up, so "12x",
  // an empty cell, or "1.5" for an integer all fail.
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Reads a row's cells into `values` in order; false names the first bad cell.
struct RowReader {
  // Refers to the caller's row without copying it, so a reader must not outlive that row.
  const std::vector<std::string>& cells;
  // Callers start this past the key cells they handle themselves: at 1 in the battles table, at 3
  // in the enemies table.
  std::size_t next = 0;
  // Once false it stays false and later cells are not parsed, so a caller can chain a whole row
  // and test once at the end. Running out of cells counts as a failure too.
  bool ok = true;
  template <class T>
  RowReader& operator>>(T& value) {
    if (ok && next < cells.size()) {
      // from_chars has no form for bool, so the two words the writer uses are matched here;
      // anything else is a bad cell.
      if constexpr (std::is_same_v<T, bool>) {
        ok = cells[next] == "true" || cells[next] == "false";
        value = cells[next] == "true";
      } else {
        ok = Cell(cells[next], value);
      }
    } else {
      ok = false;
    }
    ++next;
    return *this;
  }
};

int EnumIndex(std::span<const std::string_view> names, const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  // No such name; callers must test for this before using the result as an index.
  return -1;
}

bool OptionsFromManifest(const Json& m, SimulationOptions& options, std::string& error) {
  try {
    // at() throws on a missing key or when the manifest is not an object, and the catch below
    // turns that into a message, so no field needs its own check.
    if (m.at("program") != "harrowmark-sim" || m.at("format") != ManifestFormat)
      return error = "not a folder of this program's format " + std::to_string(ManifestFormat), false;
    options.programVersion = m.at("version").get<std::string>();
    options.assetsDigest = m.at("assets").get<std::string>();
    options.seed = m.at("seed").get<std::uint64_t>();
    options.battles = m.at("battles").get<int>();
    options.maxMinutes = m.at("maxMinutes").get<double>();
    options.frameSeconds = m.at("frameSeconds").get<float>();
    options.shardIndex = m.at("shard").at("index").get<int>();
    options.shardCount = m.at("shard").at("count").get<int>();
    options.variants.clear();
    for (const Json& v : m.at("variants")) {
      BalanceVariant variant{v.at("name").get<std::string>()};
      variant.patch = v.at("patch");
      // Names come back as cells of the tables and are matched there by text, so they must keep to
      // the characters that need no quoting.
      if (!IsValidVariantName(variant.name)) return error = "a variant's name is not valid", false;
      options.variants.push_back(std::move(variant));
    }
  } catch (const nlohmann::json::exception& e) {
    return error = std::string("a field is missing or of the wrong type (") + e.what() + ")", false;
  }
  if (options.variants.empty() || options.variants.front().name != BalanceVariant::BaselineName)
    return error = "the first variant is not the baseline", false;
  // The command line's own limits: a folder cannot ask a merge for more than a run could play.
  if (options.shardCount < 1 || options.shardCount > 100000 || options.shardIndex < 0 ||
      options.shardIndex >= options.shardCount || options.battles < 1 || options.battles > 100000 ||
      options.variants.size() > 1000)
    return error = "the shard, the battle count or the variants are out of range", false;
  return true;
}

}  // namespace

Json SweepManifest(const SimulationOptions& options) {
  Json variants = Json::array();
  // OptionsFromManifest insists on the baseline as the first variant, so a run without variants
  // still lists it, with a null patch; otherwise its folder could not be read back.
  if (options.variants.empty()) variants.push_back({{"name", BalanceVariant::BaselineName}, {"patch", nullptr}});
  for (const BalanceVariant& v : options.variants) variants.push_back({{"name", v.name}, {"patch", v.patch}});
  return {{"program", "harrowmark-sim"},
          {"format", ManifestFormat},
          {"version", options.programVersion.empty() ? GameApplication().version : options.programVersion},
          {"assets", options.assetsDigest},
          {"seed", options.seed},
          {"battles", options.battles},
          {"maxMinutes", options.maxMinutes},
          {"frameSeconds", Engine::FloatToJson(options.frameSeconds)},
          {"variants", variants},
          {"shard", {{"index", options.shardIndex}, {"count", options.shardCount}}}};
}

bool WriteBattleTables(const std::vector<BattleRecord>& battles, const SimulationOptions& options,
                       const std::filesystem::path& folder, std::string& error) {
  // The three tables are built in memory side by side in one pass over the battles, and reach the
  // disk only after the loop.
  std::ostringstream csv, enemies, phases;
  csv << BattlesHeader() << "\n";
  enemies << EnemiesHeader << "\n";
  phases << PhasesHeader << "\n";
  for (const BattleRecord& b : battles) {
    // The cells that begin a battle's row in all three tables, such as "baseline,7,", and by which
    // ReadRunFolder joins them again.
    const std::string key = VariantName(options, b.variant) + "," + std::to_string(b.seed) + ",";
    csv << key << (b.gameOver ? "true" : "false") << "," << Exact(b.seconds) << "," << b.phaseReached << ","
        << b.waveReached << "," << b.totalKills << "," << b.score << "," << b.shotsFired << "," << b.shotsHit << ","
        << b.bulletsRewarded << "," << Exact(b.healthRestored) << "," << Exact(b.armorRestored);
    for (double d : b.damageTakenBySide) csv << "," << Exact(d);
    csv << "\n";
    for (int t = 0; t < UnitTypeCount; ++t) {
      const auto i = static_cast<std::size_t>(t);
      enemies << key << TypeName(t) << "," << b.spawned[i] << "," << b.kills[i] << "," << b.escaped[i] << ","
              << Exact(b.survivalSeconds[i]) << "," << b.survivalCount[i] << "," << Exact(b.damageDealt[i]) << "\n";
    }
    // Phases are numbered from 1 and index the arrays by that number, so slot 0 is not written.
    for (int p = 1; p <= RecordedPhases; ++p) {
      const auto i = static_cast<std::size_t>(p);
      // A negative start marks a phase the battle did not reach; it gets no row. A phase that
      // started but has a negative clearing time gets a row with an empty last cell.
      if (b.phaseStartedAt[i] < 0.0) continue;
      phases << key << p << "," << Exact(b.phaseStartedAt[i]) << ","
             << (b.phaseClearedAt[i] >= 0.0 ? Exact(b.phaseClearedAt[i]) : std::string()) << "\n";
    }
  }
  // The chain stops at the first failure, so sweep.json is written only after the three tables
  // were.
  return WriteText(folder / "battles.csv", csv.str(), error) &&
         WriteText(folder / "battle_enemies.csv", enemies.str(), error) &&
         WriteText(folder / "battle_phases.csv", phases.str(), error) &&
         WriteText(folder / ManifestFile, SweepManifest(options).dump(2) + "\n", error);
}

bool ReadRunFolder(const std::filesystem::path& folder, SimulationOptions& options, std::vector<BattleRecord>& battles,
                   std::string& error) {
  const std::filesystem::path manifestFile = folder / ManifestFile;
  Json manifest;
  // The manifest must come first: its list of variants is what turns the names in the tables into
  // indexes.
  if (!Engine::ReadJsonFile(manifestFile, manifestFile.string(), manifest, error)) return false;
  if (!OptionsFromManifest(manifest, options, error)) return error = manifestFile.string() + ": " + error, false;
  // Maps variant name and seed to a position in `battles`. Positions stay right while the vector
  // grows; pointers would not.
  std::map<std::pair<std::string, std::uint64_t>, std::size_t> index;
  battles.clear();
  Csv csv;
  const std::filesystem::path battlesFile = folder / "battles.csv";
  if (!ReadCsv(battlesFile, BattlesHeader(), csv, error)) return false;
  int line = 1;
  for (const auto& cells : csv.rows) {
    ++line;
    BattleRecord b;
    // Stays -1 when no variant of the manifest has the name in the first cell, which the check
    // after the row's cells refuses.
    b.variant = -1;
    for (std::size_t v = 0; v < options.variants.size(); ++v)
      if (options.variants[v].name == cells[0]) b.variant = static_cast<int>(v);
    RowReader row{cells, 1};
    row >> b.seed >> b.gameOver >> b.seconds >> b.phaseReached >> b.waveReached >> b.totalKills >> b.score >>
        b.shotsFired >> b.shotsHit >> b.bulletsRewarded >> b.healthRestored >> b.armorRestored;
    for (double& d : b.damageTakenBySide) row >> d;
    if (b.variant < 0 || !row.ok)
      return error = battlesFile.string() + ":" + std::to_string(line) +
                     (b.variant < 0 ? ": a variant the sweep does not have" : ": a cell is not a number of its column"),
             false;
    // The size before push_back is the position the record is about to take: 0 for the first
    // battle. emplace leaves an existing key alone and says so in `second`, which is how a
    // repeated battle is found.
    if (!index.emplace(std::pair{cells[0], b.seed}, battles.size()).second)
      return error = battlesFile.string() + ":" + std::to_string(line) + ": the battle is listed twice", false;
    battles.push_back(b);
  }
  // Finds the battle a row belongs to, or gives null when the seed does not parse or the battle is
  // not listed. The pointer goes into `battles`, so this may be used only now that the vector has
  // stopped growing.
  auto find = [&](const std::vector<std::string>& cells, BattleRecord*& out) {
    std::uint64_t seed = 0;
    out = nullptr;
    if (!Cell(cells[1], seed)) return;
    if (auto it = index.find({cells[0], seed}); it != index.end()) out = &battles[it->second];
  };
  Csv enemies;
  const std::filesystem::path enemiesFile = folder / "battle_enemies.csv";
  if (!ReadCsv(enemiesFile, EnemiesHeader, enemies, error)) return false;
  line = 1;
  for (const auto& cells : enemies.rows) {
    ++line;
    BattleRecord* b = nullptr;
    find(cells, b);
    const int t = EnumIndex(Engine::EnumNames<EnemyUnitType>::names, cells[2]);
    // The type is also held against UnitTypeCount, because it indexes the record's arrays below.
    if (!b || t < 0 || t >= UnitTypeCount)
      return error = enemiesFile.string() + ":" + std::to_string(line) + ": no such battle or enemy type", false;
    const auto i = static_cast<std::size_t>(t);
    RowReader row{cells, 3};
    row >> b->spawned[i] >> b->kills[i] >> b->escaped[i] >> b->survivalSeconds[i] >> b->survivalCount[i] >>
        b->damageDealt[i];
    if (!row.ok) return error = enemiesFile.string() + ":" + std::to_string(line) + ": a cell is not a number", false;
  }
  Csv phases;
  const std::filesystem::path phasesFile = folder / "battle_phases.csv";
  if (!ReadCsv(phasesFile, PhasesHeader, phases, error)) return false;
  line = 1;
  for (const auto& cells : phases.rows) {
    ++line;
    BattleRecord* b = nullptr;
    find(cells, b);
    int p = 0;
    // The range is tested before `p` is used as an index; && stops at the first failure, so a row
    // without a battle is not looked at further.
    bool ok = b && Cell(cells[2], p) && p >= 1 && p <= RecordedPhases;
    if (ok) {
      const auto i = static_cast<std::size_t>(p);
      // An empty last cell means the phase was not cleared, and the record keeps its default for
      // it, as the writer left it out.
      ok = Cell(cells[3], b->phaseStartedAt[i]) && (cells[4].empty() || Cell(cells[4], b->phaseClearedAt[i]));
    }
    if (!ok) return error = phasesFile.string() + ":" + std::to_string(line) + ": not a phase of a listed battle", false;
  }
  return true;
}

bool MergeShards(const std::filesystem::path& out, const std::vector<std::filesystem::path>& folders,
                 std::ostream& terminal, std::string& error) {
  if (folders.empty()) return error = "merge needs the folders of the shards", false;
  struct Shard {
    std::filesystem::path folder;
    SimulationOptions options;
    std::vector<BattleRecord> battles;
  };
  // Sized once and not resized afterwards, so the references and pointers to shards taken below
  // stay valid.
  std::vector<Shard> shards(folders.size());
  std::error_code code;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // With an error code this gives false instead of throwing when `out` does not exist yet, which
    // lets a merge go into a new folder. Merging into a shard would overwrite that shard's own
    // tables.
    if (std::filesystem::equivalent(folders[i], out, code))
      return error = "the merged folder " + out.string() + " is one of the shards", false;
    shards[i].folder = folders[i];
    if (!ReadRunFolder(folders[i], shards[i].options, shards[i].battles, error)) return false;
  }
  // One sweep: every recorded setting equal but the shard's number.
  const Shard& first = shards.front();
  // Compares sweeps through their manifests, so a setting added to SweepManifest is compared here
  // too. The shard entry is dropped because its index differs by design; its count is compared
  // separately.
  auto sweepOf = [](const SimulationOptions& o) {
    Json m = SweepManifest(o);
    m.erase("shard");
    return m;
  };
  const Json sweep = sweepOf(first.options);
  for (const Shard& s : shards) {
    const Json other = sweepOf(s.options);
    if (other != sweep || s.options.shardCount != first.options.shardCount) {
      // The words used if none of the fields below differs, since then only the shard counts can.
      std::string differs = "numbers of shards";
      const std::pair<const char*, const char*> fields[] = {
          {"version", "program versions"},   {"assets", "assets"},           {"seed", "first seeds"},
          {"battles", "numbers of battles"}, {"maxMinutes", "game minutes"}, {"frameSeconds", "frame times"},
          {"variants", "variants or their patches"}};
      for (const auto& [field, words] : fields)
        if (other.at(field) != sweep.at(field)) {
          differs = words;
          break;
        }
      return error = s.folder.string() + " and " + first.folder.string() +
                     " are shards of different sweeps: their " + differs + " differ",
             false;
    }
  }
  const int count = first.options.shardCount;
  // One slot for each shard number. OptionsFromManifest has already kept each index below its
  // count, and the counts were found equal above, so no index falls outside.
  std::vector<const Shard*> byIndex(static_cast<std::size_t>(count), nullptr);
  for (const Shard& s : shards) {
    // A reference to the pointer in the vector, so that assigning to it fills the slot.
    const Shard*& slot = byIndex[static_cast<std::size_t>(s.options.shardIndex)];
    if (slot)
      return error = "shard " + std::to_string(s.options.shardIndex) + "/" + std::to_string(count) +
                     " is given twice: " + slot->folder.string() + " and " + s.folder.string(),
             false;
    slot = &s;
  }
  for (int k = 0; k < count; ++k)
    if (!byIndex[static_cast<std::size_t>(k)])
      return error = "shard " + std::to_string(k) + "/" + std::to_string(count) + " is missing", false;
  // Each shard holds exactly the battles it was to play, of every variant.
  for (const Shard& s : shards) {
    // With 10 battles, first seed 100 and shard 1 of 3, the numbers are 1, 4 and 7 and the seeds
    // 101, 104 and 107; with two variants the folder must hold 6 records.
    const std::vector<int> numbers = ShardBattles(s.options);
    std::set<std::pair<int, std::uint64_t>> held;
    for (const BattleRecord& b : s.battles) held.emplace(b.variant, b.seed);
    for (std::size_t v = 0; v < s.options.variants.size(); ++v)
      for (int number : numbers) {
        const std::uint64_t seed = s.options.seed + static_cast<std::uint64_t>(number);
        if (!held.count({static_cast<int>(v), seed}))
          return error = s.folder.string() + " (shard " + std::to_string(s.options.shardIndex) + "/" +
                         std::to_string(count) + ") lacks the battle of seed " + std::to_string(seed) +
                         " of variant " + s.options.variants[v].name + ": it failed or was lost there",
                 false;
      }
    // The loop above found each expected battle and ReadRunFolder admits no duplicates, so a
    // different count can only mean extra battles.
    if (s.battles.size() != numbers.size() * s.options.variants.size())
      return error = s.folder.string() + " holds battles that are not its shard's", false;
  }
  std::vector<BattleRecord> battles;
  for (const Shard& s : shards) battles.insert(battles.end(), s.battles.begin(), s.battles.end());
  // Joined shard by shard, the seeds are out of order (100, 103, then 101, 104); sorting restores
  // the order variant then seed that a single run gives.
  std::sort(battles.begin(), battles.end(), [](const BattleRecord& a, const BattleRecord& b) {
    return a.variant != b.variant ? a.variant < b.variant : a.seed < b.seed;
  });
  SimulationOptions merged = first.options;
  // The result is recorded as shard 0 of 1, that is, as a run that played all the battles itself.
  merged.shardIndex = 0;
  merged.shardCount = 1;
  merged.out = out;
  return WriteReport(battles, merged, terminal, error);
}

}  // namespace Harrowmark
