/*
 * Runs the game in a GLFW window with an OpenGL ES 3.0 context. Window events arrive while the
 * loop polls; the callbacks find the Session through the window's user pointer and pass input,
 * size and focus on to the world and the mouse-to-touch mapping. Each turn of the loop then ticks
 * the world, paints it, swaps buffers and sleeps as the pacer asks. Order matters at both ends:
 * the context must be current before the painter is initialised, and the painter must go before
 * the window that owns the context.
 */
#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "Engine/Audio/AudioBackend.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/FramePacer.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Platform/PointerTouch.h"
#include "Engine/Runtime/FramePainter.h"
#include "Engine/Runtime/FrameWatch.h"
#include "Engine/Render/Picture.h"
#include "Engine/Runtime/DesktopRunner.h"
#include "Engine/Runtime/TurnNotice.h"
#include "Engine/Runtime/World.h"

namespace Engine {

namespace {

// The longest real frame time handed to the world: a window being dragged or a debugger
// stop must not look like one enormous frame.
constexpr double LongestFrame = 0.25;

// glfwGetError also clears the error it returns, so this is called once, directly after the call
// that failed. The description stays null when GLFW recorded nothing.
std::string GlfwProblem() {
  const char* description = nullptr;
  glfwGetError(&description);
  return description ? description : "no reason given";
}

// Only success is remembered: DisplayAvailable followed by RunDesktop initialises GLFW once, while
// a failed attempt is made afresh on the next call.
bool InitialiseGlfw(std::string& reason) {
  static bool initialised = false;
  if (initialised) return true;
  glfwSetErrorCallback(nullptr);
  if (!glfwInit()) {
    reason = "no display answers (" + GlfwProblem() + ")";
    return false;
  }
  initialised = true;
  return true;
}

// What the window's callbacks reach: the world, the mouse-to-touch mapping and the state of
// the fullscreen switch.
struct Session {
  World* world = nullptr;
  GLFWwindow* window = nullptr;
  PointerTouch* pointer = nullptr;
  bool fullscreen = false;
  // A window taller than wide is a landscape game put aside: paused behind the turn notice.
  bool windowFocused = true;
  bool tall = false;
  // The focus the world was last told of. ApplyFocus compares against it, so the world hears
  // changes only.
  bool focusGiven = true;
  int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;

  // GLFW measures the cursor and window in screen coordinates but the framebuffer in pixels, and
  // the two can differ: a 1280x720 window may have a 2560x1440 framebuffer. The pointer mapping
  // gets both sizes; the device and the turn notice work in pixels.
  void UpdateGeometry() {
    int w = 0, h = 0, fw = 0, fh = 0;
    glfwGetWindowSize(window, &w, &h);
    glfwGetFramebufferSize(window, &fw, &fh);
    // A minimised window has no size; the game keeps its last one.
    if (fw < 1 || fh < 1) return;
    pointer->SetGeometry({static_cast<float>(w), static_cast<float>(h)},
                         {static_cast<float>(fw), static_cast<float>(fh)});
    Device& device = world->GetDevice();
    // Several callbacks lead here for one resize, so the device is told only when the pixel size
    // really differs.
    if (device.ScreenWidth() != fw || device.ScreenHeight() != fh) device.SetScreenSize(fw, fh);
    tall = TurnNotice::Due(fw, fh);
    ApplyFocus();
    // The desktop's content scale is its pixels per point (2 on a doubled-density screen).
    float scaleX = 1.0f, scaleY = 1.0f;
    glfwGetWindowContentScale(window, &scaleX, &scaleY);
    if (scaleX > 0.0f) device.SetPixelsPerPoint(scaleX);
  }

  // Joins two causes into one focus state. Narrowing a focused window until it is tall takes focus
  // away; switching to another program then changes nothing more, and focus returns only once the
  // window is both wide and focused.
  void ApplyFocus() {
    bool focus = windowFocused && !tall;
    if (focus == focusGiven) return;
    focusGiven = focus;
    // Held fingers are let go before the world learns that it lost focus, and while the pointer
    // mapping still knows them.
    if (!focus) pointer->ReleaseAll();
    world->SetFocus(focus);
  }

  void ToggleFullscreen() {
    if (!fullscreen) {
      GLFWmonitor* monitor = glfwGetPrimaryMonitor();
      const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
      if (!mode) {
        Log::Warning("No monitor reports a video mode; the window stays as it is.");
        return;
      }
      // Read before the switch, because afterwards the window reports the monitor's area instead
      // of its own place and size.
      glfwGetWindowPos(window, &windowedX, &windowedY);
      glfwGetWindowSize(window, &windowedWidth, &windowedHeight);
      glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
      fullscreen = true;
    } else {
      glfwSetWindowMonitor(window, nullptr, windowedX, windowedY, windowedWidth, windowedHeight, 0);
      fullscreen = false;
    }
    UpdateGeometry();
  }

