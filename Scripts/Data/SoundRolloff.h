#pragma once
#include <array>
#include <string_view>

#include "Engine/Reflect/Fields.h"

namespace Harrowmark {

// How a positional sound's loudness falls between its two distances; the numbers match the
// audio output's own modes.
enum class SoundRolloff : int {
  Logarithmic = 0,
  Linear = 1,
  Custom = 2,
};

}  // namespace Harrowmark

template <>
struct Engine::EnumNames<Harrowmark::SoundRolloff> {
  static constexpr std::array<std::string_view, 3> names{"Logarithmic", "Linear", "Custom"};
};
