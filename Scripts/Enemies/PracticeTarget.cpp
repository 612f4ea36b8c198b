#include "Scripts/Enemies/PracticeTarget.h"

#include <utility>

#include "Engine/Core/Time.h"
#include "Engine/Runtime/World.h"
#include "Engine/Scene/SceneObject.h"

namespace Harrowmark {

void PracticeTarget::Configure(DestroyedCallback onDestroyed) {
  destroyedCallback = std::move(onDestroyed);
  destroyed = false;
}

void PracticeTarget::TakeDamage(float amount) {
  // `!(amount > 0)` also turns away a NaN.
  if (!(amount > 0.0f) || destroyed) return;
  health -= amount;
  if (health > 0.0f) return;
  destroyed = true;
  // Taken aside: the listener may configure the target again or drop the last reference.
  DestroyedCallback onDestroyed = std::move(destroyedCallback);
  destroyedCallback = nullptr;
  if (onDestroyed) onDestroyed(this);
  GetScene().Destroy(Object());
}

void PracticeTarget::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "health", health, Engine::Min(0.1));
  Engine::ReadOnly(v, "destroyed", destroyed);
}

}  // namespace Harrowmark
