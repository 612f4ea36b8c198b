#pragma once
#include <string>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Physics/WorldShape.h"
#include "Engine/Scene/Component.h"

namespace Engine {

class PhysicsWorld;
class SceneObject;

// A shape that ray casts can strike. It takes part while it is enabled on an object active in
// the hierarchy and not being destroyed; its layer and tag are its object's. A trigger is
// skipped by casts that ignore triggers. Shapes follow their object: a cast always sees the
// pose the object has at the moment of the cast.
class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger; }
  void SetTrigger(bool value) { isTrigger = value; }
  // Its object's, read at each cast: changing the object's layer or tag needs no notice.
  int Layer() const;
  const std::string& Tag() const;

  // The object a hit reports as the body: the nearest ancestor-or-self carrying a Body,
  // else this collider's own object.
  SceneObject& BodyObject() const;

  void DescribeFields(FieldVisitor& v) override;

  // The shape placed by a pose of its object; false when the pose or settings leave nothing
  // that can be hit (zero scale, zero radius).
  virtual bool BuildWorldShape(Vec3 position, Quat rotation, Vec3 scale, WorldShape& shape) const = 0;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnTransformChanged() override;
  // Subclasses call this when a setting of their shape changes.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world = nullptr;
  int slot = -1;
  bool isTrigger = false;
};

}  // namespace Engine
