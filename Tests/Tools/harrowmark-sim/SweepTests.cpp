/*
 * Tests balance sweeps from the patch to the merged report. PrepareVariants applies a JSON merge
 * patch to the shipped settings and fills in the assets folder of a variant, RunBattles plays the
 * variants over the same seeds, WriteReport writes the tables, and MergeShards joins the folders
 * of a run that was split. The helpers fix a short sweep, so that separate runs can be compared
 * byte for byte. Variants must be prepared before they go into ShortSweep, because it copies them
 * with their assets folders.
 */
#include "Tools/harrowmark-sim/Sweep.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "Support/TestWorld.h"
#include "Tools/harrowmark-sim/Comparison.h"
#include "Tools/harrowmark-sim/Simulation.h"
#include "Tools/harrowmark-sim/Variant.h"

using Harrowmark::BalanceVariant;
using Harrowmark::BattleRecord;
using Harrowmark::SimulationOptions;
using nlohmann::json;

namespace {

using TestSupport::ReadText;

// Reads the file anew on each call, so a test may edit the value it got, and a later call still
// shows what is on disk.
json ShippedBalance() {
  return json::parse(ReadText(std::filesystem::path(HARROWMARK_SOURCE_ASSETS) / "Settings/GameBalanceSettings.json"));
}

// Puts the baseline in front itself, so callers pass just the edited variants.
SimulationOptions ShortSweep(const std::filesystem::path& out, std::vector<BalanceVariant> variants = {}) {
  SimulationOptions options;
  // Together with the seed below, this plays seeds 40 to 44 for each variant.
  options.battles = 5;
  options.jobs = 4;
  // A minute of the first phase fills every table and stays cheap under the sanitizers.
  options.maxMinutes = 1.0;
  options.seed = 40;
  options.out = out;
  options.variants.assign(1, BalanceVariant{BalanceVariant::BaselineName});
  options.variants.insert(options.variants.end(), variants.begin(), variants.end());
  return options;
}

// Plays and reports one run; false when a battle failed.
bool PlayAndReport(SimulationOptions options, int shard, int shards) {
  // options is a copy, so the shard set here does not reach the caller, who can reuse the same
  // options for the next shard.
  options.shardIndex = shard;
  options.shardCount = shards;
  std::vector<std::string> errors;
  auto battles = Harrowmark::RunBattles(options, errors, nullptr);
  std::ostringstream terminal;
  std::string error;
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(Harrowmark::WriteReport(battles, options, terminal, error)) << error;
  return errors.empty();
}

// The files compared between a merged run and a single one.
const char* const RunFiles[] = {"battles.csv", "battle_enemies.csv", "battle_phases.csv", "phases.csv",
                                "enemies.csv", "comparison.csv",     "report.html",       "sweep.json"};

}  // namespace

