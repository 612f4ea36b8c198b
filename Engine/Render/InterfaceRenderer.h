#pragma once
#include <memory>
#include <string>

#include "Engine/Render/InterfaceBatch.h"
#include "Engine/Render/SceneRenderer.h"

namespace Engine {

class FontAtlas;
class Scene;

// Draws a scene's interface over whatever the bound framebuffer holds: one batch of
// triangles, one texture, one draw call, blended so the framebuffer stays opaque. Only the
// part of the triangles that changed since the last frame is uploaded.
class InterfaceRenderer {
 public:
  InterfaceRenderer();
  ~InterfaceRenderer();
  InterfaceRenderer(const InterfaceRenderer&) = delete;
  InterfaceRenderer& operator=(const InterfaceRenderer&) = delete;

  // Needs a current context. `font` (kept by the caller) may be unloaded: texts are then
  // left out. False with the reason when the context cannot draw it.
  bool Initialise(const FontAtlas& font, std::string& error);
  void Render(const Scene& scene, int width, int height);
  const RenderStats& Stats() const;
  const InterfaceBatch& Batch() const;
  // Draws with `scene`'s cache of the context's state from now on, kept across frames: for
  // two renderers that are the context's only users, so neither re-sends what the other left.
  void ShareState(SceneRenderer& scene);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace Engine
