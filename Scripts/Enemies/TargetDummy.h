#pragma once
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Harrowmark {

// A damageable stand-in that can be placed in the scene for trying the weapon; the assembled
// game switches every one off. For now it holds its authored health only; damage and its
// colour fade arrive with the targets.
class TargetDummy : public Engine::Component {
 public:
  ENGINE_COMPONENT(TargetDummy)

  float maximumHealth = 3.0f;

  void DescribeFields(Engine::FieldVisitor& v) override;
};

}  // namespace Harrowmark
