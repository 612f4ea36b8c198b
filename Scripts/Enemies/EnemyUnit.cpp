/*
 * Runs one enemy from setup to removal. Setup combines the type's record with the phase's
 * multipliers, places the unit at its travel height and opens it to per-frame work. Each frame
 * then moves it to its attack stop, where it faces the base and either fires at intervals or
 * leaves after a delay. Damage darkens the body, and the last hit leads to an explosion at once
 * or, for some aircraft, to a crash that explodes later. The flags for initialized, arrived,
 * defeated and crashing decide which step runs, and the reserved attack position is given back on
 * every way out.
 */
#include "Scripts/Enemies/EnemyUnit.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Quat.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyAttackSlot.h"
#include "Scripts/Enemies/TerrainFollowingMovement.h"
#include "Scripts/Player/PlayerBase.h"

namespace Harrowmark {

namespace {

// A beaten unit darkens toward this colour.
constexpr Engine::Rgba DefeatedColour{0.1f, 0.1f, 0.1f, 1.0f};
// The floor applies to low ground units, whose half height plus padding would come to less.
constexpr float MinimumGroundClearance = 0.25f;
constexpr float MinimumSeaClearance = 0.08f;
// A vessel 1 m high rides 0.18 above the surface; below about 0.44 m the 0.08 minimum takes over.
constexpr float SeaClearancePerHeight = 0.18f;
// A unit turns along its path only when it moved more than 0.1 m in the frame.
constexpr float TurnMovementSqr = 0.01f;
// Squared length of about 0.03 m, below which a flattened movement gives no dependable heading.
constexpr float TurnFacingSqr = 0.001f;
// Squared, so it stands for 0.1 m.
constexpr float FacePlayerSqr = 0.01f;
// Muzzle offsets: up and forward from the unit's centre, in metres and parts of its size.
constexpr float MuzzleMinimumUp = 0.4f;
// A unit 2 m high fires from 0.9 above its centre; below about 0.89 m the 0.4 minimum holds.
constexpr float MuzzleUpPerHeight = 0.45f;
constexpr float MuzzleMinimumForward = 0.35f;
// A unit 4 m long fires from 1.4 ahead of its centre; at 1 m or less the 0.35 minimum holds.
constexpr float MuzzleForwardPerLength = 0.35f;
// An aircraft meets the ground this close above the surface.
constexpr float MinimumCrashGroundHeight = 0.25f;
// At a height of 2 the margin is 0.4; up to 1.25 the 0.25 minimum applies.
constexpr float CrashGroundHeightPerHeight = 0.2f;
// Scores beyond this are held here rather than overflowing the integer.
constexpr float LargestScore = 2147483520.0f;

// Linear in all four channels: t of 0 gives the first colour and 1 the second. The caller keeps t
// within that range.
Engine::Rgba Blend(Engine::Rgba from, Engine::Rgba to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

}  // namespace

// Must run before the unit can move, fire or take damage. It keeps the record it looks up, so
// later calls read the same settings without another lookup.
void EnemyUnit::Configure(GameManager* manager, PlayerBase* target, Engine::AssetRef<GameBalanceSettings> settings,
                          EnemyUnitType selectedType, BattlefieldSide battlefieldSide, Engine::Vec3 selectedAttackStop,
                          EnemyAttackSlot* selectedAttackPosition, std::shared_ptr<const PhaseSettings> phase,
                          float endlessDifficultyMultiplier) {
  gameManager = manager;
  playerBase = target;
  balanceSettings = std::move(settings);
  reservedAttackPosition = selectedAttackPosition;
  unitType = selectedType;
  sourceSide = battlefieldSide;
  unitSettings = balanceSettings ? balanceSettings->GetEnemySettings(selectedType) : nullptr;
  // Every stat below is derived from both records, so without either the unit is logged and
  // switched off before any is computed.
  if (!phase || !unitSettings) {
    Engine::Log::Error(MissingSettingsMessage, this);
    SetEnabled(false);
    return;
  }

  // The endless multiplier grows health and damage only, never speed or score.
  const float endless = std::max(1.0f, endlessDifficultyMultiplier);
  const EnemyUnitSettings& record = *unitSettings;
  // A record of 100 health with a phase multiplier of 1.5, an endless multiplier of 2 and a unit
  // multiplier of 1 gives 300. An endless value below 1 was raised to 1 and cannot weaken the
  // unit.
  maximumHealth = endless * (record.maximumHealth * phase->enemyHealthMultiplier) * healthMultiplier;
  currentHealth = maximumHealth;
  movementSpeed = (record.movementSpeed * phase->enemySpeedMultiplier) * speedMultiplier;
  attackDamage = endless * (record.attackDamage * phase->enemyDamageMultiplier) * damageMultiplier;
  // Rounded half to even in the current (nearest) rounding mode: 137.5 gives 138, 170.5 gives 170.
  const float reward = (phase->scoreMultiplier * static_cast<float>(record.scoreReward)) * rewardMultiplier;
  // The clamp precedes the cast because converting a float outside the integer's range is
  // undefined. A reward of 0.3 rounds to 0 and is then raised to 1, so a defeat is worth at least
  // one point.
  scoreReward = std::max(1, static_cast<int>(std::nearbyint(std::clamp(reward, 0.0f, LargestScore))));

  // Fetched before the placement below, which snaps to the surface through this component and
  // leaves the positions as they are when it is absent.
  terrainMovement = GetComponent<TerrainFollowingMovement>();
  unitCollider = GetComponent<Engine::Collider>();
  attackStop = selectedAttackStop;

  Engine::SceneObject& self = Object();
  switch (record.travelMode) {
    case EnemyTravelMode::Air: {
      const float baseHeight = playerBase ? playerBase->Object().Position().y : 0.0f;
      // Height is measured from the base, not from the ground below: a base at 3 and a travel
      // height of 12 put both ends of the flight at 15, so the path is level.
      attackStop.y = baseHeight + record.travelHeight;
      Engine::Vec3 position = self.Position();
      position.y = attackStop.y;
      self.SetPosition(position);
      break;
    }
    case EnemyTravelMode::Ground:
      if (TerrainFollowingMovement* terrain = terrainMovement.Get()) {
        // The same clearance is used for the start, the stop and each step between, so the unit
        // does not change height on arrival.
        const float clearance = GetGroundClearance();
        self.SetPosition(terrain->SnapToGround(self.Position(), clearance));
        attackStop = terrain->SnapToGround(attackStop, clearance);
      }
      break;
    case EnemyTravelMode::Sea:
      if (TerrainFollowingMovement* terrain = terrainMovement.Get()) {
        const float clearance = std::max(MinimumSeaClearance, record.modelScale.y * SeaClearancePerHeight);
        self.SetPosition(terrain->SnapToGround(self.Position(), clearance));
        attackStop = terrain->SnapToGround(attackStop, clearance);
      }
      break;
  }

  reachedAttackStop = false;
  // No time reaches infinity, so nothing is fired until arrival sets a real time.
  nextShotTime = std::numeric_limits<float>::infinity();
  // Needs the record and the health set above, since it scales the model and tints it by the share
  // of health left.
  ApplyPresentation();
  crashInProgress = false;
  initialized = true;
  defeated = false;
}

// Changes only the asset. The record and stats already taken from the old one stay until the next
// setup.
void EnemyUnit::AssignBalanceSettings(Engine::AssetRef<GameBalanceSettings> settings) {
  balanceSettings = std::move(settings);
}

// Ground stands in until a record has been found.
EnemyTravelMode EnemyUnit::TravelMode() const {
  return unitSettings ? unitSettings->travelMode : EnemyTravelMode::Ground;
}

// Falls back to the enumerator's name before setup, and to an empty view for a value outside the
// enumeration.
std::string_view EnemyUnit::DisplayName() const {
  if (unitSettings) return unitSettings->displayName;
  const auto& names = Engine::EnumNames<EnemyUnitType>::names;
  const auto index = static_cast<std::size_t>(unitType);
  return index < names.size() ? names[index] : std::string_view();
}

EnemyAttackSlot* EnemyUnit::ReservedAttackPosition() const { return reservedAttackPosition.Get(); }

// Half the height because the position is the unit's centre: a unit 2 m high sits 1 m plus the
// padding above the surface. Before setup the object's own scale supplies the height.
float EnemyUnit::GetGroundClearance() const {
  const float height = unitSettings ? unitSettings->modelScale.y : Object().LocalScale().y;
  return std::max(MinimumGroundClearance, height * 0.5f + GroundSurfacePadding);
}

void EnemyUnit::ApplyPresentation() {
  if (unitSettings) Object().SetLocalScale(unitSettings->modelScale);
  // Off, not only not emitting: a trail left on records nothing but still runs every frame.
  if (Engine::TrailRenderer* trail = GetComponent<Engine::TrailRenderer>()) {
    trail->emitting = false;
    trail->Clear();
    trail->SetEnabled(false);
  }
  // Rebuilds the list of body renderers, so it has to come before the loop that clears their
  // overrides and the tint that follows.
  ShowModelOfType();
  for (const auto& held : bodyRenderers)
    if (Engine::MeshRenderer* renderer = held.Get()) renderer->ClearPropertyBlock();
  UpdateDamageColour();
}

// The model of the unit's type is shown and the others hidden; with one, the template's own
// box is hidden too. A ground unit's model stands on the ground: the unit floats its clearance
// of half its height plus the padding above it, so the model sits the padding lower.
void EnemyUnit::ShowModelOfType() {
  Engine::SceneObject& self = Object();
  Engine::MeshRenderer* box = self.GetComponent<Engine::MeshRenderer>();
  Engine::SceneObject* models = self.FindChild(ModelsName);
  Engine::SceneObject* shown = nullptr;
  if (models) {
    const auto& names = Engine::EnumNames<EnemyUnitType>::names;
    const auto index = static_cast<std::size_t>(unitType);
    const std::string_view wanted = index < names.size() ? names[index] : std::string_view();
    for (std::size_t i = 0; i < models->ChildCount(); ++i) {
      Engine::SceneObject* child = models->Child(i);
      // Only the first child with the type's name matches; a second one of that name is hidden
      // like the rest.
      const bool match = !shown && child->Name() == wanted;
      child->SetActive(match);
      if (match) shown = child;
    }
    const float height = unitSettings ? unitSettings->modelScale.y : self.LocalScale().y;
    const bool grounded = unitSettings && unitSettings->travelMode == EnemyTravelMode::Ground && height > 0.0f;
    // The offset is local and gets multiplied by the unit's vertical scale, hence the division: at
    // a height of 2, half the padding locally is the whole padding in the world. The height test
    // also rules out division by zero.
    models->SetLocalPosition({0.0f, grounded ? -GroundSurfacePadding / height : 0.0f, 0.0f});
  }
  if (box) box->SetEnabled(!shown);
  // The box keeps the unit's colour even while hidden, so that it reads as the unit's body.
  bodyRenderers.clear();
  // Without a box the first renderer below the unit takes its place, hidden ones included, and
  // becomes the main renderer.
  if (Engine::MeshRenderer* first = box ? box : self.GetComponentInChildren<Engine::MeshRenderer>(true))
    bodyRenderers.emplace_back(first);
  if (shown) {
    std::vector<Engine::MeshRenderer*> parts;
    shown->GetComponentsInChildren(parts, /*includeInactive=*/true);
    // Parts whose object name starts with the detail prefix are left out and so keep their own
    // colours when the unit is tinted.
    for (Engine::MeshRenderer* part : parts)
      if (!part->Object().Name().starts_with(ModelDetailPrefix)) bodyRenderers.emplace_back(part);
  }
  unitRenderer = bodyRenderers.empty() ? nullptr : bodyRenderers.front().Get();
}

void EnemyUnit::UpdateDamageColour() {
  if (!unitSettings) return;
  // Full health gives 1 and the unit's own colour, none gives 0 and the dark one. At half health a
  // red of 0.9 becomes 0.1 + 0.8 * 0.5 = 0.5. A maximum of zero counts as full, avoiding the
  // division.
  const float t = maximumHealth <= 0.0f ? 1.0f : Engine::Clamp01(currentHealth / maximumHealth);
  const Engine::Rgba colour = Blend(DefeatedColour, unitSettings->unitColour, t);
  for (const auto& held : bodyRenderers) {
    Engine::MeshRenderer* renderer = held.Get();
    if (!renderer) continue;
    // Both property names get the same value, so a material that reads either one shows the tint.
    renderer->SetBlockColor("_BaseColor", colour);
    renderer->SetBlockColor("_Color", colour);
  }
}

void EnemyUnit::OnFirstFrame() {
  // A spawned unit has been set up by now and must not be registered a second time.
  if (initialized) return;
  // Placed in the scene by hand: the game manager adopts it when a phase is running.
  if (GameManager* manager = GetScene().FindComponent<GameManager>()) manager->RegisterPlacedEnemy(this);
}

void EnemyUnit::OnFrame() {
  // A crash runs to its end whatever the game does.
  if (crashInProgress) {
    UpdateAircraftCrash();
    return;
  }
  // Outside the playing state movement and firing both stop, but due times are not shifted; they
  // are compared with game time again once play resumes.
  if (!initialized || defeated) return;
  GameManager* manager = gameManager.Get();
  if (!manager || manager->State() != GameState::Playing) return;
  if (!reachedAttackStop) {
    MoveToAttackStop();
    return;
  }
  FacePlayer();
  const EnemyUnitSettings& record = *unitSettings;
  const float now = Time().GameTime();
  if (record.leavesBattlefieldInsteadOfFiring) {
    // Counted from arrival. Clearing the initialized flag first makes later hits bounce off, so a
    // unit that escapes cannot also be counted as defeated.
    if (now >= reachedStopTime + record.secondsBeforeFiring + LeaveDelayAfterFiringDelay) {
      // Gone for good: never counted as a defeat.
      initialized = false;
      ReleaseAttackPosition();
      manager->RegisterEnemyEscaped(this);
      DestroySelf();
    }
    return;
  }
  if (now >= nextShotTime) {
    // The interval runs from this frame, not from the due time: a shot due at 10.0 but fired at
    // 10.03 with a 2 second interval is followed at 12.03. A long frame thus gives one shot, not a
    // burst.
    nextShotTime = now + record.secondsBetweenShots;
    FireAtBase();
  }
}

// Uses the record and the manager without checks, relying on the frame step that has just tested
// both. The offsets follow the unit's own axes, so the muzzle tilts with an aircraft.
void EnemyUnit::FireAtBase() {
  const Engine::SceneObject& self = Object();
  const Engine::Vec3 scale = unitSettings->modelScale;
  const Engine::Vec3 muzzle = self.Position() + self.Up() * std::max(MuzzleMinimumUp, scale.y * MuzzleUpPerHeight) +
                              self.Forward() * std::max(MuzzleMinimumForward, scale.z * MuzzleForwardPerLength);
  lastFiredAt = Time().GameTime();
  gameManager->FireEnemyProjectile(muzzle, unitSettings, sourceSide, attackDamage);
}

void EnemyUnit::MoveToAttackStop() {
  Engine::SceneObject& self = Object();
  const Engine::Vec3 current = self.Position();
  const float remaining = Engine::Distance(current, attackStop);
  // Snapping to the exact stop ends the approach for good. The first shot, or the leave delay, is
  // timed from this moment.
  if (remaining <= ArrivalDistance) {
    self.SetPosition(attackStop);
    reachedAttackStop = true;
    reachedStopTime = Time().GameTime();
    nextShotTime = reachedStopTime + unitSettings->secondsBeforeFiring;
    FacePlayer();
    return;
  }
  // Capped at the distance left, so a long frame cannot carry the unit past its stop.
  const float step = std::min(movementSpeed * Time().DeltaTime(), remaining);
  const EnemyTravelMode mode = unitSettings->travelMode;
  Engine::Vec3 next;
  if (TerrainFollowingMovement* terrain = terrainMovement.Get())
    next = terrain->GetNextPosition(current, attackStop, step, mode, GetGroundClearance());
  else
    next = Engine::MoveTowards(current, attackStop, step);
  self.SetPosition(next);

  // Small steps keep the heading: a slow unit turns to the base only when it arrives.
  const Engine::Vec3 moved = next - current;
  // At 5 m/s and 60 frames a second a step is about 0.083 m, squared 0.007, so the heading stays.
  if (moved.SqrLength() <= TurnMovementSqr) return;
  Engine::Vec3 facing = moved;
  if (mode != EnemyTravelMode::Air) facing.y = 0.0f;
  // Ground and sea units lose the vertical part first, so a steep step may leave too little to
  // turn by.
  if (facing.SqrLength() > TurnFacingSqr)
    self.SetRotation(Engine::Quat::LookRotation(Engine::Normalized(facing), Engine::Vec3::Up()));
}

void EnemyUnit::FacePlayer() {
  PlayerBase* base = playerBase.Get();
  if (!base || !unitSettings) return;
  Engine::SceneObject& self = Object();
  Engine::Vec3 toBase = base->Object().Position() - self.Position();
  // Aircraft pitch toward the base; ground and sea units only turn about the vertical.
  if (unitSettings->travelMode != EnemyTravelMode::Air) toBase.y = 0.0f;
  // Closer than 0.1 m the direction is meaningless, and normalizing a zero offset would give no
  // valid rotation.
  if (toBase.SqrLength() <= FacePlayerSqr) return;
  // Compared with the rotation read back, so that a turn made by anything else is undone.
  if (hasFaced && toBase == facedOffset && self.Rotation() == facedRotation) return;
  self.SetRotation(Engine::Quat::LookRotation(Engine::Normalized(toBase), Engine::Vec3::Up()));
  facedOffset = toBase;
  // Read back instead of keeping the computed value, since the object may store it slightly
  // differently and the exact comparison above would then never match.
  facedRotation = self.Rotation();
  hasFaced = true;
}

void EnemyUnit::TakeDamage(float amount) {
  // `!(amount > 0)` also turns away a NaN, which would otherwise poison the health.
  if (!initialized || !(amount > 0.0f) || defeated) return;
  // Excess damage is dropped: 10 health and a hit of 25 leave 0, not -15.
  currentHealth = std::max(0.0f, currentHealth - amount);
  UpdateDamageColour();
  if (currentHealth > 0.0f) return;

  // Set before the manager is told, so that a further hit arriving from inside that call is
  // ignored and the defeat counts once.
  defeated = true;
  if (GameManager* manager = gameManager.Get()) manager->RegisterEnemyDefeated(this);
  ReleaseAttackPosition();
  // The position is already free here, so another enemy can take it while the wreck is still
  // falling.
  if (unitSettings->crashesWhenDestroyed && unitSettings->travelMode == EnemyTravelMode::Air) {
    BeginAircraftCrash();
    return;
  }
  PlayDefeatExplosion(Object().Position());
  DestroySelf();
}

// Dropping the reference makes a second call do nothing, which matters because defeat or escape
// and the later destruction both come through here.
void EnemyUnit::ReleaseAttackPosition() {
  if (EnemyAttackSlot* slot = reservedAttackPosition.Get()) slot->Release(this);
  reservedAttackPosition.Reset();
}

void EnemyUnit::BeginAircraftCrash() {
  crashInProgress = true;
  crashStartedAt = Time().GameTime();
  // Fixed from the heading at the moment of defeat. A level aircraft with a forward speed of 10
  // and a fall speed of 4 starts 10 ahead and 4 down per second.
  crashVelocity = Object().Forward() * unitSettings->crashForwardSpeed + Engine::Vec3::Down() * unitSettings->crashFallSpeed;
  // A falling aircraft no longer takes hits or stops shots and ray casts.
  if (Engine::Collider* collider = unitCollider.Get()) collider->SetEnabled(false);
  if (Engine::TrailRenderer* trail = GetComponent<Engine::TrailRenderer>()) {
    trail->Clear();
    trail->emitting = true;
    trail->SetEnabled(true);
  }
  // The handle is kept because the loop has to be stopped when the crash ends.
  crashSound = AudioDirector::PlayFollowing(
      GetWorld(), AudioDirector::Slot(GetWorld(), &GameAudioSettings::aircraftCrashLoop), &Object());
}

void EnemyUnit::UpdateAircraftCrash() {
  Engine::SceneObject& self = Object();
  const float dt = Time().DeltaTime();
  // Velocity is updated before the position, so this frame's gravity already counts in this
  // frame's move.
  crashVelocity += Engine::Vec3::Down() * (CrashAcceleration * dt);
  const Engine::Vec3 next = self.Position() + crashVelocity * dt;
  // Multiplying on the right rolls the aircraft about its own nose axis. The path is unaffected,
  // since the velocity was fixed in world space.
  self.SetRotation(self.Rotation() * Engine::Quat::AngleAxis(CrashRollDegreesPerSecond * dt, Engine::Vec3::Forward()));

  bool hitGround = false;
  Engine::Vec3 impact = next;
  if (TerrainFollowingMovement* terrain = terrainMovement.Get()) {
    Engine::RayHit surface;
    if (terrain->TryFindAnySurface(next, surface)) {
      const float height = unitSettings ? unitSettings->modelScale.y : self.LocalScale().y;
      // Compared by height, not by contact, so an aircraft that passed below the surface within
      // one frame still counts as landed. The explosion is then placed on the surface itself.
      if (next.y <= surface.point.y + std::max(MinimumCrashGroundHeight, height * CrashGroundHeightPerHeight)) {
        hitGround = true;
        impact = surface.point;
      }
    }
  }
  self.SetPosition(next);
  const float duration = unitSettings ? unitSettings->maximumCrashDuration : 0.0f;
  // The time limit ends a fall that meets no surface, and the explosion then happens in mid-air at
  // the current position. Without a record the limit is zero and the crash ends at once.
  if (!hitGround && Time().GameTime() < crashStartedAt + duration) return;
  crashSound.Stop();
  // Must come before the crash flag is cleared, because the flag selects the aircraft impact
  // sound.
  PlayDefeatExplosion(impact);
  crashInProgress = false;
  DestroySelf();
}

void EnemyUnit::PlayDefeatExplosion(Engine::Vec3 position) {
  GameManager* manager = gameManager.Get();
  // A type without a defeat explosion gets neither effect nor sound.
  if (!unitSettings || !unitSettings->explosionOnDefeat || !manager) return;
  manager->PlayEnemyDestruction(position, unitSettings.get());
  // A soldier is no vehicle; an aircraft that fell lands with its own sound.
  if (crashInProgress)
    AudioDirector::PlaySlotAt(GetWorld(), &GameAudioSettings::aircraftCrashImpact, position);
  else if (unitSettings->unitType != EnemyUnitType::Soldier)
    AudioDirector::PlaySlotAt(GetWorld(), &GameAudioSettings::vehicleExplosion, position);
}

void EnemyUnit::DestroySelf() { GetScene().Destroy(Object()); }

// Covers removal from outside, such as the scene going away, where neither defeat nor escape has
// released the position.
void EnemyUnit::OnDestroyed() { ReleaseAttackPosition(); }

void EnemyUnit::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  using Engine::Min;
  Field(v, "unitType", unitType);
  Field(v, "balanceSettings", balanceSettings);
  // Setup multiplies these into the stats, so a value edited later has no effect on a unit already
  // set up.
  Field(v, "healthMultiplier", healthMultiplier, Min(0.1));
  Field(v, "speedMultiplier", speedMultiplier, Min(0.1));
  Field(v, "damageMultiplier", damageMultiplier, Min(0.1));
  Field(v, "rewardMultiplier", rewardMultiplier, Min(0.1));
  // Run-time state: in the dump, never read from a file.
  if (!v.WantsReadOnly()) return;
  Field(v, "gameManager", gameManager);
  Field(v, "playerBase", playerBase);
  // Only the display name is shown, as the record is shared settings data and not the unit's own;
  // it is empty before setup.
  Engine::ReadOnly(v, "unitSettings", unitSettings ? std::string_view(unitSettings->displayName) : std::string_view());
  Field(v, "unitRenderer", unitRenderer);
  Field(v, "unitCollider", unitCollider);
  Field(v, "terrainMovement", terrainMovement);
  Field(v, "sourceSide", sourceSide);
  Field(v, "reservedAttackPosition", reservedAttackPosition);
  Field(v, "attackStop", attackStop);
  Field(v, "maximumHealth", maximumHealth);
  Field(v, "currentHealth", currentHealth);
  Field(v, "movementSpeed", movementSpeed);
  Field(v, "attackDamage", attackDamage);
  Field(v, "nextShotTime", nextShotTime);
  Field(v, "reachedStopTime", reachedStopTime);
  Field(v, "reachedAttackStop", reachedAttackStop);
  Field(v, "initialized", initialized);
  Field(v, "defeated", defeated);
  Field(v, "crashInProgress", crashInProgress);
  Field(v, "lastFiredAt", lastFiredAt);
  Field(v, "crashStartedAt", crashStartedAt);
  Field(v, "crashVelocity", crashVelocity);
  Engine::ReadOnly(v, "ScoreReward", scoreReward);
  Engine::ReadOnly(v, "TravelMode", TravelMode());
  Engine::ReadOnly(v, "DisplayName", DisplayName());
  Engine::ReadOnly(v, "IsDefeated", defeated);
}

}  // namespace Harrowmark
