#include "Scripts/Feedback/PlaceholderExplosion.h"

#include <algorithm>

#include "Engine/Core/Time.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/SceneObject.h"

namespace Harrowmark {

namespace {

constexpr float MinimumLifetime = 0.05f;

Engine::Vec3 Uniform(float s) { return {s, s, s}; }

}  // namespace

void PlaceholderExplosion::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "lifetime", lifetime, Engine::Min(MinimumLifetime));
  Engine::Field(v, "explosionRenderer", explosionRenderer);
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
  // Both names, so that either kind of material shows the colour; the block is this
  // renderer's own, so the shared material stays untouched.
  if (Engine::MeshRenderer* renderer = explosionRenderer.Get()) {
    renderer->SetBlockColor("_BaseColor", colour);
    renderer->SetBlockColor("_Color", colour);
  }
}

void PlaceholderExplosion::OnFrame() {
  // A lifetime below the minimum (set in code) would divide by zero or flash past.
  float t = (Time().GameTime() - startedAt) / std::max(lifetime, MinimumLifetime);
  t = std::clamp(t, 0.0f, 1.0f);
  Object().SetLocalScale(Uniform(StartScale) + (targetScale - Uniform(StartScale)) * t);
  if (t < 1.0f) return;
  if (finished) {
    Object().SetActive(false);
    finished(*this);
  } else {
    GetScene().Destroy(Object());
  }
}

}  // namespace Harrowmark
