/*
 * Ties a component to its surroundings by following its owner to the scene and on to that scene's
 * services. Either link may be missing: the OrNull lookups then give null, while Object, GetScene
 * and GetWorld assert. Routine calls go to the scene's scheduler, with the component's own address
 * as the key that groups its routines. The helpers at the end accept null pointers.
 */
#include "Engine/Scene/Component.h"

#include "Engine/Core/Assert.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Scene/RoutineScheduler.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

Component::~Component() {
  // Cleared before Release, since the token may not be touched once this component has given up
  // its hold.
  token->alive = false;
  LifeToken::Release(token);
}

void Component::SetEnabled(bool value) {
  if (enabled == value) return;
  // Stored before the scene is told, so the scene sees the new value. Outside a scene only the
  // flag changes.
  enabled = value;
  if (owner && owner->OwnerScene()) owner->OwnerScene()->OnEnabledChanged(*this);
}

// The live flag already combines created, enabled and object active; pendingDestroy is tested too,
// so a component marked for destruction reads as inactive at once.
bool Component::IsActiveAndEnabled() const { return live && !pendingDestroy; }

SceneObject& Component::Object() const {
  ENGINE_ASSERT(owner, "a component not attached to an object has none");
  return *owner;
}

Scene* Component::SceneOrNull() const { return owner ? owner->OwnerScene() : nullptr; }

World* Component::WorldOrNull() const {
  Scene* scene = SceneOrNull();
  return scene ? scene->Services().world : nullptr;
}

Scene& Component::GetScene() const {
  Scene* scene = SceneOrNull();
  ENGINE_ASSERT(scene, "the component's object is outside any scene");
  return *scene;
}

World& Component::GetWorld() const {
  World* world = WorldOrNull();
  ENGINE_ASSERT(world, "the component's scene belongs to no world");
  return *world;
}

namespace {
RoutineScheduler* SchedulerOf(const Component& component) {
  Scene* scene = component.SceneOrNull();
  return scene ? scene->Services().routines : nullptr;
}
}  // namespace

RoutineId Component::StartRoutine(Routine routine) {
  if (pendingDestroy) return 0;
  RoutineScheduler* routines = SchedulerOf(*this);
  // The order matters: a scheduler can only be found through owner, so owner is not null once the
  // first test passes.
  if (!routines || !owner->ActiveInHierarchy()) {
    Log::Warning("A routine cannot start on an object that is inactive or outside the scene.", this);
    return 0;
  }
  const TimeState& time = Time();
  // Start runs the routine up to its first wait before returning, so one that ends without waiting
  // also gives 0.
  return routines->Start(this, std::move(routine), {time.gameTime, time.realTime, time.frameCount});
}

void Component::StopRoutine(RoutineId id) {
  if (RoutineScheduler* routines = SchedulerOf(*this)) routines->Stop(id);
}

void Component::StopAllRoutines() {
  if (RoutineScheduler* routines = SchedulerOf(*this)) routines->StopAll(this);
}

bool Component::IsRoutineRunning(RoutineId id) const {
  RoutineScheduler* routines = SchedulerOf(*this);
  return routines && routines->IsRunning(id);
}

namespace Detail {

// Null passes through, but a component without an owner asserts in Object.
SceneObject* ObjectOf(const Component* component) { return component ? &component->Object() : nullptr; }

Component* FirstComponentMatching(SceneObject* object, Component* (*accept)(Component*)) {
  if (!object) return nullptr;
  for (const auto& c : object->Components())
    if (Component* hit = accept(c.get())) return hit;
  return nullptr;
}

std::string_view ComponentTypeName(const Component* component) { return component ? component->TypeName() : ""; }

LifeToken* ComponentLifetime(Component* component) { return component ? component->Lifetime() : nullptr; }

LifeToken* ObjectLifetime(SceneObject* object) { return object ? object->Lifetime() : nullptr; }

}  // namespace Detail

// Log entries with a context object name it by its scene path.
namespace Log {
void Info(std::string_view message, const SceneObject* context) {
  Write(LogLevel::Info, message, context ? context->Path() : std::string());
}
void Warning(std::string_view message, const SceneObject* context) {
  Write(LogLevel::Warning, message, context ? context->Path() : std::string());
}
void Error(std::string_view message, const SceneObject* context) {
  Write(LogLevel::Error, message, context ? context->Path() : std::string());
}
void Warning(std::string_view message, const Component* context) {
  // Uses OwnerOrNull rather than Object, so an unattached component is logged with an empty path
  // instead of asserting.
  Warning(message, context ? context->OwnerOrNull() : nullptr);
}
void Error(std::string_view message, const Component* context) {
  Error(message, context ? context->OwnerOrNull() : nullptr);
}
}  // namespace Log

}  // namespace Engine
