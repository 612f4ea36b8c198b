#include "Scripts/Weapons/Projectile.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Math/Quat.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/IDamageable.h"
#include "Scripts/Enemies/EnemyUnit.h"

namespace Harrowmark {

using Engine::Vec3;

namespace {

// Below this horizontal speed a shot goes straight up or down and is turned the general way.
constexpr float MinimumHorizontalSpeed = 1e-3f;

}  // namespace

void Projectile::OnCreate() { projectileTrail = GetComponent<Engine::TrailRenderer>(); }

void Projectile::Launch(const LaunchSettings& settings) {
  // std::max puts NaN on the floor too: a bad record can neither heal nor freeze a shot.
  damage = std::max(0.0f, settings.projectileDamage);
  float length = settings.direction.Length();
  Vec3 direction = length > 0.00001f ? settings.direction / length : Vec3::Zero();
  hitLayers = settings.layers;
  ownerRoot = settings.projectileOwner;
  velocity = direction * std::max(1.0f, settings.speed);
  horizontalSpeed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
  if (horizontalSpeed > MinimumHorizontalSpeed) {
    // Half the heading's angle from its cosine and sine.
    const float cosine = velocity.z / horizontalSpeed;
    const float half = std::sqrt(std::max(0.0f, (1.0f - cosine) * 0.5f));
    heading = {0.0f, velocity.x < 0.0f ? -half : half, 0.0f, std::sqrt(std::max(0.0f, (1.0f + cosine) * 0.5f))};
  }
  gravity = std::max(0.0f, settings.downwardGravity);
  remainingLifetime = std::max(0.1f, settings.lifetime);
  impactCallback = settings.onImpact;
  returnCallback = settings.onFinished;
  launched = true;
  Object().SetActive(true);
  if (Engine::TrailRenderer* trail = projectileTrail.Get()) {
    trail->Clear();
    trail->emitting = true;
  }
}

void Projectile::StopAndHide() {
  launched = false;
  impactCallback = nullptr;
  returnCallback = nullptr;
  if (Engine::TrailRenderer* trail = projectileTrail.Get()) {
    trail->emitting = false;
    trail->Clear();
  }
  Object().SetActive(false);
}

void Projectile::OnFrame() {
  if (!launched) return;
  float dt = Time().DeltaTime();
  Vec3 acceleration{0.0f, -gravity, 0.0f};
  // Exact for constant acceleration, so the path is the same parabola at any frame rate and
  // the swept segment is a chord of it.
  Vec3 displacement = velocity * dt + acceleration * (0.5f * dt * dt);
  float distance = displacement.Length();
  Vec3 direction;
  if (distance > 0.0001f) {
    direction = displacement / distance;
  } else {
    float speed = velocity.Length();
    direction = speed > 0.00001f ? velocity / speed : Vec3::Zero();
  }

  if (const Engine::RayHit* hit = FindNearestHit(direction, distance)) {
    HandleImpact(*hit);
    return;
  }

  Engine::SceneObject& self = Object();
  Vec3 position = self.Position() + displacement;
  velocity += acceleration * dt;
  if (velocity.SqrLength() > 0.01f) {
    self.SetPositionAndRotation(position, Facing());
  } else {
    self.SetPosition(position);
  }
  remainingLifetime -= dt;
  if (remainingLifetime <= 0.0f) Finish();
}

// Turned along its velocity as a look rotation with the world's up would turn it: its heading
// then a pitch, the half angle of the pitch from its cosine (the pitch is within a right angle).
Engine::Quat Projectile::Facing() const {
  if (!(horizontalSpeed > MinimumHorizontalSpeed))
    return Engine::Quat::LookRotation(velocity / velocity.Length(), Vec3::Up());
  const float inverse = 1.0f / std::sqrt(horizontalSpeed * horizontalSpeed + velocity.y * velocity.y);
  const float c = std::sqrt((1.0f + horizontalSpeed * inverse) * 0.5f);
  const float s = -velocity.y * inverse * 0.5f / c;
  return {heading.w * s, heading.y * c, -heading.y * s, heading.w * c};
}

const Engine::RayHit* Projectile::FindNearestHit(Vec3 direction, float distance) {
  int count = GetWorld().GetPhysics().RayCast(Object().Position(), direction, distance, hitResults, hitLayers,
                                              Engine::TriggerMode::Ignore);
  const Engine::SceneObject* shooter = ownerRoot.Get();
  const Engine::RayHit* nearest = nullptr;
  for (int i = 0; i < count; ++i) {
    const Engine::RayHit& hit = hitResults[static_cast<std::size_t>(i)];
    if (!hit.collider) continue;
    const Engine::SceneObject& struck = hit.collider->Object();
    if (shooter && (&struck == shooter || struck.IsChildOf(*shooter))) continue;
    if (!nearest || hit.distance < nearest->distance) nearest = &hit;
  }
  return nearest;
}

void Projectile::HandleImpact(const Engine::RayHit& hit) {
  Engine::Collider* collider = hit.collider;
  auto* target = collider->Object().GetComponentInParent<IDamageable>();
  bool defeated = false;
  if (target) {
    target->TakeDamage(damage);
    // The damage may have ended the game and recalled every shot, this one included.
    if (!launched) return;
    if (auto* enemy = dynamic_cast<EnemyUnit*>(target)) defeated = enemy->IsDefeated();
  }
  WeaponHitInfo info(hit.point, hit.normal, collider, target != nullptr, defeated);
  Object().SetPosition(hit.point);
  // Moved out first: a handler may recall this projectile, which clears the callbacks.
  ImpactCallback onImpact = std::move(impactCallback);
  impactCallback = nullptr;
  if (onImpact) onImpact(info);
  Finish();
}

void Projectile::Finish() {
  // A flight already ended (recalled from inside an impact handler) has nothing left to finish.
  if (!launched) return;
  FinishedCallback onFinished = std::move(returnCallback);
  launched = false;
  impactCallback = nullptr;
  returnCallback = nullptr;
  if (Engine::TrailRenderer* trail = projectileTrail.Get()) trail->emitting = false;
  if (onFinished) {
    onFinished(this);
  } else {
    GetScene().Destroy(Object());
  }
}

void Projectile::DescribeFields(Engine::FieldVisitor& v) {
  // Everything here is the state of a flight.
  using Engine::RunTimeState;
  RunTimeState(v, "projectileTrail", projectileTrail);
  RunTimeState(v, "ownerRoot", ownerRoot);
  RunTimeState(v, "velocity", velocity);
  RunTimeState(v, "hitLayers", hitLayers);
  RunTimeState(v, "damage", damage);
  RunTimeState(v, "gravity", gravity);
  RunTimeState(v, "remainingLifetime", remainingLifetime);
  RunTimeState(v, "launched", launched);
}

}  // namespace Harrowmark