// RFC 7396's own examples, and the in-place patch of a list element by its position.
TEST(MergePatch, FollowsTheStandardAndPatchesListElementsByPosition) {
  struct Case {
    const char* target;
    const char* patch;
    const char* result;
  };
  // A list in a patch replaces the old list whole. An object whose keys are positions edits the
  // list in place, as in the last case: key 1 picks the second element of p, its x goes from 3 to
  // 4, z is added, and the first element stays as it was.
  const Case cases[] = {
      {R"({"a":"b"})", R"({"a":"c"})", R"({"a":"c"})"},
      {R"({"a":"b"})", R"({"b":"c"})", R"({"a":"b","b":"c"})"},
      {R"({"a":"b"})", R"({"a":null})", R"({})"},
      {R"({"a":["b"]})", R"({"a":"c"})", R"({"a":"c"})"},
      {R"({"a":{"b":"c"}})", R"({"a":{"b":"d","c":null}})", R"({"a":{"b":"d"}})"},
      {R"({"a":[{"b":"c"}]})", R"({"a":[1]})", R"({"a":[1]})"},
      {R"({"e":null})", R"({"a":1})", R"({"e":null,"a":1})"},
      {R"([1,2])", R"({"a":"b","c":null})", R"({"a":"b"})"},
      {R"({})", R"({"a":{"bb":{"ccc":null}}})", R"({"a":{"bb":{}}})"},
      {R"({"p":[{"x":1,"y":2},{"x":3}]})", R"({"p":{"1":{"x":4,"z":5}}})", R"({"p":[{"x":1,"y":2},{"x":4,"z":5}]})"},
  };
  for (const Case& c : cases) {
    // Parsed for each case, since the patch changes the target in place.
    json target = json::parse(c.target);
    std::string error;
    ASSERT_TRUE(Harrowmark::ApplyMergePatch(target, json::parse(c.patch), error)) << c.patch << ": " << error;
    EXPECT_EQ(target, json::parse(c.result)) << c.target << " + " << c.patch;
  }
  // A position must name an element that exists: in a list of two, 2 is one past the end and does
  // not append. Null removes a member of an object but is refused for an element.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"p":{"2":{"x":1}}})", "field 'p[2]': the list has 2 elements"},
      {R"({"p":{"0":null}})", "field 'p[0]': a list element cannot be removed"},
  };
  for (const auto& [patch, message] : refused) {
    json target = json::parse(R"({"p":[{"x":1},{"x":2}]})");
    std::string error;
    EXPECT_FALSE(Harrowmark::ApplyMergePatch(target, json::parse(patch), error)) << patch;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

// A patch must name fields the asset has and values the game takes as they are; every problem is
// named with its field, and the baseline's own assets are never touched.
TEST(BalanceVariant, PatchesThatNameMissingFieldsOrClampedValuesAreRefusedBeforeAnyBattle) {
  TestSupport::TempFolder folder;
  struct Case {
    const char* patch;
    const char* field;
    const char* reason;
  };
  // Each patch has one fault, so exactly one error is expected. The range cases lie outside the
  // limits, 41 against a maximum of 40 and 0.5 against a minimum of 1. The key weaponSettings
  // leads into another settings file, so its error names that file and gives the field from that
  // file's root.
  const Case cases[] = {
      {R"({"phases":{"3":{"maximumActiveEnemy":16}}})", "field 'phases[3].maximumActiveEnemy'", "unknown field"},
      {R"({"endlesDifficultyPerPhase":0.2})", "field 'endlesDifficultyPerPhase'", "unknown field"},
      {R"({"phases":{"0":{"maximumActiveEnemies":41}}})", "field 'phases[0].maximumActiveEnemies'",
       "above the maximum 40"},
      {R"({"enemyUnits":{"1":{"maximumHealth":0.5}}})", "field 'enemyUnits[1].maximumHealth'",
       "below the minimum 1"},
      {R"({"phases":{"0":{"wavesInPhase":2.5}}})", "field 'phases[0].wavesInPhase'", "whole"},
      {R"({"weaponSettings":{"magazinSize":30}})", "StandardMachineGunSettings.json: field 'magazinSize'",
       "unknown field"},
      {R"({"phases":{"9":{"wavesInPhase":2}}})", "field 'phases[9]'", "the list has 4 elements"},
      {R"([1,2])", "", "a patch is a JSON object"},
  };
  for (const Case& c : cases) {
    // Built anew in each pass, because PrepareVariants writes into the list; edit.json is
    // overwritten with the next patch.
    std::vector<BalanceVariant> variants{{"baseline"}, {"edited", folder.Write("edit.json", c.patch)}};
    std::vector<std::string> errors;
    EXPECT_FALSE(Harrowmark::PrepareVariants(variants, HARROWMARK_SOURCE_ASSETS, folder.path / "work", errors))
        << c.patch;
    // Stops the test when the count is wrong, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << c.patch;
    EXPECT_NE(errors[0].find("variant edited"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.field), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
  }
  // A sound patch is written into a resource root of the variant's own, the rest unchanged.
  std::vector<BalanceVariant> variants{
      {"baseline"},
      {"cap16", folder.Write("cap.json", R"({"phases":{"3":{"maximumActiveEnemies":16}},
                                             "weaponSettings":{"magazineSize":80}})")}};
  std::vector<std::string> errors;
  ASSERT_TRUE(Harrowmark::PrepareVariants(variants, HARROWMARK_SOURCE_ASSETS, folder.path / "work", errors))
      << errors.front();
  // The baseline plays straight from the shipped folder and gets no folder of its own.
  EXPECT_EQ(variants[0].assets, std::filesystem::path(HARROWMARK_SOURCE_ASSETS));
  const json patched = json::parse(ReadText(variants[1].assets / "Settings/GameBalanceSettings.json"));
  // Whole documents are compared, with one field changed in the expected one, so a patch that also
  // altered or dropped something else would fail.
  json expected = ShippedBalance();
  expected["phases"][3]["maximumActiveEnemies"] = 16;
  EXPECT_EQ(patched, expected);
  EXPECT_EQ(json::parse(ReadText(variants[1].assets / "Settings/StandardMachineGunSettings.json"))["magazineSize"], 80);
  EXPECT_EQ(ShippedBalance()["phases"][3]["maximumActiveEnemies"], 20) << "the shipped asset is left alone";

  // Through the program: refused with the field named, a failure code and no battle played.
  const std::string program = std::string(HARROWMARK_BIN_DIR) + "/harrowmark-sim";
  const std::string command = program + " --battles 1 --out '" + (folder.path / "r").string() + "' --variant typo='" +
                              folder.Write("typo.json", R"({"phases":{"0":{"secondsBetweenSpawn":1}}})").string() +
                              "' 2>'" + (folder.path / "err.txt").string() + "' >/dev/null";
  const int status = std::system(command.c_str());
  // The program has to exit by itself with 2; a crash does not count as a refusal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  EXPECT_NE(ReadText(folder.path / "err.txt").find("'phases[0].secondsBetweenSpawn'"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.path / "r" / "battles.csv"));
}

TEST(BalanceVariant, NamesThatCouldLeaveTheReportFolderOrCollideAreRefused) {
  for (const char* good : {"cap16", "phase4-cap.20", "A_b"}) EXPECT_TRUE(Harrowmark::IsValidVariantName(good)) << good;
  // Plain letters break no other rule, so this name can be refused for its length alone.
  const std::string tooLong(65, 'a');
  // The name is a cell in the comma-separated tables, so a comma would shift the columns after it.
  // A slash or leading dots could lead out of a folder named after the variant.
  for (const std::string& bad : {std::string(), std::string(".."), std::string(".hidden"), std::string("a/b"),
                                 std::string("../x"), std::string("a,b"), std::string("a b"), std::string("-x"), tooLong})
    EXPECT_FALSE(Harrowmark::IsValidVariantName(bad)) << bad;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Shards count from 0, so the last of three is 2/3, and 3/3 is one past it; 0/0 would split the
  // battles into no shards at all.
  const Case cases[] = {
      {{"--battles", "2", "--variant", "x"}, "--variant needs NAME=PATCH.json"},
      {{"--battles", "2", "--variant", "../up=p.json"}, "must start with a letter or digit"},
      {{"--battles", "2", "--variant", "baseline=p.json"}, "is the shipped balance's"},
      {{"--battles", "2", "--variant", "a=p.json", "--variant", "a=q.json"}, "is given twice"},
      {{"--battles", "2", "--shard", "3/3"}, "--shard needs K/N"},
      {{"--battles", "2", "--shard", "1"}, "--shard needs K/N"},
      {{"--battles", "2", "--shard", "0/0"}, "--shard needs K/N"},
  };
  for (const Case& c : cases) {
    SimulationOptions options;
    std::string error;
    EXPECT_FALSE(Harrowmark::ParseSimulationOptions(c.args, options, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// Shards split the battles without a gap or an overlap, whatever the counts.
TEST(Sweep, ShardsTogetherPlayEveryBattleOnce) {
  // The counts include uneven splits, such as 10 battles in 3 shards, and more shards than
  // battles: with 1 battle in 12 shards, 11 of them have nothing to play.
  for (int battles : {1, 7, 10})
    for (int shards : {1, 3, 12}) {
      // One counter per battle index: a gap leaves a 0 and an overlap gives a 2.
      std::vector<int> seen(static_cast<std::size_t>(battles), 0);
      for (int k = 0; k < shards; ++k) {
        SimulationOptions options;
        options.battles = battles;
        options.shardIndex = k;
        options.shardCount = shards;
        for (int i : Harrowmark::ShardBattles(options)) ++seen[static_cast<std::size_t>(i)];
      }
      for (int count : seen) EXPECT_EQ(count, 1) << battles << " battles in " << shards << " shards";
    }
}

// Three shards merged hold the same rows and figures as one run of the same battles, byte for
// byte; a duplicated or missing shard and a shard of another sweep are refused with the reason.
TEST(Sweep, AThreeShardMergeEqualsOneRunAndBadShardSetsAreRefused) {
  TestSupport::TempFolder folder;
  std::vector<std::string> errors;
  std::vector<BalanceVariant> variants{{"baseline"},
                                       {"cap5", folder.Write("cap.json", R"({"phases":{"0":{"maximumActiveEnemies":5}}})")}};
  ASSERT_TRUE(Harrowmark::PrepareVariants(variants, HARROWMARK_SOURCE_ASSETS, folder.path / "work", errors));
  // The baseline is left out of the list, because ShortSweep adds it.
  const SimulationOptions options = ShortSweep(folder.path / "single", {variants[1]});
  ASSERT_TRUE(PlayAndReport(options, 0, 1));
  std::vector<std::filesystem::path> shards;
  for (int k = 0; k < 3; ++k) {
    // Seeds, variants and minutes stay those of the single run; the folder and the shard number
    // are all that differ, which is what lets the results match.
    SimulationOptions shard = options;
    shard.out = folder.path / ("shard" + std::to_string(k));
    ASSERT_TRUE(PlayAndReport(shard, k, 3));
    shards.push_back(shard.out);
  }
  std::ostringstream terminal;
  std::string error;
  // Given out of order on purpose: the merge sorts by variant and seed.
  ASSERT_TRUE(Harrowmark::MergeShards(folder.path / "merged", {shards[2], shards[0], shards[1]}, terminal, error))
      << error;
  // The list includes sweep.json and the report, so nothing in them may depend on how the run was
  // split or on the folder it was written to.
  for (const char* file : RunFiles)
    EXPECT_EQ(ReadText(folder.path / "merged" / file), ReadText(folder.path / "single" / file)) << file;
  const std::string rows = ReadText(folder.path / "merged" / "battles.csv");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1 + 2 * 5) << "a header, every seed of both variants";
  // 44 is the last seed of the baseline and 40 the first of cap5, so this one comparison checks
  // the seam between the two variants.
  EXPECT_LT(rows.find("baseline,44,"), rows.find("cap5,40,")) << "baseline first, then by seed";
  // Typed by what each column means, not by the values it happens to hold: fractions always carry
  // a point (a column of zeros must not load as whole numbers), truth values are words.
  std::istringstream rowLines(rows);
  std::string header, first;
  std::getline(rowLines, header);
  std::getline(rowLines, first);
  // Splits at plain commas, so it relies on cells that hold none. An empty cell at the end of a
  // line would be dropped, which the size check below would show.
  auto cells = [](const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
    return out;
  };
  const auto names = cells(header), values = cells(first);
  ASSERT_EQ(names.size(), values.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // rfind from position 0 tests for a prefix, so the columns that start with damage_from_ are
    // covered without naming the routes.
    const bool fraction = names[i] == "game_seconds" || names[i].rfind("damage_from_", 0) == 0 ||
                          names[i] == "health_restored" || names[i] == "armor_restored";
    if (fraction) {
      EXPECT_NE(values[i].find('.'), std::string::npos) << names[i] << " = " << values[i];
    }
    if (names[i] == "game_over") {
      EXPECT_TRUE(values[i] == "true" || values[i] == "false") << values[i];
    }
    if (names[i] == "seed" || names[i] == "kills") {
      EXPECT_EQ(values[i].find('.'), std::string::npos) << names[i];
    }
  }

  struct Refusal {
    std::vector<std::filesystem::path> folders;
    std::string message;
  };
  // Played as shard 1 of 3, like the shard it stands in for, so that the game minutes, 1.5 against
  // 1.0, are what sets it apart.
  SimulationOptions longer = options;
  longer.maxMinutes = options.maxMinutes + 0.5;
  longer.out = folder.path / "other";
  ASSERT_TRUE(PlayAndReport(longer, 1, 3));
  // The same shard as recorded by another build, or played on other assets.
  auto recordedAs = [&](const std::string& name, const char* field, const char* value) {
    // Works on a copy, because shard 1 itself is still needed. The tables stay as they were, so
    // the refusal has to come from the changed manifest field.
    const std::filesystem::path copy = folder.path / name;
    std::filesystem::copy(shards[1], copy, std::filesystem::copy_options::recursive);
    json manifest = json::parse(ReadText(copy / "sweep.json"));
    manifest[field] = value;
    // The temporary stream closes at the end of this statement, so the manifest is complete on
    // disk before a merge reads it.
    std::ofstream(copy / "sweep.json", std::ios::binary | std::ios::trunc) << manifest.dump();
    return copy;
  };
  // Each set is wrong in one way. The first holds all three shards, so the repeat alone is at
  // fault; the last three have the right shard numbers but come from runs that do not belong
  // together.
  const Refusal refusals[] = {
      {{shards[0], shards[1], shards[1], shards[2]}, "shard 1/3 is given twice"},
      {{shards[0], shards[2]}, "shard 1/3 is missing"},
      {{shards[0], longer.out, shards[2]}, "shards of different sweeps: their game minutes differ"},
      {{shards[0], recordedAs("assets", "assets", "0123456789abcdef"), shards[2]}, "their assets differ"},
      {{shards[0], recordedAs("version", "version", "9.9.9"), shards[2]}, "their program versions differ"},
  };
  for (const Refusal& r : refusals) {
    std::string why;
    EXPECT_FALSE(Harrowmark::MergeShards(folder.path / "refused", r.folders, terminal, why));
    EXPECT_NE(why.find(r.message), std::string::npos) << why;
  }
  // A refused merge leaves no output folder behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(folder.path / "refused"));

  // A shard that lost a battle's rows cannot pass for a complete one.
  for (const char* table : {"battles.csv", "battle_enemies.csv", "battle_phases.csv"}) {
    // The whole table is read into memory first, because opening the same file for writing below
    // empties it.
    std::istringstream lines(ReadText(shards[1] / table));
    std::string kept, line;
    while (std::getline(lines, line))
      if (line.rfind("cap5,41,", 0) != 0) kept += line + "\n";
    // This changes shard 1 itself and not a copy, so it has to come after the merges that need it
    // whole. The battle goes missing from all three tables alike, so comparing them with one
    // another would not reveal the loss.
    std::ofstream(shards[1] / table, std::ios::binary | std::ios::trunc) << kept;
  }
  std::string why;
  EXPECT_FALSE(Harrowmark::MergeShards(folder.path / "refused", shards, terminal, why));
  EXPECT_NE(why.find("lacks the battle of seed 41 of variant cap5"), std::string::npos) << why;
}

// The report says in words what changed: enemies three times as tough in the first phase are
// killed less often, and for a variant equal to the baseline nothing is said at all.
TEST(Sweep, TheReportNamesADifferenceForClearlyHarderEnemiesAndNoneForAnEqualVariant) {
  TestSupport::TempFolder folder;
  json harder = json::object();
  // The text key "0" makes phases an object, which edits the first phase in place; a list here
  // would replace all the phases. Tripling the shipped value keeps the patch harder when the
  // balance changes.
  harder["phases"]["0"]["enemyHealthMultiplier"] =
      3.0 * ShippedBalance()["phases"][0]["enemyHealthMultiplier"].get<double>();
  // The variant same has an empty patch, so it plays the baseline's values on the baseline's
  // seeds, and a difference reported for it would be a false one.
  std::vector<BalanceVariant> variants{{"baseline"},
                                       {"harder", folder.Write("harder.json", harder.dump())},
                                       {"same", folder.Write("same.json", "{}")}};
  std::vector<std::string> errors;
  ASSERT_TRUE(Harrowmark::PrepareVariants(variants, HARROWMARK_SOURCE_ASSETS, folder.path / "work", errors));
  // In one minute the tougher enemies cost the autoplayer kills in every battle.
  const SimulationOptions options = ShortSweep(folder.path / "report", {variants[1], variants[2]});
  auto battles = Harrowmark::RunBattles(options, errors, nullptr);
  ASSERT_TRUE(errors.empty()) << errors.front();
  std::ostringstream terminal;
  std::string error;
  ASSERT_TRUE(Harrowmark::WriteReport(battles, options, terminal, error)) << error;
  const std::string html = ReadText(options.out / "report.html");
  // The sections follow the order of the variants, so the text between the two headings is the
  // part about harder.
  const std::string harderPart = html.substr(html.find("<h3>harder</h3>"), html.find("<h3>same</h3>") -
                                                                              html.find("<h3>harder</h3>"));
  EXPECT_NE(harderPart.find("<li>kills of Soldier: "), std::string::npos) << harderPart;
  EXPECT_NE(harderPart.find(", lower in 100 % of resamples</li>"), std::string::npos) << harderPart;
  const std::size_t sameAt = html.find("<h3>same</h3>");
  // No later variant gives a heading to stop at, so this part is cut at the end of its list.
  const std::string samePart = html.substr(sameAt, html.find("</ul>", sameAt) - sameAt);
  EXPECT_NE(samePart.find("<li>No difference is larger than its interval.</li>"), std::string::npos);
  EXPECT_EQ(samePart.find("% of resamples"), std::string::npos) << samePart;
  const std::string csv = ReadText(options.out / "comparison.csv");
  // Checked first, because a search that starts at npos finds nothing, and the next check would
  // then pass without having looked at a row.
  ASSERT_NE(csv.find("\nsame,"), std::string::npos);
  // Searches from the first row of same to the end of the file, which relies on no other variant's
  // rows coming after it.
  EXPECT_EQ(csv.find(",true\n", csv.find("\nsame,")), std::string::npos) << "no clear difference for the equal variant";
}

// The bootstrap on battles built by hand: a shift larger than the noise is reported with its
// share of resamples, no shift is not, and the same seed gives the same interval.
TEST(Comparison, IntervalsAreSeededAndOnlyRealShiftsGetASentence) {
  std::vector<BattleRecord> baseline, later, same;
  for (int i = 0; i < 40; ++i) {
    BattleRecord b;
    b.seed = static_cast<std::uint64_t>(i);
    b.phaseReached = 5 + i % 3;  // 5, 6, 7: a mean of 6
    b.seconds = 600.0 + 10.0 * (i % 5);
    baseline.push_back(b);
    same.push_back(b);
    // Lowered after b went into the other two lists, so later alone reaches one phase less; the
    // seconds are equal in all three.
    b.phaseReached -= 1;
    later.push_back(b);
  }
  const auto rows = Harrowmark::Compare(baseline, later, {2000, 7});
  // Stops the test before rows[0] and rows[1] are read.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].measure, "phase reached");
  // The 40 battles hold 14 fives, 13 sixes and 13 sevens: 239 / 40 = 5.975, printed as 6.0. One
  // phase less in each battle gives 4.975, printed as 5.0.
  EXPECT_EQ(rows[0].Sentence(), "phase reached: 6.0 -> 5.0, lower in 100 % of resamples");
  EXPECT_EQ(rows[1].measure, "minutes survived");
  // A row without a clear difference stays in the result and gives an empty sentence.
  EXPECT_EQ(rows[1].Sentence(), "");
  EXPECT_LT(rows[0].baselineLow, 6.0);
  EXPECT_GT(rows[0].baselineHigh, 6.0);
  const auto again = Harrowmark::Compare(baseline, later, {2000, 7});
  // Exact equality is right for these fractions, since the same input and seed must repeat the
  // same draws and the same arithmetic.
  EXPECT_EQ(again[0].baselineLow, rows[0].baselineLow);
  EXPECT_EQ(again[0].baselineHigh, rows[0].baselineHigh);
  for (const auto& row : Harrowmark::Compare(baseline, same, {2000, 7})) EXPECT_EQ(row.Sentence(), "") << row.measure;
}
