/*
 * Points the player at enemies that fired recently but are out of view. A fixed set of labels is
 * created once under the heads-up display. Each update then fills them from the first slot on,
 * places and fades them, and hides those left over from the update before. The count of arrows
 * shown links one update to the next: the slots below it are the ones that may be visible.
 */
#include "Scripts/UI/GameUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Core/Format.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/LayoutRect.h"
#include "Engine/UI/Outline.h"
#include "Engine/UI/TextLabel.h"
#include "Scripts/Core/GameManager.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/UI/GameUIWidgets.h"

// Arrows at the edge of the screen toward the shooters the player cannot see.
namespace Harrowmark {

namespace {

constexpr std::string_view LeftArrow = "\u2190";
constexpr std::string_view UpArrow = "\u2191";
constexpr std::string_view RightArrow = "\u2192";
constexpr std::string_view DownArrow = "\u2193";
constexpr Engine::Rgba ArrowOutlineColour{0.0f, 0.0f, 0.0f, 0.9f};

}  // namespace

void GameUI::CreateThreatArrows() {
  Engine::SceneObject* display = headsUpDisplay.Get();
  if (!display) return;
  // Only its font is borrowed, so the arrows match the display. It is looked up before the loop
  // adds labels of its own.
  const auto* firstLabel = display->GetComponentInChildren<Engine::TextLabel>(/*includeInactive=*/true);
  std::string name;
  for (int i = 0; i < MaximumThreatArrows; ++i) {
    Engine::FormatTo(name, "{0} {1}", ThreatArrowName, i);
    Engine::SceneObject& object = GetScene().CreateObject(name, display);
    object.SetLayer(display->Layer());
    auto* layout = object.AddComponent<Engine::LayoutRect>();
    layout->sizeDelta = {80.0f, 80.0f};
    auto* label = object.AddComponent<Engine::TextLabel>();
    if (firstLabel) label->font = firstLabel->font;
    label->fontSize = threatArrowFontSize;
    label->alignment = Engine::TextAlignment::MiddleCenter;
    label->raycastTarget = false;
    auto* outline = object.AddComponent<Engine::Outline>();
    outline->effectColor = ArrowOutlineColour;
    outline->effectDistance = {2.0f, -2.0f};
    outline->useGraphicAlpha = true;
    object.SetActive(false);
    threatArrows[static_cast<std::size_t>(i)] = label;
  }
}

void GameUI::HideThreatArrows() {
  for (const auto& arrow : threatArrows) GameUIWidgets::SetLabelActive(arrow, false);
  threatArrowsShown = 0;
}

// Each frame while playing: the recent shooters out of view, in the order they came, each
// given an arrow where the line from the screen's centre toward it meets the inset edge.
void GameUI::UpdateThreatArrows() {
  GameManager* manager = gameManager.Get();
  // Looked up once and kept, so the frame does not walk the scene for it.
  if (!threatCamera) threatCamera = Engine::Camera::Main(GetScene());
  const Engine::Camera* camera = threatCamera.Get();
  if (!manager || !camera || threatArrowSeconds <= 0.0f || manager->State() != GameState::Playing) {
    // The count keeps the labels from being switched off again on every idle frame.
    if (threatArrowsShown > 0) HideThreatArrows();
    return;
  }
  const float now = Time().GameTime();
  // Distance from the centre to the arrows in viewport units: an inset of 0.1 gives 0.4. The clamp
  // keeps it from falling below 0.05.
  const float reach = 0.5f - std::clamp(threatArrowInset, 0.0f, 0.45f);
  int shown = 0;
  for (const Engine::Ref<EnemyUnit>& held : manager->ActiveEnemies()) {
    if (shown >= MaximumThreatArrows) break;
    const EnemyUnit* enemy = held.Get();
    if (!enemy || enemy->IsDefeated()) continue;
    const float age = now - enemy->LastFiredAt();
    // The negated range also skips a NaN age, and a shot stamped later than now is skipped too.
    if (!(age >= 0.0f && age < threatArrowSeconds)) continue;
    const Engine::Vec3 v = camera->WorldToViewportPoint(enemy->Object().Position());
    const bool inView = v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
    if (inView) continue;
    // Behind the camera the projection mirrors through the centre.
    float dx = v.x - 0.5f, dy = v.y - 0.5f;
    if (v.z <= 0.0f) {
      dx = -dx;
      dy = -dy;
    }
    const float extent = std::max(std::fabs(dx), std::fabs(dy));
    if (!(extent > 1e-6f)) dy = -1.0f;  // straight behind: point down, toward the player's back
    // The longer axis is stretched to the reach. With a reach of 0.4, an enemy at (1.5, 0.7) has
    // dx 1 and dy 0.2, so the scale is 0.4 and the arrow sits at (0.9, 0.58), pointing right.
    const float scale = reach / std::max(std::max(std::fabs(dx), std::fabs(dy)), 1e-6f);
    const Engine::Vec2 at{0.5f + dx * scale, 0.5f + dy * scale};
    Engine::TextLabel* arrow = threatArrows[static_cast<std::size_t>(shown)].Get();
    if (!arrow) continue;
    const bool sideways = std::fabs(dx) >= std::fabs(dy);
    const std::string_view glyph = sideways ? (dx < 0.0f ? LeftArrow : RightArrow) : (dy < 0.0f ? DownArrow : UpArrow);
    if (arrow->Text() != glyph) arrow->SetText(glyph);
    Engine::Rgba colour = threatArrowColour;
    // Fades evenly to nothing: 0.5 s into a 2 s display leaves three quarters of the alpha.
    colour.a *= 1.0f - age / threatArrowSeconds;
    arrow->color = colour;
    if (auto* layout = arrow->GetComponent<Engine::LayoutRect>()) {
      // Equal anchors place the arrow as a fraction of its parent, so no pixel size is needed.
      layout->SetAnchors(at, at);
      layout->anchoredPosition = {0.0f, 0.0f};
    }
    arrow->Object().SetActive(true);
    ++shown;
  }
  // If three were shown and now one is, slots 1 and 2 are hidden.
  for (int i = shown; i < threatArrowsShown; ++i)
    GameUIWidgets::SetLabelActive(threatArrows[static_cast<std::size_t>(i)], false);
  threatArrowsShown = shown;
}

}  // namespace Harrowmark
