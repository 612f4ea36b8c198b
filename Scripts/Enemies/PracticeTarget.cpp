#include "Scripts/Enemies/PracticeTarget.h"

namespace Harrowmark {

void PracticeTarget::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "health", health, Engine::Min(0.1));
  Engine::RunTimeState(v, "destroyed", destroyed);
}

}  // namespace Harrowmark
