#include <emscripten/emscripten.h>

#include <memory>

#include "Engine/Runtime/BrowserApplication.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Input/Autoplayer.h"

// The page's address asks for the same autoplay as the desktop program's --autoplay.
EM_JS(int, HarrowmarkAutoplayAsked, (), { return new URLSearchParams(location.search).has("autoplay") ? 1 : 0; });
// ?autoplay&fill=N: from phase N on the autoplayer lets the field fill to the phase's cap.
EM_JS(int, HarrowmarkAutoplayFillPhase, (), { return Math.max(0, parseInt(new URLSearchParams(location.search).get("fill"), 10) || 0); });

// The browser build's entry: starts the game in the page and returns; the page's frame
// callback runs it from then on. The autoplayer lives as long as the driver holding it.
int main() {
  Engine::BrowserOptions options;
  if (HarrowmarkAutoplayAsked()) {
    Harrowmark::Autoplayer::Settings settings;
    settings.fillFromPhase = HarrowmarkAutoplayFillPhase();
    options.driver = [autoplayer = std::make_shared<Harrowmark::Autoplayer>(settings)](Engine::World& world) {
      return autoplayer->BeforeFrame(world);
    };
  }
  return Engine::StartInBrowser(std::move(options), Harrowmark::GameApplication(), Harrowmark::InstallGame) ? 0 : 1;
}
