#pragma once

namespace Harrowmark {

// The game's physics layers: indices into the engine's 32 layers, named here because the
// engine knows only its default layer 0.
struct GameLayers {
  static constexpr int Default = 0;
  static constexpr int Terrain = 1;
  static constexpr int Water = 2;
  static constexpr int Enemies = 3;
  static constexpr int Player = 4;
  static constexpr int Projectiles = 5;
  static constexpr int Effects = 6;
  static constexpr int Interface = 7;
};

}  // namespace Harrowmark
