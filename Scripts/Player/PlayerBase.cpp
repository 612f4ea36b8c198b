/*
 * Spends hits on armour first and health second, and lets health creep back after a quiet spell.
 * TakeDamage stamps the game time of each accepted hit; OnFrame measures the quiet spell from that
 * stamp and feeds a small amount per frame into RestoreHealth. Listeners learn of changes through
 * events raised after the value is stored, so reading the getters from a handler gives the new
 * figures.
 */
#include "Scripts/Player/PlayerBase.h"

#include <algorithm>

#include "Engine/Core/Time.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Audio/AudioDirector.h"

namespace Harrowmark {

namespace {

// A maximum of at least 1 means a reset leaves health above 0, so a new game starts with an
// operational base.
constexpr float MinimumMaximum = 1.0f;

}  // namespace

void PlayerBase::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  using Engine::Min;
  Field(v, "maximumArmor", maximumArmor, Min(MinimumMaximum));
  Field(v, "maximumHealth", maximumHealth, Min(MinimumMaximum));
  Field(v, "healthRegenerationDelay", healthRegenerationDelay, Min(0));
  Field(v, "healthRegenerationPerSecond", healthRegenerationPerSecond, Min(0));
  Field(v, "aimPoint", aimPoint);
  Engine::RunTimeState(v, "lastDamageTime", lastDamageTime);
  Engine::RunTimeState(v, "baseLostEventRaised", baseLostEventRaised);
  Engine::ReadOnly(v, "CurrentArmor", currentArmor);
  Engine::ReadOnly(v, "CurrentHealth", currentHealth);
  Engine::ReadOnly(v, "MaximumArmor", maximumArmor);
  Engine::ReadOnly(v, "MaximumHealth", maximumHealth);
  Engine::ReadOnly(v, "IsOperational", IsOperational());
}

void PlayerBase::OnCreate() {
  // Clamping comes first because the reset copies the maxima into the current values.
  ClampSettings();
  ResetForNewGame();
}

void PlayerBase::ClampSettings() {
  // With the limit as first argument, std::max also turns a NaN into the limit, since comparing
  // with NaN is false; swapped arguments would let the NaN through.
  maximumArmor = std::max(MinimumMaximum, maximumArmor);
  maximumHealth = std::max(MinimumMaximum, maximumHealth);
  healthRegenerationDelay = std::max(0.0f, healthRegenerationDelay);
  healthRegenerationPerSecond = std::max(0.0f, healthRegenerationPerSecond);
}

void PlayerBase::ResetForNewGame() {
  baseLostEventRaised = false;
  currentArmor = maximumArmor;
  currentHealth = maximumHealth;
  lastDamageTime = Time().GameTime();
  // Raised only once all values are reset, so a listener to the first event already sees full
  // health.
  ArmorChanged.Raise(currentArmor, maximumArmor);
  HealthChanged.Raise(currentHealth, maximumHealth);
}

Engine::Vec3 PlayerBase::AimPosition() const {
  const Engine::SceneObject* point = aimPoint.Get();
  return point ? point->Position() : Object().Position();
}

void PlayerBase::TakeDamage(float amount) {
  // A lost base is left alone entirely, its quiet-time clock included. Written so that NaN is
  // refused too; an infinite hit simply takes everything.
  if (!(amount > 0.0f) || currentHealth <= 0.0f) return;
  // Even a hit the armour swallows whole restarts the wait before health regenerates.
  lastDamageTime = Time().GameTime();
  AudioDirector::PlaySlotAt(GetWorld(), &GameAudioSettings::baseHit, Object().Position());
  if (currentArmor > 0.0f) {
    // With 30 armour a hit of 50 absorbs 30, leaves armour at 0 and passes 20 on to health.
    float absorbed = std::min(currentArmor, amount);
    currentArmor -= absorbed;
    amount -= absorbed;
    // Reached only if armour was above 0 before this hit, so the sound plays once per break.
    if (currentArmor <= 0.0f) AudioDirector::PlaySlotAt(GetWorld(), &GameAudioSettings::armorBroken, Object().Position());
    ArmorChanged.Raise(currentArmor, maximumArmor);
  }
  if (amount > 0.0f) {
    currentHealth = std::max(0.0f, currentHealth - amount);
    HealthChanged.Raise(currentHealth, maximumHealth);
  }
  if (currentHealth <= 0.0f && !baseLostEventRaised) {
    // Set before raising: a listener that calls ResetForNewGame clears the flag, and setting it
    // afterwards would undo that and silence the next loss.
    baseLostEventRaised = true;
    BaseLost.Raise();
  }
}

void PlayerBase::RestoreArmor(float amount) {
  if (!(amount > 0.0f)) return;
  // Raised even when already full, so listeners hear about every reward.
  currentArmor = std::min(maximumArmor, currentArmor + amount);
  ArmorChanged.Raise(currentArmor, maximumArmor);
}

void PlayerBase::RestoreHealth(float amount) {
  // Health is never brought back from 0: a lost base stays lost until the next reset.
  if (!(amount > 0.0f) || currentHealth <= 0.0f) return;
  currentHealth = std::min(maximumHealth, currentHealth + amount);
  HealthChanged.Raise(currentHealth, maximumHealth);
}

void PlayerBase::OnFrame() {
  if (currentHealth <= 0.0f || currentHealth >= maximumHealth) return;
  if (Time().GameTime() < lastDamageTime + healthRegenerationDelay) return;
  // At 3 health per second a frame of 0.02 s restores 0.06. A step of 0 is refused by
  // RestoreHealth and raises no event.
  RestoreHealth(healthRegenerationPerSecond * Time().DeltaTime());
}

}  // namespace Harrowmark
