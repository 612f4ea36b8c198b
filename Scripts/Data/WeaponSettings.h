#pragma once
#include <string>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Physics/LayerSet.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Reflect/Asset.h"

namespace Harrowmark {

// The player's one weapon, a turret machine gun. Shared read-only by the weapon controller
// and its feedback; the clips are fallbacks for moments the audio settings leave silent.
class WeaponSettings : public Engine::SettingsAsset {
 public:
  ENGINE_SETTINGS(WeaponSettings)

  std::string displayName = "Standard Machine Gun";

  // Damage and firing
  float damagePerBullet = 1.0f;
  float shotsPerSecond = 8.0f;
  float startingSpreadDegrees = 0.45f;
  float spreadAddedPerShot = 0.16f;
  float maximumSpreadDegrees = 2.4f;
  float spreadRecoveryPerSecond = 3.4f;

  // Bullets and reloading
  int magazineSize = 100;
  int startingReserveBullets = 1000;
  float reloadDuration = 2.2f;
  // True forces reloading on an empty magazine; false leaves it to the player's preference.
  bool reloadAutomaticallyWhenEmpty = false;

  // Projectile
  float projectileSpeed = 85.0f;
  float projectileGravity = 9.81f;
  float maximumAimDistance = 240.0f;
  float projectileLifetime = 3.5f;
  // Layers the crosshair ray and the projectiles' hit tests consider.
  Engine::LayerSet projectileHitLayers = Engine::LayerSet::Everything();

  // Recoil
  float verticalRecoilDegrees = 0.22f;
  float horizontalRecoilDegrees = 0.12f;
  float recoilRecoveryPerSecond = 6.0f;

  // Feedback timing
  float muzzleFlashDuration = 0.045f;
  float hitMarkerDuration = 0.1f;
  float defeatedMarkerDuration = 0.2f;
  float emptyFeedbackCooldown = 0.3f;

  // Pools sized for phones
  int preparedProjectiles = 28;
  int maximumProjectiles = 56;
  int preparedImpactEffects = 16;

  // Optional audio
  Engine::AssetRef<Engine::AudioClip> firingSound;
  Engine::AssetRef<Engine::AudioClip> enemyHitSound;
  Engine::AssetRef<Engine::AudioClip> enemyDefeatedSound;
  Engine::AssetRef<Engine::AudioClip> emptyMagazineSound;
  Engine::AssetRef<Engine::AudioClip> reloadStartedSound;
  Engine::AssetRef<Engine::AudioClip> reloadCompletedSound;

  // 1 / shotsPerSecond, with a rate below 0.1 counted as 0.1 so a bad record cannot stall
  // the weapon for longer than 10 s or divide by zero.
  float SecondsBetweenShots() const;

  // Overwrites the rate of fire, ammunition, flight and pool sizes with a faster profile; every
  // other field keeps its value.
  void ApplyActionDefaults();

  void DescribeFields(Engine::FieldVisitor& v) override;
};

}  // namespace Harrowmark
