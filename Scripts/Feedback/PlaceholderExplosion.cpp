#include "Scripts/Feedback/PlaceholderExplosion.h"

#include <algorithm>

#include "Engine/Core/Time.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Feedback/ViewSize.h"

namespace Harrowmark {

namespace {

constexpr float MinimumLifetime = 0.05f;

Engine::Vec3 Uniform(float s) { return {s, s, s}; }

}  // namespace

void PlaceholderExplosion::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "lifetime", lifetime, Engine::Min(MinimumLifetime));
  Engine::Field(v, "explosionRenderer", explosionRenderer);
  Engine::Field(v, "fireball", fireball);
  Engine::Field(v, "smoke", smoke);
  Engine::Field(v, "fireballSeconds", fireballSeconds, Engine::Min(0));
  Engine::Field(v, "smokeSeconds", smokeSeconds, Engine::Min(0));
  Engine::Field(v, "fireballSizePerSize", fireballSizePerSize, Engine::Min(0));
  Engine::Field(v, "minimumViewFraction", minimumViewFraction, Engine::Min(0));
  Engine::Field(v, "smokeRiseSpeed", smokeRiseSpeed);
  Engine::RunTimeState(v, "targetScale", targetScale);
  Engine::RunTimeState(v, "startedAt", startedAt);
}

void PlaceholderExplosion::OnCreate() {
  explosionRenderer = GetComponent<Engine::MeshRenderer>();
  // An explosion nobody plays still grows to its authored size and goes, instead of
  // lingering in the scene.
  targetScale = Object().LocalScale();
  startedAt = Time().GameTime();
}

void PlaceholderExplosion::Play(Engine::Vec3 position, Engine::Rgba colour, float size) {
  Object().SetPosition(position);
  Object().SetLocalScale(Uniform(StartScale));
  targetScale = Uniform(std::max(size, MinimumSize));
  startedAt = Time().GameTime();
  fireballSize = std::max(std::max(size, MinimumSize) * fireballSizePerSize,
                          minimumViewFraction * ViewHeightAt(GetScene(), position));
  if (explosionRenderer) explosionRenderer->SetEnabled(true);
  // Both names, so that either kind of material shows the colour; the block is this
  // renderer's own, so the shared material stays untouched.
  if (Engine::MeshRenderer* renderer = explosionRenderer.Get()) {
    renderer->SetBlockColor("_BaseColor", colour);
    renderer->SetBlockColor("_Color", colour);
  }
}

void PlaceholderExplosion::OnFrame() {
  // A lifetime below the minimum (set in code) would divide by zero or flash past.
  const float elapsed = Time().GameTime() - startedAt;
  float t = elapsed / std::max(lifetime, MinimumLifetime);
  t = std::clamp(t, 0.0f, 1.0f);
  Object().SetLocalScale(Uniform(StartScale) + (targetScale - Uniform(StartScale)) * t);
  ShowParts(elapsed);
  if (t < 1.0f) return;
  // The shape has grown; the fireball and the smoke may still be playing.
  if (elapsed < PartsDuration()) {
    if (Engine::MeshRenderer* renderer = explosionRenderer.Get()) renderer->SetEnabled(false);
    return;
  }
  if (finished) {
    Object().SetActive(false);
    finished(*this);
  } else {
    GetScene().Destroy(Object());
  }
}

float PlaceholderExplosion::PartsDuration() const {
  const float fireballEnd = fireball ? fireballSeconds : 0.0f;
  const float smokeEnd = smoke ? fireballSeconds * 0.3f + smokeSeconds : 0.0f;
  return std::max(fireballEnd, smokeEnd);
}

float PlaceholderExplosion::Duration() const {
  return std::max(std::max(lifetime, MinimumLifetime), PartsDuration());
}

// The fireball bursts to its size in the first fifth of its time and shrinks to a third; the
// smoke starts as the fireball peaks, rising and swelling to twice its size as it thins out.
void PlaceholderExplosion::ShowParts(float elapsed) {
  if (Engine::SceneObject* ball = fireball.Get()) {
    const float u = fireballSeconds > 0.0f ? elapsed / fireballSeconds : 1.0f;
    const float grow = std::clamp(u * 5.0f, 0.0f, 1.0f);
    const float shrink = 1.0f - (2.0f / 3.0f) * std::clamp((u - 0.2f) / 0.8f, 0.0f, 1.0f);
    PlaceChild(*ball, Engine::Vec3::Zero(), fireballSize * grow * shrink, u < 1.0f);
  }
  if (Engine::SceneObject* cloud = smoke.Get()) {
    const float since = elapsed - fireballSeconds * 0.3f;
    const float v = smokeSeconds > 0.0f ? since / smokeSeconds : 1.0f;
    const float rise = smokeRiseSpeed * std::max(0.0f, since) + 0.3f * fireballSize;
    PlaceChild(*cloud, {0.0f, rise, 0.0f}, fireballSize * (0.8f + 1.2f * std::clamp(v, 0.0f, 1.0f)),
               since >= 0.0f && v < 1.0f);
    // Kept, not looked up each frame; the smoke part may be swapped in code.
    if (!smokeRenderer || &smokeRenderer->Object() != cloud)
      smokeRenderer = cloud->GetComponent<Engine::MeshRenderer>();
    if (Engine::MeshRenderer* renderer = smokeRenderer.Get()) {
      Engine::Rgba colour = renderer->materialColor;
      colour.a *= 1.0f - std::clamp(v, 0.0f, 1.0f);
      renderer->SetBlockColor("_BaseColor", colour);
      renderer->SetBlockColor("_Color", colour);
    }
  }
}

// The parts are children of the growing shape: their placement undoes its scale.
void PlaceholderExplosion::PlaceChild(Engine::SceneObject& child, Engine::Vec3 worldOffset, float worldSize, bool shown) {
  if (child.ActiveSelf() != shown) child.SetActive(shown);
  if (!shown) return;
  const float parentScale = std::max(Object().LocalScale().x, 1e-4f);
  child.SetLocalPosition(worldOffset / parentScale);
  child.SetLocalScale(Uniform(std::max(worldSize, 0.0f) / parentScale));
}

}  // namespace Harrowmark
