#include "Engine/Core/Log.h"
#include "Engine/Runtime/FramePainter.h"
#include "Engine/Runtime/World.h"

namespace Engine {

FramePainter::FramePainter()
    : scene(std::make_unique<SceneRenderer>()), interface(std::make_unique<InterfaceRenderer>()) {}
FramePainter::~FramePainter() = default;

bool FramePainter::Initialise(std::string& error) {
  std::string fontProblem;
  if (!font.Load(FontAtlas::DefaultFontFile(), fontProblem))
    Log::Warning("The interface font cannot be used, so texts are not drawn: " + fontProblem);
  ready = scene->Initialise(error) && interface->Initialise(font, error);
  // The painter is its context's only user: both renderers keep one cache of its state.
  if (ready) interface->ShareState(*scene);
  return ready;
}

void FramePainter::Paint(World& world, int width, int height) {
  if (!ready || width <= 0 || height <= 0) return;
  scene->Render(world.GetScene(), world.GetTime().gameTime, width, height);
  if (interfaceVisible) interface->Render(world.GetScene(), width, height);
}

RenderStats FramePainter::Stats() const {
  RenderStats total = scene->Stats();
  if (interfaceVisible) {
    const RenderStats& ui = interface->Stats();
    total.drawCalls += ui.drawCalls;
    total.stateChanges += ui.stateChanges;
    total.bytesUploaded += ui.bytesUploaded;
    total.itemsDrawn += ui.itemsDrawn;
  }
  return total;
}

}  // namespace Engine
