#pragma once
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/IDamageable.h"
#include "Scripts/Data/BattlefieldTypes.h"
#include "Scripts/Data/EnemyUnitSettings.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/PhaseSettings.h"

namespace Harrowmark {

class EnemyAttackSlot;
class GameManager;
class PlayerBase;
class TerrainFollowingMovement;

// One enemy. The shared enemy template carries it and becomes a unit of any type by the roster
// record it is configured with: size, colour, speed, health, weapon and rewards. A configured
// unit travels to its attack stop, turns to the base and fires through the game manager on a
// fixed cadence, or, if its record says so, waits there and leaves. At zero health it reports
// its defeat, frees its attack position and explodes; an aircraft that crashes falls first.
// Its object also carries a collider, a TerrainFollowingMovement and a renderer (on itself or
// a child).
class EnemyUnit : public Engine::Component, public IDamageable {
 public:
  ENGINE_COMPONENT(EnemyUnit)

  static constexpr float GroundSurfacePadding = 0.4f;
  // The template's models: one child of "Models" per unit type, named after the type. Parts
  // whose names start with "Detail " keep their own colour; the rest take the unit's.
  static constexpr std::string_view ModelsName = "Models";
  static constexpr std::string_view ModelDetailPrefix = "Detail ";
  // Seconds a unit that leaves instead of firing stays beyond its secondsBeforeFiring.
  static constexpr float LeaveDelayAfterFiringDelay = 7.0f;
  static constexpr float ArrivalDistance = 0.2f;
  static constexpr float CrashAcceleration = 6.0f;  // metres per second squared, downward
  static constexpr float CrashRollDegreesPerSecond = 150.0f;
  static constexpr std::string_view MissingSettingsMessage = "Enemy Unit is missing balance or phase settings.";

  // Unit Type
  EnemyUnitType unitType = EnemyUnitType::Soldier;
  Engine::AssetRef<GameBalanceSettings> balanceSettings;
  // Per-Unit Multipliers
  float healthMultiplier = 1.0f;
  float speedMultiplier = 1.0f;
  float damageMultiplier = 1.0f;
  float rewardMultiplier = 1.0f;

  // The spawning code passes itself, its base, its balance, the type, the route's side, the
  // reserved attack position's Position and the position itself, its current phase record and
  // the endless multiplier of its current phase. Without a phase or a roster record the unit
  // logs MissingSettingsMessage and stays inert.
  void Configure(GameManager* manager, PlayerBase* target, Engine::AssetRef<GameBalanceSettings> settings,
                 EnemyUnitType selectedType, BattlefieldSide battlefieldSide, Engine::Vec3 selectedAttackStop,
                 EnemyAttackSlot* selectedAttackPosition, std::shared_ptr<const PhaseSettings> phase,
                 float endlessDifficultyMultiplier);
  void TakeDamage(float amount) override;
  void AssignBalanceSettings(Engine::AssetRef<GameBalanceSettings> settings);

  EnemyUnitType UnitType() const { return unitType; }
  const std::shared_ptr<const EnemyUnitSettings>& UnitSettings() const { return unitSettings; }
  // The record's travel mode; Ground before configuration.
  EnemyTravelMode TravelMode() const;
  // The record's friendly name, else the unit type's name.
  std::string_view DisplayName() const;
  BattlefieldSide SourceSide() const { return sourceSide; }
  int ScoreReward() const { return scoreReward; }
  bool IsInitialized() const { return initialized; }
  bool IsDefeated() const { return defeated; }
  // Game time of its last shot at the base; minus infinity before the first.
  float LastFiredAt() const { return lastFiredAt; }
  // Configured and not defeated: a unit that still fights.
  bool IsAlive() const { return initialized && !defeated; }
  bool IsCrashing() const { return crashInProgress; }
  bool HasReachedAttackStop() const { return reachedAttackStop; }
  EnemyAttackSlot* ReservedAttackPosition() const;
  Engine::Vec3 AttackStop() const { return attackStop; }
  float MaximumHealth() const { return maximumHealth; }
  float CurrentHealth() const { return currentHealth; }
  float MovementSpeed() const { return movementSpeed; }
  float AttackDamage() const { return attackDamage; }
  float NextShotTime() const { return nextShotTime; }
  Engine::Vec3 CrashVelocity() const { return crashVelocity; }

  // max(0.25, modelScale.y * 0.5 + GroundSurfacePadding).
  float GetGroundClearance() const;
  void ReleaseAttackPosition();

  // The aircraft crash: begun on the defeat of an aircraft whose record crashes, stepped each
  // frame until it meets the ground or runs out of time, then the defeat explosion.
  void BeginAircraftCrash();
  void UpdateAircraftCrash();
  void PlayDefeatExplosion(Engine::Vec3 position);

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void ApplyPresentation();
  void ShowModelOfType();
  void UpdateDamageColour();
  void MoveToAttackStop();
  void FacePlayer();
  void FireAtBase();
  void DestroySelf();

  // Run time
  Engine::Ref<GameManager> gameManager;
  Engine::Ref<PlayerBase> playerBase;
  std::shared_ptr<const EnemyUnitSettings> unitSettings;
  Engine::Ref<Engine::MeshRenderer> unitRenderer;
  // Every renderer that shows the unit's colour: the model's body parts, or the box.
  std::vector<Engine::Ref<Engine::MeshRenderer>> bodyRenderers;
  Engine::Ref<Engine::Collider> unitCollider;
  Engine::Ref<TerrainFollowingMovement> terrainMovement;
  BattlefieldSide sourceSide = BattlefieldSide::Lowland;
  Engine::Ref<EnemyAttackSlot> reservedAttackPosition;
  Engine::Vec3 attackStop;
  float maximumHealth = 0.0f;
  float currentHealth = 0.0f;
  float movementSpeed = 0.0f;
  float attackDamage = 0.0f;
  float nextShotTime = std::numeric_limits<float>::infinity();
  float reachedStopTime = 0.0f;
  float lastFiredAt = -std::numeric_limits<float>::infinity();
  bool reachedAttackStop = false;
  bool initialized = false;
  bool defeated = false;
  bool crashInProgress = false;
  float crashStartedAt = 0.0f;
  Engine::Vec3 crashVelocity;
  // The falling aircraft's sound, which follows it down and ends where it lands.
  AudioDirector::Handle crashSound;
  int scoreReward = 0;
  // The last facing set and the offset to the base it was set for: an enemy and a base that
  // have not moved need no new look rotation.
  Engine::Vec3 facedOffset;
  Engine::Quat facedRotation;
  bool hasFaced = false;
};

}  // namespace Harrowmark
