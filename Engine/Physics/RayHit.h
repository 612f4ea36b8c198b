#pragma once
#include "Engine/Math/Vec3.h"

namespace Engine {

class Collider;
class SceneObject;

// One ray-cast hit. `collider` and `transform` are plain pointers, valid for the rest of the
// frame (destruction is deferred to its end); hold a Ref to keep one longer.
struct RayHit {
  Vec3 point;
  // Facing the side the ray came from.
  Vec3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;
  // The body the collider belongs to: its nearest ancestor-or-self carrying a Body, else the
  // collider's own object.
  SceneObject* transform = nullptr;
};

// Whether a ray cast stops at trigger colliders.
enum class TriggerMode { Ignore, Collide };

}  // namespace Engine
