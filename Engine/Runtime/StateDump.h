#pragma once
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Reflect/JsonFields.h"

namespace Engine {

class World;
class SceneObject;
class Resources;

// The JSON picture of a running game that tests and tools read: clocks, log lines, and for
// each object its flags, placement and every component's fields by the code's names, with
// references shown as scene paths.
Json DumpObject(const SceneObject& object, Resources* resources);
// `paths` empty: every object of the scene, depth first. A path naming nothing gives
// {"path": P, "found": false}.
Json DumpWorld(World& world, const std::vector<std::string>& paths, const std::vector<LogEntry>& logLines);

}  // namespace Engine
