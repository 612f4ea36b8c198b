#pragma once
#include <array>
#include <string_view>

#include "Engine/Reflect/Fields.h"

namespace Engine {

// How a positional sound's loudness falls between its minimum and maximum distance. Both
// curves reach silence at the maximum distance. This engine has no custom curves: Custom
// plays as Logarithmic, with one warning.
enum class AudioRolloff : int {
  Logarithmic = 0,
  Linear = 1,
  Custom = 2,
};

// The loudness factor, 0..1, at `distance` metres. Inside `minDistance` it is 1; logarithmic
// falls as minDistance / distance, offset and rescaled so that it meets 0 at `maxDistance`;
// linear falls in a straight line to 0 there.
float DistanceGain(AudioRolloff rolloff, float distance, float minDistance, float maxDistance);

}  // namespace Engine

template <>
struct Engine::EnumNames<Engine::AudioRolloff> {
  static constexpr std::array<std::string_view, 3> names{"Logarithmic", "Linear", "Custom"};
};
