#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Tools/harrowmark-sim/Simulation.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::cout << Harrowmark::SimulationUsage();
      return 0;
    }
  Harrowmark::SimulationOptions options;
  std::string error;
  if (!Harrowmark::ParseSimulationOptions(args, options, error)) {
    std::cerr << "harrowmark-sim: " << error << "\n" << Harrowmark::SimulationUsage();
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> errors;
  auto battles = Harrowmark::RunBattles(options, errors, [&](int done, int total) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "\rbattles %d/%d done, %.0f s", done, total, seconds);
    std::fflush(stderr);
  });
  std::fprintf(stderr, "\n");
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "%s\n", Harrowmark::SpeedLine(battles, options, wall).c_str());
  for (const std::string& e : errors) std::cerr << "harrowmark-sim: " << e << "\n";
  if (battles.empty()) {
    std::cerr << "harrowmark-sim: no battle could be played\n";
    return 1;
  }
  if (!Harrowmark::WriteReport(battles, options, std::cout, error)) {
    std::cerr << "harrowmark-sim: " << error << "\n";
    return 1;
  }
  std::cout << "Report: " << (options.out / "report.html").string() << " (and battles.csv, phases.csv, enemies.csv)\n";
  return errors.empty() ? 0 : 1;
}
