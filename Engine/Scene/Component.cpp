#include "Engine/Scene/Component.h"

#include "Engine/Core/Log.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

Component::~Component() {
  token->alive = false;
  LifeToken::Release(token);
}

void Component::SetEnabled(bool value) {
  if (enabled == value) return;
  enabled = value;
  if (owner && owner->OwnerScene()) owner->OwnerScene()->OnEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return live && !pendingDestroy; }

RoutineId Component::StartRoutine(Routine routine) {
  World* world = World::CurrentOrNull();
  if (!world || pendingDestroy) return 0;
  if (!owner || !owner->OwnerScene() || !owner->ActiveInHierarchy()) {
    Log::Warning("A routine cannot start on an object that is inactive or outside the scene.", this);
    return 0;
  }
  return world->GetRoutines().Start(this, std::move(routine), world->Clock());
}

void Component::StopRoutine(RoutineId id) {
  if (World* world = World::CurrentOrNull()) world->GetRoutines().Stop(id);
}

void Component::StopAllRoutines() {
  if (World* world = World::CurrentOrNull()) world->GetRoutines().StopAll(this);
}

bool Component::IsRoutineRunning(RoutineId id) const {
  World* world = World::CurrentOrNull();
  return world && world->GetRoutines().IsRunning(id);
}

namespace Detail {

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
  Warning(message, context ? &context->Object() : nullptr);
}
void Error(std::string_view message, const Component* context) {
  Error(message, context ? &context->Object() : nullptr);
}
}  // namespace Log

}  // namespace Engine
