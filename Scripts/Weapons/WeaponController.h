#pragma once
#include <string_view>

#include "Engine/Core/Event.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Weapons/WeaponHitInfo.h"

namespace Harrowmark {

class WeaponFeedback;
class WeaponImpactEffect;

// The player's weapon on the base: magazine, reserve, reloading and the trigger. For now it
// takes its set-up, holds the trigger, starts reloads and resets between games; firing, the
// projectile pool, spread, recoil and the weapon's events arrive with the weapon itself.
class WeaponController : public Engine::Component {
 public:
  ENGINE_COMPONENT(WeaponController)

  static constexpr std::string_view MissingSetupMessage =
      "Weapon Controller needs weapon settings and a projectile prefab.";

  // Editable Weapon Setup: any of these may be left empty.
  Engine::Ref<Engine::SceneObject> muzzlePoint;
  Engine::AssetRef<WeaponSettings> weaponSettings;
  Engine::Ref<Engine::SceneObject> projectileTemplate;
  Engine::Ref<WeaponFeedback> weaponFeedback;

  // What the interface listens to.
  Engine::Event<const WeaponHitInfo&> ProjectileImpacted;
  Engine::Event<> ReloadStarted;
  Engine::Event<> ReloadCompleted;
  Engine::Event<> EmptyMagazineTriggered;

  int BulletsInMagazine() const { return bulletsInMagazine; }
  int ReserveBullets() const { return reserveBullets; }
  int ShotsFired() const { return shotsFired; }
  int ShotsHit() const { return shotsHit; }
  bool IsReloading() const { return isReloading; }
  bool TriggerHeld() const { return triggerHeld; }
  bool CanReload() const;
  // 0 when not reloading, else how far the running reload is, 0 to 1.
  float ReloadProgress() const;
  // 0 at the starting spread, 1 at the maximum.
  float SpreadAmount() const;
  float AccuracyPercentage() const;
  float HitMarkerDuration() const { return weaponSettings ? weaponSettings->hitMarkerDuration : 0.1f; }
  float DefeatedMarkerDuration() const { return weaponSettings ? weaponSettings->defeatedMarkerDuration : 0.2f; }

  // Once: values already set on the weapon win over the defaults. Without settings or a
  // projectile template the weapon logs why, disables itself and stays inert.
  void Configure(Engine::AssetRef<WeaponSettings> defaultSettings, Engine::SceneObject* defaultProjectileTemplate,
                 Engine::SceneObject* defaultMuzzleFlashTemplate, WeaponImpactEffect* defaultImpactEffectTemplate);
  // An unconfigured weapon never holds its trigger.
  void SetTriggerHeld(bool isHeld);
  bool TryReload();
  void ResetWeapon();
  void StopFiringAndClearEffects();

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnDisabled() override;

 private:
  float currentSpreadDegrees = 0.0f;
  float reloadStartedTime = 0.0f;
  float reloadCompleteTime = 0.0f;
  bool triggerHeld = false;
  bool configured = false;
  int bulletsInMagazine = 0;
  int reserveBullets = 0;
  int shotsFired = 0;
  int shotsHit = 0;
  bool isReloading = false;
};

}  // namespace Harrowmark
