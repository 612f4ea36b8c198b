/*
 * Holds the references, enemy list and pools of a battle, from their setup to their removal.
 * Configure has to come first and takes effect once; the first frame then opens the main menu, or
 * switches the component off when Configure never ran. While the state is Playing, each frame
 * refreshes the survival time. Destruction gives back what reaches beyond this object: the world's
 * time scale, the subscription to the base, and the enemies in the scene.
 */
#include "Scripts/Core/GameManager.h"

#include <algorithm>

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

// Counts what stands, what still waits in the queue, and the practice target as one. With four
// listed enemies of which one is destroyed, five queued and a practice target, the result is 3 + 5
// + 1 = 9.
int GameManager::EnemiesRemaining() const {
  // Only enemies that still exist count; one destroyed without a report is no longer there.
  const auto standing = std::count_if(activeEnemies.begin(), activeEnemies.end(),
                                      [](const Engine::Ref<EnemyUnit>& enemy) { return static_cast<bool>(enemy); });
  return static_cast<int>(standing) + queuedEnemyCount + (activePracticeTarget ? 1 : 0);
}

Harrowmark::PlayerBase* GameManager::PlayerBase() const { return playerBase.Get(); }

WeaponController* GameManager::Weapon() const { return weaponController.Get(); }

// Null without balance settings, so callers must test the result.
std::shared_ptr<const PhaseSettings> GameManager::CurrentPhaseSettings() const {
  return balanceSettings ? balanceSettings->GetPhaseSettings(currentPhase) : nullptr;
}

// The base's type is written with its namespace because, inside this class, the accessor
// PlayerBase() hides the type of the same name.
void GameManager::Configure(Engine::SceneObject* player, Harrowmark::PlayerBase* baseHealth, WeaponController* weapon,
                            Engine::AssetRef<GameBalanceSettings> gameBalance, Engine::SceneObject* enemyPrefab,
                            Engine::SceneObject* enemyProjectilePrefab, Engine::SceneObject* heavyImpactPrefab,
                            Engine::SceneObject* practiceTargetPrefab,
                            std::span<EnemySpawnZone* const> availableSpawnZones, GameUI* interfaceController,
                            Harrowmark::CameraShake* shakeController) {
  // A second call would append the zones again, create further pool roots and subscribe twice,
  // leaving the first subscription without an id to remove it by.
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
  // Room for a full field up front (the largest cap an asset may author), so that spawns and
  // shots in play do not grow these lists.
  constexpr std::size_t FullField = 40;
  activeEnemies.reserve(FullField);
  candidateRoutes.reserve(spawnZones.size());
  enemyProjectilePool.Reserve(2 * FullField);

  Engine::SceneObject& poolRoot =
      GetScene().CreateObject(std::string(EnemyProjectilePoolName), &Object());
  enemyProjectilePoolRoot = &poolRoot;
  Engine::SceneObject& impactRoot = GetScene().CreateObject(std::string(HeavyImpactPoolName), &Object());
  heavyImpactPoolRoot = &impactRoot;
  heavyImpactPool.Reserve(2 * FullField);

  // The callback captures this object, so OnDestroyed must unsubscribe it while the base still
  // exists; otherwise the base could call into a destroyed manager.
  if (playerBase) baseLostSubscription = playerBase->BaseLost.Subscribe([this] { HandleBaseLost(); });
  if (gameUI) gameUI->Bind(this);
  // Set last, so it is still false while the interface is being bound.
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
  // The time scale belongs to the world and outlives this object. A manager destroyed during a
  // pause would otherwise leave the world standing still at scale 0.
  Time().SetTimeScale(1.0f);
  // The base may have been destroyed first; then there is nothing left to unsubscribe from.
  if (playerBase) playerBase->BaseLost.Unsubscribe(baseLostSubscription);
  baseLostSubscription = 0;
  DestroyActiveEnemies();
  DestroyPracticeTarget();
}

// The queue is left alone: queuedEnemyCount keeps its value, and EnemiesRemaining goes on counting
// it until it is changed elsewhere.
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
  // Dropping the reference here makes EnemiesRemaining stop counting the target at once, whenever
  // the scene carries out the destruction. It also lets a repeated call return early.
  activePracticeTarget.Reset();
}

// The references go through Field, the values that change in play through RunTimeState, and
// results computed on the spot through ReadOnly.
void GameManager::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Engine::RunTimeState(v, "activeEnemies", activeEnemies);
  Field(v, "spawnZones", spawnZones);
  if (v.WantsReadOnly()) {
    // The queue is shown as the list it holds, oldest first; it is never read from files.
    std::vector<Engine::Ref<EnemyProjectile>> idle = enemyProjectilePool.IdleList();
    Field(v, "availableEnemyProjectiles", idle);
    const auto inUse = enemyProjectilePool.InUse();
    std::vector<Engine::Ref<EnemyProjectile>> inFlight(inUse.begin(), inUse.end());
    Field(v, "activeEnemyProjectiles", inFlight);
  }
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
  Engine::RunTimeState(v, "enemyProjectilePoolRoot", enemyProjectilePoolRoot);
  Engine::RunTimeState(v, "heavyImpactPoolRoot", heavyImpactPoolRoot);
  Engine::RunTimeState(v, "activePracticeTarget", activePracticeTarget);
  Engine::RunTimeState(v, "gameStartTime", gameStartTime);
  Engine::RunTimeState(v, "lastEnemyDefeatTime", lastEnemyDefeatTime);
  Engine::RunTimeState(v, "queuedEnemyCount", queuedEnemyCount);
  Engine::RunTimeState(v, "defeatStreak", defeatStreak);
  Engine::RunTimeState(v, "configured", configured);
  Engine::RunTimeState(v, "state", state);
  Engine::RunTimeState(v, "currentPhase", currentPhase);
  Engine::RunTimeState(v, "currentWave", currentWave);
  Engine::RunTimeState(v, "waveWithinPhase", waveWithinPhase);
  Engine::RunTimeState(v, "kills", kills);
  Engine::RunTimeState(v, "score", score);
  Engine::RunTimeState(v, "areaBlastCharges", areaBlastCharges);
  Engine::RunTimeState(v, "survivalTime", survivalTime);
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
