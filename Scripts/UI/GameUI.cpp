#include "Scripts/UI/GameUI.h"

#include <cmath>

#include "Engine/Core/Format.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Weapons/WeaponHitInfo.h"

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

// The message and readout bodies land with the interface widgets in the next commits.
void GameUI::ShowPhaseMessage(int, std::string_view) {}
void GameUI::ShowPracticeMessage(std::string_view) {}
void GameUI::ShowRewardMessage(float, float, int, int) {}
void GameUI::ShowEnemyDefeated(std::string_view, int, int, int, int) {}
void GameUI::ShowSupplyReward(int, float, float) {}
void GameUI::ShowIncomingAttack(BattlefieldSide, bool) {}
void GameUI::HandleProjectileImpact(const WeaponHitInfo&) {}
void GameUI::HandleEmptyMagazine() {}
void GameUI::HandleReloadStarted() {}
void GameUI::HandleReloadCompleted() {}
void GameUI::RefreshGameInformation() {}
void GameUI::OnFrame() {}
void GameUI::OnDestroyed() {}

void GameUI::FormatTime(float seconds, std::string& out) {
  double whole = std::isfinite(seconds) ? std::floor(static_cast<double>(seconds)) : 0.0;
  if (whole < 0.0) whole = 0.0;
  long long total = static_cast<long long>(whole);
  Engine::FormatTo(out, "{0:00}:{1:00}", total / 60, total % 60);
}

std::string GameUI::FormatTime(float seconds) {
  std::string out;
  FormatTime(seconds, out);
  return out;
}

void GameUI::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "welcomePanel", welcomePanel);
  Field(v, "mainMenuPanel", mainMenuPanel);
  Field(v, "headsUpDisplay", headsUpDisplay);
  Field(v, "pausePanel", pausePanel);
  Field(v, "settingsPanel", settingsPanel);
  Field(v, "gameOverPanel", gameOverPanel);
  Field(v, "restingCrosshairScale", restingCrosshairScale, Engine::Min(0.5));
  Field(v, "maximumCrosshairScale", maximumCrosshairScale, Engine::Min(1.0));
  Engine::ReadOnly(v, "welcomeDismissed", welcomeDismissed);
}

}  // namespace Harrowmark
