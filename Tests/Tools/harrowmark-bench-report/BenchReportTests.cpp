/*
 * Runs the built report program as a child process on result files in the temp folder and checks
 * its exit code and printed text. Iteration and Aggregate build single benchmark entries, a test
 * joins them and stores them with WriteFile, and RunReport puts the path on the command line and
 * collects the output. The program is reached through its command line alone, so its binary must
 * already be in HARROWMARK_BIN_DIR.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// exitCode stays -1 when the pipe could not be opened or the command ended through a signal; a
// normal exit gives 0 to 255.
struct Outcome {
  int exitCode = -1;
  std::string output;
};

Outcome RunReport(const std::string& arguments) {
  // Standard error is folded into the pipe, so messages about bad files can be searched in output
  // too.
  const std::string command = std::string(HARROWMARK_BIN_DIR) + "/harrowmark-bench-report " + arguments + " 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, n);
  // Closed after reading to the end: closing earlier could end the program with a broken pipe and
  // spoil its exit code.
  int status = pclose(pipe);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::filesystem::path WriteFile(const std::string& name, const std::string& text) {
  // The process id keeps test programs that run side by side from overwriting each other's files.
  auto path = std::filesystem::temp_directory_path() / ("harrowmark-bench-report-" + std::to_string(::getpid()) + name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string Iteration(const std::string& name, int index, double ns, double allocs) {
  std::ostringstream s;
  s << R"({"name": ")" << name << R"(", "run_name": ")" << name << R"(", "run_type": "iteration", "repetitions": 3,)"
    << R"( "repetition_index": )" << index << R"(, "iterations": 1000, "real_time": )" << ns
    << R"(, "cpu_time": )" << ns << R"(, "time_unit": "ns", "allocs/ray": )" << allocs << "}";
  return s.str();
}

// allocs is text and not a number, so that callers can pass NaN or -nan, for which JSON has no
// literal.
std::string Aggregate(const std::string& name, const std::string& aggregate, const std::string& allocs) {
  return R"({"name": ")" + name + "_" + aggregate + R"(", "run_name": ")" + name +
         R"(", "run_type": "aggregate", "repetitions": 3, "aggregate_name": ")" + aggregate +
         R"(", "real_time": 7, "cpu_time": 7, "time_unit": "ns", "allocs/ray": )" + allocs + "}";
}

}  // namespace

// Three repetitions as --benchmark_repetitions=3 writes them: the runs, then mean, median,
// stddev and cv, the spread of an all-zero counter written as NaN (not JSON).
TEST(BenchReport, ReadsRepetitionsWithNaNSpreadAndReportsTheirMedian) {
  const std::string ours = "RayCast/Short/Harrowmark", theirs = "RayCast/Short/Bullet";
  std::string text = R"({"context": {"executable": "/x/harrowmark-physics-bench", "note": "NaN in a string"},)"
                     R"( "benchmarks": [)";
  // Sorted, the runs are 100, 200 and 300, so the median is 200 ns. The aggregates that follow say
  // 7, so a report that took its time from them would not print 200.
  text += Iteration(ours, 0, 100, 0) + ", " + Iteration(ours, 1, 300, 0) + ", " + Iteration(ours, 2, 200, 0) + ", ";
  text += Aggregate(ours, "mean", "0") + ", " + Aggregate(ours, "median", "0") + ", " +
          Aggregate(ours, "stddev", "NaN") + ", " + Aggregate(ours, "cv", "-nan") + ", ";
  // The times sort to 900, 1000 and 1100 and give 1.00 us; against 200 ns for ours that is 1000 /
  // 200 = 5.00x.
  text += Iteration(theirs, 0, 1000, 0) + ", " + Iteration(theirs, 1, 900, 2) + ", " + Iteration(theirs, 2, 1100, 2);
  text += "]}";
  const auto file = WriteFile("repetitions.json", text);
  const Outcome outcome = RunReport(file.string());
  std::filesystem::remove(file);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("median of 3: 200 ns"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("median of 3: 1.00 us"), std::string::npos) << outcome.output;
  // One row per benchmark, not one per repetition or aggregate.
  EXPECT_EQ(outcome.output.find("_median"), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("300 ns"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("5.00x"), std::string::npos) << outcome.output;
  // The reference's allocation counter has a median of 2 per ray; ours of 0.
  EXPECT_NE(outcome.output.find("1 of 2 allocation counters above zero"), std::string::npos) << outcome.output;
}

TEST(BenchReport, AggregatesOnlyOutputUsesTheMedianAndBadFilesAreNamed) {
  const std::string ours = "MovingFrame/Harrowmark";
  const auto file = WriteFile("aggregates.json", R"({"benchmarks": [)" + Aggregate(ours, "mean", "0") + ", " +
                                                     Aggregate(ours, "median", "0") + ", " +
                                                     Aggregate(ours, "stddev", "NaN") + "]}");
  Outcome outcome = RunReport(file.string());
  ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
  // Without single runs the time has to come from the aggregates, which carry 7.
  EXPECT_NE(outcome.output.find("median of 3: 7 ns"), std::string::npos) << outcome.output;

  const auto broken = WriteFile("broken.json", R"({"benchmarks": [ {"name": )");
  // A good file beside the broken one does not rescue the run.
  outcome = RunReport(file.string() + " " + broken.string());
  std::filesystem::remove(file);
  std::filesystem::remove(broken);
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_NE(outcome.output.find(broken.string() + ": not a benchmark result in JSON"), std::string::npos)
      << outcome.output;
}
