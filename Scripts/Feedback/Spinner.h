#pragma once
#include "Engine/Math/Quat.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Scene/Component.h"

namespace Harrowmark {

// Turns its object about a local axis on game time, so it stands still while the game is
// paused: a helicopter's rotors. A rate of 0 leaves it still.
class Spinner : public Engine::Component {
 public:
  ENGINE_COMPONENT(Spinner)

  Engine::Vec3 axis = Engine::Vec3::Up();  // in the object's own space
  float degreesPerSecond = 900.0f;

  void DescribeFields(Engine::FieldVisitor& v) override;

 protected:
  void OnFrame() override;

 private:
  // The last frame's turn and what it was made from: at a steady frame rate every frame turns
  // by the same angle about the same axis.
  float stepDegrees = 0.0f;
  Engine::Vec3 stepAxis = Engine::Vec3::Zero();
  Engine::Quat step = Engine::Quat::Identity();
};

}  // namespace Harrowmark
