#include "Engine/Core/Time.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Input/DragAimInput.h"
#include "Scripts/Input/TapFireInput.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/WeaponController.h"

// The game state machine: which operation moves the game where, the time scale and input.
namespace Harrowmark {

void GameManager::SetGameState(GameState newState) {
  state = newState;
  SetGameplayInputEnabled(newState == GameState::Playing);
  UpdateAmbience();
  if (gameUI) gameUI->ShowState(newState);
}

// The valley's bed plays under a battle, paused or not, and stops with it.
void GameManager::UpdateAmbience() {
  const bool inBattle = state == GameState::Playing || state == GameState::Paused;
  if (!inBattle) {
    ambience.Stop();
    return;
  }
  if (!ambience.IsPlaying()) ambience = AudioDirector::PlayFollowing(
        GetWorld(), AudioDirector::Slot(GetWorld(), &GameAudioSettings::valleyAmbience), &Object());
}

void GameManager::SetGameplayInputEnabled(bool inputEnabled) {
  // Looked up afresh each time: the base's components may come and go.
  if (Engine::SceneObject* player = playerObject.Get()) {
    if (auto* aim = player->GetComponent<DragAimInput>()) aim->SetEnabled(inputEnabled);
    if (auto* fire = player->GetComponent<TapFireInput>()) fire->SetEnabled(inputEnabled);
  }
  if (!inputEnabled && weaponController) weaponController->SetTriggerHeld(false);
}

void GameManager::StartNewGame() {
  // First, so that a restart from the pause screen runs at normal speed from the outset.
  Time().SetTimeScale(1.0f);
  StopAllRoutines();
  DestroyActiveEnemies();
  DestroyPracticeTarget();
  ReleaseEveryEnemyProjectile();

  survivalTime = 0.0f;
  queuedEnemyCount = 0;
  defeatStreak = 0;
  currentPhase = 1;
  currentWave = 1;
  waveWithinPhase = 1;
  kills = 0;
  score = 0;
  areaBlastCharges = 1;
  lastEnemyDefeatTime = -std::numeric_limits<float>::infinity();
  gameStartTime = Time().GameTime();

  if (playerBase) playerBase->ResetForNewGame();
  if (weaponController) weaponController->ResetWeapon();
  SetGameState(GameState::Playing);
  StartRoutine(BeginBattle());
}

void GameManager::ShowMainMenu() {
  Time().SetTimeScale(1.0f);
  StopAllRoutines();
  if (weaponController) weaponController->StopFiringAndClearEffects();
  DestroyActiveEnemies();
  DestroyPracticeTarget();
  ReleaseEveryEnemyProjectile();
  queuedEnemyCount = 0;
  // Counters, base and weapon keep their values until the next new game.
  SetGameState(GameState::MainMenu);
}

void GameManager::PauseGame() {
  if (state != GameState::Playing) return;
  SetGameState(GameState::Paused);
  Time().SetTimeScale(0.0f);
}

void GameManager::ResumeGame() {
  if (state != GameState::Paused) return;
  Time().SetTimeScale(1.0f);
  SetGameState(GameState::Playing);
}

void GameManager::HandleBaseLost() {
  if (state != GameState::Playing) return;
  StopAllRoutines();
  queuedEnemyCount = 0;
  if (weaponController) weaponController->StopFiringAndClearEffects();
  ReleaseEveryEnemyProjectile();
  AudioDirector::PlaySlotFlat(GetWorld(), &GameAudioSettings::gameOver);
  // The time scale stays 1; enemies stay where they are and, outside Playing, do nothing.
  SetGameState(GameState::GameOver);
}

void GameManager::ExitGame() {
  GamePreferences(GetWorld()).Save();
  GetWorld().GetDevice().Quit();
}

void GameManager::ReloadWeapon() {
  if (state != GameState::Playing || !weaponController) return;
  weaponController->TryReload();
}

// Regaining focus or being resumed does nothing: the player resumes with the resume button.
void GameManager::OnFocusChanged(bool hasFocus) {
  if (!hasFocus) PauseGame();
}

void GameManager::OnPauseChanged(bool paused) {
  if (paused) PauseGame();
}

// Back pauses a battle, and resumes a paused one once its settings panel, if open, is closed.
void GameManager::OnBackRequested() {
  if (state == GameState::Playing) {
    PauseGame();
  } else if (state == GameState::Paused) {
    if (gameUI && gameUI->CloseSettingsIfOpen()) return;
    ResumeGame();
  }
}

}  // namespace Harrowmark
