/*
 * Describes each field of an enemy unit record to a visitor, giving its text name and, for plain
 * numbers, a lower bound. The bounds exist only in this description: code that fills a record
 * directly, as GameBalanceSettings does, has to keep within them itself.
 */
#include "Scripts/Data/EnemyUnitSettings.h"

namespace Harrowmark {

void EnemyUnitSettings::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  using Engine::Min;
  // The text names are what a visitor sees, so renaming one breaks its link with content stored
  // under the old name.
  Field(v, "unitType", unitType);
  Field(v, "displayName", displayName);

  Field(v, "travelMode", travelMode);
  Field(v, "movementSpeed", movementSpeed, Min(0.1));
  Field(v, "travelHeight", travelHeight, Min(0));
  Field(v, "secondsBeforeFiring", secondsBeforeFiring, Min(0));

  Field(v, "maximumHealth", maximumHealth, Min(1));
  Field(v, "scoreReward", scoreReward, Min(1));
  Field(v, "bulletReward", bulletReward, Min(0));
  Field(v, "armorReward", armorReward, Min(0));
  Field(v, "healthReward", healthReward, Min(0));
  Field(v, "leavesBattlefieldInsteadOfFiring", leavesBattlefieldInsteadOfFiring);

  // Zero must stay valid: the starter supply carrier has no damage and no aim error.
  Field(v, "attackDamage", attackDamage, Min(0));
  Field(v, "secondsBetweenShots", secondsBetweenShots, Min(0.1));
  Field(v, "projectileSpeed", projectileSpeed, Min(1));
  Field(v, "projectileLifetime", projectileLifetime, Min(0.1));
  Field(v, "aimErrorRadius", aimErrorRadius, Min(0));
  Field(v, "projectileSize", projectileSize, Min(0.05));
  Field(v, "impactRadius", impactRadius, Min(0));
  Field(v, "heavyProjectile", heavyProjectile);
  Field(v, "cameraShakeStrength", cameraShakeStrength, Min(0));
  Field(v, "cameraShakeDuration", cameraShakeDuration, Min(0));

  Field(v, "unitColour", unitColour);
  Field(v, "projectileColour", projectileColour);
  // Colours and scale carry no bound.
  Field(v, "modelScale", modelScale);

  Field(v, "explosionOnDefeat", explosionOnDefeat);
  Field(v, "defeatExplosionSize", defeatExplosionSize, Min(0.2));
  Field(v, "defeatCameraShakeStrength", defeatCameraShakeStrength, Min(0));
  Field(v, "defeatCameraShakeDuration", defeatCameraShakeDuration, Min(0));
  Field(v, "crashesWhenDestroyed", crashesWhenDestroyed);
  // The editor asks for 0.1, but the starter content stores 0 for units that never crash
  // (the value is ignored off the air route), and loading must keep it as authored.
  Field(v, "crashFallSpeed", crashFallSpeed, Min(0));
  Field(v, "crashForwardSpeed", crashForwardSpeed, Min(0));
  // Unlike the fall speed, this is 5 in the starter content even for units that never crash, so a
  // floor above zero fits them all.
  Field(v, "maximumCrashDuration", maximumCrashDuration, Min(0.5));
}

}  // namespace Harrowmark
