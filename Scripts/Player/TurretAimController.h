#pragma once
#include <limits>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec2.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Harrowmark {

// Turns the turret: a yaw and a pitch angle changed by normalised drags, plus recoil offsets
// that die away linearly, written each frame into the yaw pivot (about its local Y) and the
// pitch pivot (about its local X). It does not aim the shots; the weapon aims at the camera's
// centre, which follows the turret only when the camera is mounted on it.
//
// Sign relations: a drag toward the top of the screen and every recoil kick lower the pitch
// angle (raise the barrel); a rightward drag raises the yaw angle.
class TurretAimController : public Engine::Component {
 public:
  ENGINE_COMPONENT(TurretAimController)

  static constexpr int CurrentAimSetupVersion = 1;
  // The vertical room that editing the limits always keeps.
  static constexpr float MinimumPitchRoom = 5.0f;

  // Turret Pivots
  Engine::Ref<Engine::SceneObject> yawPivot;
  Engine::Ref<Engine::SceneObject> pitchPivot;
  // Drag Sensitivity: degrees for a normalised drag of 1 (across the screen's short side).
  float yawDegreesPerScreen = 120.0f;
  float pitchDegreesPerScreen = 115.0f;
  // Vertical Aim Room
  float minimumPitch = -35.0f;
  float maximumPitch = 72.0f;
  int aimSetupVersion = 0;

  float MinimumPitch() const { return minimumPitch; }
  float MaximumPitch() const { return maximumPitch; }
  float YawAngle() const { return yawAngle; }
  float PitchAngle() const { return pitchAngle; }
  float RecoilYaw() const { return recoilYaw; }
  float RecoilPitch() const { return recoilPitch; }
  float RecoilRecoveryPerSecond() const { return recoilRecoveryPerSecond; }

  // A drag already divided by the screen's short side and scaled by the player's sensitivity.
  void ApplyAimDelta(Engine::Vec2 normalizedDelta);
  // One shot's kick: a negative vertical kick counts as 0 and a recovery below 0.1 as 0.1.
  void ApplyRecoil(float verticalDegrees, float horizontalDegrees, float recoveryPerSecond);
  // Upgrades an older aim set-up to the air-combat pitch room; true when it changed anything.
  // Offered to scene upgrades; the game itself never calls it.
  bool ApplyAirCombatDefaults();
  // Keeps at least MinimumPitchRoom between the limits, as editing them must.
  void EnforceAimRoom();

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnFrame() override;

 private:
  void ApplyRotation();
  // The last turn given to a pivot and the angles it came from: while both hold, setting it
  // again would change nothing, so a turret at rest works out no rotation.
  struct KeptTurn {
    Engine::Vec3 degrees{NotYet, NotYet, NotYet};
    Engine::Quat rotation = Engine::Quat::Identity();
  };
  static constexpr float NotYet = std::numeric_limits<float>::quiet_NaN();
  static void Turn(Engine::SceneObject& pivot, KeptTurn& kept, Engine::Vec3 degrees);

  float yawAngle = 0.0f;
  float pitchAngle = 0.0f;
  float recoilYaw = 0.0f;
  float recoilPitch = 0.0f;
  float recoilRecoveryPerSecond = 6.0f;
  KeptTurn yawTurn;
  KeptTurn pitchTurn;
};

}  // namespace Harrowmark
