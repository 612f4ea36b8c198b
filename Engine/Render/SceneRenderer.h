#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "Engine/Render/RenderList.h"

namespace Engine {

class GlState;
class Scene;

// What one frame cost on the CPU side of the graphics API.
struct RenderStats {
  int drawCalls = 0;
  // Program, vertex array, texture, blend, depth and cull changes actually made.
  int stateChanges = 0;
  // Vertex data and uniform values handed to the driver.
  std::size_t bytesUploaded = 0;
  int itemsDrawn = 0;
};

// Draws a scene through its main camera with OpenGL ES 3.0 (GLSL ES 3.00, as WebGL 2 runs it)
// into whatever framebuffer is bound: the sky, opaque meshes and terrain lit by one
// directional light with ambient light and distance fog, the water, then transparent meshes
// far to near and the trail ribbons. Items sharing a mesh are drawn together, instanced (each
// with its own transform and colour): a pass costs one draw call per mesh, not per item.
// Needs a current context from construction to destruction.
class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles the shaders and uploads the built-in meshes. False with the reason when the
  // context cannot (then Render does nothing).
  bool Initialise(std::string& error);
  // `gameTime` moves the water; both sizes in pixels.
  void Render(const Scene& scene, double gameTime, int width, int height);
  const RenderStats& Stats() const;
  const RenderList& List() const;
  // The cache of the context's state this renderer keeps; another renderer drawing into the
  // same context may share it (InterfaceRenderer::ShareState).
  GlState& ContextState();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace Engine
