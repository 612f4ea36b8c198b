#include "Scripts/UI/GameUI.h"

#include <cmath>

#include "Engine/Core/Format.h"
#include "Engine/Core/Time.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/TextLabel.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Player/PlayerBase.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Scripts/UI/GameUIWidgets.h"

namespace Harrowmark {

namespace {

using namespace GameUIWidgets;

int RoundedUp(float value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::ceil(value));
}

float FillOf(float current, float maximum) { return maximum > 0.0f ? current / maximum : 0.0f; }

}  // namespace

// ---- Heads-up display -----------------------------------------------------------------------

void GameUI::OnFrame() {
  if (!gameManager) return;
  UpdateThreatArrows();
  float now = Time().RealTime();
  if (now < nextInformationRefreshTime) return;
  nextInformationRefreshTime = now + InformationRefreshInterval;
  RefreshGameInformation();
}

void GameUI::RefreshGameInformation() {
  GameManager* manager = gameManager.Get();
  if (!manager) return;
  PlayerBase* base = manager->PlayerBase();
  WeaponController* weapon = manager->Weapon();
  auto write = [this](const Engine::Ref<Engine::TextLabel>& label) {
    if (label) label->SetText(formatBuffer);
  };

  Engine::FormatTo(formatBuffer, "PHASE {0}", manager->CurrentPhase());
  write(phaseText);
  Engine::FormatTo(formatBuffer, "WAVE {0}", manager->CurrentWave());
  write(waveText);
  Engine::FormatTo(formatBuffer, "SCORE {0}", manager->Score());
  write(scoreText);
  Engine::FormatTo(formatBuffer, "TARGETS {0}", manager->EnemiesRemaining());
  write(enemyCountText);
  FormatTime(manager->SurvivalTime(), formatBuffer);
  write(timeText);
  if (weapon && weapon->IsReloading())
    Engine::FormatTo(formatBuffer, "RELOADING {0}%", Engine::RoundToIntHalfToEven(weapon->ReloadProgress() * 100.0f));
  else
    Engine::FormatTo(formatBuffer, "BULLETS {0} / {1}", weapon ? weapon->BulletsInMagazine() : 0,
                     weapon ? weapon->ReserveBullets() : 0);
  write(bulletText);
  float armor = base ? base->CurrentArmor() : 0.0f;
  float health = base ? base->CurrentHealth() : 0.0f;
  Engine::FormatTo(formatBuffer, "ARMOR {0}", RoundedUp(armor));
  write(armorText);
  Engine::FormatTo(formatBuffer, "HEALTH {0}", RoundedUp(health));
  write(healthText);
  Engine::FormatTo(formatBuffer, "AREA BLAST  {0}", manager->AreaBlastCharges());
  write(areaBlastText);
  if (armorFill) armorFill->SetFillAmount(base ? FillOf(armor, base->MaximumArmor()) : 0.0f);
  if (healthFill) healthFill->SetFillAmount(base ? FillOf(health, base->MaximumHealth()) : 0.0f);
  bool playing = manager->State() == GameState::Playing;
  if (areaBlastButton) areaBlastButton->SetInteractable(playing && manager->AreaBlastCharges() > 0);
  if (reloadButton) reloadButton->SetInteractable(playing && weapon && weapon->CanReload());
  if (crosshairText) {
    float spread = weapon ? weapon->SpreadAmount() : 0.0f;
    spread = std::isnan(spread) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, spread));
    SetUniformScale(*crosshairText, restingCrosshairScale + (maximumCrosshairScale - restingCrosshairScale) * spread);
  }
}

}  // namespace Harrowmark
