#include "Scripts/Enemies/TargetDummy.h"

namespace Harrowmark {

void TargetDummy::DescribeFields(Engine::FieldVisitor& v) { Engine::Field(v, "maximumHealth", maximumHealth); }

}  // namespace Harrowmark
