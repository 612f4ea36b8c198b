#pragma once
#include <array>
#include <string_view>

#include "Engine/Reflect/Fields.h"

namespace Harrowmark {

// The values are stable: the interface and the dump name them, and code may store them as numbers.
enum class GameState : int {
  MainMenu = 0,
  Playing = 1,
  Paused = 2,
  GameOver = 3,
};

}  // namespace Harrowmark

template <>
struct Engine::EnumNames<Harrowmark::GameState> {
  static constexpr std::array<std::string_view, 4> names{"MainMenu", "Playing", "Paused", "GameOver"};
};
