#include "Engine/Physics/Collider.h"

#include "Engine/Physics/Body.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

Collider::~Collider() {
  // A scene torn down without hooks still frees its colliders: leave the world here then.
  if (world) world->Remove(*this);
}

SceneObject& Collider::BodyObject() const {
  for (SceneObject* o = &Object(); o; o = o->Parent())
    if (o->GetComponent<Body>()) return *o;
  return Object();
}

void Collider::DescribeFields(FieldVisitor& v) { Field(v, "isTrigger", isTrigger); }

void Collider::OnEnabled() {
  if (PhysicsWorld* physics = PhysicsWorld::Current()) physics->Add(*this);
}

void Collider::OnDisabled() {
  if (world) world->Remove(*this);
}

void Collider::ShapeChanged() {
  if (world) world->MarkChanged(*this);
}

}  // namespace Engine
