#include "Scripts/Input/TapFireInput.h"

namespace Harrowmark {

void TapFireInput::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "fireRegionEnd", fireRegionEnd, Engine::Range(0, 1));
  Engine::RunTimeState(v, "trackedFingerIndex", trackedFingerIndex);
}

}  // namespace Harrowmark
