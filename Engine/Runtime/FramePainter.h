#pragma once
#include <memory>
#include <string>

#include "Engine/Render/FontAtlas.h"
#include "Engine/Render/InterfaceRenderer.h"
#include "Engine/Render/SceneRenderer.h"

namespace Engine {

class World;

// Paints one whole frame of a world into the bound framebuffer: the scene, then the
// interface on top. Shared by the window, the offscreen captures and the browser.
class FramePainter {
 public:
  FramePainter();
  ~FramePainter();
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  // Needs a current context; false with the reason when it cannot render. A missing font is
  // not a failure: it is warned about once and texts are left out.
  bool Initialise(std::string& error);
  void Paint(World& world, int width, int height);
  // The same with the scene drawn at sceneWidth x sceneHeight (no larger than the frame),
  // multisampled, and stretched over the frame, the interface at the frame's full size: a
  // dense screen's texts stay sharp while the scene costs the pixels the GPU can fill (the
  // frame itself then needs no multisampling).
  void Paint(World& world, int width, int height, int sceneWidth, int sceneHeight);
  // The framebuffer the lower-resolution path stretches the scene into and leaves bound for
  // drawing (for reading it leaves the scene's copy: bind the target to read the frame): 0,
  // the context's own (the page's canvas), unless told. Set, not read back, so that a frame
  // asks the driver nothing.
  void SetTargetFramebuffer(unsigned framebuffer) { targetFramebuffer = framebuffer; }
  // Only the interface of `overlay` (a scene of its own, such as a notice), over what is drawn.
  void PaintOverlay(const Engine::Scene& overlay, int width, int height);
  // The interface can be left out (the benchmark compares the cost with and without it).
  void SetInterfaceVisible(bool visible) { interfaceVisible = visible; }
  // The scene's and the interface's costs of the last frame, added up.
  RenderStats Stats() const;
  const SceneRenderer& Scene() const { return *scene; }
  const InterfaceRenderer& Interface() const { return *interface; }

 private:
  FontAtlas font;
  std::unique_ptr<SceneRenderer> scene;
  std::unique_ptr<InterfaceRenderer> interface;
  bool EnsureSceneBuffer(int width, int height);

  bool interfaceVisible = true;
  bool ready = false;
  unsigned sceneFramebuffer = 0;  // multisampled colour and depth
  unsigned sceneColour = 0;
  unsigned sceneDepth = 0;
  unsigned resolvedFramebuffer = 0;  // the scene's colour resolved, to be stretched
  unsigned resolvedColour = 0;
  unsigned targetFramebuffer = 0;
  int sceneBufferWidth = 0;
  int sceneBufferHeight = 0;
};

}  // namespace Engine
