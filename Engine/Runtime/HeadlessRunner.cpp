#include "Engine/Runtime/HeadlessRunner.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include "Engine/Core/CharConv.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/HeadlessScript.h"
#include "Engine/Runtime/SessionRecording.h"
#include "Engine/Runtime/StateDump.h"
#include "Engine/Runtime/World.h"
#include "Engine/UI/InterfacePress.h"

namespace Engine {

namespace {

template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto r = FromChars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Without a script or a frame limit a run shows ten seconds of the game.
constexpr long long DefaultFrames = 600;
// A `seconds` command under a frozen clock would never end.
constexpr long long FrozenClockFrameLimit = 100000;

}  // namespace

std::string HeadlessUsage(const ApplicationInfo& application) {
  std::string indent(application.programName.size() + 7, ' ');
  return "usage: " + application.programName + " --headless [--assets DIR] [--prefs FILE] [--seed N] [--screen WxH]\n" +
         indent + "[--dt SECONDS] [--frames N] [--script FILE] [--dump FILE] [--scene NAME]\n" + indent +
         "[--record FILE] [--replay FILE]\n" + application.extraUsage;
}

bool ParseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") continue;
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--assets") {
      if (!value(v)) return false;
      out.assets = v;
    } else if (a == "--prefs") {
      if (!value(v)) return false;
      out.preferences = v;
    } else if (a == "--script") {
      if (!value(v)) return false;
      out.script = v;
    } else if (a == "--dump") {
      if (!value(v)) return false;
      out.dump = v;
    } else if (a == "--record") {
      if (!value(v)) return false;
      out.record = v;
    } else if (a == "--replay") {
      if (!value(v)) return false;
      out.replay = v;
    } else if (a == "--scene") {
      if (!value(v)) return false;
      out.scene = v;
    } else if (a == "--seed") {
      std::uint64_t seed = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, seed)) return error = "--seed needs a whole number >= 0, not \"" + v + "\"", false;
      out.seed = seed;
    } else if (a == "--frames") {
      long long frames = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, frames) || frames < 0) return error = "--frames needs a whole number >= 0", false;
      out.frames = frames;
    } else if (a == "--dt") {
      double dt = 0;
      if (!value(v)) return false;
      if (!ParseNumber(v, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1)
        return error = "--dt needs seconds in (0, 1], not \"" + v + "\"", false;
      out.frameSeconds = dt;
    } else if (a == "--screen") {
      if (!value(v)) return false;
      auto x = v.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w <= 0 ||
          h <= 0 || w > 16384 || h > 16384)
        return error = "--screen needs WIDTHxHEIGHT in pixels, not \"" + v + "\"", false;
      out.screenWidth = w;
      out.screenHeight = h;
    } else {
      error = "unknown option \"" + a + "\"";
      return false;
    }
  }
  return true;
}

namespace {

class Run {
 public:
  Run(const HeadlessOptions& o, std::ostream& e) : options(o), errors(e) {}

  int Execute(const GameInstaller& install, const std::function<void(World&)>& finished) {
    std::vector<ScriptCommand> commands;
    if (!options.script.empty() && !LoadScript(commands)) return ExitBadInput;
    SessionRecord replay;
    if (!options.replay.empty()) {
      std::string error;
      if (!options.script.empty()) error = "--replay plays a recorded session; it takes no --script";
      if (error.empty() && !ReadSessionRecord(options.replay, replay, error)) error = "cannot replay: " + error;
      if (!error.empty()) {
        errors << Prefix() << error << "\n";
        return ExitBadInput;
      }
    }
    if (!options.dump.empty()) {
      dumpFile.open(options.dump, std::ios::binary | std::ios::trunc);
      if (!dumpFile) {
        errors << Prefix() << "cannot write the dump file " << options.dump.string() << "\n";
        return ExitBadInput;
      }
    }
    const ApplicationInfo& app = options.application;
    WorldOptions worldOptions;
    worldOptions.assetsRoot = options.assets.empty() ? app.defaultAssets : options.assets;
    worldOptions.preferencesFile = options.preferences;
    worldOptions.applicationFolder = app.preferencesFolder;
    worldOptions.applicationVersion = app.version;
    worldOptions.screenWidth = options.screenWidth;
    worldOptions.screenHeight = options.screenHeight;
    if (!options.replay.empty()) {
      // The session's own screen and preferences; a replay never writes the player's file.
      worldOptions.screenWidth = replay.screenWidth;
      worldOptions.screenHeight = replay.screenHeight;
      worldOptions.preferenceStorage = std::make_unique<MemoryPreferenceStorage>(replay.preferences);
    }
    World running(std::move(worldOptions));
    world = &running;
    if (options.seed) running.GetRandom().Seed(*options.seed);
    if (!options.replay.empty()) running.GetRandom().Seed(replay.seed);
    SessionRecorder recorder;
    if (!options.record.empty()) {
      std::string error;
      if (!recorder.Start(running, options.record, options.seed.value_or(ClockSeed()), error)) {
        errors << Prefix() << error << "\n";
        return ExitBadInput;
      }
    }
    Log::ListenerId listener = Log::AddListener([this](const LogEntry& e) { pendingLog.push_back(e); });
    if (install) install(running);
    int code = ExitOk;
    const std::string& scene = options.scene.empty() ? app.firstScene : options.scene;
    if (!running.LoadScene(scene)) {
      errors << Prefix() << "the scene \"" << scene << "\" could not be loaded\n";
      code = ExitSceneFailed;
    } else if (!options.replay.empty()) {
      Replay(replay);
    } else if (options.driver && commands.empty()) {
      while (options.driver(running) && Frame()) {
      }
      if (dumpFile) WriteDump({});
    } else if (commands.empty()) {
      Advance(options.frames.value_or(DefaultFrames));
    } else {
      code = Play(commands);
    }
    Log::RemoveListener(listener);
    if (finished && code != ExitSceneFailed) finished(running);
    return code;
  }

