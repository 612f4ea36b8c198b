#pragma once
// Included only by the OpenGL ES sources of the render library.
#include <GLES3/gl3.h>

#include <cstddef>
#include <string>

#include "Engine/Render/SceneRenderer.h"

namespace Engine {

// The few pieces of pipeline state the renderers change, cached so that a change is made (and
// counted) only when the value really differs.
class GlState {
 public:
  explicit GlState(RenderStats& counters) : stats(counters) {}
  // Forgets what it knew: after another renderer or the platform touched the context.
  void Invalidate();
  void UseProgram(GLuint program);
  void BindVertexArray(GLuint vertexArray);
  void BindTexture(GLuint texture);
  void SetBlend(bool on);
  void SetDepthTest(bool on);
  void SetDepthWrite(bool on);
  void SetCull(bool on);
  void Draw() { ++stats.drawCalls; }
  void Uploaded(std::size_t bytes) { stats.bytesUploaded += bytes; }

 private:
  RenderStats& stats;
  GLuint program = ~0u;
  GLuint vertexArray = ~0u;
  GLuint texture = ~0u;
  int blend = -1;
  int depthTest = -1;
  int depthWrite = -1;
  int cull = -1;
};

// Compiles and links a program; 0 with the compiler's log in `error`.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* label, std::string& error);

}  // namespace Engine
