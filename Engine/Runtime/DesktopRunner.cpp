/*
 * Turns desktop command-line arguments into a DesktopOptions and words the matching help text.
 * Nothing here touches the window or the world: the filled options are what RunDesktop later works
 * from.
 */
#include "Engine/Runtime/DesktopRunner.h"


namespace Engine {

std::string DesktopUsage(const ApplicationInfo& application) {
  // Seven is the length of "usage: ", so the second line of options starts under the first option:
  // a four-letter program name gives 11 spaces.
  std::string indent(application.programName.size() + 7, ' ');
  return "usage: " + application.programName + " [--assets DIR] [--prefs FILE] [--seed N] [--window WxH]\n" + indent +
         "[--fullscreen] [--no-vsync] [--frames N] [--dt SECONDS] [--screenshot FILE.png]\n"
         "Plays in a window: the mouse is a finger, Space holds fire, Escape pauses and resumes, F11 is fullscreen.\n\n";
}

// Arguments are read left to right, so a repeated switch keeps its last value. Parsing stops at
// the first bad one with `error` set, and by then `out` already holds what came before it.
bool ParseDesktopOptions(const std::vector<std::string>& args, DesktopOptions& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    bool ok = true;
    if (a == "--assets") ok = Options::TakePath(args, i, out.assets, error);
    else if (a == "--prefs") ok = Options::TakePath(args, i, out.preferences, error);
    else if (a == "--screenshot") ok = Options::TakePath(args, i, out.screenshot, error);
    else if (a == "--fullscreen") out.fullscreen = true;
    else if (a == "--no-vsync") out.vsync = false;
    else if (a == "--seed") ok = Options::TakeValue(args, i, v, error) && Options::Seed(v, out.seed, error);
    else if (a == "--frames") ok = Options::TakeValue(args, i, v, error) && Options::Frames(v, out.frames, error);
    else if (a == "--dt") {
      double dt = 0;
      ok = Options::TakeValue(args, i, v, error) && Options::FrameSeconds(v, dt, error);
      // Stored only after a good parse: an empty frameSeconds is what tells RunDesktop to use the
      // clock.
      if (ok) out.frameSeconds = dt;
    } else if (a == "--window")
      ok = Options::TakeValue(args, i, v, error) &&
           Options::ScreenSize(a, v, 64, out.windowWidth, out.windowHeight, error);
    else
      return error = "unknown option \"" + a + "\" (headless options need --headless)", false;
    if (!ok) return false;
  }
  return true;
}

}  // namespace Engine
