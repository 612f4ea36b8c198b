#include "Scripts/Core/GameManager.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Feedback/CameraShake.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/WeaponController.h"

namespace Harrowmark {

int GameManager::EnemiesRemaining() const {
  return static_cast<int>(activeEnemies.size()) + queuedEnemyCount + (activePracticeTarget ? 1 : 0);
}

Harrowmark::PlayerBase* GameManager::PlayerBase() const { return playerBase.Get(); }

WeaponController* GameManager::Weapon() const { return weaponController.Get(); }

std::shared_ptr<const PhaseSettings> GameManager::CurrentPhaseSettings() const {
  return balanceSettings ? balanceSettings->GetPhaseSettings(currentPhase) : nullptr;
}

void GameManager::Configure(Engine::SceneObject* player, Harrowmark::PlayerBase* baseHealth, WeaponController* weapon,
                            Engine::AssetRef<GameBalanceSettings> gameBalance, Engine::SceneObject* enemyPrefab,
                            Engine::SceneObject* enemyProjectilePrefab, Engine::SceneObject* heavyImpactPrefab,
                            Engine::SceneObject* practiceTargetPrefab,
                            std::span<EnemySpawnZone* const> availableSpawnZones, GameUI* interfaceController,
                            Harrowmark::CameraShake* shakeController) {
  if (configured) return;
  playerObject = player;
  playerBase = baseHealth;
  weaponController = weapon;
  balanceSettings = std::move(gameBalance);
  enemyTemplate = enemyPrefab;
  enemyProjectileTemplate = enemyProjectilePrefab;
  heavyImpactTemplate = heavyImpactPrefab;
  practiceTargetTemplate = practiceTargetPrefab;
  gameUI = interfaceController;
  cameraShake = shakeController;
  for (EnemySpawnZone* zone : availableSpawnZones) spawnZones.emplace_back(zone);

  Engine::SceneObject& poolRoot =
      GetScene().CreateObject(std::string(EnemyProjectilePoolName), &Object());
  enemyProjectilePoolRoot = &poolRoot;

  if (playerBase) baseLostSubscription = playerBase->BaseLost.Subscribe([this] { HandleBaseLost(); });
  if (gameUI) gameUI->Bind(this);
  configured = true;
}

void GameManager::OnFirstFrame() {
  if (configured) {
    ShowMainMenu();
    return;
  }
  Engine::Log::Error(NotConfiguredMessage, this);
  // Disabled for good: nothing of a game may run without its references.
  SetEnabled(false);
}

void GameManager::OnFrame() {
  // Game time stands still at time scale 0, so pauses never count; other states keep the
  // last value for the summary.
  if (state == GameState::Playing) survivalTime = Time().GameTime() - gameStartTime;
}

void GameManager::OnDestroyed() {
  Time().SetTimeScale(1.0f);
  if (playerBase) playerBase->BaseLost.Unsubscribe(baseLostSubscription);
  baseLostSubscription = 0;
  DestroyActiveEnemies();
  DestroyPracticeTarget();
}

void GameManager::DestroyActiveEnemies() {
  // Every enemy in the scene goes, those placed by hand included, not only the listed ones.
  std::vector<EnemyUnit*> enemies;
  Engine::Scene& scene = GetScene();
  scene.FindComponents(enemies);
  for (EnemyUnit* enemy : enemies) scene.Destroy(enemy->Object());
  activeEnemies.clear();
}

void GameManager::DestroyPracticeTarget() {
  if (!activePracticeTarget) return;
  GetScene().Destroy(activePracticeTarget->Object());
  activePracticeTarget.Reset();
}

void GameManager::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "activeEnemies", activeEnemies);
  Field(v, "spawnZones", spawnZones);
  if (v.WantsReadOnly()) {
    // The queue is shown as the list it holds, oldest first; it is never read from files.
    std::vector<Engine::Ref<EnemyProjectile>> idle(
        availableEnemyProjectiles.begin() + static_cast<std::ptrdiff_t>(idleHead), availableEnemyProjectiles.end());
    Field(v, "availableEnemyProjectiles", idle);
  }
  Field(v, "activeEnemyProjectiles", activeEnemyProjectiles);
  Field(v, "playerBase", playerBase);
  Field(v, "weaponController", weaponController);
  Field(v, "balanceSettings", balanceSettings);
  Field(v, "enemyTemplate", enemyTemplate);
  Field(v, "enemyProjectileTemplate", enemyProjectileTemplate);
  Field(v, "heavyImpactTemplate", heavyImpactTemplate);
  Field(v, "practiceTargetTemplate", practiceTargetTemplate);
  Field(v, "playerObject", playerObject);
  Field(v, "gameUI", gameUI);
  Field(v, "cameraShake", cameraShake);
  Field(v, "enemyProjectilePoolRoot", enemyProjectilePoolRoot);
  Field(v, "activePracticeTarget", activePracticeTarget);
  Field(v, "gameStartTime", gameStartTime);
  Field(v, "lastEnemyDefeatTime", lastEnemyDefeatTime);
  Field(v, "queuedEnemyCount", queuedEnemyCount);
  Field(v, "defeatStreak", defeatStreak);
  Field(v, "configured", configured);
  Field(v, "state", state);
  Field(v, "currentPhase", currentPhase);
  Field(v, "currentWave", currentWave);
  Field(v, "waveWithinPhase", waveWithinPhase);
  Field(v, "kills", kills);
  Field(v, "score", score);
  Field(v, "areaBlastCharges", areaBlastCharges);
  Field(v, "survivalTime", survivalTime);
  Engine::ReadOnly(v, "IsPlaying", IsPlaying());
  Engine::ReadOnly(v, "CanContinue", CanContinue());
  Engine::ReadOnly(v, "EnemiesRemaining", EnemiesRemaining());
  DescribePreferences(v);
}

void GameManager::DescribePreferences(Engine::FieldVisitor& v) {
  // A snapshot of the store for the dump; the store itself stays the only truth.
  if (!v.WantsReadOnly() || !v.BeginRecord("Preferences")) return;
  Engine::ReadOnly(v, "TermsAccepted", GamePreferences(GetWorld()).TermsAccepted());
  Engine::ReadOnly(v, "AimSensitivity", GamePreferences(GetWorld()).AimSensitivity());
  Engine::ReadOnly(v, "SoundVolume", GamePreferences(GetWorld()).SoundVolume());
  Engine::ReadOnly(v, "AutomaticReload", GamePreferences(GetWorld()).AutomaticReload());
  Engine::ReadOnly(v, "CameraShake", GamePreferences(GetWorld()).CameraShake());
  Engine::ReadOnly(v, "Vibration", GamePreferences(GetWorld()).Vibration());
  Engine::ReadOnly(v, "ControlHints", GamePreferences(GetWorld()).ControlHints());
  v.EndRecord();
}

}  // namespace Harrowmark
