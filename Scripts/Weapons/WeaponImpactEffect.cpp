/*
 * Shows one impact as a coloured mark that changes size over a short life and then gives itself
 * up. Play sets place, size and colour and stores the callback; OnFrame counts down and rescales
 * until Finish hands the marker to that callback, or destroys its object when there is none.
 * StopImmediately ends a run without notifying anyone.
 */
#include "Scripts/Weapons/WeaponImpactEffect.h"

#include <algorithm>

#include "Engine/Core/Time.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Math/Quat.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Feedback/ViewSize.h"

namespace Harrowmark {

void WeaponImpactEffect::OnCreate() {
  effectRenderer = Object().GetComponentInChildren<Engine::MeshRenderer>(true);
}

void WeaponImpactEffect::Play(const WeaponHitInfo& hit, const FinishedCallback& finishedCallback) {
  returnToPool = finishedCallback;
  playing = true;
  // OnFrame divides by this same floored value, so progress starts at 0 even when lifetime lies
  // below the floor.
  remainingLifetime = std::max(lifetime, MinimumLifetime);

  Engine::SceneObject& object = Object();
  // The offset along the normal lifts the mark off the surface it lies on.
  object.SetPositionAndRotation(hit.Point() + hit.Normal() * SurfaceOffset,
                                Engine::Quat::LookRotation(hit.Normal(), Engine::Vec3::Up()));
  // Measured once per impact and kept for the whole run. With a fraction of 0.02 and a view height
  // of 10 the floor is 0.2, so a startingSize of 0.1 is shown at 0.2.
  sizeFloor = minimumViewFraction > 0.0f ? minimumViewFraction * ViewHeightAt(GetScene(), hit.Point()) : 0.0f;
  object.SetLocalScale(Engine::Vec3::One() * std::max(startingSize, sizeFloor));

  const Engine::Collider* struck = hit.Collider();
  // An empty tag switches the water colour off, and a collider that is already gone counts as no
  // water.
  const bool water = !waterSurfaceTag.empty() && struck && struck->Object().Tag() == waterSurfaceTag;
  // The first match wins: defeat outranks a plain hit, and a hit outranks water.
  const Engine::Rgba colour = hit.TargetWasDefeated()     ? defeatedEnemyColour
                              : hit.HitDamageableTarget() ? enemyHitColour
                              : water                     ? waterHitColour
                                                          : surfaceHitColour;
  // Through the renderer's own colour block, so no material is copied per marker.
  if (Engine::MeshRenderer* renderer = effectRenderer.Get()) {
    renderer->SetBlockColor(BaseColourProperty, colour);
    renderer->SetBlockColor(ColourProperty, colour);
  }
  // Activated last, so the mark appears with its new place, size and colour.
  object.SetActive(true);
}

void WeaponImpactEffect::OnFrame() {
  if (!playing) return;
  remainingLifetime -= Time().DeltaTime();
  const float total = std::max(lifetime, MinimumLifetime);
  const float t = 1.0f - std::clamp(remainingLifetime / total, 0.0f, 1.0f);
  // Sizes 0.1 to 0.3 over a lifetime of 0.5 give t = 0.5 and size 0.2 after 0.25. A smaller
  // endingSize makes the mark shrink, but not below sizeFloor.
  Object().SetLocalScale(Engine::Vec3::One() * std::max(sizeFloor, startingSize + (endingSize - startingSize) * t));
  if (remainingLifetime <= 0.0f) Finish();
}

void WeaponImpactEffect::Finish() {
  // Moved out and cleared before the call, so if the callback leads to a new Play, nothing here
  // wipes that run's state afterwards.
  FinishedCallback callback = std::move(returnToPool);
  playing = false;
  returnToPool = nullptr;
  if (callback) callback(*this);
  else GetScene().Destroy(Object());
}

void WeaponImpactEffect::StopImmediately() {
  playing = false;
  returnToPool = nullptr;
  // Hidden here because no callback will do it.
  Object().SetActive(false);
}

void WeaponImpactEffect::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  using Engine::Min;
  Field(v, "lifetime", lifetime, Min(0.01));
  Field(v, "startingSize", startingSize, Min(0.01));
  Field(v, "endingSize", endingSize, Min(0));
  Field(v, "minimumViewFraction", minimumViewFraction, Min(0));
  Field(v, "surfaceHitColour", surfaceHitColour);
  Field(v, "enemyHitColour", enemyHitColour);
  Field(v, "defeatedEnemyColour", defeatedEnemyColour);
  Field(v, "waterSurfaceTag", waterSurfaceTag);
  Field(v, "waterHitColour", waterHitColour);
  Engine::ReadOnly(v, "playing", playing);
  Engine::ReadOnly(v, "remainingLifetime", remainingLifetime);
}

}  // namespace Harrowmark