  Vec2 Cursor() const {
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
  }

  // Valid only while the user pointer is set, which RunDesktop does before installing the
  // callbacks and undoes after its loop.
  static Session& Of(GLFWwindow* w) { return *static_cast<Session*>(glfwGetWindowUserPointer(w)); }
};

// GLFW takes plain function pointers, so these lambdas capture nothing and fetch the Session from
// the window. They run on the thread that polls events, between ticks, and so need no locking.
void InstallCallbacks(GLFWwindow* window) {
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    Session& s = Session::Of(w);
    s.pointer->MouseButton(action == GLFW_PRESS, s.Cursor());
  });
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    Session::Of(w).pointer->MouseMove({static_cast<float>(x), static_cast<float>(y)});
  });
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
    Session& s = Session::Of(w);
    // A repeat is neither press nor release. Let through, it would make `down` false and a held
    // Space would stop firing.
    if (action == GLFW_REPEAT) return;
    bool down = action == GLFW_PRESS;
    if (key == GLFW_KEY_SPACE) s.pointer->FireKey(down);
    if (!down) return;
    if (key == GLFW_KEY_F11) s.ToggleFullscreen();
    // Escape is the desktop's back request: it pauses a battle and resumes a paused one.
    if (key == GLFW_KEY_ESCAPE) s.world->RequestBack();
  });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
    Session& s = Session::Of(w);
    s.windowFocused = focused == GLFW_TRUE;
    s.ApplyFocus();
  });
  // Minimising pauses the application separately from focus, which has its own callback above.
  glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
    Session::Of(w).world->SetPaused(iconified == GLFW_TRUE);
  });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { Session::Of(w).UpdateGeometry(); });
  glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int, int) { Session::Of(w).UpdateGeometry(); });
  glfwSetWindowContentScaleCallback(window, [](GLFWwindow* w, float, float) { Session::Of(w).UpdateGeometry(); });
}

GLFWwindow* OpenWindow(const DesktopOptions& options, std::string& reason) {
  // GLFW keeps hints from one window to the next; without this reset, the EGL hint set by an
  // earlier retry would carry over.
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  GLFWmonitor* monitor = options.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
  // The monitor's current mode is used, so going fullscreen does not change its resolution. With
  // no mode to read, an ordinary window of the requested size is opened.
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  int width = mode ? mode->width : options.windowWidth;
  int height = mode ? mode->height : options.windowHeight;
  const std::string title = options.application.programName;
  GLFWwindow* window = glfwCreateWindow(width, height, title.c_str(), mode ? monitor : nullptr, nullptr);
  if (!window) {
    // Some window systems give OpenGL ES only through EGL.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    window = glfwCreateWindow(width, height, title.c_str(), mode ? monitor : nullptr, nullptr);
  }
  if (!window) reason = "no OpenGL ES 3.0 window can be opened (" + GlfwProblem() + ")";
  return window;
}

}  // namespace

bool DisplayAvailable(std::string& reason) { return InitialiseGlfw(reason); }

