/*
 * Turns the object each frame by a cached quaternion, rebuilt only when the frame's angle or the
 * axis changes.
 */
#include "Scripts/Feedback/Spinner.h"

#include <cmath>

#include "Engine/Core/Time.h"
#include "Engine/Math/Quat.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/SceneObject.h"

namespace Harrowmark {

void Spinner::OnFrame() {
  const float degrees = degreesPerSecond * Time().DeltaTime();
  // A zero axis has no direction to normalise, and a non-finite angle would spoil the stored
  // rotation for good.
  if (degrees == 0.0f || !std::isfinite(degrees) || axis.Length() <= 0.0f) return;
  if (degrees != stepDegrees || !(axis == stepAxis)) {
    // Whole turns drop out: 900 degrees per second over a 0.5 s frame gives 450, which becomes 90.
    step = Engine::Quat::AngleAxis(std::fmod(degrees, 360.0f), Engine::Normalized(axis));
    stepDegrees = degrees;
    stepAxis = axis;
  }
  Engine::SceneObject& self = Object();
  self.SetLocalRotation(self.LocalRotation() * step);
}

void Spinner::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "axis", axis);
  Field(v, "degreesPerSecond", degreesPerSecond);
}

}  // namespace Harrowmark
