#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// One command of a headless run's script (plain text, one command a line, '#' comments).
struct ScriptCommand {
  enum class Kind { Frames, Seconds, TouchBegin, TouchMove, TouchEnd, Press, Screenshot, Focus, Pause, Dump, Quit };
  Kind kind = Kind::Frames;
  std::uint64_t line = 0;
  long long count = 0;   // frames
  double seconds = 0.0;  // seconds
  int fingerId = 0;
  float x = 0.0f;
  float y = 0.0f;
  bool flag = false;     // focus gained / app paused
  std::vector<std::string> arguments;  // dump paths, press path, screenshot file
};

// A script is a few kilobytes; a file far beyond that is a mistake, refused unread.
inline constexpr std::uintmax_t MaximumScriptBytes = std::uintmax_t{16} << 20;

// Parses a whole script before anything runs, so a typo on line 40 does not waste a run.
// False with `error` as "FILE:LINE: reason".
bool ParseHeadlessScript(const std::string& text, const std::string& fileLabel, std::vector<ScriptCommand>& out,
                         std::string& error);

}  // namespace Engine
