// Reads the JSON output of every benchmark program and prints one summary: each benchmark's
// time per iteration with its counters, the ratio to the peer library where one is measured
// ("NAME/Harrowmark" beside "NAME/Bullet"), and the goals: no heap allocation in a steady-state
// frame, and the simulator's speed per core. Results made with --benchmark_repetitions are
// reported once per benchmark, as the median of its repetitions.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// Counters that are no measurement of their own.
bool IsBookkeeping(const std::string& key) {
  static const char* const keys[] = {"name",       "run_name",    "run_type",    "repetitions", "repetition_index",
                                     "threads",    "iterations",  "real_time",   "cpu_time",    "time_unit",
                                     "family_index", "per_family_instance_index", "aggregate_name", "aggregate_unit",
                                     "label",      "error_occurred", "error_message"};
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

double Nanoseconds(const Json& b) {
  const double t = b.value("real_time", 0.0);
  const std::string unit = b.value("time_unit", "ns");
  if (unit == "us") return t * 1e3;
  if (unit == "ms") return t * 1e6;
  if (unit == "s") return t * 1e9;
  return t;
}

std::string Time(double ns) {
  char text[32];
  if (ns >= 1e6)
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
  else if (ns >= 1e3)
    std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
  else
    std::snprintf(text, sizeof text, "%.0f ns", ns);
  return text;
}

std::string Number(double v) {
  char text[32];
  const double a = std::fabs(v);
  if (a != 0.0 && (a >= 1e6 || a < 1e-3))
    std::snprintf(text, sizeof text, "%.3g", v);
  else
    std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

bool IsAllocationCounter(const std::string& key) { return key.find("alloc") != std::string::npos; }

struct Row {
  std::string program;
  std::string name;
  double ns = 0.0;
  std::vector<std::pair<std::string, double>> counters;
  int repetitions = 1;
};

// Google Benchmark writes NaN and inf, which JSON has no words for, for the spread of a counter
// that is zero in every repetition: read outside strings as null, a value that is no number.
std::string WithoutNonNumbers(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') inString = false;
      ++i;
      continue;
    }
    if (c == '"') inString = true;
    std::size_t start = i + (c == '-' ? 1 : 0);
    std::size_t end = start;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
    std::string word = text.substr(start, end - start);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (word == "nan" || word == "inf" || word == "infinity") {
      out += "null";
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

// One row per benchmark of a program: the repetitions of a run folded into their median (time
// and each counter apart), in the order the runs first appear. Where only the aggregates were
// written (--benchmark_report_aggregates_only), the "median" aggregate is the row.
std::vector<Row> RowsOf(const std::string& program, const Json& benchmarks) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<const Json*>> runs, medians;
  for (const Json& b : benchmarks) {
    const std::string run = b.value("run_name", b.value("name", std::string("?")));
    if (!runs.contains(run) && !medians.contains(run)) order.push_back(run);
    if (b.value("run_type", "iteration") != "aggregate") runs[run].push_back(&b);
    else if (b.value("aggregate_name", "") == "median") medians[run].push_back(&b);
  }
  std::vector<Row> rows;
  for (const std::string& run : order) {
    const std::vector<const Json*>& runList = runs[run];
    const std::vector<const Json*>& chosen = runList.empty() ? medians[run] : runList;
    if (chosen.empty()) continue;
    Row row{program, run, 0.0, {}, static_cast<int>(runList.empty() ? chosen.front()->value("repetitions", 1) : runList.size())};
    std::vector<double> times;
    std::vector<std::string> keys;
    std::map<std::string, std::vector<double>> values;
    for (const Json* b : chosen) {
      times.push_back(Nanoseconds(*b));
      for (const auto& [key, value] : b->items()) {
        if (IsBookkeeping(key) || !value.is_number()) continue;
        if (!values.contains(key)) keys.push_back(key);
        values[key].push_back(value.get<double>());
      }
    }
    row.ns = Median(times);
    for (const std::string& key : keys) row.counters.emplace_back(key, Median(values[key]));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: harrowmark-bench-report RESULT.json...\n"
                 "  RESULT.json: a benchmark program's --benchmark_out (JSON format)\n";
    return 2;
  }
  std::vector<Row> rows;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Json document = Json::parse(WithoutNonNumbers(text.str()), nullptr, false);
    if (document.is_discarded() || !document.contains("benchmarks")) {
      std::cerr << "harrowmark-bench-report: " << argv[i] << ": not a benchmark result in JSON\n";
      return 2;
    }
    std::string program = document.value("context", Json::object()).value("executable", std::string(argv[i]));
    program = program.substr(program.find_last_of('/') + 1);
    for (Row& row : RowsOf(program, document["benchmarks"])) rows.push_back(std::move(row));
  }

  std::printf("%-26s %-44s %12s  %s\n", "program", "benchmark", "time", "counters");
  for (const Row& r : rows) {
    std::string counters;
    for (const auto& [key, value] : r.counters) counters += key + "=" + Number(value) + " ";
    std::string time = Time(r.ns);
    if (r.repetitions > 1) time = "median of " + std::to_string(r.repetitions) + ": " + time;
    std::printf("%-26s %-44s %12s  %s\n", r.program.c_str(), r.name.c_str(), time.c_str(), counters.c_str());
  }

  // Peers: the same case measured on our engine and on the reference library, which may be
  // measured in several set-ups ("Bullet", "BulletOptimized", ...): compared with its fastest.
  std::map<std::string, double> ours, peer;
  std::map<std::string, std::string> peerSide;
  for (const Row& r : rows) {
    auto slash = r.name.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string base = r.name.substr(0, slash), side = r.name.substr(slash + 1);
    if (side == "Harrowmark") ours[base] = r.ns;
    if (side.rfind("Bullet", 0) == 0 && (!peer.contains(base) || r.ns < peer[base])) {
      peer[base] = r.ns;
      peerSide[base] = side;
    }
  }
  if (!ours.empty()) std::printf("\nAgainst the reference physics library (its time over ours):\n");
  for (const auto& [base, ns] : ours)
    if (auto it = peer.find(base); it != peer.end() && ns > 0.0)
      std::printf("  %-30s ours %10s  reference %10s  %.2fx  (%s)\n", base.c_str(), Time(ns).c_str(),
                  Time(it->second).c_str(), it->second / ns, peerSide[base].c_str());

  std::printf("\nHeap allocations in steady-state frames (goal: none):\n");
  int allocating = 0, measured = 0;
  for (const Row& r : rows)
    for (const auto& [key, value] : r.counters)
      if (IsAllocationCounter(key)) {
        ++measured;
        if (value > 0.0) {
          ++allocating;
          std::printf("  %s %s: %s=%s\n", r.program.c_str(), r.name.c_str(), key.c_str(), Number(value).c_str());
        }
      }
  std::printf("  %d of %d allocation counters above zero\n", allocating, measured);

  for (const Row& r : rows)
    for (const auto& [key, value] : r.counters)
      if (key == "simulated_seconds_per_second")
        std::printf("\nSimulator speed: %s simulated seconds per wall-clock second on one core (goal: 1000) in %s\n",
                    Number(value).c_str(), r.name.c_str());
  return 0;
}
