/*
 * Works out how many screen pixels one canvas unit takes, and which canvases are drawn in what
 * order. ScaleFactor starts from FitScale, the ratio of the screen to the reference resolution,
 * and may raise it to the point floor; UnitRect divides the screen by the result. Enabling a
 * canvas puts it in its world's registry list, which CollectCanvases filters and sorts. Nothing is
 * cached, so a changed screen or field shows at the next call.
 */
#include "Engine/UI/Canvas.h"

#include <cmath>

#include "Engine/Platform/Device.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

Vec2 Canvas::ScreenSize() const {
  const Scene* scene = SceneOrNull();
  const Device* device = scene ? scene->Services().device : nullptr;
  if (!device) return referenceResolution;
  return {static_cast<float>(device->ScreenWidth()), static_cast<float>(device->ScreenHeight())};
}

float Canvas::ScaleFactor() const {
  float fit = FitScale();
  if (!(minimumPointsPerUnit > 0.0f)) return fit;
  const Scene* scene = SceneOrNull();
  const Device* device = scene ? scene->Services().device : nullptr;
  float pixelsPerPoint = device ? device->PixelsPerPoint() : 1.0f;
  // With a fit of 0.5, a floor of 0.4 and 3 pixels per point, the scale is 1.2 pixels per unit.
  return std::fmax(fit, minimumPointsPerUnit * pixelsPerPoint);
}

float Canvas::FitScale() const {
  if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f)) return 1.0f;
  Vec2 screen = ScreenSize();
  float byWidth = screen.x / referenceResolution.x;
  float byHeight = screen.y / referenceResolution.y;
  // A screen without width or height gives 1. Past this point both ratios are positive, which log2
  // below and the division in UnitRect depend on.
  if (!(byWidth > 0.0f) || !(byHeight > 0.0f)) return 1.0f;
  switch (scaleMode) {
    case CanvasScaleMode::Expand: return std::fmin(byWidth, byHeight);
    case CanvasScaleMode::Shrink: return std::fmax(byWidth, byHeight);
    case CanvasScaleMode::MatchWidthOrHeight: {
      // In log space, so a screen twice as wide and half as high cancels out at 0.5.
      float match = std::fmin(1.0f, std::fmax(0.0f, matchWidthOrHeight));
      // Ratios of 4 and 1 at 0.5 have the logarithms 2 and 0, whose blend of 1 turns back into a
      // scale of 2.
      return std::exp2(std::log2(byWidth) * (1.0f - match) + std::log2(byHeight) * match);
    }
  }
  return 1.0f;
}

Rect Canvas::UnitRect() const {
  Vec2 screen = ScreenSize();
  float scale = ScaleFactor();
  return {0.0f, 0.0f, screen.x / scale, screen.y / scale};
}

Canvas* Canvas::Of(const SceneObject& object) {
  Canvas* outermost = nullptr;
  // The walk goes on to the top instead of stopping at the first canvas, so the last one assigned
  // is the highest.
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (Canvas* c = o->GetComponent<Canvas>()) outermost = c;
  return outermost;
}

void Canvas::DescribeFields(FieldVisitor& v) {
  Field(v, "referenceResolution", referenceResolution);
  Field(v, "scaleMode", scaleMode);
  Field(v, "matchWidthOrHeight", matchWidthOrHeight, Range(0.0, 1.0));
  Field(v, "minimumPointsPerUnit", minimumPointsPerUnit, Min(0.0));
  Field(v, "sortingOrder", sortingOrder);
  ReadOnly(v, "scaleFactor", ScaleFactor());
}

void Canvas::OnEnabled() { listed.Join(ListOf(*this, &SceneRegistries::canvases), *this); }

void Canvas::OnDisabled() { listed.Leave(); }

namespace {

// A live canvas under another live one belongs to that one: everything below a root canvas is
// laid out in its units.
bool IsRoot(const Canvas& canvas, std::span<Canvas* const> live) {
  // Starts at the parent, because the canvas is in `live` itself and would otherwise rule itself
  // out.
  for (const SceneObject* o = canvas.Object().Parent(); o; o = o->Parent())
    for (const Canvas* other : live)
      if (&other->Object() == o && other->Enabled()) return false;
  return true;
}

bool DrawsBefore(const Canvas& a, const Canvas& b) {
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
  return ComesBefore(a.Object(), b.Object());
}

}  // namespace

int CollectCanvases(const Scene& scene, std::array<Canvas*, MaximumCanvases>& out) {
  const SceneRegistries* registries = scene.Services().registries;
  if (!registries) return 0;
  std::span<Canvas* const> live = registries->canvases.Items();
  int count = 0;
  for (Canvas* canvas : live) {
    if (!canvas->Enabled() || !IsRoot(*canvas, live)) continue;
    // The insertion below writes one place past the last entry, so a full array has to stop here.
    if (count == MaximumCanvases) break;
    // Insertion in drawing order: lower sortingOrder first, equal ones in scene order.
    int j = count++ - 1;
    while (j >= 0 && DrawsBefore(*canvas, *out[static_cast<std::size_t>(j)])) {
      out[static_cast<std::size_t>(j + 1)] = out[static_cast<std::size_t>(j)];
      --j;
    }
    out[static_cast<std::size_t>(j + 1)] = canvas;
  }
  return count;
}

}  // namespace Engine
