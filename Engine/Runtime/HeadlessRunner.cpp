/*
 * Runs the game without a window, from parsed options to an exit code. ParseHeadlessOptions fills
 * HeadlessOptions, and RunHeadless hands them to a Run, whose Execute checks the inputs, opens the
 * outputs, builds the world and then drives it by a replay, a script, a driver callback or a plain
 * frame count. Those paths share one frame counter and one stop test, LimitReached. The first
 * output that fails is kept in outputError, which ends the run and is reported at the end, after
 * the files are closed.
 */
#include "Engine/Runtime/HeadlessRunner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Engine/Core/CharConv.h"
#include "Engine/Core/Log.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Render/ScreenCapture.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/HeadlessScript.h"
#include "Engine/Runtime/SessionRecording.h"
#include "Engine/Runtime/StateDump.h"
#include "Engine/Runtime/World.h"
#include "Engine/UI/InterfacePress.h"

namespace Engine {

namespace {

// Mixes the wall clock with the steady clock to get a seed that differs from run to run. It serves
// a recording started without --seed, which needs a definite seed to hand to the recorder.
std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Without a script or a frame limit a run shows ten seconds of the game.
constexpr long long DefaultFrames = 600;
// A `seconds` command under a frozen clock would never end.
constexpr long long FrozenClockFrameLimit = 100000;
// The most frames one `seconds` command may need at the run's frame time: about 19 days of
// game time at 60 frames a second. Beyond it (or where it cannot be reached) it is refused.
constexpr double MaximumSecondsFrames = 1.0e8;

}  // namespace

// The defaults and limits in this text are written by hand, apart from the assets folder and the
// first scene. A change to DefaultFrames, for instance, has to be made here as well.
std::string HeadlessUsage(const ApplicationInfo& application) {
  // Seven is the length of "usage: ", so the continuation lines start one column before the
  // options: a four-letter program name gives 11 spaces, and the space after the name does the
  // rest.
  std::string indent(application.programName.size() + 7, ' ');
  std::string firstScene = application.firstScene.empty() ? "none" : application.firstScene;
  return "usage: " + application.programName + " --headless [--assets DIR] [--prefs FILE] [--seed N] [--screen WxH]\n" +
         indent + "[--dt SECONDS] [--frames N] [--script FILE] [--dump FILE] [--scene NAME]\n" + indent +
         "[--record FILE] [--replay FILE] [--screenshot FILE.png]\n" +
         "\n"
         "Runs without a window: fixed frames, scripted input, JSON state dumps.\n"
         "\n"
         "options:\n"
         "  --assets DIR     the resource root (default: " + application.defaultAssets.string() + ")\n"
         "  --prefs FILE     the preferences file (default: the platform's preferences path)\n"
         "  --seed N         seeds the world's random generator (a whole number >= 0)\n"
         "  --screen WxH     the screen in pixels (default 1920x1080)\n"
         "  --dt SECONDS     the frame time, in (0, 1] (default 1/60)\n"
         "  --frames N       stops after N frames; without a script or this, 600 frames run\n"
         "  --script FILE    the commands to run, one a line, '#' starts a comment\n"
         "  --dump FILE      where dump lines go (one JSON object a line); a script without\n"
         "                   a dump command, or no script, writes the final state at the end\n"
         "  --scene NAME     the scene to load from Scenes/ (default: " + firstScene + ")\n"
         "  --record FILE    writes the session (seed, screen, preferences, every frame's input)\n"
         "  --replay FILE    plays a recorded session again, frame by frame (no --script)\n"
         "  --help, -h       this text; --version prints the version\n" +
         application.extraUsage +
         "\n"
         "script commands (paths with spaces in double quotes):\n"
         "  frames N              advance N frames\n"
         "  seconds S             advance whole frames until S more seconds of game time passed\n"
         "  touch begin ID X Y    a finger goes down at pixel (X, Y), origin bottom-left\n"
         "  touch move ID X Y     the finger moves\n"
         "  touch end ID          the finger lifts\n"
         "  press PATH            press and release the interface element at scene path PATH\n"
         "  screenshot FILE       a PNG picture of the frame, rendered offscreen\n"
         "  focus lost|gained     the application loses or regains focus\n"
         "  app pause|resume      the system pauses or resumes the application\n"
         "  dump [PATH ...]       append one JSON line: the whole scene, or the objects named\n"
         "  quit                  end the run here\n"
         "\n"
         "exit codes:\n"
         "  0  the run finished\n"
         "  1  the scene could not be loaded\n"
         "  2  a bad option, script line or file, or an output (--dump, --record, --screenshot)\n"
         "     that could not be written whole (the message names it)\n"
         "  3  a script command this build or machine cannot serve (no OpenGL ES for screenshots)\n"
         "  4  the game could not assemble its battle (a broken or missing asset: the log names it)\n";
}

// Each value is stored as soon as it is read, so a repeated option keeps its last value, and after
// a failure `out` still holds what came before the bad argument. The helpers advance i past the
// value they take.
bool ParseHeadlessOptions(const std::vector<std::string>& args, HeadlessOptions& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The front-end switch may be among the arguments; it carries nothing for this parser.
    if (a == "--headless") continue;
    std::string v;
    bool ok = true;
    if (a == "--assets") ok = Options::TakePath(args, i, out.assets, error);
    else if (a == "--prefs") ok = Options::TakePath(args, i, out.preferences, error);
    else if (a == "--script") ok = Options::TakePath(args, i, out.script, error);
    else if (a == "--dump") ok = Options::TakePath(args, i, out.dump, error);
    else if (a == "--screenshot") ok = Options::TakePath(args, i, out.screenshot, error);
    else if (a == "--record") ok = Options::TakePath(args, i, out.record, error);
    else if (a == "--replay") ok = Options::TakePath(args, i, out.replay, error);
    else if (a == "--scene") ok = Options::TakeValue(args, i, out.scene, error);
    else if (a == "--seed") ok = Options::TakeValue(args, i, v, error) && Options::Seed(v, out.seed, error);
    else if (a == "--frames") ok = Options::TakeValue(args, i, v, error) && Options::Frames(v, out.frames, error);
    else if (a == "--dt")
      ok = Options::TakeValue(args, i, v, error) && Options::FrameSeconds(v, out.frameSeconds, error);
    else if (a == "--screen")
      ok = Options::TakeValue(args, i, v, error) &&
           Options::ScreenSize(a, v, 1, out.screenWidth, out.screenHeight, error);
    else
      return error = "unknown option " + QuoteText(a), false;
    if (!ok) return false;
  }
  return true;
}

