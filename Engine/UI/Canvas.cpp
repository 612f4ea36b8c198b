#include "Engine/UI/Canvas.h"

#include <cmath>

#include "Engine/Platform/Device.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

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
  return std::fmax(fit, minimumPointsPerUnit * pixelsPerPoint);
}

float Canvas::FitScale() const {
  if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f)) return 1.0f;
  Vec2 screen = ScreenSize();
  float byWidth = screen.x / referenceResolution.x;
  float byHeight = screen.y / referenceResolution.y;
  if (!(byWidth > 0.0f) || !(byHeight > 0.0f)) return 1.0f;
  switch (scaleMode) {
    case CanvasScaleMode::Expand: return std::fmin(byWidth, byHeight);
    case CanvasScaleMode::Shrink: return std::fmax(byWidth, byHeight);
    case CanvasScaleMode::MatchWidthOrHeight: {
      // In log space, so a screen twice as wide and half as high cancels out at 0.5.
      float match = std::fmin(1.0f, std::fmax(0.0f, matchWidthOrHeight));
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

namespace {

void CollectUnder(const SceneObject& object, std::array<Canvas*, MaximumCanvases>& out, int& count) {
  if (!object.ActiveSelf()) return;
  if (Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->Enabled()) {
    if (count < MaximumCanvases) out[static_cast<std::size_t>(count++)] = canvas;
    return;  // everything below belongs to this canvas
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectUnder(*object.Child(i), out, count);
}

}  // namespace

int CollectCanvases(const Scene& scene, std::array<Canvas*, MaximumCanvases>& out) {
  int count = 0;
  for (const auto& root : scene.Roots()) CollectUnder(*root, out, count);
  // Stable insertion sort: equal orders keep scene order.
  for (int i = 1; i < count; ++i) {
    Canvas* c = out[static_cast<std::size_t>(i)];
    int j = i - 1;
    while (j >= 0 && out[static_cast<std::size_t>(j)]->sortingOrder > c->sortingOrder) {
      out[static_cast<std::size_t>(j + 1)] = out[static_cast<std::size_t>(j)];
      --j;
    }
    out[static_cast<std::size_t>(j + 1)] = c;
  }
  return count;
}

}  // namespace Engine
