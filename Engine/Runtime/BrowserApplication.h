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
  // Canvas pixels per CSS pixel at most: sharp on high-density screens without paying for
  // more pixels than a phone's GPU fills at 60 frames per second.
  float maximumPixelRatio = 2.0f;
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
// in the browser's storage; a quit request shows the page's "you can close this tab" screen.
// The page reads the game's state through the exported harrowmark_state, the same JSON as a
// headless dump. Returns false, after the page has been told why, when the game cannot run.
bool StartInBrowser(BrowserOptions options, const ApplicationInfo& application, const GameInstaller& install);

}  // namespace Engine
