#pragma once
#include <cstddef>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Core/Random.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameState.h"
#include "Scripts/Core/IdlePool.h"
#include "Scripts/Data/BattlefieldTypes.h"
#include "Scripts/Data/EnemyUnitSettings.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/PhaseSettings.h"
#include "Scripts/Enemies/EnemyTypeTemplates.h"

namespace Harrowmark {

class PlayerBase;
class WeaponController;
class EnemyUnit;
class EnemySpawnZone;
class EnemyProjectile;
class PlaceholderExplosion;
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
  static constexpr std::string_view HeavyImpactPoolName = "Heavy Impact Pool";
  static constexpr std::string_view EnemyProjectileName = "Enemy Projectile";
  static constexpr std::string_view PracticeTargetName = "Practice Target";
  static constexpr std::string_view ReadyMessage = "READY";
  static constexpr std::string_view ShootPracticeTargetMessage = "SHOOT THE PRACTICE TARGET";
  static constexpr std::string_view PracticeTargetDownMessage = "TARGET DOWN — BATTLE STARTING";
  static constexpr std::string_view NoRouteMessage = "No battlefield route is available for {0}.";
  static constexpr std::string_view EnemyTemplateWithoutUnitMessage =
      "The shared enemy prefab has no EnemyUnit component.";
  static constexpr std::string_view ProjectileTemplateWithoutShotMessage =
      "Enemy Projectile prefab needs an EnemyProjectile component.";
  // "{0} - {1} - Phase {2}": unit type, route side, phase number.
  static constexpr std::string_view EnemyNameFormat = "{0} - {1} - Phase {2}";

  // Game time between the practice target going down and the first phase.
  static constexpr float BattleLeadInSeconds = 0.65f;
  // The practice target stands this far along the ray through the view's centre...
  static constexpr float PracticeTargetDistance = 22.0f;
  // ...or, without a main camera, this far in front of the base and this high.
  static constexpr float PracticeTargetFallbackDistance = 20.0f;
  static constexpr float PracticeTargetFallbackHeight = 3.0f;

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
  // The enemies on the field and the practice target as the manager holds them (absent ones
  // read as null), for whatever watches the battle.
  std::span<const Engine::Ref<EnemyUnit>> ActiveEnemies() const { return activeEnemies; }
  // The enemy shots in flight, likewise.
  std::span<const Engine::Ref<EnemyProjectile>> EnemyProjectilesInFlight() const {
    return enemyProjectilePool.InUse();
  }
  PracticeTarget* ActivePracticeTarget() const { return activePracticeTarget.Get(); }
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
  // For whatever watches a battle (the balance simulator): raised once a kill or an escape has
  // been counted.
  Engine::Event<const EnemyUnit&> EnemyDefeated;
  Engine::Event<const EnemyUnit&> EnemyEscaped;
  // The explosion and camera shake an enemy's settings ask for; none skips it all.
  void PlayEnemyDestruction(Engine::Vec3 position, const EnemyUnitSettings* settings);
  void UseAreaBlast();
  // Adopts an enemy that was placed in the scene by hand: it holds where it stands and counts
  // as coming from the front. Ignored without a current phase or for an enemy already listed.
  void RegisterPlacedEnemy(EnemyUnit* enemy);
  // Launches a pooled shot from `origin` at the base and warns the player; only while Playing.
  void FireEnemyProjectile(Engine::Vec3 origin, const std::shared_ptr<const EnemyUnitSettings>& settings,
                           BattlefieldSide sourceSide, float damage);

  // The weighted draw of a phase's enemy mix: negative weights count as 0, and Soldier comes
  // when nothing has weight.
  static EnemyUnitType SelectEnemyType(const PhaseSettings& phase, Engine::Random& random);
  // Fisher-Yates from the end of the list.
  template <class T>
  static void Shuffle(std::vector<T>& items, Engine::Random& random);

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnFocusChanged(bool hasFocus) override;
  void OnPauseChanged(bool paused) override;
  void OnBackRequested() override;
  void OnDestroyed() override;

