#include <GLES3/gl3.h>

#include <algorithm>

#include "Engine/Core/Log.h"
#include "Engine/Render/GlState.h"
#include "Engine/Runtime/FramePainter.h"
#include "Engine/Runtime/World.h"

namespace Engine {

FramePainter::FramePainter()
    : scene(std::make_unique<SceneRenderer>()), interface(std::make_unique<InterfaceRenderer>()) {}
FramePainter::~FramePainter() {
  // Harmless without a context (a lost WebGL context ignores the calls).
  if (sceneFramebuffer) {
    GLuint framebuffers[] = {sceneFramebuffer, resolvedFramebuffer};
    GLuint renderbuffers[] = {sceneColour, sceneDepth, resolvedColour};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, renderbuffers);
  }
}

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

void FramePainter::Paint(World& world, int width, int height, int sceneWidth, int sceneHeight) {
  sceneWidth = std::min(sceneWidth, width);
  sceneHeight = std::min(sceneHeight, height);
  if (!ready || width <= 0 || height <= 0) return;
  if ((sceneWidth == width && sceneHeight == height) || sceneWidth <= 0 || sceneHeight <= 0 ||
      !EnsureSceneBuffer(sceneWidth, sceneHeight)) {
    Paint(world, width, height);
    return;
  }
  // Seven calls a frame: the scene's buffer is bound for reading and drawing; the resolve
  // reads it into the single-sampled copy, the stretch reads that into the target, which is
  // left bound for drawing (the copy stays bound for reading: nothing in a frame reads). The
  // viewports go through the cache the renderers share, so it knows what the context holds.
  GlState& state = scene->ContextState();
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
  scene->Render(world.GetScene(), world.GetTime().gameTime, sceneWidth, sceneHeight);
  // A multisampled buffer resolves only at its own size; the stretch is a second copy.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolvedFramebuffer);
  glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, sceneWidth, sceneHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFramebuffer);
  glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  state.SetViewport(width, height);
  if (interfaceVisible) interface->Render(world.GetScene(), width, height);
}

// Colour and depth at the scene's size, made again only when the size changes.
bool FramePainter::EnsureSceneBuffer(int width, int height) {
  if (sceneBufferWidth < 0) return false;  // refused once: not asked again
  if (sceneFramebuffer && width == sceneBufferWidth && height == sceneBufferHeight) return true;
  if (!sceneFramebuffer) {
    glGenFramebuffers(1, &sceneFramebuffer);
    glGenFramebuffers(1, &resolvedFramebuffer);
    glGenRenderbuffers(1, &sceneColour);
    glGenRenderbuffers(1, &sceneDepth);
    glGenRenderbuffers(1, &resolvedColour);
  }
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  GLsizei samples = std::min<GLint>(4, most);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColour);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, resolvedColour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, resolvedFramebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColour);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
  if (!complete) {
    Log::Warning("The scene cannot be drawn at a lower resolution here; it is drawn at the full size");
    sceneBufferWidth = sceneBufferHeight = -1;
    return false;
  }
  sceneBufferWidth = width;
  sceneBufferHeight = height;
  return true;
}

void FramePainter::PaintOverlay(const Engine::Scene& overlay, int width, int height) {
  if (ready && width > 0 && height > 0) interface->Render(overlay, width, height);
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
