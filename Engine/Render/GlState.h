#pragma once
// Included only by the OpenGL ES sources of the render library.
#include <GLES3/gl3.h>

#include <cstddef>
#include <string>

#include "Engine/Render/SceneRenderer.h"

namespace Engine {

// The pieces of pipeline state the renderers change, cached so that a change is made (and
// counted) only when the value really differs. One renderer on its own forgets the cache at
// every frame (others may have touched the context); renderers that are the context's only
// users share one cache kept across frames, so a steady frame re-sends nothing.
class GlState {
 public:
  GlState() = default;
  explicit GlState(RenderStats& counters) : stats(&counters) {}
  // Where draws, changes and uploads are counted from now on.
  void CountInto(RenderStats& counters) { stats = &counters; }
  void BeginFrame() {
    if (!keptAcrossFrames) Invalidate();
  }
  void KeepAcrossFrames() {
    keptAcrossFrames = true;
    Invalidate();
  }
  bool KeptAcrossFrames() const { return keptAcrossFrames; }
  // Forgets what it knew: after another renderer or the platform touched the context.
  void Invalidate();
  void UseProgram(GLuint program);
  void BindVertexArray(GLuint vertexArray);
  void BindTexture(GLuint texture);
  void BindArrayBuffer(GLuint buffer);
  void SetBlend(bool on);
  void SetDepthTest(bool on);
  void SetDepthWrite(bool on);
  void SetCull(bool on);
  void SetViewport(int width, int height);
  void SetClearColor(float r, float g, float b);
  // Colour blends over what is drawn; alpha keeps the framebuffer opaque. The one blend
  // function every renderer uses.
  void SetOverBlendFunction();
  // Clockwise front faces and less-or-equal depth, the scene's fixed choices.
  void SetSceneRasterRules();
  void Draw() { ++stats->drawCalls; }
  void Uploaded(std::size_t bytes) { stats->bytesUploaded += bytes; }

 private:
  RenderStats ignored;
  RenderStats* stats = &ignored;
  bool keptAcrossFrames = false;
  GLuint program = ~0u;
  GLuint vertexArray = ~0u;
  GLuint texture = ~0u;
  GLuint arrayBuffer = ~0u;
  int blend = -1;
  int depthTest = -1;
  int depthWrite = -1;
  int cull = -1;
  int blendFunction = -1;
  int rasterRules = -1;
  int viewportWidth = -1;
  int viewportHeight = -1;
  float clearColor[3] = {-1.0f, -1.0f, -1.0f};
};

// Compiles and links a program; 0 with the compiler's log in `error`.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* label, std::string& error);

}  // namespace Engine
