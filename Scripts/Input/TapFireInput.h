#pragma once
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Harrowmark {

// Holds the weapon's trigger while a finger that went down on the left part of the screen
// stays down. The game manager enables it only while a game is played; for now it holds its
// authored split only, and the touch handling arrives with the touch input.
class TapFireInput : public Engine::Component {
 public:
  ENGINE_COMPONENT(TapFireInput)

  float fireRegionEnd = 0.5f;  // fraction of the screen width

  void DescribeFields(Engine::FieldVisitor& v) override;

 private:
  int trackedFingerIndex = -1;
};

}  // namespace Harrowmark