namespace {

// State of a single run: the frame count, the first output error and the pending log are not
// reset, so a Run is meant for one Execute. It holds references to the options and the error
// stream, which must outlive it.
class Run {
 public:
  Run(const HeadlessOptions& o, std::ostream& e) : options(o), errors(e) {}

  // The order matters: script, replay and screenshot size are checked before the dump file is
  // opened, and the world is built only after that. On the way out the outputs are closed before
  // their errors are judged.
  int Execute(const GameInstaller& install, const std::function<void(World&)>& finished) {
    std::vector<ScriptCommand> commands;
    // Comes before the dump file is opened, so a bad script does not wipe an earlier dump.
    if (!options.script.empty() && (!LoadScript(commands) || !CheckReachable(commands))) return ExitBadInput;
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
    if (!CheckScreenshotSize(commands, replay)) return ExitBadInput;
    if (!options.dump.empty()) {
      // "wb" empties an existing file, and binary mode keeps each line's "\n" as one byte on every
      // platform.
      dumpFile = std::fopen(options.dump.c_str(), "wb");
      if (!dumpFile) {
        errors << Prefix() << "cannot write the dump file " << options.dump.string() << ": " << std::strerror(errno)
               << "\n";
        return ExitBadInput;
      }
    }
    // Listening from the start: what the world logs while it is built (a corrupt preferences
    // file) belongs in the first dump too.
    Log::ListenerId listener = Log::AddListener([this](const LogEntry& e) { pendingLog.push_back(e); });
    const ApplicationInfo& app = options.application;
    HostSettings settings{.assets = options.assets,
                          .preferences = options.preferences,
                          .screenWidth = options.screenWidth,
                          .screenHeight = options.screenHeight,
                          .seed = options.seed};
    // A preferences file that was named wins over the in-memory wish.
    if (options.preferencesInMemory && options.preferences.empty())
      settings.preferenceStorage = std::make_unique<MemoryPreferenceStorage>();
    if (!options.replay.empty()) {
      // The session's own screen, preferences and seed; a replay never writes the player's file.
      settings.screenWidth = replay.screenWidth;
      settings.screenHeight = replay.screenHeight;
      settings.preferenceStorage = std::make_unique<MemoryPreferenceStorage>(replay.preferences);
      // Replaces a --seed given alongside --replay.
      settings.seed = replay.seed;
    }
    std::unique_ptr<World> owned = MakeWorld(app, std::move(settings));
    World& running = *owned;
    // The helpers below reach the world through this pointer. It is good only while Execute runs,
    // since `owned` is destroyed when it returns.
    world = &running;
    if (!replay.warning.empty()) errors << Prefix() << "warning: " << replay.warning << "\n";
    SessionRecorder recorder;
    if (!options.record.empty()) {
      std::string error;
      // Started before StartGame, so that the installer and the loading of the first scene already
      // happen with the recorder in place.
      if (!recorder.Start(running, options.record, options.seed.value_or(ClockSeed()), error)) {
        errors << Prefix() << error << "\n";
        // The listener captures this Run, so leaving early has to remove it just as the normal end
        // does.
        Log::RemoveListener(listener);
        CloseDump();
        return ExitBadInput;
      }
      activeRecorder = &recorder;
    }
    int code = ExitOk;
    std::string error;
    // The branches are a ranking: a replay comes first, then the driver if there are no script
    // commands, then the plain frame count, and last the script. A script holding only comments
    // counts as no commands, so it runs the driver or the default frames.
    if (!StartGame(running, app, install, options.scene, error)) {
      errors << Prefix() << error << "\n";
      code = ExitSceneFailed;
    } else if (!options.replay.empty()) {
      Replay(replay);
    } else if (options.driver && commands.empty()) {
      // The driver is asked before each frame and can queue input for it; returning false ends the
      // run, as does Frame when a limit is reached.
      while (options.driver(running) && Frame()) {
      }
    } else if (commands.empty()) {
      Advance(options.frames.value_or(DefaultFrames));
    } else {
      code = Play(commands);
    }
    // A dump file asked for without a dump command gets the state the run ended in.
    bool scriptDumps = std::any_of(commands.begin(), commands.end(),
                                   [](const ScriptCommand& c) { return c.kind == ScriptCommand::Kind::Dump; });
    // What counts is whether the script contains a dump command, not whether it was reached. A
    // script that failed part of the way still gets its final state written; a scene that did not
    // load gets none.
    if (dumpFile && !scriptDumps && code != ExitSceneFailed) WriteDump({});
    // Left out after an earlier failure, so that the first problem decides the exit code.
    if (code == ExitOk && outputError.empty() && !options.screenshot.empty())
      code = Screenshot(options.screenshot, "--screenshot: ");
    std::string recordError;
    // Stop stands before the outputError test so that it runs whenever a recorder is active; only
    // its message gives way to an earlier error.
    if (activeRecorder && !recorder.Stop(&recordError) && outputError.empty()) outputError = recordError;
    activeRecorder = nullptr;
    // Has to come before outputError is read below, because closing can be the moment a write
    // error shows up.
    CloseDump();
    Log::RemoveListener(listener);
    if (code == ExitOk && options.assembled && !options.assembled(running)) {
      errors << Prefix() << "the game could not assemble its battle; the log above says why\n";
      code = ExitNotAssembled;
    }
    if (!outputError.empty()) {
      // Whatever else happened, an output that is not whole is what the caller must hear.
      errors << Prefix() << outputError << "\n";
      // ExitSceneFailed and ExitUnsupported keep their code, though the output error is printed
      // all the same.
      if (code == ExitOk || code == ExitNotAssembled) code = ExitBadInput;
    }
    // Called while the world is still alive, and also after a failed script, so the caller can
    // look at the state the run ended in.
    if (finished && code != ExitSceneFailed) finished(running);
    return code;
  }