 private:
  bool LoadScript(std::vector<ScriptCommand>& commands) {
    std::ifstream in(options.script, std::ios::binary);
    if (!in) {
      errors << Prefix() << "cannot read the script " << options.script.string() << "\n";
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!ParseHeadlessScript(text.str(), options.script.string(), commands, error)) {
      errors << Prefix() << error << "\n";
      return false;
    }
    return true;
  }

  bool LimitReached() const {
    return (options.frames && framesRun >= *options.frames) || world->GetDevice().QuitRequested();
  }

  // False once the frame limit is reached or the game asked to quit.
  bool Frame() {
    if (LimitReached()) return false;
    world->Tick(static_cast<float>(options.frameSeconds));
    ++framesRun;
    return true;
  }

  // Frame for frame as recorded; a frame limit still applies.
  void Replay(const SessionRecord& record) {
    for (const SessionFrame& frame : record.frames) {
      if (LimitReached()) return;
      ApplySessionEvents(*world, record, frame);
      world->Tick(frame.deltaSeconds);
      ++framesRun;
    }
    if (dumpFile) WriteDump({});
  }

  void Advance(long long count) {
    for (long long i = 0; i < count; ++i)
      if (!Frame()) return;
  }

  int Play(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands) {
      if (LimitReached()) break;
      auto at = [&] { return options.script.string() + ":" + std::to_string(c.line) + ": "; };
      switch (c.kind) {
        case ScriptCommand::Kind::Frames: Advance(c.count); break;
        case ScriptCommand::Kind::Seconds: {
          double end = world->GetTime().gameTime + c.seconds;
          long long frozen = 0;
          while (world->GetTime().gameTime + 1e-9 < end) {
            double before = world->GetTime().gameTime;
            if (!Frame()) break;
            frozen = world->GetTime().gameTime > before ? 0 : frozen + 1;
            if (frozen >= FrozenClockFrameLimit) {
              errors << Prefix() << at() << "game time is frozen (time scale 0); seconds cannot pass\n";
              return ExitBadInput;
            }
          }
          break;
        }
        case ScriptCommand::Kind::TouchBegin: world->GetTouch().QueueDown(c.fingerId, {c.x, c.y}); break;
        case ScriptCommand::Kind::TouchMove: world->GetTouch().QueueMove(c.fingerId, {c.x, c.y}); break;
        case ScriptCommand::Kind::TouchEnd: world->GetTouch().QueueUp(c.fingerId); break;
        case ScriptCommand::Kind::Press: {
          // As a finger does: down at the control's centre, held one frame, lifted.
          Vec2 point;
          std::string reason;
          if (!FindPressPoint(world->GetScene(), c.arguments[0], point, reason)) {
            errors << Prefix() << at() << "press \"" << c.arguments[0] << "\" not pressed: " << reason << "\n";
            return ExitBadInput;
          }
          world->GetTouch().QueueDown(ScriptedPressFingerId, point);
          if (!Frame()) break;
          world->GetTouch().QueueUp(ScriptedPressFingerId);
          Frame();
          break;
        }
        case ScriptCommand::Kind::Screenshot:
          errors << Prefix() << at() << "screenshot needs a renderer, which this build does not have yet\n";
          return ExitUnsupported;
        case ScriptCommand::Kind::Focus: world->SetFocus(c.flag); break;
        case ScriptCommand::Kind::Pause: world->SetPaused(c.flag); break;
        case ScriptCommand::Kind::Dump: WriteDump(c.arguments); break;
        case ScriptCommand::Kind::Quit: return ExitOk;
      }
    }
    return ExitOk;
  }

  void WriteDump(const std::vector<std::string>& paths) {
    Json line = DumpWorld(*world, paths, pendingLog);
    pendingLog.clear();
    if (dumpFile) dumpFile << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n" << std::flush;
  }

  std::string Prefix() const { return options.application.programName + ": "; }

  const HeadlessOptions& options;
  std::ostream& errors;
  std::ofstream dumpFile;
  World* world = nullptr;
  long long framesRun = 0;
  std::vector<LogEntry> pendingLog;
};

}  // namespace

int RunHeadless(const HeadlessOptions& options, const GameInstaller& install, std::ostream& errors,
                const std::function<void(World&)>& finished) {
  Run run(options, errors);
  return run.Execute(install, finished);
}

}  // namespace Engine
