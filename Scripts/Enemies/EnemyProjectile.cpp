#include "Scripts/Enemies/EnemyProjectile.h"

#include <algorithm>
#include <utility>

#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Math/Quat.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Player/PlayerBase.h"

namespace Harrowmark {

namespace {

// Points closer than this count as one, so the shot has no direction to fly in.
constexpr float SamePointDistance = 0.00001f;
// Trail widths as parts of the shot's size.
constexpr float TrailStartWidthFactor = 0.75f;
constexpr float TrailEndWidthFactor = 0.08f;

}  // namespace

void EnemyProjectile::OnCreate() {
  projectileRenderer = Object().GetComponentInChildren<Engine::MeshRenderer>(true);
  projectileTrail = GetComponent<Engine::TrailRenderer>();
}

void EnemyProjectile::Launch(Engine::Vec3 origin, PlayerBase* playerTarget,
                             std::shared_ptr<const EnemyUnitSettings> unitSettings, float projectileDamage,
                             BattlefieldSide launchSide, ImpactCallback onImpact, FinishedCallback onFinished) {
  // A shot launched before its object was ever active has not looked for its parts yet.
  if (!IsCreated()) OnCreate();
  ++flights;
  target = playerTarget;
  settings = std::move(unitSettings);
  sourceSide = launchSide;
  impactCallback = std::move(onImpact);
  returnCallback = std::move(onFinished);
  damage = std::max(0.0f, projectileDamage);
  remainingLifetime = std::max(MinimumLifetime, settings ? settings->projectileLifetime : 0.0f);

  // The error disc stands upright in the base's own right-up plane.
  const Engine::Vec2 c = GetWorld().GetRandom().InsideUnitCircle();
  const float radius = settings ? settings->aimErrorRadius : 0.0f;
  if (PlayerBase* base = target.Get()) {
    const Engine::SceneObject& baseObject = base->Object();
    intendedImpactPoint = base->AimPosition() + baseObject.Right() * (c.x * radius) + baseObject.Up() * (c.y * radius);
  } else {
    intendedImpactPoint = origin;
  }
  const Engine::Vec3 toImpact = intendedImpactPoint - origin;
  const float distance = toImpact.Length();
  travelDirection = distance < SamePointDistance ? Engine::Vec3::Zero() : toImpact / distance;

  Engine::SceneObject& shot = Object();
  shot.SetPositionAndRotation(origin, Engine::Quat::LookRotation(travelDirection, Engine::Vec3::Up()));
  const float size = settings ? settings->projectileSize : 1.0f;
  shot.SetLocalScale({size, size, size});
  const Engine::Rgba colour = settings ? settings->projectileColour : Engine::Rgba::White();
  ApplyColour(colour);

  launched = true;
  shot.SetActive(true);

  if (Engine::TrailRenderer* trail = projectileTrail.Get()) {
    trail->Clear();
    trail->startWidth = size * TrailStartWidthFactor;
    trail->endWidth = size * TrailEndWidthFactor;
    trail->startColor = colour;
    trail->endColor = {colour.r, colour.g, colour.b, 0.0f};
    trail->emitting = true;
  }
}

void EnemyProjectile::OnFrame() {
  if (!launched || !target || !settings) return;
  const float dt = Time().DeltaTime();
  const float step = settings->projectileSpeed * dt;
  Engine::SceneObject& self = Object();
  const Engine::Vec3 position = self.Position();
  const Engine::Vec3 toImpact = intendedImpactPoint - position;
  // Reached, or carried past by a long frame: the impact is at the point itself.
  if (toImpact.SqrLength() <= step * step || Engine::Dot(toImpact, travelDirection) <= 0.0f) {
    ResolveImpact();
    return;
  }
  self.SetPosition(position + travelDirection * step);
  remainingLifetime -= dt;
  if (remainingLifetime <= 0.0f) Finish();
}

void EnemyProjectile::ResolveImpact() {
  Object().SetPosition(intendedImpactPoint);
  PlayerBase* base = target.Get();
  const float reach = settings->impactRadius + BaseHitMargin;
  const bool hit = base && Engine::Distance(intendedImpactPoint, base->AimPosition()) <= reach;
  if (hit) base->TakeDamage(damage);
  // Taken aside first: the listener may launch this very shot again. That new flight then goes
  // on with its own callbacks, the one that hit ended with the relaunch; only an untouched
  // flight ends here.
  ImpactCallback onImpact = std::move(impactCallback);
  impactCallback = nullptr;
  const std::uint32_t flight = flights;
  if (onImpact) onImpact(this, intendedImpactPoint, hit);
  if (flights != flight) return;
  Finish();
}

void EnemyProjectile::Finish() {
  // A flight already ended (recalled from inside the impact listener, say when the shot ends
  // the game) has nothing left to finish: the pool holds it, and destroying it would leave a
  // dead entry in the idle queue.
  if (!launched) return;
  FinishedCallback onFinished = std::move(returnCallback);
  launched = false;
  impactCallback = nullptr;
  returnCallback = nullptr;
  if (Engine::TrailRenderer* trail = projectileTrail.Get()) trail->emitting = false;
  if (onFinished) {
    onFinished(this);
    return;
  }
  // Nobody takes it back: a shot outside any pool removes itself.
  GetScene().Destroy(Object());
}

void EnemyProjectile::StopAndHide() {
  launched = false;
  target.Reset();
  settings.reset();
  impactCallback = nullptr;
  returnCallback = nullptr;
  if (Engine::TrailRenderer* trail = projectileTrail.Get()) {
    trail->emitting = false;
    trail->Clear();
  }
  Object().SetActive(false);
}

void EnemyProjectile::ApplyColour(Engine::Rgba colour) {
  Engine::MeshRenderer* renderer = projectileRenderer.Get();
  if (!renderer) return;
  renderer->SetBlockColor("_BaseColor", colour);
  renderer->SetBlockColor("_Color", colour);
}

void EnemyProjectile::DescribeFields(Engine::FieldVisitor& v) {
  // Nothing of a shot is authored: everything is run-time state, shown in the dump only.
  if (!v.WantsReadOnly()) return;
  using Engine::Field;
  Field(v, "projectileRenderer", projectileRenderer);
  Field(v, "projectileTrail", projectileTrail);
  Field(v, "target", target);
  Field(v, "travelDirection", travelDirection);
  Field(v, "intendedImpactPoint", intendedImpactPoint);
  Field(v, "damage", damage);
  Field(v, "remainingLifetime", remainingLifetime);
  Field(v, "launched", launched);
  Field(v, "SourceSide", sourceSide);
  // The record is shared with the enemy that fired; the dump names it only.
  Engine::ReadOnly(v, "Settings", settings ? std::string_view(settings->displayName) : std::string_view());
}

}  // namespace Harrowmark
