/*
 * Fires the player's weapon from a capped pool of projectiles and keeps its ammunition, spread,
 * reload and hit counts. Configure has to succeed first; until then the trigger, firing, reloading
 * and resetting do nothing. Each frame eases the spread, finishes a due reload and then tries one
 * shot if the trigger is held. A shot aims from its origin at the point under the crosshair,
 * allows for gravity, adds spread and launches a pooled projectile, whose callbacks later count
 * the hit and bring it back. Waits are kept as game-time deadlines, not as counters.
 */
#include "Scripts/Weapons/WeaponController.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Quat.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GamePreferences.h"
#include "Scripts/Player/TurretAimController.h"
#include "Scripts/Weapons/Projectile.h"
#include "Scripts/Weapons/WeaponFeedback.h"
#include "Scripts/Weapons/WeaponImpactEffect.h"

namespace Harrowmark {

using Engine::Vec3;

namespace {

// Used by the getters below while there are no settings.
constexpr float DefaultMaximumSpread = 1.0f;
constexpr float DefaultHitMarkerDuration = 0.1f;
constexpr float DefaultDefeatedMarkerDuration = 0.2f;

}  // namespace

void WeaponController::OnCreate() {
  // Only empty references are filled, so whatever was assigned beforehand wins.
  if (!aimController) aimController = GetComponent<TurretAimController>();
  if (!weaponFeedback) weaponFeedback = GetComponent<WeaponFeedback>();
  if (!aimCamera) aimCamera = Engine::Camera::Main(GetScene());
}

// Without this a trigger held at the moment of disabling would fire again as soon as the weapon is
// enabled.
void WeaponController::OnDisabled() { triggerHeld = false; }

void WeaponController::OnDestroyed() {
  // Shots in flight are scene roots that would call back into this weapon; they go with it.
  Engine::Scene& scene = GetScene();
  // Stopping first clears the callbacks, which hold this weapon, before the object is handed over
  // for destruction.
  projectilePool.RecallAll([&scene](Projectile& projectile) {
    projectile.StopAndHide();
    scene.Destroy(projectile.Object());
  });
}

void WeaponController::Configure(Engine::AssetRef<WeaponSettings> defaultSettings,
                                 Engine::SceneObject* defaultProjectileTemplate,
                                 Engine::SceneObject* defaultMuzzleFlashTemplate,
                                 WeaponImpactEffect* defaultImpactEffectTemplate) {
  // A successful setup is final: later calls change nothing. A failed one leaves the flag unset.
  if (configured) return;
  if (!weaponSettings) weaponSettings = std::move(defaultSettings);
  if (!projectileTemplate) projectileTemplate = defaultProjectileTemplate;
  if (!weaponSettings || !projectileTemplate) {
    Engine::Log::Error(MissingSetupMessage, this);
    SetEnabled(false);
    return;
  }
  if (!weaponFeedback) weaponFeedback = Object().AddComponent<WeaponFeedback>();
  weaponFeedback->Configure(&ShotOrigin(), weaponSettings, defaultMuzzleFlashTemplate, defaultImpactEffectTemplate);
  EnsureProjectilePool();
  // Must be set before the reset, which returns at once on an unconfigured weapon and would leave
  // the magazine unfilled.
  configured = true;
  ResetWeapon();
}

Engine::SceneObject& WeaponController::ShotOrigin() { return muzzlePoint ? *muzzlePoint : Object(); }

// ---- Properties ----

std::string_view WeaponController::WeaponName() const {
  return weaponSettings ? std::string_view(weaponSettings->displayName) : UnnamedWeaponName;
}

float WeaponController::MaximumSpreadDegrees() const {
  return weaponSettings ? weaponSettings->maximumSpreadDegrees : DefaultMaximumSpread;
}

// How far the spread has grown from its start to its maximum, from 0 to 1. With a start of 0.5 and
// a maximum of 2.5, a current spread of 1.5 gives 0.5. Equal limits give 0 and avoid a division by
// zero.
float WeaponController::SpreadAmount() const {
  if (!weaponSettings) return 0.0f;
  float starting = weaponSettings->startingSpreadDegrees;
  float maximum = weaponSettings->maximumSpreadDegrees;
  if (maximum == starting) return 0.0f;
  return Engine::Clamp01((currentSpreadDegrees - starting) / (maximum - starting));
}

float WeaponController::AccuracyPercentage() const {
  // No shots yet counts as 0 rather than dividing by zero; 3 hits from 4 shots give 75. Shots
  // still in flight are already in the divisor, so the figure can rise as they land.
  if (shotsFired <= 0) return 0.0f;
  return static_cast<float>(shotsHit) * 100.0f / static_cast<float>(shotsFired);
}

float WeaponController::HitMarkerDuration() const {
  return weaponSettings ? weaponSettings->hitMarkerDuration : DefaultHitMarkerDuration;
}

float WeaponController::DefeatedMarkerDuration() const {
  return weaponSettings ? weaponSettings->defeatedMarkerDuration : DefaultDefeatedMarkerDuration;
}

bool WeaponController::CanReload() const {
  return configured && weaponSettings && !isReloading && bulletsInMagazine < weaponSettings->magazineSize &&
         reserveBullets > 0;
}

float WeaponController::ReloadProgress() const {
  // A reload of zero length has no span to divide by, so it reports 0.
  if (!isReloading || reloadCompleteTime == reloadStartedTime) return 0.0f;
  return Engine::Clamp01((Time().GameTime() - reloadStartedTime) / (reloadCompleteTime - reloadStartedTime));
}

// ---- Each frame ----

void WeaponController::OnFrame() {
  if (!configured || !weaponSettings) return;
  RecoverSpread(Time().DeltaTime());
  // Comes before the firing attempt, so a trigger pressed during the reload can fire in the very
  // frame the reload ends.
  if (isReloading && Time().GameTime() >= reloadCompleteTime) CompleteReload();
  // One attempt a frame and no catch-up: the interval stretches to whole frames.
  if (triggerHeld) TryFire();
}

void WeaponController::RecoverSpread(float deltaTime) {
  // Stops at the starting spread without passing it. From 2 degrees, at 3 per second over 0.1 s,
  // it falls to 1.7.
  currentSpreadDegrees = Engine::MoveTowards(currentSpreadDegrees, weaponSettings->startingSpreadDegrees,
                                             weaponSettings->spreadRecoveryPerSecond * deltaTime);
}

// ---- Trigger and firing ----

void WeaponController::SetTriggerHeld(bool isHeld) { triggerHeld = isHeld && configured; }

// Gives true only when a projectile has left. The checks run from cheapest to costliest in effect:
// nothing is spent until a projectile is in hand.
bool WeaponController::TryFire() {
  if (!configured || !weaponSettings || isReloading) return false;
  float now = Time().GameTime();
  if (now < nextAllowedShotTime) return false;
  if (bulletsInMagazine <= 0) {
    // Leaves nextAllowedShotTime alone, so after a reload the next shot is not held back by
    // attempts on an empty magazine.
    PlayEmptyMagazineReaction();
    return false;
  }
  // Every projectile in flight: the shot waits, using neither a bullet nor the interval.
  Projectile* projectile = GetProjectile();
  if (!projectile) return false;

  Engine::SceneObject& origin = ShotOrigin();
  Vec3 direction = GetBallisticSpreadDirection(origin);
  Engine::SceneObject& shot = projectile->Object();
  // Detached from the pool's root, which hangs under this weapon; otherwise the turning weapon
  // would carry its shots along.
  shot.SetParent(nullptr, true);
  // Placed before Launch, which starts the flight from wherever the projectile stands.
  shot.SetPositionAndRotation(origin.Position(), Engine::Quat::LookRotation(direction, Vec3::Up()));
  const WeaponSettings& settings = *weaponSettings;
  // The owner is the root of the weapon's hierarchy, so the shot passes through every collider of
  // the player's own. Both callbacks capture this weapon, which is why OnDestroyed recalls shots
  // still in flight.
  projectile->Launch({.direction = direction,
                      .projectileDamage = settings.damagePerBullet,
                      .speed = settings.projectileSpeed,
                      .downwardGravity = settings.projectileGravity,
                      .lifetime = settings.projectileLifetime,
                      .layers = settings.projectileHitLayers,
                      .projectileOwner = &Object().Root(),
                      .onImpact = [this](const WeaponHitInfo& hit) { HandleProjectileImpact(hit); },
                      .onFinished = [this](Projectile* finished) { ReturnProjectile(finished); }});

  // Counted from this frame, not from when the shot fell due. With 0.1 s between shots and frames
  // of 0.03 s, the shots leave at 0, 0.12 and 0.24.
  nextAllowedShotTime = now + settings.SecondsBetweenShots();
  --bulletsInMagazine;
  ++shotsFired;
  // The shot left with the spread it had; only the next one feels this growth.
  currentSpreadDegrees = std::min(settings.maximumSpreadDegrees, currentSpreadDegrees + settings.spreadAddedPerShot);
  ApplyRecoil();
  if (weaponFeedback) weaponFeedback->PlayShot();
  AmmunitionChanged.Raise();
  ShotFired.Raise();
  // Comes last, so listeners hear of the shot before the reload it causes. TryReload refuses by
  // itself when the reserve is empty.
  if (bulletsInMagazine <= 0 && AutomaticReloadHolds()) TryReload();
  return true;
}

void WeaponController::PlayEmptyMagazineReaction() {
  float now = Time().GameTime();
  // A held trigger gets here every frame on an empty magazine. The cooldown limits the sound and
  // the event, and the automatic reload attempt below waits with them.
  if (now < nextEmptyFeedbackTime) return;
  nextEmptyFeedbackTime = now + weaponSettings->emptyFeedbackCooldown;
  if (weaponFeedback) weaponFeedback->PlayEmptyMagazine();
  EmptyMagazineTriggered.Raise();
  if (AutomaticReloadHolds()) TryReload();
}

void WeaponController::ApplyRecoil() {
  if (!aimController) return;
  float sideways = weaponSettings->horizontalRecoilDegrees;
  // The sideways kick is drawn evenly to either side, while the vertical one is the same for each
  // shot.
  aimController->ApplyRecoil(weaponSettings->verticalRecoilDegrees, GetWorld().GetRandom().Range(-sideways, sideways),
                             weaponSettings->recoilRecoveryPerSecond);
}

// The settings can force it; otherwise the player's preference decides, read afresh each time.
bool WeaponController::AutomaticReloadHolds() const {
  return weaponSettings->reloadAutomaticallyWhenEmpty || GamePreferences(GetWorld()).AutomaticReload();
}

// ---- Reloading and ammunition ----

bool WeaponController::TryReload() {
  // Refuses a full magazine, an empty reserve and a reload already running, so a second call
  // cannot restart the clock.
  if (!CanReload()) return false;
  // Starting a reload lets go of the trigger; firing waits for the next press.
  triggerHeld = false;
  isReloading = true;
  reloadStartedTime = Time().GameTime();
  reloadCompleteTime = reloadStartedTime + weaponSettings->reloadDuration;
  if (weaponFeedback) weaponFeedback->PlayReloadStarted();
  AmmunitionChanged.Raise();
  ReloadStarted.Raise();
  return true;
}

void WeaponController::CompleteReload() {
  isReloading = false;
  // Moves what fits or what is left, whichever is less. With a magazine of 30 holding 4, a reserve
  // of 90 gives 26 and drops to 64; a reserve of 20 gives all 20, leaving 24 in the magazine.
  int moved = std::min(weaponSettings->magazineSize - bulletsInMagazine, reserveBullets);
  bulletsInMagazine += moved;
  reserveBullets -= moved;
  if (weaponFeedback) weaponFeedback->PlayReloadCompleted();
  AmmunitionChanged.Raise();
  ReloadCompleted.Raise();
}

void WeaponController::AddReserveBullets(int amount) {
  if (!configured || amount <= 0) return;
  // Stops at the largest int instead of wrapping to a negative reserve.
  reserveBullets = Engine::SaturatingAdd(reserveBullets, amount);
  AmmunitionChanged.Raise();
}

void WeaponController::ResetWeapon() {
  if (!configured || !weaponSettings) return;
  isReloading = false;
  triggerHeld = false;
  shotsFired = 0;
  shotsHit = 0;
  // A deadline of zero has already passed, so the first shot need not wait.
  nextAllowedShotTime = 0.0f;
  bulletsInMagazine = weaponSettings->magazineSize;
  reserveBullets = weaponSettings->startingReserveBullets;
  currentSpreadDegrees = weaponSettings->startingSpreadDegrees;
  nextEmptyFeedbackTime = 0.0f;
  // Recalled shots lose their callbacks, so none of them can add to the hit count that was just
  // cleared.
  ReleaseEveryActiveProjectile();
  if (weaponFeedback) weaponFeedback->ResetFeedback();
  AmmunitionChanged.Raise();
}

void WeaponController::StopFiringAndClearEffects() {
  // Unlike ResetWeapon this refills nothing; it only ends what is in progress.
  if (!configured) return;
  // An abandoned reload moves no bullets; magazine, reserve, spread and counters stay.
  triggerHeld = false;
  isReloading = false;
  ReleaseEveryActiveProjectile();
  if (weaponFeedback) weaponFeedback->ResetFeedback();
  AmmunitionChanged.Raise();
}

// ---- Aiming ----

Vec3 WeaponController::GetCrosshairAimPoint(const Engine::SceneObject& shotOrigin) {
  float maximumDistance = weaponSettings ? weaponSettings->maximumAimDistance : 0.0f;
  // Tried again here in case there was no main camera at creation or the one held has gone.
  if (!aimCamera) aimCamera = Engine::Camera::Main(GetScene());
  // With no camera the shot simply goes along the origin's own forward direction.
  if (!aimCamera) return shotOrigin.Position() + shotOrigin.Forward() * maximumDistance;

  // The ray leaves the camera through the middle of the view, not the muzzle. The shot is then
  // aimed at the point it finds, so both lines meet there although they start apart.
  Engine::Ray ray = aimCamera->ViewportPointToRay({0.5f, 0.5f});
  Engine::LayerSet layers = weaponSettings ? weaponSettings->projectileHitLayers : Engine::LayerSet::Everything();
  // Uses the projectile's layers and ignores triggers as its flight does, so the crosshair does
  // not settle on something a shot would pass through.
  int count = GetWorld().GetPhysics().RayCast(ray.origin, ray.direction, maximumDistance, aimHitResults, layers,
                                              Engine::TriggerMode::Ignore);
  // The player's own base, turret and weapon never stop the crosshair.
  const Engine::SceneObject& ownRoot = Object().Root();
  // The hits are not taken to be in order of distance, so all of them are compared.
  const Engine::RayHit* nearest = nullptr;
  for (int i = 0; i < count; ++i) {
    const Engine::RayHit& hit = aimHitResults[static_cast<std::size_t>(i)];
    if (!hit.collider) continue;
    const Engine::SceneObject* body = hit.transform ? hit.transform : &hit.collider->Object();
    if (body == &ownRoot || body->IsChildOf(ownRoot)) continue;
    if (!nearest || hit.distance < nearest->distance) nearest = &hit;
  }
  // With nothing struck, the aim is a point at full range along the ray.
  return nearest ? nearest->point : ray.GetPoint(maximumDistance);
}

// The launch angle through (x, y) at speed v under gravity g solves
//   tan θ = (v² ± √(v⁴ − g (g x² + 2 y v²))) / (g x);
// the minus root is the flatter arc. A negative discriminant means out of reach.
Vec3 WeaponController::CalculateBallisticDirection(Vec3 origin, Vec3 target, float speed, float gravity) {
  Vec3 delta = target - origin;
  Vec3 horizontal = delta - Vec3::Up() * Dot(delta, Vec3::Up());
  float x = horizontal.Length();
  auto straight = [&delta] {
    float length = delta.Length();
    return length > 0.00001f ? delta / length : Vec3::Zero();
  };
  // Without gravity, or with the target straight above or below, the formula would divide by
  // almost zero, so the straight line is taken.
  if (gravity <= 0.001f || x <= 0.001f) {
    // A target practically at the origin has no direction of its own; forward keeps the result a
    // unit vector.
    if (delta.SqrLength() <= 0.001f) return Vec3::Forward();
    return delta / delta.Length();
  }
  float w = speed * speed;
  float y = delta.y;
  // With speed 20, gravity 10 and a level target 20 away, w is 400 and the discriminant is 160000
  // - 40000 = 120000. Its root is about 346.4, so the tangent is 53.6 / 200 and the angle about 15
  // degrees.
  float discriminant = w * w - gravity * (gravity * x * x + 2.0f * y * w);
  // At 50 away the same shot gives 160000 - 250000, which is out of reach, so it is aimed straight
  // at the target and falls short.
  if (discriminant < 0.0f) return straight();
  float theta = std::atan((w - std::sqrt(discriminant)) / (gravity * x));
  // The horizontal part is scaled to length 1, so cosine and sine together give a unit vector.
  return (horizontal / x) * std::cos(theta) + Vec3::Up() * std::sin(theta);
}

Vec3 WeaponController::GetBallisticSpreadDirection(const Engine::SceneObject& shotOrigin) {
  Vec3 aimPoint = GetCrosshairAimPoint(shotOrigin);
  Vec3 base = CalculateBallisticDirection(shotOrigin.Position(), aimPoint, weaponSettings->projectileSpeed,
                                          weaponSettings->projectileGravity);
  // A point in the unit circle keeps the scatter round; two independent ranges would fill a square
  // and reach further at its corners.
  Engine::Vec2 r = GetWorld().GetRandom().InsideUnitCircle();
  float s = currentSpreadDegrees;
  // A pitch of r.y·s about the shot's right axis, then a yaw of r.x·s about its up axis.
  Engine::Quat spread = Engine::Quat::Euler(r.y * s, r.x * s, 0.0f);
  Engine::Quat look = Engine::Quat::LookRotation(base, Vec3::Up());
  // The spread is applied in the shot's own frame and then turned to the aim. The other order
  // would scatter about the world's axes. With s at 2 and r at (0.5, -0.5), the pitch is -1 degree
  // and the yaw 1.
  return (look * spread) * Vec3::Forward();
}

// ---- The projectile pool ----

void WeaponController::EnsureProjectilePool() {
  if (!projectilePoolRoot) {
    projectilePoolRoot = &GetScene().CreateObject(std::string(ProjectilePoolName), &Object());
  }
  // Every list is sized to the cap once, so no shot, return or recall touches the heap.
  projectilePool.SetCap(static_cast<std::size_t>(std::max(0, weaponSettings->maximumProjectiles)));
  // Prepared ahead so early shots need no instantiation. Creation gives null at the cap, so 20
  // prepared with a maximum of 12 stops at 12.
  while (static_cast<int>(projectilePool.CreatedCount()) < weaponSettings->preparedProjectiles) {
    if (!CreateProjectile()) break;
  }
}

Projectile* WeaponController::CreateProjectile() {
  // Counts projectiles in flight as well as idle ones, so the cap holds for the whole pool.
  if (static_cast<int>(projectilePool.CreatedCount()) >= weaponSettings->maximumProjectiles) return nullptr;
  if (!projectileTemplate || !projectilePoolRoot) return nullptr;
  Engine::Scene& scene = GetScene();
  Engine::SceneObject& copy = scene.Instantiate(*projectileTemplate, projectilePoolRoot.Get());
  copy.SetName(std::string(ProjectileName));
  auto* projectile = copy.GetComponent<Projectile>();
  if (!projectile) {
    Engine::Log::Error(MissingProjectileMessage, &copy);
    // A template without the component yields no projectile, so the copy is removed rather than
    // left in the scene.
    scene.Destroy(copy);
    return nullptr;
  }
  // Hidden before it joins the pool, so an idle projectile is not seen or moving.
  projectile->StopAndHide();
  projectilePool.Add(*projectile);
  return projectile;
}

// Taken projectiles count as in flight from here on.
Projectile* WeaponController::GetProjectile() {
  // The pool grows only when nothing is idle. At the cap this adds nothing.
  if (projectilePool.IdleCount() == 0) CreateProjectile();
  return projectilePool.Take();
}

void WeaponController::ReturnProjectile(Projectile* projectile) {
  if (!projectile) return;
  // Hidden before it is queued, so a projectile given back twice is recalled once.
  if (projectilePool.Return(*projectile)) RecallToPool(*projectile);
}

void WeaponController::ReleaseEveryActiveProjectile() {
  // Goes through the same return path as a finished flight, so each shot is hidden and put back
  // under the pool's root.
  projectilePool.RecallAll([this](Projectile& projectile) { ReturnProjectile(&projectile); });
}

void WeaponController::RecallToPool(Projectile& projectile) {
  projectile.StopAndHide();
  if (projectilePoolRoot) projectile.Object().SetParent(projectilePoolRoot.Get(), true);
}

void WeaponController::HandleProjectileImpact(const WeaponHitInfo& hit) {
  // A projectile reports one impact at most and then finishes, so a shot adds no more than one
  // hit.
  if (hit.HitDamageableTarget()) ++shotsHit;
  if (weaponFeedback) weaponFeedback->PlayImpact(hit);
  ProjectileImpacted.Raise(hit);
}

// ---- Description ----

void WeaponController::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  using Engine::ReadOnly;
  using Engine::RunTimeState;
  Field(v, "muzzlePoint", muzzlePoint);
  Field(v, "weaponSettings", weaponSettings);
  Field(v, "projectileTemplate", projectileTemplate);
  Field(v, "weaponFeedback", weaponFeedback);
  Field(v, "aimController", aimController);
  Field(v, "aimCamera", aimCamera);
  // The queue is shown as the list it holds, oldest first.
  std::vector<Engine::Ref<Projectile>> idle;
  // The lists are copied only for a visitor that wants read-only values; any other is handed empty
  // ones.
  if (v.WantsReadOnly()) idle = projectilePool.IdleList();
  RunTimeState(v, "availableProjectiles", idle);
  std::vector<Engine::Ref<Projectile>> all;
  std::vector<Engine::Ref<Projectile>> inFlight;
  if (v.WantsReadOnly()) {
    all = projectilePool.All();
    const auto inUse = projectilePool.InUse();
    inFlight.assign(inUse.begin(), inUse.end());
  }
  RunTimeState(v, "allProjectiles", all);
  RunTimeState(v, "activeProjectiles", inFlight);
  RunTimeState(v, "projectilePoolRoot", projectilePoolRoot);
  RunTimeState(v, "nextAllowedShotTime", nextAllowedShotTime);
  RunTimeState(v, "reloadStartedTime", reloadStartedTime);
  RunTimeState(v, "reloadCompleteTime", reloadCompleteTime);
  RunTimeState(v, "nextEmptyFeedbackTime", nextEmptyFeedbackTime);
  RunTimeState(v, "currentSpreadDegrees", currentSpreadDegrees);
  RunTimeState(v, "triggerHeld", triggerHeld);
  RunTimeState(v, "configured", configured);
  RunTimeState(v, "BulletsInMagazine", bulletsInMagazine);
  RunTimeState(v, "ReserveBullets", reserveBullets);
  RunTimeState(v, "ShotsFired", shotsFired);
  RunTimeState(v, "ShotsHit", shotsHit);
  RunTimeState(v, "IsReloading", isReloading);
  // From here on the values are worked out by the getters at the moment of the visit and are not
  // stored state.
  ReadOnly(v, "WeaponName", WeaponName());
  ReadOnly(v, "MaximumSpreadDegrees", MaximumSpreadDegrees());
  ReadOnly(v, "SpreadAmount", SpreadAmount());
  ReadOnly(v, "AccuracyPercentage", AccuracyPercentage());
  ReadOnly(v, "HitMarkerDuration", HitMarkerDuration());
  ReadOnly(v, "DefeatedMarkerDuration", DefeatedMarkerDuration());
  ReadOnly(v, "CanReload", CanReload());
  ReadOnly(v, "ReloadProgress", ReloadProgress());
}

}  // namespace Harrowmark
