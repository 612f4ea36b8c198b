/*
 * Turns the device's safe area from pixels into anchor fractions of the screen. The fit runs once
 * at creation, then again when a frame finds that the area or the screen size differs from the
 * pair last recorded. The fit itself records that pair, so one change leads to one new fit.
 */
#include "Scripts/UI/SafeAreaFitter.h"

#include "Engine/Runtime/World.h"
#include "Engine/UI/LayoutRect.h"

namespace Harrowmark {

void SafeAreaFitter::OnCreate() {
  // The fitter requires a layout rectangle: one is added when the object has none.
  panel = GetComponent<Engine::LayoutRect>();
  if (!panel) panel = Object().AddComponent<Engine::LayoutRect>();
  ApplySafeArea();
}

void SafeAreaFitter::OnFrame() {
  if (!panel) return;
  const Engine::Device& device = GetWorld().GetDevice();
  if (device.SafeArea() == lastSafeArea && ScreenSize{device.ScreenWidth(), device.ScreenHeight()} == lastScreenSize)
    return;
  ApplySafeArea();
}

void SafeAreaFitter::ApplySafeArea() {
  const Engine::Device& device = GetWorld().GetDevice();
  lastSafeArea = device.SafeArea();
  lastScreenSize = {device.ScreenWidth(), device.ScreenHeight()};
  // The device refuses screens under one pixel, so the divisions are safe.
  float width = static_cast<float>(lastScreenSize.width);
  float height = static_cast<float>(lastScreenSize.height);
  const Engine::Rect& area = lastSafeArea;
  // On a 1000 by 2000 screen with a full-width area that starts at y 100 and is 1800 high, the
  // anchors run from (0, 0.05) to (1, 0.95).
  panel->SetAnchors({area.x / width, area.y / height}, {(area.x + area.width) / width, (area.y + area.height) / height});
  // With no offsets the edges lie right on the anchors.
  panel->SetOffsetMin({0.0f, 0.0f});
  panel->SetOffsetMax({0.0f, 0.0f});
}

void SafeAreaFitter::DescribeFields(Engine::FieldVisitor& v) {
  if (!v.WantsReadOnly()) return;
  Engine::ReadOnly(v, "safeAreaX", lastSafeArea.x);
  Engine::ReadOnly(v, "safeAreaY", lastSafeArea.y);
  Engine::ReadOnly(v, "safeAreaWidth", lastSafeArea.width);
  Engine::ReadOnly(v, "safeAreaHeight", lastSafeArea.height);
  Engine::ReadOnly(v, "screenWidth", lastScreenSize.width);
  Engine::ReadOnly(v, "screenHeight", lastScreenSize.height);
}

}  // namespace Harrowmark
