#pragma once
#include <string_view>

#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/WeaponSettings.h"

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

  int BulletsInMagazine() const { return bulletsInMagazine; }
  int ReserveBullets() const { return reserveBullets; }
  int ShotsFired() const { return shotsFired; }
  int ShotsHit() const { return shotsHit; }
  bool IsReloading() const { return isReloading; }
  bool TriggerHeld() const { return triggerHeld; }
  bool CanReload() const;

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
