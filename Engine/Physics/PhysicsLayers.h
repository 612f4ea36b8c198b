#pragma once

namespace Engine {

// A scene object's Layer() is an index in 0..31; layer sets (LayerSet) are masks over these
// indices. The engine knows only the default layer: a game names the others itself.
struct PhysicsLayers {
  static constexpr int Count = 32;
  static constexpr int Default = 0;
};

}  // namespace Engine
