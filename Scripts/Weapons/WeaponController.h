#pragma once
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Physics/RayHit.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Component.h"
#include "Scripts/Data/WeaponSettings.h"
#include "Scripts/Core/IdlePool.h"
#include "Scripts/Weapons/WeaponHitInfo.h"

namespace Harrowmark {

class Projectile;
class TurretAimController;
class WeaponFeedback;
class WeaponImpactEffect;

// The player's weapon on the base: magazine and reserve, reloading, rate of fire, spread,
// recoil, accuracy counters and the events the interface listens to. While the trigger is held
// it fires at most one pooled projectile a frame from the muzzle, aimed so that it lands where
// the crosshair (the centre of the aim camera's view) points. All times are game time.
//
// It owns its projectile pool; settings, templates, feedback and turret are only referred to.
// Every operation but set-up is inert until Configure has succeeded.
class WeaponController : public Engine::Component {
 public:
  ENGINE_COMPONENT(WeaponController)

  static constexpr std::string_view MissingSetupMessage =
      "Weapon Controller needs weapon settings and a projectile prefab.";
  static constexpr std::string_view MissingProjectileMessage = "Projectile prefab needs a Projectile component.";
  static constexpr std::string_view ProjectilePoolName = "Projectile Pool";
  static constexpr std::string_view ProjectileName = "Player Projectile";
  static constexpr std::string_view UnnamedWeaponName = "Weapon";
  static constexpr std::size_t AimHitBufferSize = 24;

  // Editable Weapon Setup: any of these may be left empty.
  Engine::Ref<Engine::SceneObject> muzzlePoint;
  Engine::AssetRef<WeaponSettings> weaponSettings;
  Engine::Ref<Engine::SceneObject> projectileTemplate;
  Engine::Ref<WeaponFeedback> weaponFeedback;
  Engine::Ref<TurretAimController> aimController;
  Engine::Ref<Engine::Camera> aimCamera;

  // Raised synchronously right after the change they announce.
  Engine::Event<> AmmunitionChanged;
  Engine::Event<> ShotFired;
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
  bool IsConfigured() const { return configured; }
  std::string_view WeaponName() const;
  float CurrentSpreadDegrees() const { return currentSpreadDegrees; }
  float MaximumSpreadDegrees() const;
  // Where the spread lies between its starting value (0) and its cap (1).
  float SpreadAmount() const;
  float AccuracyPercentage() const;
  float HitMarkerDuration() const;
  float DefeatedMarkerDuration() const;
  bool CanReload() const;
  float ReloadProgress() const;

  // The pool, for the interface and the dump: created, idle and in flight.
  std::size_t ProjectileCount() const { return projectilePool.CreatedCount(); }
  std::size_t IdleProjectileCount() const { return projectilePool.IdleCount(); }
  std::size_t ActiveProjectileCount() const { return projectilePool.InUseCount(); }

  // Once: values already set on the weapon win over the defaults. Without settings or a
  // projectile template the weapon logs why, disables itself and stays inert.
  void Configure(Engine::AssetRef<WeaponSettings> defaultSettings, Engine::SceneObject* defaultProjectileTemplate,
                 Engine::SceneObject* defaultMuzzleFlashTemplate, WeaponImpactEffect* defaultImpactEffectTemplate);
  // An unconfigured weapon never holds its trigger.
  void SetTriggerHeld(bool isHeld);
  // One attempt to fire; true when a projectile left the muzzle.
  bool TryFire();
  // Starts a reload when CanReload; starting one releases the trigger.
  bool TryReload();
  // The state of a new game: full magazine, starting reserve, nothing in flight.
  void ResetWeapon();
  // Amounts of 0 or less are ignored. Never reloads by itself.
  void AddReserveBullets(int amount);
  // Stops everything in flight without refilling; a running reload is abandoned.
  void StopFiringAndClearEffects();

  // The world point the crosshair points at: the nearest hit of the aim camera's centre ray
  // that is not part of the weapon's own hierarchy, else the ray's far end. Without a camera,
  // the point maximumAimDistance along the shot origin's forward axis.
  Engine::Vec3 GetCrosshairAimPoint(const Engine::SceneObject& shotOrigin);
  // The unit launch direction with which a projectile of this speed and gravity, launched at
  // `origin`, passes through `target` on the flatter of the two arcs; the straight line when the
  // target is out of reach or gravity is negligible.
  static Engine::Vec3 CalculateBallisticDirection(Engine::Vec3 origin, Engine::Vec3 target, float speed, float gravity);

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  Engine::SceneObject& ShotOrigin();
  Engine::Vec3 GetBallisticSpreadDirection(const Engine::SceneObject& shotOrigin);
  bool AutomaticReloadHolds() const;
  void RecoverSpread(float deltaTime);
  void CompleteReload();
  void PlayEmptyMagazineReaction();
  void ApplyRecoil();

  void EnsureProjectilePool();
  Projectile* CreateProjectile();
  Projectile* GetProjectile();
  void ReturnProjectile(Projectile* projectile);
  void ReleaseEveryActiveProjectile();
  void HandleProjectileImpact(const WeaponHitInfo& hit);
  void RecallToPool(Projectile& projectile);

  std::array<Engine::RayHit, AimHitBufferSize> aimHitResults{};
  // Capped at the settings' maximum, so cycling shots never touches the heap.
  IdlePool<Projectile> projectilePool;
  Engine::Ref<Engine::SceneObject> projectilePoolRoot;
  float nextAllowedShotTime = 0.0f;
  float reloadStartedTime = 0.0f;
  float reloadCompleteTime = 0.0f;
  float nextEmptyFeedbackTime = 0.0f;
  float currentSpreadDegrees = 0.0f;
  bool triggerHeld = false;
  bool configured = false;
  int bulletsInMagazine = 0;
  int reserveBullets = 0;
  int shotsFired = 0;
  int shotsHit = 0;
  bool isReloading = false;
};

}  // namespace Harrowmark
