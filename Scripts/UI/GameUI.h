#pragma once
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Core/GameState.h"

namespace Harrowmark {

class GameManager;

// Every screen of the game, on the interface template. The game manager binds itself once and
// reports every state change. For now it switches the six screens by state; buttons, the
// settings panel and the heads-up display arrive with the interface.
class GameUI : public Engine::Component {
 public:
  ENGINE_COMPONENT(GameUI)

  // Screens
  Engine::Ref<Engine::SceneObject> welcomePanel;
  Engine::Ref<Engine::SceneObject> mainMenuPanel;
  Engine::Ref<Engine::SceneObject> headsUpDisplay;
  Engine::Ref<Engine::SceneObject> pausePanel;
  Engine::Ref<Engine::SceneObject> settingsPanel;
  Engine::Ref<Engine::SceneObject> gameOverPanel;

  // Once; the interface is inert until then.
  void Bind(GameManager* manager);
  void ShowState(GameState state);

  void DescribeFields(Engine::FieldVisitor& v) override;

 private:
  Engine::Ref<GameManager> gameManager;
  bool welcomeDismissed = false;
};

}  // namespace Harrowmark
