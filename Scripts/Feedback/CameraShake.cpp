#include "Scripts/Feedback/CameraShake.h"

#include <algorithm>

#include "Engine/Runtime/World.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/GamePreferences.h"

namespace Harrowmark {

void CameraShake::DescribeFields(Engine::FieldVisitor& v) {
  Engine::RunTimeState(v, "restingLocalPosition", restingLocalPosition);
  Engine::RunTimeState(v, "remainingTime", remainingTime);
  Engine::RunTimeState(v, "currentStrength", currentStrength);
}

void CameraShake::OnCreate() { restingLocalPosition = Object().LocalPosition(); }

void CameraShake::Play(float strength, float duration) {
  if (duration <= 0.0f || strength <= 0.0f || !GamePreferences(GetWorld()).CameraShake()) return;
  // A weaker or shorter request never weakens or shortens a running shake.
  remainingTime = std::max(remainingTime, duration);
  currentStrength = std::max(currentStrength, strength);
}

void CameraShake::OnAfterFrame() {
  // Runs after every frame update so the jitter sits on top of wherever the frame left the
  // camera's parent; the preference is read every frame so switching it off ends a shake.
  if (remainingTime > 0.0f && GamePreferences(GetWorld()).CameraShake()) {
    // The frame in which the time runs out is still shaken.
    remainingTime -= Time().DeltaTime();
    Object().SetLocalPosition(restingLocalPosition + GetWorld().GetRandom().InsideUnitSphere() * currentStrength);
    return;
  }
  // Idle: the next shake starts from its own strength, not the last one's.
  Settle();
}

void CameraShake::OnDisabled() { Settle(); }

void CameraShake::Settle() {
  // Idle frames leave the camera alone: moving it, even in place, tells everything below it.
  if (Object().LocalPosition() != restingLocalPosition) Object().SetLocalPosition(restingLocalPosition);
  remainingTime = 0.0f;
  currentStrength = 0.0f;
}

}  // namespace Harrowmark
