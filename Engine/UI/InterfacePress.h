#pragma once
#include <string>
#include <string_view>

#include "Engine/Math/Vec2.h"

namespace Engine {

class Scene;

// The finger a scripted press uses; script touches use ids up to 1,000,000.
inline constexpr int ScriptedPressFingerId = 1000001;

// Where a finger must go down to press the control at scene path `path`: the centre of its
// screen rectangle. False, with the reason in words, when a finger there would not press it:
// no such object, inactive, no area on the screen, no control on or above it, no interface
// event dispatcher, something else drawn on top, or a control that is not interactable.
bool FindPressPoint(const Scene& scene, std::string_view path, Vec2& point, std::string& reason);

}  // namespace Engine
