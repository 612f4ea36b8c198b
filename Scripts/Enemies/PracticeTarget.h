#pragma once
#include "Engine/Reflect/Fields.h"
#include "Engine/Scene/Component.h"

namespace Harrowmark {

// The target that opens every battle. For now it holds its authored health only; taking
// damage and reporting its destruction arrive with the battle script.
class PracticeTarget : public Engine::Component {
 public:
  ENGINE_COMPONENT(PracticeTarget)

  float health = 1.0f;

  void DescribeFields(Engine::FieldVisitor& v) override;

 private:
  bool destroyed = false;
};

}  // namespace Harrowmark