 private:
  // Reads and parses the whole script before anything runs, so a mistake in its last line is
  // reported before the first frame. The size limit keeps a wrong file from being read in whole.
  bool LoadScript(std::vector<ScriptCommand>& commands) {
    std::string text;
    std::string error;
    if (!ReadTextFile(options.script, options.script.string(), text, error, {MaximumScriptBytes, "a script"})) {
      errors << Prefix() << error << "\n";
      return false;
    }
    if (!ParseHeadlessScript(text, options.script.string(), commands, error)) {
      errors << Prefix() << error << "\n";
      return false;
    }
    return true;
  }

  // Game time advances at most one frame time (capped like every frame's) per frame: a
  // `seconds` that would take more frames than a run can make is refused before it starts.
  bool CheckReachable(const std::vector<ScriptCommand>& commands) {
    // The frame time is narrowed to float exactly as Frame does when it ticks, so the estimate
    // uses the step the world will see.
    const double step = std::min(static_cast<double>(static_cast<float>(options.frameSeconds)),
                                 static_cast<double>(TimeState{}.maximumDeltaTime));
    for (const ScriptCommand& c : commands) {
      if (c.kind != ScriptCommand::Kind::Seconds) continue;
      // At a step of 1/60 s, `seconds 2000000` needs 120 million frames and is refused, while
      // `seconds 1000000` needs 60 million and passes. A time scale of 0 cannot be foreseen here;
      // Play catches that while it runs.
      const double frames = c.seconds / step;
      if (frames <= MaximumSecondsFrames) continue;
      std::ostringstream reason;
      reason << Prefix() << options.script.string() << ":" << c.line << ": seconds " << c.seconds << " would take "
             << frames << " frames of " << step << " s; one command may take at most " << MaximumSecondsFrames
             << " frames\n";
      errors << reason.str();
      return false;
    }
    return true;
  }

