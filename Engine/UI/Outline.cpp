/*
 * Lists the outline's colour, distance and alpha switch for a field visitor.
 */
#include "Engine/UI/Outline.h"

namespace Engine {

void Outline::DescribeFields(FieldVisitor& v) {
  Field(v, "effectColor", effectColor);
  Field(v, "effectDistance", effectDistance);
  Field(v, "useGraphicAlpha", useGraphicAlpha);
}

}  // namespace Engine
