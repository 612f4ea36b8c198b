#include <cstddef>

#include "Engine/Render/FontAtlas.h"
#include "Engine/Render/GlState.h"
#include "Engine/Render/InterfaceRenderer.h"

namespace Engine {

namespace {

const char* InterfaceVertexSource = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* InterfaceFragmentSource = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 outColor;
void main() { outColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

}  // namespace

struct InterfaceRenderer::Impl {
  RenderStats stats;
  GlState state{stats};
  InterfaceBatch batch;
  const FontAtlas* font = nullptr;
  GLuint program = 0;
  GLint screen = -1;
  GLint atlasUniform = -1;
  GLuint texture = 0;
  GLuint vertexArray = 0;
  GLuint buffer = 0;
  bool ready = false;

  ~Impl() {
    if (!ready) return;
    glDeleteProgram(program);
    glDeleteTextures(1, &texture);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &buffer);
  }

  bool Initialise(const FontAtlas& atlas, std::string& error) {
    font = &atlas;
    program = BuildProgram(InterfaceVertexSource, InterfaceFragmentSource, "interface", error);
    if (!program) return false;
    screen = glGetUniformLocation(program, "uScreen");
    atlasUniform = glGetUniformLocation(program, "uAtlas");

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.Loaded()) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::Width, FontAtlas::Height, 0, GL_RED, GL_UNSIGNED_BYTE,
                   atlas.Bitmap().data());
      // Mipmaps keep small text from shimmering: the atlas is drawn at any size.
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
      // Without a font the images still need their full-coverage texel.
      const std::uint8_t full = 255;
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &full);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(InterfaceBatch::MaximumVertices * sizeof(InterfaceVertex)),
                 nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(InterfaceVertex),
                          reinterpret_cast<const void*>(offsetof(InterfaceVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(InterfaceVertex),
                          reinterpret_cast<const void*>(offsetof(InterfaceVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(InterfaceVertex),
                          reinterpret_cast<const void*>(offsetof(InterfaceVertex, color)));
    glBindVertexArray(0);
    GLenum problem = glGetError();
    if (problem != GL_NO_ERROR) {
      error = "the graphics driver reported error " + std::to_string(problem) + " while setting up the interface";
      return false;
    }
    ready = true;
    return true;
  }

  void Render(const Scene& scene, int width, int height) {
    stats = {};
    if (!ready) return;
    batch.Build(scene, font);
    std::span<const InterfaceVertex> vertices = batch.Vertices();
    if (vertices.empty()) return;
    state.Invalidate();
    glViewport(0, 0, width, height);
    state.UseProgram(program);
    glUniform2f(screen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(atlasUniform, 0);
    state.Uploaded(12);
    glActiveTexture(GL_TEXTURE0);
    state.BindTexture(texture);
    state.SetDepthTest(false);
    state.SetDepthWrite(false);
    state.SetCull(false);
    state.SetBlend(true);
    // Colour blends over the scene; alpha keeps the framebuffer opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    state.BindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    std::size_t bytes = vertices.size() * sizeof(InterfaceVertex);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    state.Uploaded(bytes);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    state.Draw();
    stats.itemsDrawn = batch.GraphicsDrawn();
    state.SetBlend(false);
    state.SetDepthWrite(true);
    state.BindVertexArray(0);
  }
};

InterfaceRenderer::InterfaceRenderer() : impl(std::make_unique<Impl>()) {}
InterfaceRenderer::~InterfaceRenderer() = default;
bool InterfaceRenderer::Initialise(const FontAtlas& font, std::string& error) { return impl->Initialise(font, error); }
void InterfaceRenderer::Render(const Scene& scene, int width, int height) { impl->Render(scene, width, height); }
const RenderStats& InterfaceRenderer::Stats() const { return impl->stats; }
const InterfaceBatch& InterfaceRenderer::Batch() const { return impl->batch; }

}  // namespace Engine