  // A screenshot of a screen larger than a picture may hold is refused before the run, not
  // met with an allocation failure at its end.
  bool CheckScreenshotSize(const std::vector<ScriptCommand>& commands, const SessionRecord& replay) {
    // Both the option and any script command count, even a command that a `quit` would keep from
    // being reached.
    const bool shots = !options.screenshot.empty() ||
                       std::any_of(commands.begin(), commands.end(),
                                   [](const ScriptCommand& c) { return c.kind == ScriptCommand::Kind::Screenshot; });
    // A replay brings its own screen, which replaces --screen, so that is the size to test.
    const long long width = options.replay.empty() ? options.screenWidth : replay.screenWidth;
    const long long height = options.replay.empty() ? options.screenHeight : replay.screenHeight;
    // The limit is on the area and not on the sides, and long long keeps the product from
    // overflowing an int. A 16384x4096 screen has 67108864 pixels, as many as 8192x8192, and
    // passes; 16384x16384 has four times that and does not.
    if (!shots || width * height <= MaximumScreenshotPixels) return true;
    errors << Prefix() << "a screenshot of " << width << "x" << height << " pixels is more than the "
           << MaximumScreenshotPixels << " pixels (8192x8192) a screenshot may hold; choose a smaller --screen\n";
    return false;
  }

  // A failed output write ends the run: what follows could not be kept anyway.
  bool LimitReached() const {
    // The count is compared before a frame runs, so --frames 0 ticks nothing and --frames 3 stops
    // once framesRun is 3. Without --frames only the other conditions end the run.
    return (options.frames && framesRun >= *options.frames) || world->GetDevice().QuitRequested() ||
           !outputError.empty() || (activeRecorder && activeRecorder->Failed());
  }

