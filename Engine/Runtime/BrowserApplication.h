#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "Engine/Runtime/HeadlessRunner.h"

namespace Engine {

struct BrowserOptions {
  // Empty: the application's first scene.
  std::string scene;
  // Where the page's packed data appears in the browser's file system.
  std::filesystem::path assetsRoot = "/Assets";
  // The local storage key of the preference store; empty: "<preferences folder>/preferences".
  std::string preferencesKey;
  // CSS selector of the canvas the game draws into and takes touches from.
  std::string canvas = "#canvas";
  // Canvas pixels per CSS pixel at most (0: none). The canvas follows the device's own ratio
  // so texts are sharp on 3x screens; the cap only guards against absurd reported ratios.
  float maximumPixelRatio = 4.0f;
  // The 3D scene's pixels per CSS pixel at most: it is drawn at this density and stretched
  // over the canvas, while the interface is drawn at the canvas's own. Two keep a phone's
  // scene as sharp as a 2x screen shows it, at less than half the pixels of a 3x screen.
  float maximumScenePixelRatio = 2.0f;
  // Length of one vibration where the browser can vibrate.
  int vibrationMilliseconds = 200;
  // A player in code (the game's autoplayer), called before every tick to queue its input;
  // once it returns false the page is played by hand again.
  std::function<bool(World&)> driver;
};

// The game in a browser page. The page's frame callback drives World::Tick at the game's
// target frame rate; every finger on the canvas (and the mouse, as one finger) reaches the
// touch input in canvas pixels from the bottom-left; a hidden page or a lost window focus is
// the application losing focus, with sound suspended meanwhile; the preference store lives
// in the browser's storage; a quit request shows the page's "you can close this tab" screen;
// a screen taller than wide pauses the game behind the page's "turn your phone" prompt.
// The page reads the game's state through the exported engine_state, the same JSON as a
// headless dump (Engine/Runtime/BrowserApplicationAutomationWeb.cpp). Returns false, after the page has been told why, when the game cannot run.
bool StartInBrowser(BrowserOptions options, const ApplicationInfo& application, const GameInstaller& install);

}  // namespace Engine
