#pragma once
#include <string_view>

#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

class Device;

// What a landscape game shows over a window taller than wide: a full-screen backdrop and a
// short text, laid out like any interface (its own small scene, sized by `device`), drawn by
// the runner over the frame while it keeps the game paused. The browser page shows its own.
class TurnNotice {
 public:
  TurnNotice(Device& device, std::string_view text);
  const Scene& GetScene() const { return scene; }

  // Whether a screen of this size asks for it.
  static bool Due(int width, int height) { return height > width; }

 private:
  // Its own lists, as a world keeps them: the interface draws the canvases listed there.
  SceneRegistries registries;
  Scene scene{"Turn Notice"};
};

}  // namespace Engine