  // Does nothing when no file is open, so it can be called on any way out.
  void CloseDump() {
    if (!dumpFile) return;
    // fclose writes out what is still buffered and so can fail even after each earlier write
    // succeeded. An error already noted is kept, being nearer to the cause.
    if (std::fclose(dumpFile) != 0 && outputError.empty())
      outputError = "cannot write the dump file " + options.dump.string() + ": " + std::strerror(errno);
    dumpFile = nullptr;
  }

  // False once the frame limit is reached or the game asked to quit.
  bool Frame() {
    // Tested before the tick, so false means that no frame was run and the caller should stop.
    if (LimitReached()) return false;
    world->Tick(static_cast<float>(options.frameSeconds));
    ++framesRun;
    return true;
  }

  // Frame for frame as recorded; a frame limit still applies.
  void Replay(const SessionRecord& record) {
    // Ticks the world itself instead of calling Frame, because each recorded frame has its own
    // length and --dt must not replace it. The events go in before the tick, so the frame sees the
    // input it was recorded with.
    for (const SessionFrame& frame : record.frames) {
      if (LimitReached()) return;
      ApplySessionEvents(*world, record, frame);
      world->Tick(frame.deltaSeconds);
      ++framesRun;
    }
  }

  // May stop short of count when a limit is reached; callers learn of it from LimitReached. A
  // count of 0 runs nothing.
  void Advance(long long count) {
    for (long long i = 0; i < count; ++i)
      if (!Frame()) return;
  }

  // Runs the commands in order and returns the code of the first one that fails. Commands such as
  // touch, focus or dump take no frame of their own; only frames, seconds and press move the world
  // on.
  int Play(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands) {
      // Asked before each command, so once a limit is reached the rest of the script is skipped,
      // including commands that need no frame.
      if (LimitReached()) break;
      auto at = [&] { return options.script.string() + ":" + std::to_string(c.line) + ": "; };
      switch (c.kind) {
        case ScriptCommand::Kind::Frames: Advance(c.count); break;
        case ScriptCommand::Kind::Seconds: {
          // The target is measured from the current game time, so an overshoot is not carried
          // over. From time 0 with steps of 0.25 s, `seconds 1` takes 4 frames and `seconds 1.1`
          // takes 5, ending at 1.25.
          double end = world->GetTime().gameTime + c.seconds;
          long long frozen = 0;
          // The small tolerance keeps rounding in the added-up time from costing one frame too
          // many when the sum falls a hair short of the target.
          while (world->GetTime().gameTime + 1e-9 < end) {
            double before = world->GetTime().gameTime;
            // Leaves only the while loop; the test at the top of the command loop then ends the
            // script.
            if (!Frame()) break;
            // Counts frames in a row without progress: a single frame that moves the clock sets it
            // back to 0, so a pause shorter than the limit is waited out.
            frozen = world->GetTime().gameTime > before ? 0 : frozen + 1;
            if (frozen >= FrozenClockFrameLimit) {
              errors << Prefix() << at() << "game time is frozen (time scale 0); seconds cannot pass\n";
              return ExitBadInput;
            }
          }
          break;
        }
        // Touches are only queued here. A begin and an end with no frame between them are both
        // waiting when the next tick comes.
        case ScriptCommand::Kind::TouchBegin: world->GetTouch().QueueDown(c.fingerId, {c.x, c.y}); break;
        case ScriptCommand::Kind::TouchMove: world->GetTouch().QueueMove(c.fingerId, {c.x, c.y}); break;
        case ScriptCommand::Kind::TouchEnd: world->GetTouch().QueueUp(c.fingerId); break;
        case ScriptCommand::Kind::Press: {
          // As a finger does: down at the control's centre, held one frame, lifted.
          Vec2 point;
          std::string reason;
          // The point is looked up in the scene as it stands now, so an element that appears later
          // needs a `frames` command before its press. On failure nothing has been queued.
          if (!FindPressPoint(world->GetScene(), c.arguments[0], point, reason)) {
            errors << Prefix() << at() << "press " << QuoteText(c.arguments[0]) << " not pressed: " << reason << "\n";
            return ExitBadInput;
          }
          world->GetTouch().QueueDown(ScriptedPressFingerId, point);
          // If the limit is reached here the finger is never lifted, which no later frame can
          // notice because the run is over.
          if (!Frame()) break;
          world->GetTouch().QueueUp(ScriptedPressFingerId);
          // The second frame lets the game handle the release before the next command, so a press
          // takes two frames of the --frames budget. The result can be ignored, as the loop asks
          // LimitReached again.
          Frame();
          break;
        }
        case ScriptCommand::Kind::Screenshot:
          // A picture that fails ends the script with its own code, so the later commands do not
          // run.
          if (int code = Screenshot(c.arguments.at(0), at()); code != ExitOk) return code;
          break;
        case ScriptCommand::Kind::Focus: world->SetFocus(c.flag); break;
        case ScriptCommand::Kind::Pause: world->SetPaused(c.flag); break;
        case ScriptCommand::Kind::Dump: WriteDump(c.arguments); break;
        // Ends only the script: Execute still writes the final dump, takes the --screenshot
        // picture and closes the recording.
        case ScriptCommand::Kind::Quit: return ExitOk;
      }
    }
    return ExitOk;
  }