// `windowOpened` turns true only once the painter is ready too, so a driver that cannot draw is
// reported like a missing display: ExitUnsupported, with the flag still false. Later failures
// return their own codes with the flag true.
int RunDesktop(const DesktopOptions& options, const GameInstaller& install, std::ostream& errors, bool& windowOpened) {
  windowOpened = false;
  const ApplicationInfo& app = options.application;
  std::string reason;
  if (!InitialiseGlfw(reason)) {
    errors << app.programName << ": " << reason << "\n";
    return ExitUnsupported;
  }
  GLFWwindow* window = OpenWindow(options, reason);
  if (!window) {
    errors << app.programName << ": " << reason << "\n";
    return ExitUnsupported;
  }
  // The swap interval and the painter's setup both act on the current context, so this comes
  // first.
  glfwMakeContextCurrent(window);
  glfwSwapInterval(options.vsync ? 1 : 0);
  int exitCode = ExitOk;
  {
    auto painter = std::make_unique<FramePainter>();
    if (!painter->Initialise(reason)) {
      errors << app.programName << ": the graphics driver cannot draw the game: " << reason << "\n";
      // Dropped by hand because the window, and the context with it, is destroyed before this
      // scope ends.
      painter.reset();
      glfwDestroyWindow(window);
      return ExitUnsupported;
    }
    windowOpened = true;

    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window, &fw, &fh);
    HostSettings settings{.assets = options.assets,
                          .preferences = options.preferences,
                          .screenWidth = fw > 0 ? fw : options.windowWidth,
                          .screenHeight = fh > 0 ? fh : options.windowHeight,
                          .seed = options.seed};
    if (options.preferencesInMemory && options.preferences.empty())
      settings.preferenceStorage = std::make_unique<MemoryPreferenceStorage>();
    std::unique_ptr<World> owned = MakeWorld(app, std::move(settings));
    World& world = *owned;
    // OpenAL on the sound card; without one the world stays on its silent backend.
    world.GetAudio().SetBackend(CreateDeviceAudioBackend());
    PointerTouch pointer(world.GetTouch());
    // Holds bare pointers to locals of this block, so it must not be used once the block ends.
    Session session{&world, window, &pointer, options.fullscreen};
    TurnNotice notice(world.GetDevice(), "MAKE THE WINDOW WIDER TO PLAY\nTHE GAME IS PAUSED");
    glfwSetWindowUserPointer(window, &session);
    InstallCallbacks(window);
    // Called once by hand, as no resize event need arrive at the start: the first scene then loads
    // with the real size, density and focus.
    session.UpdateGeometry();
    // A failed start does not return here. The exit code keeps the loop from running, and the
    // shared cleanup below still takes place.
    if (std::string error; !StartGame(world, app, install, {}, error)) {
      errors << app.programName << ": " << error << "\n";
      exitCode = ExitSceneFailed;
    }

    FramePacer pacer(options.vsync);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    double previous = seconds();
    long long framesRun = 0;
    // The parts of the previous frame, reported with the whole interval up to this one, so
    // events, pacing and sleep count as its "other" part.
    FrameWatch watch;
    FrameWatch::Frame parts;
    while (exitCode == ExitOk && !glfwWindowShouldClose(window) && !world.GetDevice().QuitRequested()) {
      // Tested before any work, so a limit of 0 runs no frame at all.
      if (options.frames && framesRun >= *options.frames) break;
      // Polled before the driver and the tick, so input that has arrived counts in this very
      // frame.
      glfwPollEvents();
      if (options.driver && !options.driver(world)) break;
      double now = seconds();
      // The first frame has no finished frame before it, so there are no parts to report yet.
      if (framesRun > 0) {
        parts.total = now - previous;
        if (auto report = watch.Record(now, parts)) Log::Info(*report);
      }
      // After a two-second stall the world is given 0.25 s, while the watch above still records
      // the full interval. A fixed frame time is passed on without the cap.
      double real = options.frameSeconds ? *options.frameSeconds : std::min(now - previous, LongestFrame);
      previous = now;
      world.Tick(static_cast<float>(real));
      ++framesRun;
      const double ticked = seconds();
      parts.tick = ticked - now;
      painter->Paint(world, world.GetDevice().ScreenWidth(), world.GetDevice().ScreenHeight());
      // Painted second so that it lies over the game's picture, which is still drawn while the
      // window is tall.
      if (session.tall) painter->PaintOverlay(notice.GetScene(), world.GetDevice().ScreenWidth(), world.GetDevice().ScreenHeight());
      const double painted = seconds();
      parts.paint = painted - ticked;
      // framesRun already counts this frame: with a limit of 3, this is true in the third turn. A
      // run ended earlier by the driver or by closing the window therefore writes no picture.
      bool last = options.frames && framesRun >= *options.frames;
      if (last && !options.screenshot.empty()) {
        // The back buffer holds the frame until the swap.
        Picture image;
        ReadFramebuffer(world.GetDevice().ScreenWidth(), world.GetDevice().ScreenHeight(), image);
        if (!WritePng(options.screenshot, image, reason)) {
          errors << app.programName << ": " << reason << "\n";
          exitCode = ExitBadInput;
        }
      }
      glfwSwapBuffers(window);
      parts.swap = seconds() - painted;
      // Measured after the swap, so time spent waiting for the display is already part of the
      // frame the pacer looks at.
      double wait = pacer.WaitAfterFrame(seconds(), world.GetTime().targetFrameRate);
      if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    // The session ends with this block, while the window lives on until just after it.
    glfwSetWindowUserPointer(window, nullptr);
    // Declared first, the painter would otherwise be destroyed last in this block; released here,
    // it goes while the world and the context still exist.
    painter.reset();
  }
  glfwDestroyWindow(window);
  return exitCode;
}

}  // namespace Engine
