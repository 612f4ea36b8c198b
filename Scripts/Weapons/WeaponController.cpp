#include "Scripts/Weapons/WeaponController.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Weapons/WeaponFeedback.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"

namespace Harrowmark {

void WeaponController::OnCreate() {
  if (!weaponFeedback) weaponFeedback = GetComponent<WeaponFeedback>();
}

void WeaponController::OnDisabled() { triggerHeld = false; }

void WeaponController::Configure(Engine::AssetRef<WeaponSettings> defaultSettings,
                                 Engine::SceneObject* defaultProjectileTemplate,
                                 Engine::SceneObject* defaultMuzzleFlashTemplate,
                                 WeaponImpactEffect* defaultImpactEffectTemplate) {
  if (configured) return;
  if (!weaponSettings) weaponSettings = std::move(defaultSettings);
  if (!projectileTemplate) projectileTemplate = defaultProjectileTemplate;
  if (!weaponSettings || !projectileTemplate) {
    Engine::Log::Error(MissingSetupMessage, this);
    SetEnabled(false);
    return;
  }
  if (!weaponFeedback) weaponFeedback = Object().AddComponent<WeaponFeedback>();
  Engine::SceneObject* muzzle = muzzlePoint ? muzzlePoint.Get() : &Object();
  weaponFeedback->Configure(muzzle, weaponSettings, defaultMuzzleFlashTemplate, defaultImpactEffectTemplate);
  configured = true;
  ResetWeapon();
}

bool WeaponController::CanReload() const {
  // The settings are checked too: a file may claim a configured weapon without any.
  return configured && weaponSettings && !isReloading && bulletsInMagazine < weaponSettings->magazineSize &&
         reserveBullets > 0;
}

void WeaponController::SetTriggerHeld(bool isHeld) { triggerHeld = isHeld && configured; }

bool WeaponController::TryReload() {
  if (!CanReload()) return false;
  // Starting a reload lets go of the trigger; firing waits for the next press.
  triggerHeld = false;
  isReloading = true;
  reloadStartedTime = Time().GameTime();
  reloadCompleteTime = reloadStartedTime + weaponSettings->reloadDuration;
  return true;
}

void WeaponController::ResetWeapon() {
  if (!configured || !weaponSettings) return;
  isReloading = false;
  triggerHeld = false;
  shotsFired = 0;
  shotsHit = 0;
  bulletsInMagazine = weaponSettings->magazineSize;
  reserveBullets = weaponSettings->startingReserveBullets;
}

void WeaponController::StopFiringAndClearEffects() {
  // An abandoned reload moves no bullets; magazine, reserve and counters stay.
  triggerHeld = false;
  isReloading = false;
}

void WeaponController::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "muzzlePoint", muzzlePoint);
  Field(v, "weaponSettings", weaponSettings);
  Field(v, "projectileTemplate", projectileTemplate);
  Field(v, "weaponFeedback", weaponFeedback);
  Field(v, "reloadStartedTime", reloadStartedTime);
  Field(v, "reloadCompleteTime", reloadCompleteTime);
  Field(v, "triggerHeld", triggerHeld);
  Field(v, "configured", configured);
  Field(v, "bulletsInMagazine", bulletsInMagazine);
  Field(v, "reserveBullets", reserveBullets);
  Field(v, "shotsFired", shotsFired);
  Field(v, "shotsHit", shotsHit);
  Field(v, "isReloading", isReloading);
  Engine::ReadOnly(v, "CanReload", CanReload());
}

}  // namespace Harrowmark
