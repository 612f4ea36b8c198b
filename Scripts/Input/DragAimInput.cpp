#include "Scripts/Input/DragAimInput.h"

namespace Harrowmark {

void DragAimInput::DescribeFields(Engine::FieldVisitor& v) {
  Engine::Field(v, "aimRegionStart", aimRegionStart, Engine::Range(0, 1));
  Engine::RunTimeState(v, "trackedTouchId", trackedTouchId);
}

}  // namespace Harrowmark
