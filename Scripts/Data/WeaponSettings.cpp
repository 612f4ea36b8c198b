/*
 * Supplies the weapon's firing interval, a faster preset and the description of its fields with
 * their limits. The preset assigns fields directly and the limits are handed only to the visitor,
 * so the interval keeps a floor of its own for rates set in code.
 */
#include "Scripts/Data/WeaponSettings.h"

namespace Harrowmark {

namespace {

// Equal to the minimum given for shotsPerSecond in DescribeFields; change both together, or a rate
// accepted there would fire at a different pace.
constexpr float SlowestShotsPerSecond = 0.1f;

}  // namespace

// The default rate of 8 gives 0.125 s and the preset's 10 gives 0.1 s, while zero or a negative
// rate gives 10 s.
float WeaponSettings::SecondsBetweenShots() const {
  // Written so that a NaN rate takes the floor too (std::max would pass it on).
  return 1.0f / (shotsPerSecond > SlowestShotsPerSecond ? shotsPerSecond : SlowestShotsPerSecond);
}

// Against the member initialisers only the rate (8 to 10) and the two projectile counts (28 to 40,
// 56 to 80) differ. The other assignments repeat the initial values, so they matter for a record
// that was loaded or edited with different ones.
void WeaponSettings::ApplyActionDefaults() {
  shotsPerSecond = 10.0f;
  magazineSize = 100;
  startingReserveBullets = 1000;
  projectileSpeed = 85.0f;
  projectileGravity = 9.81f;
  maximumAimDistance = 240.0f;
  projectileLifetime = 3.5f;
  // Both counts must stay inside the ranges in DescribeFields, 4 to 96 here and 4 to 128 for the
  // maximum.
  preparedProjectiles = 40;
  maximumProjectiles = 80;
}

void WeaponSettings::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  using Engine::Min;
  using Engine::Range;
  Field(v, "displayName", displayName);

  Field(v, "damagePerBullet", damagePerBullet, Min(0.01));
  Field(v, "shotsPerSecond", shotsPerSecond, Min(0.1));
  Field(v, "startingSpreadDegrees", startingSpreadDegrees, Min(0));
  Field(v, "spreadAddedPerShot", spreadAddedPerShot, Min(0));
  Field(v, "maximumSpreadDegrees", maximumSpreadDegrees, Min(0));
  Field(v, "spreadRecoveryPerSecond", spreadRecoveryPerSecond, Min(0));

  // A magazine holds at least one bullet, whereas the reserve may start at zero.
  Field(v, "magazineSize", magazineSize, Min(1));
  Field(v, "startingReserveBullets", startingReserveBullets, Min(0));
  Field(v, "reloadDuration", reloadDuration, Min(0.1));
  Field(v, "reloadAutomaticallyWhenEmpty", reloadAutomaticallyWhenEmpty);

  Field(v, "projectileSpeed", projectileSpeed, Min(1));
  Field(v, "projectileGravity", projectileGravity, Min(0));
  Field(v, "maximumAimDistance", maximumAimDistance, Min(1));
  Field(v, "projectileLifetime", projectileLifetime, Min(0.1));
  Field(v, "projectileHitLayers", projectileHitLayers);

  Field(v, "verticalRecoilDegrees", verticalRecoilDegrees, Min(0));
  Field(v, "horizontalRecoilDegrees", horizontalRecoilDegrees, Min(0));
  Field(v, "recoilRecoveryPerSecond", recoilRecoveryPerSecond, Min(0.1));

  Field(v, "muzzleFlashDuration", muzzleFlashDuration, Min(0.01));
  Field(v, "hitMarkerDuration", hitMarkerDuration, Min(0.01));
  Field(v, "defeatedMarkerDuration", defeatedMarkerDuration, Min(0.01));
  Field(v, "emptyFeedbackCooldown", emptyFeedbackCooldown, Min(0.05));

  Field(v, "preparedProjectiles", preparedProjectiles, Range(4, 96));
  Field(v, "maximumProjectiles", maximumProjectiles, Range(4, 128));
  Field(v, "preparedImpactEffects", preparedImpactEffects, Range(2, 48));

  // The clips are optional, so they are described without any limit.
  Field(v, "firingSound", firingSound);
  Field(v, "enemyHitSound", enemyHitSound);
  Field(v, "enemyDefeatedSound", enemyDefeatedSound);
  Field(v, "emptyMagazineSound", emptyMagazineSound);
  Field(v, "reloadStartedSound", reloadStartedSound);
  Field(v, "reloadCompletedSound", reloadCompletedSound);
}

}  // namespace Harrowmark
