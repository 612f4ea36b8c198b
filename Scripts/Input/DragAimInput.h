#pragma once
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Harrowmark {

// Turns a finger dragged on the right part of the screen into turret aim. The game manager
// enables it only while a game is played; for now it holds its authored split only, and the
// touch handling arrives with the touch input.
class DragAimInput : public Engine::Component {
 public:
  ENGINE_COMPONENT(DragAimInput)

  float aimRegionStart = 0.5f;  // fraction of the screen width

  void DescribeFields(Engine::FieldVisitor& v) override;

 private:
  int trackedTouchId = -1;
};

}  // namespace Harrowmark
