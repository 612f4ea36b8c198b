#include "Engine/Runtime/DesktopRunner.h"

#include <charconv>
#include <cmath>

#include "Engine/Core/CharConv.h"

namespace Engine {

namespace {

template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto r = FromChars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::string DesktopUsage(const ApplicationInfo& application) {
  std::string indent(application.programName.size() + 7, ' ');
  return "usage: " + application.programName + " [--assets DIR] [--prefs FILE] [--seed N] [--window WxH]\n" + indent +
         "[--fullscreen] [--no-vsync] [--frames N] [--dt SECONDS] [--screenshot FILE.png]\n"
         "Plays in a window: the mouse is a finger, Space holds fire, Escape pauses and resumes, F11 is fullscreen.\n\n";
}

bool ParseDesktopOptions(const std::vector<std::string>& args, DesktopOptions& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    auto value = [&] {
      if (i + 1 >= args.size()) return error = a + " needs a value", false;
      v = args[++i];
      return true;
    };
    if (a == "--assets") {
      if (!value()) return false;
      out.assets = v;
    } else if (a == "--prefs") {
      if (!value()) return false;
      out.preferences = v;
    } else if (a == "--screenshot") {
      if (!value()) return false;
      out.screenshot = v;
    } else if (a == "--fullscreen") {
      out.fullscreen = true;
    } else if (a == "--no-vsync") {
      out.vsync = false;
    } else if (a == "--seed") {
      std::uint64_t seed = 0;
      if (!value()) return false;
      if (!ParseNumber(v, seed)) return error = "--seed needs a whole number >= 0, not \"" + v + "\"", false;
      out.seed = seed;
    } else if (a == "--frames") {
      long long frames = 0;
      if (!value()) return false;
      if (!ParseNumber(v, frames) || frames < 0) return error = "--frames needs a whole number >= 0", false;
      out.frames = frames;
    } else if (a == "--dt") {
      double dt = 0;
      if (!value()) return false;
      if (!ParseNumber(v, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1)
        return error = "--dt needs seconds in (0, 1], not \"" + v + "\"", false;
      out.frameSeconds = dt;
    } else if (a == "--window") {
      if (!value()) return false;
      auto x = v.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 64 ||
          h < 64 || w > 16384 || h > 16384)
        return error = "--window needs WIDTHxHEIGHT in pixels (64 to 16384), not \"" + v + "\"", false;
      out.windowWidth = w;
      out.windowHeight = h;
    } else {
      return error = "unknown option \"" + a + "\" (headless options need --headless)", false;
    }
  }
  return true;
}

}  // namespace Engine
