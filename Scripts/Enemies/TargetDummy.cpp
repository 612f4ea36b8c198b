#include "Scripts/Enemies/TargetDummy.h"

#include <algorithm>

#include "Engine/Math/MathUtil.h"
#include "Engine/Scene/SceneObject.h"

namespace Harrowmark {

void TargetDummy::OnCreate() {
  maximumHealth = std::max(MinimumHealth, maximumHealth);
  currentHealth = maximumHealth;
  targetRenderer = GetComponent<Engine::MeshRenderer>();
  if (Engine::MeshRenderer* renderer = targetRenderer.Get()) startingColor = renderer->materialColor;
}

void TargetDummy::TakeDamage(float amount) {
  if (!(amount > 0.0f)) return;
  currentHealth = std::max(0.0f, currentHealth - amount);
  // The dummy's own material instance: the starting colour at full health, pure red at none.
  const float t = Engine::Clamp01(currentHealth / maximumHealth);
  const Engine::Rgba red = Engine::Rgba::Red();
  if (Engine::MeshRenderer* renderer = targetRenderer.Get())
    renderer->materialColor = {red.r + (startingColor.r - red.r) * t, red.g + (startingColor.g - red.g) * t,
                               red.b + (startingColor.b - red.b) * t, red.a + (startingColor.a - red.a) * t};
  if (currentHealth <= 0.0f) Object().SetActive(false);
}

void TargetDummy::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "maximumHealth", maximumHealth);
  // Run-time state: in the dump, never read from a file.
  if (!v.WantsReadOnly()) return;
  Engine::Field(v, "currentHealth", currentHealth);
  Engine::Field(v, "targetRenderer", targetRenderer);
  Engine::Field(v, "startingColor", startingColor);
}

}  // namespace Harrowmark
