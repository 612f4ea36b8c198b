#include "Engine/Runtime/BrowserApplication.h"
#include "Scripts/Core/GameBootstrap.h"

// The browser build's entry: starts the game in the page and returns; the page's frame
// callback runs it from then on.
int main() { return Engine::StartInBrowser({}, Harrowmark::GameApplication(), Harrowmark::InstallGame) ? 0 : 1; }
