/*
 * Forwards painting to a SceneRenderer it owns: Initialise records whether that renderer started,
 * and Paint does nothing if it did not or if the target size is empty.
 */
#include "Engine/Render/FramePainter.h"

#include "Engine/Runtime/World.h"

namespace Engine {

FramePainter::FramePainter() : scene(std::make_unique<SceneRenderer>()) {}
FramePainter::~FramePainter() = default;

bool FramePainter::Initialise(std::string& error) {
  ready = scene->Initialise(error);
  return ready;
}

void FramePainter::Paint(World& world, int width, int height) {
  if (!ready || width <= 0 || height <= 0) return;
  scene->Render(world.GetScene(), world.GetTime().gameTime, width, height);
}

RenderStats FramePainter::Stats() const { return scene->Stats(); }

}  // namespace Engine
