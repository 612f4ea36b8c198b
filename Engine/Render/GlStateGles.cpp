/*
 * Keeps a copy of the context's state so that a setter calls GL only when the wanted value differs
 * from the remembered one, and counts each call that goes out. Invalidate makes that copy match
 * nothing, which is needed whenever other code may have changed the context. The counter is
 * reached through a pointer that must be set before a setter changes anything. BuildProgram stands
 * apart: it compiles and links shaders without touching the copy.
 */
#include "Engine/Render/GlState.h"

#include <vector>

namespace Engine {

void GlState::Invalidate() {
  // Zero is a real value here (nothing bound, or a switch that is off), so unknown needs other
  // marks: flags compare as 0 or 1 and never equal -1.
  program = vertexArray = texture = arrayBuffer = ~0u;
  blend = depthTest = depthWrite = cull = blendFunction = rasterRules = -1;
  viewportWidth = viewportHeight = -1;
  clearColor[0] = clearColor[1] = clearColor[2] = -1.0f;
}

void GlState::UseProgram(GLuint value) {
  if (program == value) return;
  glUseProgram(value);
  program = value;
  ++stats->stateChanges;
}

void GlState::BindVertexArray(GLuint value) {
  if (vertexArray == value) return;
  glBindVertexArray(value);
  vertexArray = value;
  ++stats->stateChanges;
}

// The array buffer binding is not part of a vertex array, so this copy stays right when
// BindVertexArray switches.
void GlState::BindArrayBuffer(GLuint value) {
  if (arrayBuffer == value) return;
  glBindBuffer(GL_ARRAY_BUFFER, value);
  arrayBuffer = value;
  ++stats->stateChanges;
}

void GlState::SetViewport(int width, int height) {
  if (viewportWidth == width && viewportHeight == height) return;
  glViewport(0, 0, width, height);
  viewportWidth = width;
  viewportHeight = height;
  ++stats->stateChanges;
}

void GlState::SetClearColor(float r, float g, float b) {
  if (clearColor[0] == r && clearColor[1] == g && clearColor[2] == b) return;
  glClearColor(r, g, b, 1.0f);
  clearColor[0] = r;
  clearColor[1] = g;
  clearColor[2] = b;
  ++stats->stateChanges;
}

void GlState::SetOverBlendFunction() {
  if (blendFunction == 1) return;
  // Alpha has its own factors so an opaque target stays opaque: drawing alpha 0.25 over 1 leaves
  // 0.25 + 1 * 0.75 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  blendFunction = 1;
  ++stats->stateChanges;
}

void GlState::SetSceneRasterRules() {
  if (rasterRules == 1) return;
  glFrontFace(GL_CW);
  glDepthFunc(GL_LEQUAL);
  rasterRules = 1;
  ++stats->stateChanges;
}

// The binding lands on whichever texture unit is active, and the copy does not record which, so it
// holds for one unit only.
void GlState::BindTexture(GLuint value) {
  if (texture == value) return;
  glBindTexture(GL_TEXTURE_2D, value);
  texture = value;
  ++stats->stateChanges;
}

namespace {

void Toggle(int& cached, bool on, GLenum capability, int& counter) {
  if (cached == static_cast<int>(on)) return;
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
  cached = on;
  ++counter;
}

GLuint Compile(GLenum kind, const char* source, const char* label, std::string& error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the terminator. At least one zeroed byte is kept, so an absent
  // log reads as an empty string.
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("the ") + label + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
          " shader does not compile: " + log.data();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

void GlState::SetBlend(bool on) { Toggle(blend, on, GL_BLEND, stats->stateChanges); }
void GlState::SetDepthTest(bool on) { Toggle(depthTest, on, GL_DEPTH_TEST, stats->stateChanges); }
void GlState::SetCull(bool on) { Toggle(cull, on, GL_CULL_FACE, stats->stateChanges); }

// The depth mask is not a glEnable capability, so Toggle cannot serve it.
void GlState::SetDepthWrite(bool on) {
  if (depthWrite == static_cast<int>(on)) return;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  depthWrite = on;
  ++stats->stateChanges;
}

// Returns a program the caller must delete, or 0 with the reason in `error`, which is left alone
// on success.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* label, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, label, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, label, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1));
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("the ") + label + " program does not link: " + log.data();
  glDeleteProgram(program);
  return 0;
}

}  // namespace Engine
