#include "Engine/Physics/Collider.h"

#include "Engine/Physics/Body.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

Collider::~Collider() {
  // A scene torn down without hooks still frees its colliders: leave the world here then.
  if (world) world->Remove(*this);
}

int Collider::Layer() const { return Object().Layer(); }

const std::string& Collider::Tag() const { return Object().Tag(); }

SceneObject& Collider::BodyObject() const {
  // By type name rather than a cast: this runs for every hit, and Body is final.
  for (SceneObject* o = &Object(); o; o = o->Parent())
    for (const auto& c : o->Components())
      if (c->TypeName() == Body::StaticTypeName && !c->IsPendingDestroy()) return *o;
  return Object();
}

void Collider::DescribeFields(FieldVisitor& v) { Field(v, "isTrigger", isTrigger); }

void Collider::OnEnabled() {
  if (Scene* scene = SceneOrNull(); scene && scene->Services().physics) scene->Services().physics->Add(*this);
}

void Collider::OnDisabled() {
  if (world) world->Remove(*this);
}

void Collider::OnTransformChanged() {
  if (world) world->MarkChanged(*this);
}

void Collider::ShapeChanged() {
  if (world) world->MarkChanged(*this);
}

}  // namespace Engine