 private:
  void SetGameState(GameState newState);
  void SetGameplayInputEnabled(bool inputEnabled);
  void HandleBaseLost();
  void DestroyPracticeTarget();
  void DestroyActiveEnemies();

  // The battle script: practice target, then phases of waves without end.
  Engine::Routine BeginBattle();
  Engine::Routine RunPhases();
  Engine::Routine RunWave(std::shared_ptr<const PhaseSettings> phase);
  void ApplyPhaseReward(const PhaseSettings& phase);
  void SpawnPracticeTarget();
  void HandlePracticeTargetDestroyed(PracticeTarget* target);
  // Paused holds the script; any state but Playing ends it. True while it may go on.
  bool ScriptMayContinue() const;

  // Spawning: one attempt places at most one enemy; false costs the wave only time.
  bool SpawnEnemy(const std::shared_ptr<const PhaseSettings>& phase);
  bool SpawnEnemyUnit(EnemyUnitType unitType, const std::shared_ptr<const PhaseSettings>& phase);
  // Drops enemies whose objects have gone, then counts the rest.
  int ActiveEnemyCount();

  // The enemy shot pool: idle shots oldest first under the pool root, shots in flight apart.
  EnemyProjectile* GetEnemyProjectile();
  void CreateEnemyProjectile();
  // Enough shots and heavy explosions made ahead, at a spawn, for all the field can have in
  // play at once.
  void ReserveEnemyShots();
  void CreateHeavyImpact();
  void ReturnEnemyProjectile(EnemyProjectile* projectile);
  void ReleaseEveryEnemyProjectile();
  bool RemoveActiveEnemy(EnemyUnit* enemy);
  void HandleEnemyProjectileImpact(EnemyProjectile* projectile, Engine::Vec3 impactPoint, bool hitPlayer);
  std::size_t IdleEnemyProjectileCount() const { return enemyProjectilePool.IdleCount(); }
  Engine::Random& SharedRandom();
  void DescribePreferences(Engine::FieldVisitor& v);

  std::vector<Engine::Ref<EnemyUnit>> activeEnemies;
  std::vector<Engine::Ref<EnemySpawnZone>> spawnZones;
  // Grows with the shots the battle needs at once; reserved for a full field up front.
  IdlePool<EnemyProjectile> enemyProjectilePool;
  Engine::Ref<Harrowmark::PlayerBase> playerBase;
  Engine::Ref<WeaponController> weaponController;
  Engine::AssetRef<GameBalanceSettings> balanceSettings;
  Engine::Ref<Engine::SceneObject> enemyTemplate;
  // What a spawn copies: the template with only the spawned type's model.
  EnemyTypeTemplates enemyTypeTemplates;
  Engine::Ref<Engine::SceneObject> enemyProjectileTemplate;
  Engine::Ref<Engine::SceneObject> heavyImpactTemplate;
  Engine::Ref<Engine::SceneObject> practiceTargetTemplate;
  Engine::Ref<Engine::SceneObject> playerObject;
  Engine::Ref<GameUI> gameUI;
  Engine::Ref<Harrowmark::CameraShake> cameraShake;
  Engine::Ref<Engine::SceneObject> enemyProjectilePoolRoot;
  // Explosions of heavy shots and defeats, reused oldest first like the shots: a battle plays
  // many, and copying the template for each would allocate in the middle of play.
  void PlayHeavyImpact(Engine::Vec3 position, Engine::Rgba colour, float size);
  Engine::Ref<Engine::SceneObject> heavyImpactPoolRoot;
  IdlePool<PlaceholderExplosion> heavyImpactPool;
  Engine::Ref<PracticeTarget> activePracticeTarget;
  void UpdateAmbience();
  AudioDirector::Handle ambience;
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
  // Scratch for spawn attempts and clean-up, kept so that their storage is reused.
  std::vector<EnemySpawnZone*> candidateRoutes;
};

template <class T>
void GameManager::Shuffle(std::vector<T>& items, Engine::Random& random) {
  std::size_t n = items.size();
  while (n > 1) {
    std::size_t j = static_cast<std::size_t>(random.Range(0, static_cast<int>(n)));
    --n;
    std::swap(items[n], items[j]);
  }
}

}  // namespace Harrowmark
