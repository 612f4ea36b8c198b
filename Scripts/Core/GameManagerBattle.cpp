#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Quat.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/WeaponController.h"

// The battle script: practice target, then phases of waves, without end. Three nested routines
// keep their place in their own frames; stopping the manager's routines discards all of them.
namespace Harrowmark {

bool GameManager::ScriptMayContinue() const { return state == GameState::Playing; }

// The state check of every step: a pause holds the script where it stands; any state other
// than Playing or Paused ends the routine, and with it every routine waiting for it.
#define HARROWMARK_STATE_CHECK(onEnd)                                   \
  while (state == GameState::Paused) co_await Engine::WaitFrame{};     \
  if (!ScriptMayContinue()) {                                           \
    onEnd;                                                              \
    co_return;                                                          \
  }

Engine::Routine GameManager::BeginBattle() {
  SpawnPracticeTarget();
  HARROWMARK_STATE_CHECK((void)0)
  while (activePracticeTarget) {
    co_await Engine::WaitFrame{};
    HARROWMARK_STATE_CHECK((void)0)
  }
  co_await Engine::WaitSeconds{BattleLeadInSeconds};
  co_await RunPhases();
}

Engine::Routine GameManager::RunPhases() {
  for (;;) {
    HARROWMARK_STATE_CHECK((void)0)
    // Past the authored list this is the last phase again, with its own number announced.
    std::shared_ptr<const PhaseSettings> phase = CurrentPhaseSettings();
    if (!phase) co_return;
    if (gameUI) gameUI->ShowPhaseMessage(currentPhase, phase->displayName);
    waveWithinPhase = 1;
    while (waveWithinPhase <= phase->wavesInPhase) {
      HARROWMARK_STATE_CHECK((void)0)
      co_await RunWave(phase);
      HARROWMARK_STATE_CHECK((void)0)
      // The wave counts once cleared: the display shows the next number during the pause.
      ++currentWave;
      co_await Engine::WaitSeconds{phase->secondsBetweenWaves};
      ++waveWithinPhase;
    }
    // The reward comes after the pause that follows the last wave.
    ApplyPhaseReward(*phase);
    const bool hadNoWaves = phase->wavesInPhase <= 0;
    waveWithinPhase = 1;
    ++currentPhase;
    // A phase without waves is rewarded and skipped; were it the last authored one, the endless
    // phases would repeat it within one frame for ever. One frame between phases rules that out.
    if (hadNoWaves) co_await Engine::WaitFrame{};
  }
}

Engine::Routine GameManager::RunWave(std::shared_ptr<const PhaseSettings> phase) {
  queuedEnemyCount = phase->GetEnemyCount(waveWithinPhase);
  AudioDirector::PlaySlotFlat(GetWorld(), &GameAudioSettings::waveStarted);
  // One attempt at once and one every secondsBetweenSpawns; at the cap an attempt is skipped.
  do {
    HARROWMARK_STATE_CHECK(queuedEnemyCount = 0)
    if (ActiveEnemyCount() < phase->maximumActiveEnemies && SpawnEnemy(phase)) --queuedEnemyCount;
    co_await Engine::WaitSeconds{phase->secondsBetweenSpawns};
  } while (queuedEnemyCount > 0);
  // The wave ends when every enemy on the field has been defeated or has escaped.
  while (ActiveEnemyCount() > 0) {
    HARROWMARK_STATE_CHECK(queuedEnemyCount = 0)
    co_await Engine::WaitFrame{};
  }
  queuedEnemyCount = 0;
  AudioDirector::PlaySlotFlat(GetWorld(), &GameAudioSettings::waveCleared);
}

#undef HARROWMARK_STATE_CHECK

void GameManager::ApplyPhaseReward(const PhaseSettings& phase) {
  if (playerBase) {
    playerBase->RestoreHealth(phase.healthRestore);
    playerBase->RestoreArmor(phase.armorRestore);
  }
  if (weaponController) weaponController->AddReserveBullets(phase.bulletReward);
  areaBlastCharges = Engine::SaturatingAdd(areaBlastCharges, phase.areaBlastCharges);
  if (gameUI)
    gameUI->ShowRewardMessage(phase.healthRestore, phase.armorRestore, phase.bulletReward, phase.areaBlastCharges);
}

void GameManager::SpawnPracticeTarget() {
  Engine::SceneObject* targetTemplate = practiceTargetTemplate.Get();
  if (!targetTemplate) {
    if (gameUI) gameUI->ShowPracticeMessage(ReadyMessage);
    return;
  }

  // In front of the camera, facing it; without one, in front of the base and a little up.
  Engine::Vec3 position;
  Engine::Quat rotation = Engine::Quat::Identity();
  if (Engine::Camera* camera = Engine::Camera::Main(GetScene())) {
    Engine::Ray ray = camera->ViewportPointToRay({0.5f, 0.5f});
    position = ray.origin + ray.direction * PracticeTargetDistance;
    rotation = Engine::Quat::LookRotation(-ray.direction, Engine::Vec3::Up());
  } else if (playerBase) {
    const Engine::SceneObject& base = playerBase->Object();
    position = base.Position() + base.Forward() * PracticeTargetFallbackDistance +
               Engine::Vec3::Up() * PracticeTargetFallbackHeight;
  }

  Engine::SceneObject& instance = GetScene().Instantiate(*targetTemplate, position, rotation);
  instance.SetName(std::string(PracticeTargetName));
  activePracticeTarget = instance.GetComponent<PracticeTarget>();
  if (!activePracticeTarget) {
    GetScene().Destroy(instance);
    if (gameUI) gameUI->ShowPracticeMessage(ReadyMessage);
    return;
  }
  activePracticeTarget->Configure([this](PracticeTarget* target) { HandlePracticeTargetDestroyed(target); });
  if (gameUI) gameUI->ShowPracticeMessage(ShootPracticeTargetMessage);
}

void GameManager::HandlePracticeTargetDestroyed(PracticeTarget* target) {
  // Only the standing target opens the battle; the script notices on its next frame.
  if (!target || activePracticeTarget.Get() != target) return;
  activePracticeTarget.Reset();
  if (gameUI) gameUI->ShowPracticeMessage(PracticeTargetDownMessage);
}

}  // namespace Harrowmark
