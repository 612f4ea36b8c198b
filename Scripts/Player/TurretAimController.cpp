#include "Scripts/Player/TurretAimController.h"

#include <algorithm>

#include "Engine/Core/Time.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Math/Quat.h"
#include "Engine/Scene/SceneObject.h"

namespace Harrowmark {

namespace {

constexpr float MinimumRecoilRecovery = 0.1f;

// The air-combat set-up that version 1 introduced.
constexpr float AirCombatPitchDegreesPerScreen = 115.0f;
constexpr float AirCombatMinimumPitch = -35.0f;
constexpr float AirCombatMaximumPitch = 72.0f;

}  // namespace

void TurretAimController::ApplyAimDelta(Engine::Vec2 normalizedDelta) {
  yawAngle += normalizedDelta.x * yawDegreesPerScreen;
  // Dragging toward the top lowers the pitch angle, which raises the barrel.
  pitchAngle = Engine::Clamp(pitchAngle - normalizedDelta.y * pitchDegreesPerScreen, minimumPitch, maximumPitch);
  ApplyRotation();
}

void TurretAimController::ApplyRecoil(float verticalDegrees, float horizontalDegrees, float recoveryPerSecond) {
  recoilYaw += horizontalDegrees;
  // Every kick raises the barrel; a negative one is no kick at all.
  recoilPitch -= std::max(0.0f, verticalDegrees);
  recoilRecoveryPerSecond = std::max(MinimumRecoilRecovery, recoveryPerSecond);
  ApplyRotation();
}

bool TurretAimController::ApplyAirCombatDefaults() {
  if (aimSetupVersion >= CurrentAimSetupVersion) return false;
  pitchDegreesPerScreen = AirCombatPitchDegreesPerScreen;
  minimumPitch = AirCombatMinimumPitch;
  maximumPitch = AirCombatMaximumPitch;
  aimSetupVersion = CurrentAimSetupVersion;
  return true;
}

void TurretAimController::EnforceAimRoom() {
  if (maximumPitch < minimumPitch + MinimumPitchRoom) maximumPitch = minimumPitch + MinimumPitchRoom;
}

void TurretAimController::OnFrame() {
  // Linear, each offset on its own, in game time: a paused game keeps its kick.
  float step = recoilRecoveryPerSecond * Time().DeltaTime();
  recoilYaw = Engine::MoveTowards(recoilYaw, 0.0f, step);
  recoilPitch = Engine::MoveTowards(recoilPitch, 0.0f, step);
  ApplyRotation();
}

void TurretAimController::ApplyRotation() {
  Engine::SceneObject* yaw = yawPivot.Get();
  Engine::SceneObject* pitch = pitchPivot.Get();
  if (!yaw || !pitch) return;
  // The recoil never carries the barrel past the limits; the stored angles keep their values.
  float shownPitch = Engine::Clamp(pitchAngle + recoilPitch, minimumPitch, maximumPitch);
  Turn(*yaw, yawTurn, {0.0f, yawAngle + recoilYaw, 0.0f});
  Turn(*pitch, pitchTurn, {shownPitch, 0.0f, 0.0f});
}

// A pivot turned by anything else since, or angles that changed (or are not numbers), are set
// as before.
void TurretAimController::Turn(Engine::SceneObject& pivot, KeptTurn& kept, Engine::Vec3 degrees) {
  if (degrees == kept.degrees && pivot.LocalRotation() == kept.rotation) return;
  pivot.SetLocalRotation(Engine::Quat::Euler(degrees));
  kept.degrees = degrees;
  kept.rotation = pivot.LocalRotation();
}

void TurretAimController::DescribeFields(Engine::FieldVisitor& v) {
  using Engine::Field;
  Field(v, "yawPivot", yawPivot);
  Field(v, "pitchPivot", pitchPivot);
  Field(v, "yawDegreesPerScreen", yawDegreesPerScreen);
  Field(v, "pitchDegreesPerScreen", pitchDegreesPerScreen);
  Field(v, "minimumPitch", minimumPitch);
  Field(v, "maximumPitch", maximumPitch);
  Field(v, "aimSetupVersion", aimSetupVersion);
  // Whatever wrote the limits, the room between them stays.
  EnforceAimRoom();
  Engine::RunTimeState(v, "yawAngle", yawAngle);
  Engine::RunTimeState(v, "pitchAngle", pitchAngle);
  Engine::RunTimeState(v, "recoilYaw", recoilYaw);
  Engine::RunTimeState(v, "recoilPitch", recoilPitch);
  Engine::RunTimeState(v, "recoilRecoveryPerSecond", recoilRecoveryPerSecond);
  Engine::ReadOnly(v, "MinimumPitch", minimumPitch);
  Engine::ReadOnly(v, "MaximumPitch", maximumPitch);
}

}  // namespace Harrowmark
