#pragma once
#include <array>
#include <string_view>

#include "Engine/Reflect/Fields.h"

namespace Harrowmark {

// The values are stable: files name them, and code may store them as numbers.
enum class EnemyUnitType : int {
  Soldier = 0,
  Tank = 1,
  SupplyCarrier = 2,
  PatrolBoat = 3,
  Gunboat = 4,
  Warship = 5,
  Bomber = 6,
  Jet = 7,
  Helicopter = 8,
};

enum class EnemyTravelMode : int {
  Ground = 0,
  Sea = 1,
  Air = 2,
};

enum class BattlefieldSide : int {
  Road = 0,
  Sea = 1,
  Air = 2,
  Lowland = 3,
};

}  // namespace Harrowmark

// The names the settings files use, index = value.
template <>
struct Engine::EnumNames<Harrowmark::EnemyUnitType> {
  static constexpr std::array<std::string_view, 9> names{
      "Soldier", "Tank", "SupplyCarrier", "PatrolBoat", "Gunboat", "Warship", "Bomber", "Jet", "Helicopter"};
};

template <>
struct Engine::EnumNames<Harrowmark::EnemyTravelMode> {
  static constexpr std::array<std::string_view, 3> names{"Ground", "Sea", "Air"};
};

template <>
struct Engine::EnumNames<Harrowmark::BattlefieldSide> {
  static constexpr std::array<std::string_view, 4> names{"Road", "Sea", "Air", "Lowland"};
};
