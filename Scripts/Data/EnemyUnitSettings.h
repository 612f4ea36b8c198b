#pragma once
#include <string>

#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Reflect/Fields.h"
#include "Scripts/Data/BattlefieldTypes.h"

namespace Harrowmark {

// Everything one enemy unit type is; the one shared enemy template becomes a unit of any type
// by the record it is given. Shared by reference: enemies and their shots keep reading it.
struct EnemyUnitSettings {
  EnemyUnitType unitType = EnemyUnitType::Soldier;
  std::string displayName = "Soldier";

  // Movement
  EnemyTravelMode travelMode = EnemyTravelMode::Ground;
  float movementSpeed = 3.0f;
  float travelHeight = 0.0f;
  float secondsBeforeFiring = 3.0f;

  // Durability and rewards
  float maximumHealth = 3.0f;
  int scoreReward = 100;
  int bulletReward = 0;
  float armorReward = 0.0f;
  float healthReward = 0.0f;
  bool leavesBattlefieldInsteadOfFiring = false;

  // Weapon
  float attackDamage = 7.0f;
  float secondsBetweenShots = 1.5f;
  float projectileSpeed = 32.0f;
  float projectileLifetime = 5.0f;
  float aimErrorRadius = 3.0f;
  float projectileSize = 0.24f;
  float impactRadius = 1.3f;
  bool heavyProjectile = false;
  float cameraShakeStrength = 0.25f;
  float cameraShakeDuration = 0.18f;

  // Presentation
  Engine::Rgba unitColour{0.65f, 0.12f, 0.07f, 1.0f};
  Engine::Rgba projectileColour{1.0f, 0.2f, 0.08f, 1.0f};
  Engine::Vec3 modelScale{0.9f, 1.2f, 0.9f};

  // Destruction
  bool explosionOnDefeat = false;
  float defeatExplosionSize = 2.0f;
  float defeatCameraShakeStrength = 0.12f;
  float defeatCameraShakeDuration = 0.12f;
  bool crashesWhenDestroyed = false;
  float crashFallSpeed = 9.0f;
  float crashForwardSpeed = 8.0f;
  float maximumCrashDuration = 5.0f;

  void DescribeFields(Engine::FieldVisitor& v);
};

}  // namespace Harrowmark
