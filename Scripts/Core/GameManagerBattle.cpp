#include "Scripts/Core/GameManager.h"

// The battle script: practice target, phases and waves.
namespace Harrowmark {

// Phases and waves arrive with the battle script; until then a battle only waits, so that a
// new game, the main menu and a lost base have a real routine to stop.
Engine::Routine GameManager::BeginBattle() {
  for (;;) co_await Engine::WaitFrame{};
}

}  // namespace Harrowmark
