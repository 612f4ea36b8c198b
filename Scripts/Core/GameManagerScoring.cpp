/*
 * Settles what an enemy's departure from the field is worth. A report first takes the enemy out of
 * activeEnemies, and only a successful removal leads on to the counters, events and messages. A
 * defeat updates kills, streak, score and streak bonuses before listeners hear of it, and the
 * unit's own supplies come last. The area blast keeps no score itself and relies on the defeat
 * reports.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "Engine/Core/Format.h"
#include "Engine/Core/Time.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Quat.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Audio/AudioDirector.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Feedback/CameraShake.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/UI/GameUI.h"
#include "Scripts/Weapons/WeaponController.h"

// Defeats, escapes, score with its streak, rewards and the area blast.
namespace Harrowmark {

namespace {

constexpr float StreakWindowSeconds = 5.0f;  // inclusive
constexpr float StreakStep = 0.1f;
constexpr float StreakBonusCap = 0.75f;
constexpr int AmmunitionBonusEvery = 5;
constexpr int AmmunitionBonusBullets = 25;
constexpr int AreaBlastBonusEvery = 10;
constexpr float AreaBlastShakeStrength = 0.42f;
constexpr float AreaBlastShakeDuration = 0.3f;

}  // namespace

// A null argument would match an entry whose object has gone, so both callers test for null first.
bool GameManager::RemoveActiveEnemy(EnemyUnit* enemy) {
  auto found = std::find_if(activeEnemies.begin(), activeEnemies.end(),
                            [enemy](const Engine::Ref<EnemyUnit>& active) { return active.Get() == enemy; });
  if (found == activeEnemies.end()) return false;
  activeEnemies.erase(found);
  return true;
}

void GameManager::RegisterEnemyDefeated(EnemyUnit* enemy) {
  // Removal comes before the state test, so a defeat outside Playing still clears the enemy from
  // the list.
  if (!enemy || !RemoveActiveEnemy(enemy) || state != GameState::Playing) return;
  ++kills;

  float now = Time().GameTime();
  // The initial time of minus infinity makes the first gap infinite, so the streak starts at 1.
  defeatStreak = now - lastEnemyDefeatTime <= StreakWindowSeconds ? defeatStreak + 1 : 1;
  lastEnemyDefeatTime = now;

  // The fourth kill in a streak pays 1.3 times the reward; from the ninth on, 0.8 is capped to
  // 0.75.
  float multiplier = 1.0f + std::min(StreakBonusCap, StreakStep * static_cast<float>(defeatStreak - 1));
  // At the cap a reward of 30 gives 52.5, which rounds to the even 52.
  int scoreGained = Engine::RoundToIntHalfToEven(multiplier * static_cast<float>(enemy->ScoreReward()));
  score = Engine::SaturatingAdd(score, scoreGained);

  // A streak of 5 brings bullets only, a streak of 10 both bullets and a blast charge.
  int bulletBonus = defeatStreak % AmmunitionBonusEvery == 0 ? AmmunitionBonusBullets : 0;
  if (weaponController) weaponController->AddReserveBullets(bulletBonus);
  bool blastBonus = defeatStreak % AreaBlastBonusEvery == 0;
  if (blastBonus) areaBlastCharges = Engine::SaturatingAdd(areaBlastCharges, 1);
  // Handlers see the new totals, but must leave the enemy alive: its settings are read below.
  EnemyDefeated.Raise(*enemy);

  const EnemyUnitSettings* settings = enemy->UnitSettings().get();
  if (gameUI) {
    std::string_view name = settings ? std::string_view(settings->displayName) : DefeatedTargetName;
    gameUI->ShowEnemyDefeated(name, scoreGained, defeatStreak, bulletBonus, blastBonus ? 1 : 0);
  }

  if (!settings || (settings->bulletReward <= 0 && settings->armorReward <= 0.0f && settings->healthReward <= 0.0f))
    return;
  if (weaponController) weaponController->AddReserveBullets(settings->bulletReward);
  if (playerBase) {
    playerBase->RestoreArmor(settings->armorReward);
    playerBase->RestoreHealth(settings->healthReward);
  }
  if (gameUI) gameUI->ShowSupplyReward(settings->bulletReward, settings->armorReward, settings->healthReward);
}

// There is no state test here, so an escape is raised even outside Playing.
void GameManager::RegisterEnemyEscaped(EnemyUnit* enemy) {
  // No kill, no score, no penalty; the streak neither breaks nor grows.
  if (enemy && RemoveActiveEnemy(enemy)) EnemyEscaped.Raise(*enemy);
}

// Draws on the same explosion pool as heavy shots.
void GameManager::PlayEnemyDestruction(Engine::Vec3 position, const EnemyUnitSettings* settings) {
  if (!settings) return;
  PlayHeavyImpact(position, settings->unitColour, settings->defeatExplosionSize);
  if (cameraShake) cameraShake->Play(settings->defeatCameraShakeStrength, settings->defeatCameraShakeDuration);
}

void GameManager::UseAreaBlast() {
  if (state != GameState::Playing || areaBlastCharges <= 0) return;
  // The charge is spent even on an empty field.
  --areaBlastCharges;
  AudioDirector::PlaySlotFlat(GetWorld(), &GameAudioSettings::areaBlast);
  // Defeats report back into activeEnemies while the blast runs, so it walks a copy; each of
  // them is counted and scored like any kill, all inside one streak window.
  float damage = balanceSettings ? balanceSettings->AreaBlastDamage() : 0.0f;
  std::vector<Engine::Ref<EnemyUnit>> targets(activeEnemies);
  for (const Engine::Ref<EnemyUnit>& enemy : targets) {
    // A target whose object goes during the blast reads as null and is skipped.
    if (EnemyUnit* unit = enemy.Get()) unit->TakeDamage(damage);
  }
  if (cameraShake) cameraShake->Play(AreaBlastShakeStrength, AreaBlastShakeDuration);
}

}  // namespace Harrowmark
