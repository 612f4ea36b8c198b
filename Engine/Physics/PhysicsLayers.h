#pragma once
#include <array>
#include <string_view>

namespace Engine {

// The 32 physics layers, named in this one place. A scene object's Layer() is an index here;
// layer sets (LayerSet) are masks over these indices.
struct PhysicsLayers {
  static constexpr int Count = 32;
  static constexpr int Default = 0;
  static constexpr int Terrain = 1;
  static constexpr int Water = 2;
  static constexpr int Enemies = 3;
  static constexpr int Player = 4;
  static constexpr int Projectiles = 5;
  static constexpr int Effects = 6;
  static constexpr int Interface = 7;

  static constexpr std::array<std::string_view, Count> Names = {
      "Default", "Terrain", "Water",   "Enemies", "Player",  "Projectiles", "Effects", "Interface",
      "User8",   "User9",   "User10",  "User11",  "User12",  "User13",      "User14",  "User15",
      "User16",  "User17",  "User18",  "User19",  "User20",  "User21",      "User22",  "User23",
      "User24",  "User25",  "User26",  "User27",  "User28",  "User29",      "User30",  "User31"};

  // Empty for an index outside 0..31.
  static constexpr std::string_view Name(int layer) {
    return layer >= 0 && layer < Count ? Names[static_cast<std::size_t>(layer)] : std::string_view{};
  }
  // -1 for a name that is not a layer's.
  static constexpr int FromName(std::string_view name) {
    for (int i = 0; i < Count; ++i)
      if (Names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
  }
};

}  // namespace Engine
