#pragma once
#include <deque>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Core/GameState.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/PhaseSettings.h"

namespace Harrowmark {

class PlayerBase;
class WeaponController;
class EnemyUnit;
class EnemySpawnZone;
class EnemyProjectile;
class PracticeTarget;
class GameUI;
class CameraShake;

// The one owner of a game: its state, counters, active enemies, routes, enemy shot pool and the
// battle script. The bootstrap creates and configures it on the runtime object; the interface
// drives it through its public operations. It is the only writer of the time scale.
//
// States: MainMenu (first frame, ShowMainMenu), Playing (StartNewGame, RestartGame, ResumeGame),
// Paused (PauseGame, focus loss, system pause; time scale 0) and GameOver (base lost). Gameplay
// input is enabled exactly while Playing.
class GameManager : public Engine::Component {
 public:
  ENGINE_COMPONENT(GameManager)

  static constexpr std::string_view NotConfiguredMessage = "Game Manager has not been configured.";
  static constexpr std::string_view EnemyProjectilePoolName = "Enemy Projectile Pool";

  GameState State() const { return state; }
  int CurrentPhase() const { return currentPhase; }
  int CurrentWave() const { return currentWave; }
  int WaveWithinPhase() const { return waveWithinPhase; }
  int Kills() const { return kills; }
  int Score() const { return score; }
  int AreaBlastCharges() const { return areaBlastCharges; }
  float SurvivalTime() const { return survivalTime; }

  bool IsPlaying() const { return state == GameState::Playing; }
  // Continuing a saved game is not offered.
  bool CanContinue() const { return false; }
  // Active enemies, those still queued for the running wave, and a standing practice target.
  int EnemiesRemaining() const;
  Harrowmark::PlayerBase* PlayerBase() const;
  WeaponController* Weapon() const;
  std::shared_ptr<const PhaseSettings> CurrentPhaseSettings() const;

  // Once, by the bootstrap; a second call is ignored.
  void Configure(Engine::SceneObject* player, Harrowmark::PlayerBase* baseHealth, WeaponController* weapon,
                 Engine::AssetRef<GameBalanceSettings> gameBalance, Engine::SceneObject* enemyPrefab,
                 Engine::SceneObject* enemyProjectilePrefab, Engine::SceneObject* heavyImpactPrefab,
                 Engine::SceneObject* practiceTargetPrefab, std::span<EnemySpawnZone* const> availableSpawnZones,
                 GameUI* interfaceController, Harrowmark::CameraShake* shakeController);

  void StartNewGame();
  void ContinueGame() {}
  void PauseGame();
  void ResumeGame();
  void RestartGame() { StartNewGame(); }
  void ShowMainMenu();
  void ExitGame();
  void ReloadWeapon();

  // Defeats, escapes, score and the area blast. Reports for enemies that are not active are
  // ignored, so no kill counts twice; defeats outside Playing are dropped uncounted.
  static constexpr std::string_view DefeatedTargetName = "Target";
  int DefeatStreak() const { return defeatStreak; }
  void RegisterEnemyDefeated(EnemyUnit* enemy);
  void RegisterEnemyEscaped(EnemyUnit* enemy);
  // The explosion and camera shake an enemy's settings ask for; none skips it all.
  void PlayEnemyDestruction(Engine::Vec3 position, const EnemyUnitSettings* settings);
  void UseAreaBlast();

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnFocusChanged(bool hasFocus) override;
  void OnPauseChanged(bool paused) override;
  void OnDestroyed() override;

 private:
  void SetGameState(GameState newState);
  void SetGameplayInputEnabled(bool inputEnabled);
  void HandleBaseLost();
  void DestroyPracticeTarget();
  void DestroyActiveEnemies();
  void ReturnEnemyProjectile(EnemyProjectile* projectile);
  void ReleaseEveryEnemyProjectile();
  Engine::Routine BeginBattle();
  bool RemoveActiveEnemy(EnemyUnit* enemy);
  void DescribePreferences(Engine::FieldVisitor& v);

  std::vector<Engine::Ref<EnemyUnit>> activeEnemies;
  std::vector<Engine::Ref<EnemySpawnZone>> spawnZones;
  std::deque<Engine::Ref<EnemyProjectile>> availableEnemyProjectiles;
  // Few shots fly at once, so a plain list serves as the set of shots in flight.
  std::vector<Engine::Ref<EnemyProjectile>> activeEnemyProjectiles;
  Engine::Ref<Harrowmark::PlayerBase> playerBase;
  Engine::Ref<WeaponController> weaponController;
  Engine::AssetRef<GameBalanceSettings> balanceSettings;
  Engine::Ref<Engine::SceneObject> enemyTemplate;
  Engine::Ref<Engine::SceneObject> enemyProjectileTemplate;
  Engine::Ref<Engine::SceneObject> heavyImpactTemplate;
  Engine::Ref<Engine::SceneObject> practiceTargetTemplate;
  Engine::Ref<Engine::SceneObject> playerObject;
  Engine::Ref<GameUI> gameUI;
  Engine::Ref<Harrowmark::CameraShake> cameraShake;
  Engine::Ref<Engine::SceneObject> enemyProjectilePoolRoot;
  Engine::Ref<PracticeTarget> activePracticeTarget;
  float gameStartTime = 0.0f;
  float lastEnemyDefeatTime = -std::numeric_limits<float>::infinity();
  int queuedEnemyCount = 0;
  int defeatStreak = 0;
  bool configured = false;
  GameState state = GameState::MainMenu;
  int currentPhase = 1;
  int currentWave = 1;
  int waveWithinPhase = 1;
  int kills = 0;
  int score = 0;
  int areaBlastCharges = 0;
  float survivalTime = 0.0f;
  Engine::SubscriptionId baseLostSubscription = 0;
};

}  // namespace Harrowmark
