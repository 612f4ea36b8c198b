/*
 * Gathers layers given by name into one mask.
 */
#include "Engine/Physics/LayerSet.h"

#include "Engine/Physics/PhysicsLayers.h"

namespace Engine {

LayerSet LayerSet::FromNames(std::initializer_list<std::string_view> names) {
  LayerSet set;
  // With returns a changed copy, so the result must be assigned back.
  for (std::string_view name : names) set = set.With(PhysicsLayers::FromName(name));
  return set;
}

}  // namespace Engine
