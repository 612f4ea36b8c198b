#pragma once
#include <span>
#include <string_view>

#include "Tools/harrowmark-synth/Synth.h"

namespace Synth {

// One clip of the game: its file name under Assets/Audio (without ".wav") and its recipe.
struct Recipe {
  std::string_view name;
  std::string_view description;
  Buffer (*render)();
};

std::span<const Recipe> GameSounds();

}  // namespace Synth
