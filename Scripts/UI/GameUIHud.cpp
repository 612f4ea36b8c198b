/*
 * Keeps the heads-up display current by polling. The frame callback moves the threat arrows, then,
 * once the refresh interval has passed, pulls numbers from the game manager, the player base and
 * the weapon. Each text goes through one shared buffer and a record of the numbers last written,
 * so an unchanged readout costs a comparison. Bars, button states and the crosshair's scale have
 * no such record and are set on every refresh.
 */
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

// Rounding up keeps a sliver visible: 0.2 health reads 1, not 0. Infinity and NaN become 0 first,
// since casting them to int is undefined.
int RoundedUp(float value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::ceil(value));
}

// A maximum of zero or less gives an empty bar instead of a division by zero.
float FillOf(float current, float maximum) { return maximum > 0.0f ? current / maximum : 0.0f; }

}  // namespace

// ---- Heads-up display -----------------------------------------------------------------------

void GameUI::OnFrame() {
  if (!gameManager) return;
  // Ahead of the interval check, so the arrows follow the view on every frame and not ten times a
  // second.
  UpdateThreatArrows();
  float now = Time().RealTime();
  if (now < nextInformationRefreshTime) return;
  // Counted from now, not from the missed deadline: a refresh due at 10.0 that runs at 10.4 sets
  // the next to 10.5, with no burst to catch up.
  nextInformationRefreshTime = now + InformationRefreshInterval;
  RefreshGameInformation();
}

void GameUI::RefreshGameInformation() {
  GameManager* manager = gameManager.Get();
  if (!manager) return;
  PlayerBase* base = manager->PlayerBase();
  WeaponController* weapon = manager->Weapon();
  // Writes `label` through `format` when it is another label or shows other numbers than
  // when it was last written.
  auto show = [this](const Engine::Ref<Engine::TextLabel>& label, Readout readout, long long first, long long second,
                     long long third, auto&& format) {
    Engine::TextLabel* target = label.Get();
    if (!target) return;
    ShownNumbers& shown = shownNumbers[readout];
    // The label is part of the key, so a replaced label is written even when the numbers match. It
    // starts null, which makes the first write happen even for zeros.
    if (shown.label == target && shown.first == first && shown.second == second && shown.third == third) return;
    shown = {target, first, second, third};
    format();
    target->SetText(formatBuffer);
  };

  const int phase = manager->CurrentPhase();
  show(phaseText, PhaseReadout, phase, 0, 0, [&] { Engine::FormatTo(formatBuffer, "PHASE {0}", phase); });
  const int wave = manager->CurrentWave();
  show(waveText, WaveReadout, wave, 0, 0, [&] { Engine::FormatTo(formatBuffer, "WAVE {0}", wave); });
  const int score = manager->Score();
  show(scoreText, ScoreReadout, score, 0, 0, [&] { Engine::FormatTo(formatBuffer, "SCORE {0}", score); });
  const int remaining = manager->EnemiesRemaining();
  show(enemyCountText, TargetsReadout, remaining, 0, 0,
       [&] { Engine::FormatTo(formatBuffer, "TARGETS {0}", remaining); });
  const float survived = manager->SurvivalTime();
  // Keyed on whole seconds, so the text is rebuilt once a second although the time changes
  // constantly.
  show(timeText, TimeReadout, ShownSeconds(survived), 0, 0, [&] { FormatTime(survived, formatBuffer); });
  if (weapon && weapon->IsReloading()) {
    // The leading 1 or 0 tells the two texts of this label apart: without it, 0% and an empty
    // magazine with no reserve would both be 0, 0, 0 and the old text would stay.
    const int percent = Engine::RoundToIntHalfToEven(weapon->ReloadProgress() * 100.0f);
    show(bulletText, BulletsReadout, 1, percent, 0,
         [&] { Engine::FormatTo(formatBuffer, "RELOADING {0}%", percent); });
  } else {
    const int magazine = weapon ? weapon->BulletsInMagazine() : 0;
    const int reserve = weapon ? weapon->ReserveBullets() : 0;
    show(bulletText, BulletsReadout, 0, magazine, reserve,
         [&] { Engine::FormatTo(formatBuffer, "BULLETS {0} / {1}", magazine, reserve); });
  }
  float armor = base ? base->CurrentArmor() : 0.0f;
  float health = base ? base->CurrentHealth() : 0.0f;
  const int shownArmor = RoundedUp(armor);
  show(armorText, ArmorReadout, shownArmor, 0, 0, [&] { Engine::FormatTo(formatBuffer, "ARMOR {0}", shownArmor); });
  const int shownHealth = RoundedUp(health);
  show(healthText, HealthReadout, shownHealth, 0, 0,
       [&] { Engine::FormatTo(formatBuffer, "HEALTH {0}", shownHealth); });
  const int charges = manager->AreaBlastCharges();
  show(areaBlastText, AreaBlastReadout, charges, 0, 0,
       [&] { Engine::FormatTo(formatBuffer, "AREA BLAST  {0}", charges); });
  // The bar takes the exact value while the label is rounded up: 0.4 of 100 reads 1 beside a fill
  // of 0.004.
  if (armorFill) armorFill->SetFillAmount(base ? FillOf(armor, base->MaximumArmor()) : 0.0f);
  if (healthFill) healthFill->SetFillAmount(base ? FillOf(health, base->MaximumHealth()) : 0.0f);
  bool playing = manager->State() == GameState::Playing;
  if (areaBlastButton) areaBlastButton->SetInteractable(playing && manager->AreaBlastCharges() > 0);
  if (reloadButton) reloadButton->SetInteractable(playing && weapon && weapon->CanReload());
  if (crosshairText) {
    float spread = weapon ? weapon->SpreadAmount() : 0.0f;
    spread = std::isnan(spread) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, spread));
    // Blends linearly: with the default scales 1 and 1.65, a spread of 0.5 gives 1.325.
    SetUniformScale(*crosshairText, restingCrosshairScale + (maximumCrosshairScale - restingCrosshairScale) * spread);
  }
}

}  // namespace Harrowmark
