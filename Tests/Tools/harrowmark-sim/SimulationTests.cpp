/*
 * Plays real battles with the autoplayer, in this process through RunBattle and RunBattles and in
 * child processes through the built programs, and checks the records, the report files, the
 * argument errors and the replay. In the report test, options go into RunBattles, the records it
 * returns go into WriteReport, and the files are read back from options.out. The child processes
 * hand over their results as files in a TempFolder, which therefore has to outlive the commands.
 */
#include "Tools/harrowmark-sim/Simulation.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>

#include "Support/TestWorld.h"

using Harrowmark::BattleRecord;
using Harrowmark::SimulationOptions;

namespace {

using TestSupport::ReadText;

// Gives the exit code of a shell command. A program killed by a signal shows up as -1 or as a
// shell code above 128, so a crash cannot pass for the codes 1 and 2 expected below.
int RunCommand(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The autoplayer as a player: it must get past the practice target and through the first wave
// of the starter content, only by touches and presses.
TEST(Autoplayer, ClearsThePracticeTargetAndTheFirstWave) {
  SimulationOptions options;
  options.maxMinutes = 3.0;
  BattleRecord record;
  std::string error;
  ASSERT_TRUE(Harrowmark::RunBattle(options, 11, record, error)) << error;
  EXPECT_GE(record.phaseReached, 1) << "the practice target fell and the phases began";
  // Indexed by the phase number itself, so the first phase is entry 1 and not 0.
  ASSERT_GT(record.phaseStartedAt[1], 0.0);
  EXPECT_GE(record.waveReached, 2) << "the first wave was cleared";
  EXPECT_GT(record.totalKills, 0);
  EXPECT_GT(record.shotsHit, 0);
  EXPECT_LE(record.shotsHit, record.shotsFired);
}

TEST(Simulation, TwoShortBattlesGiveAReportWithEverySectionAndCountsThatAddUp) {
  TestSupport::TempFolder folder;
  SimulationOptions options;
  options.battles = 2;
  options.jobs = 2;
  options.maxMinutes = 3.0;
  options.seed = 5;
  options.out = folder.path / "report";
  std::vector<std::string> errors;
  int progressCalls = 0;
  auto battles = Harrowmark::RunBattles(options, errors, [&](int done, int total) {
    ++progressCalls;
    EXPECT_LE(done, total);
  });
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(battles.size(), 2u);
  EXPECT_EQ(progressCalls, 2);
  for (const BattleRecord& b : battles) {
    const int byType = std::accumulate(b.kills.begin(), b.kills.end(), 0);
    EXPECT_EQ(byType, b.totalKills) << "kills by type sum to the game's kills, seed " << b.seed;
    // Units still alive when the time runs out were spawned but neither killed nor escaped, hence
    // at most and not equal.
    for (int t = 0; t < Harrowmark::UnitTypeCount; ++t)
      EXPECT_LE(b.kills[static_cast<std::size_t>(t)] + b.escaped[static_cast<std::size_t>(t)],
                b.spawned[static_cast<std::size_t>(t)]);
    EXPECT_GT(b.seconds, 0.0);
    // The limit is 3 * 60 = 180 seconds here; the extra second leaves room for the step that
    // crosses it.
    EXPECT_LE(b.seconds, options.maxMinutes * 60.0 + 1.0);
  }
  // Both battles come from the one seed in options, yet each needs its own, or the same battle
  // would be played twice.
  EXPECT_NE(battles[0].seed, battles[1].seed);

  std::ostringstream terminal;
  std::string error;
  ASSERT_TRUE(Harrowmark::WriteReport(battles, options, terminal, error)) << error;
  for (const char* section : {"2 battles", "accuracy", "phase", "seconds to clear", "enemy", "mean life",
                              "damage taken by route", "kills counted by type"})
    EXPECT_NE(terminal.str().find(section), std::string::npos) << section;
  const std::string csv = ReadText(options.out / "battles.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << "a header and one line a battle";
  EXPECT_NE(ReadText(options.out / "enemies.csv").find("Helicopter,"), std::string::npos);
  EXPECT_NE(ReadText(options.out / "phases.csv").find("phase,reached,cleared"), std::string::npos);
  const std::string html = ReadText(options.out / "report.html");
  EXPECT_EQ(std::count(html.begin(), html.end(), '<') > 0, true);
  for (const char* chart : {"Battles reaching each phase", "Phase reached", "Time survived", "Mean time alive by enemy type",
                            "Damage taken by route"})
    EXPECT_NE(html.find(chart), std::string::npos) << chart;
  EXPECT_NE(html.find("<svg"), std::string::npos);
}

TEST(Simulation, BadArgumentsAreRefusedWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The value nan has a case of its own because common number parsers accept it, while any ordered
  // comparison with it is false, so a plain range test can let it through.
  const Case cases[] = {
      {{}, "--battles is required"},
      {{"--battles", "0"}, "--battles needs a whole number from 1"},
      {{"--battles", "two"}, "--battles needs a whole number"},
      {{"--battles", "2", "--jobs", "-1"}, "--jobs needs"},
      {{"--battles", "2", "--max-minutes", "nan"}, "--max-minutes needs"},
      {{"--battles", "2", "--seed"}, "--seed needs a value"},
      {{"--battles", "2", "--colour", "red"}, "unknown argument \"--colour\""},
  };
  for (const Case& c : cases) {
    // Fresh options for each case, so that values parsed before one failure do not carry over into
    // the next.
    SimulationOptions options;
    std::string error;
    EXPECT_FALSE(Harrowmark::ParseSimulationOptions(c.args, options, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // Through the program: unloadable assets end with the reason and a failure code.
  TestSupport::TempFolder empty;
  const std::string program = std::string(HARROWMARK_BIN_DIR) + "/harrowmark-sim";
  // Each command empties both files before it writes, so err.txt holds the messages of the latest
  // run.
  const std::string out = " >'" + (empty.path / "out.txt").string() + "' 2>'" + (empty.path / "err.txt").string() + "'";
  // A folder without assets passes the argument check but leaves nothing to build a battle from:
  // the run fails with 1, while bad arguments below give 2.
  EXPECT_EQ(RunCommand(program + " --battles 1 --assets '" + empty.path.string() + "' --out '" +
                (empty.path / "r").string() + "'" + out),
            1);
  EXPECT_NE(ReadText(empty.path / "err.txt").find("did not assemble"), std::string::npos)
      << ReadText(empty.path / "err.txt");
  EXPECT_EQ(RunCommand(program + " --battles" + out), 2);
  EXPECT_NE(ReadText(empty.path / "err.txt").find("usage: harrowmark-sim"), std::string::npos);
}

// A battle the autoplayer fought, recorded, and replayed from the recording alone, ends in the
// same state.
TEST(Autoplayer, ARecordedAutoplayedBattleReplaysToTheSameState) {
  TestSupport::TempFolder folder;
  const std::string program = std::string(HARROWMARK_BIN_DIR) + "/harrowmark --headless --assets '" +
                              HARROWMARK_SOURCE_ASSETS + "' ";
  const std::string quiet = " >/dev/null 2>'" + (folder.path / "stderr.txt").string() + "'";
  ASSERT_EQ(RunCommand(program + "--autoplay --frames 5400 --seed 21 --prefs '" + (folder.path / "prefs.json").string() +
                "' --record '" + (folder.path / "session.txt").string() + "' --dump '" +
                (folder.path / "played.jsonl").string() + "'" + quiet),
            0)
      << ReadText(folder.path / "stderr.txt");
  // The replay gets no seed, frame count or preferences on its command line, so it has to find
  // what it needs of them in the session file.
  ASSERT_EQ(RunCommand(program + "--replay '" + (folder.path / "session.txt").string() + "' --dump '" +
                (folder.path / "replayed.jsonl").string() + "'" + quiet),
            0)
      << ReadText(folder.path / "stderr.txt");
  const std::string played = ReadText(folder.path / "played.jsonl");
  // The key is looked for first: without this, the next check would also pass on a dump that has
  // no kills field at all.
  ASSERT_NE(played.find("\"kills\":"), std::string::npos);
  ASSERT_EQ(played.find("\"kills\":0,"), std::string::npos) << "the autoplayer fought";
  EXPECT_NE(played.find("EnemyUnit"), std::string::npos) << "the battle was under way";
  // The dumps are compared as whole texts, so a difference in any recorded value fails.
  EXPECT_EQ(ReadText(folder.path / "replayed.jsonl"), played);
}
