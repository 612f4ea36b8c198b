#include "Scripts/UI/GameUI.h"

#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GameManager.h"

namespace Harrowmark {

namespace {

void SetPanelActive(const Engine::Ref<Engine::SceneObject>& panel, bool active) {
  if (panel) panel->SetActive(active);
}

}  // namespace

void GameUI::Bind(GameManager* manager) {
  if (gameManager || !manager) return;
  gameManager = manager;
}

void GameUI::ShowState(GameState state) {
  if (!gameManager) return;
  // The welcome screen stands in front of the first main menu of every run.
  bool welcomeDue = state == GameState::MainMenu && !welcomeDismissed;
  SetPanelActive(mainMenuPanel, state == GameState::MainMenu && !welcomeDue);
  SetPanelActive(welcomePanel, welcomeDue);
  SetPanelActive(headsUpDisplay, state == GameState::Playing || state == GameState::Paused);
  SetPanelActive(pausePanel, state == GameState::Paused);
  SetPanelActive(settingsPanel, false);
  SetPanelActive(gameOverPanel, state == GameState::GameOver);
}

void GameUI::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "welcomePanel", welcomePanel);
  Field(v, "mainMenuPanel", mainMenuPanel);
  Field(v, "headsUpDisplay", headsUpDisplay);
  Field(v, "pausePanel", pausePanel);
  Field(v, "settingsPanel", settingsPanel);
  Field(v, "gameOverPanel", gameOverPanel);
  Field(v, "gameManager", gameManager);
  Engine::RunTimeState(v, "welcomeDismissed", welcomeDismissed);
}

}  // namespace Harrowmark