  // `where` starts the message, either with the script line or with the option, so the reader
  // knows which request failed.
  int Screenshot(const std::filesystem::path& file, const std::string& where) {
    if (!options.capture) {
      errors << Prefix() << where << "screenshots need the renderer, which this program was built without\n";
      return ExitUnsupported;
    }
    std::string error;
    // Starts as a failure so that running out of memory, which skips the assignment, ends in the
    // same report as a failed write.
    ScreenCapture::Result result = ScreenCapture::Result::WriteFailed;
    try {
      result = options.capture->Capture(*world, file, error);
    } catch (const std::bad_alloc&) {
      error = "cannot write " + file.string() + ": no memory for a picture of " +
              std::to_string(world->GetDevice().ScreenWidth()) + "x" + std::to_string(world->GetDevice().ScreenHeight()) +
              " pixels";
    }
    switch (result) {
      case ScreenCapture::Result::Written: return ExitOk;
      case ScreenCapture::Result::NoRenderer:
        errors << Prefix() << where << error << "\n";
        return ExitUnsupported;
      case ScreenCapture::Result::WriteFailed: break;
    }
    errors << Prefix() << where << error << "\n";
    return ExitBadInput;
  }

  void WriteDump(const std::vector<std::string>& paths) {
    // Built even without a dump file, and the log is cleared either way, so each entry is offered
    // to one dump only and the list does not carry over from one to the next.
    Json line = DumpWorld(*world, paths, pendingLog);
    pendingLog.clear();
    if (!dumpFile || !outputError.empty()) return;
    // An indent of -1 puts the object on one line, as the one-object-a-line format needs. The
    // replace handler swaps invalid UTF-8 for a replacement character, where the default would
    // throw in the middle of the run.
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    // Flushing each line brings a full disk to light at this dump, and LimitReached then stops the
    // run; it also lets another program read the finished lines while the run goes on.
    if (std::fwrite(text.data(), 1, text.size(), dumpFile) != text.size() || std::fflush(dumpFile) != 0)
      outputError = "cannot write the dump file " + options.dump.string() + ": " + std::strerror(errno);
  }

  std::string Prefix() const { return options.application.programName + ": "; }

  const HeadlessOptions& options;
  std::ostream& errors;
  std::FILE* dumpFile = nullptr;
  std::string outputError;  // the first output that could not be written, with the reason
  SessionRecorder* activeRecorder = nullptr;
  World* world = nullptr;
  // Counts over the whole run and not per command, since --frames limits the total.
  long long framesRun = 0;
  // Entries logged since the last dump, filled by the listener that Execute adds.
  std::vector<LogEntry> pendingLog;
};

}  // namespace

// A fresh Run for each call, so nothing carries over between runs. The options and the stream are
// used only until this returns.
int RunHeadless(const HeadlessOptions& options, const GameInstaller& install, std::ostream& errors,
                const std::function<void(World&)>& finished) {
  Run run(options, errors);
  return run.Execute(install, finished);
}

}  // namespace Engine
