#pragma once
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Support/TestWorld.h"

namespace TestSupport {

// Plays `script` through the real program, headless on the shipped assets with preferences of
// its own in `folder`, and returns every line its dump wrote. `options` adds to the command line
// (a seed, a screen). A run that does not end well fails the test and returns no lines.
inline std::vector<nlohmann::json> PlayHeadlessScript(const TempFolder& folder, const std::string& script,
                                                      const std::string& options) {
  const auto scriptFile = folder.Write("script.txt", script);
  const std::string command = std::string(HARROWMARK_BIN_DIR) + "/harrowmark --headless " + options + " --assets '" +
                              HARROWMARK_SOURCE_ASSETS + "' --prefs '" + (folder.path / "prefs.json").string() +
                              "' --script '" + scriptFile.string() + "' --dump '" +
                              (folder.path / "dump.jsonl").string() + "' 2>'" + (folder.path / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << command;
    return {};
  }
  std::ifstream in(folder.path / "dump.jsonl");
  std::vector<nlohmann::json> dumps;
  for (std::string line; std::getline(in, line);) dumps.push_back(nlohmann::json::parse(line));
  return dumps;
}

}  // namespace TestSupport
