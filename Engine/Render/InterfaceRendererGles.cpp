/*
 * Draws the interface in one call from a vertex buffer that is patched rather than refilled.
 * Initialise makes the program, texture, vertex array and full-sized buffer; until it succeeds,
 * Render draws nothing. Each Render rebuilds the batch, sets the state it needs, and lets Upload
 * send the vertices that differ from a copy of the buffer kept in memory. By default it uses its
 * own state cache and puts some state back afterwards; after ShareState it works through the scene
 * renderer's cache and leaves the state as it is.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Engine/Render/FontAtlas.h"
#include "Engine/Render/GlState.h"
#include "Engine/Render/InterfaceRenderer.h"

namespace Engine {

namespace {

// Pixels from the bottom-left map to clip space: at a width of 800, x = 200 becomes 200 / 800 * 2
// - 1 = -0.5. The outline values are flat because all corners of a quad carry the same ones. The
// #version line must come first in the source, so it follows the opening bracket directly.
const char* InterfaceVertexSource = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aOutlineReach;
layout(location = 4) in vec4 aGlyphBox;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec2 vOutlineReach;
flat out vec4 vGlyphBox;
void main() {
  vUv = aUv;
  vColor = aColor;
  vOutlineReach = aOutlineReach;
  vGlyphBox = aGlyphBox;
  // At the near plane: it passes whatever depth test the scene left on.
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, -1.0, 1.0);
}
)";

// An outline glyph covers where any of its four shifted copies would, each copy's coverage
// taken only inside the glyph's own box, as the copies' quads would: drawn one over another
// in one colour they leave 1 - (1 - a1)(1 - a2)(1 - a3)(1 - a4) of it.
const char* InterfaceFragmentSource = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
flat in vec2 vOutlineReach;
flat in vec4 vGlyphBox;
uniform sampler2D uAtlas;
out vec4 outColor;
float copyCoverage(vec2 uv, vec2 dx, vec2 dy) {
  vec2 inside = step(vGlyphBox.xy, uv) * step(uv, vGlyphBox.zw);
  return inside.x * inside.y * textureGrad(uAtlas, uv, dx, dy).r;
}
void main() {
  float coverage = texture(uAtlas, vUv).r;
  vec2 dx = dFdx(vUv);
  vec2 dy = dFdy(vUv);
  if (vGlyphBox.z > vGlyphBox.x) {
    vec2 r = vOutlineReach;
    float left = (1.0 - vColor.a * copyCoverage(vUv + vec2(r.x, r.y), dx, dy)) *
                 (1.0 - vColor.a * copyCoverage(vUv + vec2(r.x, -r.y), dx, dy)) *
                 (1.0 - vColor.a * copyCoverage(vUv + vec2(-r.x, r.y), dx, dy)) *
                 (1.0 - vColor.a * copyCoverage(vUv + vec2(-r.x, -r.y), dx, dy));
    outColor = vec4(vColor.rgb, 1.0 - left);
  } else {
    outColor = vec4(vColor.rgb, vColor.a * coverage);
  }
}
)";

}  // namespace

struct InterfaceRenderer::Impl {
  RenderStats stats;
  GlState ownState;
  // Points at `ownState` until ShareState redirects it; a shared cache is not owned and must
  // outlive this renderer's use of it.
  GlState* state = &ownState;
  InterfaceBatch batch;
  // What the vertex buffer holds, so that a frame whose interface looks as the last one's
  // uploads nothing and one that changed uploads only the span that differs.
  std::vector<InterfaceVertex> uploaded;
  // No real size equals -1, so the first frame always sets the uniform.
  float screenWidth = -1.0f;
  float screenHeight = -1.0f;
  // Not owned: each Render hands it to the batch, so the atlas must outlive this object.
  const FontAtlas* font = nullptr;
  GLuint program = 0;
  GLint screen = -1;
  GLint atlasUniform = -1;
  GLuint texture = 0;
  GLuint vertexArray = 0;
  GLuint buffer = 0;
  // Set only once the whole setup has succeeded; both Render and the destructor depend on it.
  bool ready = false;

  // Deleting these objects needs the context to be still current.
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
    // glUniform1i writes to the program in use. The value stays with the program, so naming
    // texture unit 0 once is enough.
    glUseProgram(program);
    glUniform1i(atlasUniform, 0);
    uploaded.reserve(InterfaceBatch::MaximumVertices);

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are one byte per texel with no padding; the default alignment of 4 would misread a
    // bitmap whose width is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.Loaded()) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::Width, FontAtlas::Height, 0, GL_RED, GL_UNSIGNED_BYTE,
                   atlas.Bitmap().data());
      // Mipmaps keep small text from shimmering: the atlas is drawn at any size.
      glGenerateMipmap(GL_TEXTURE_2D);
      // This filter reads the smaller levels, so they have to be generated for the texture to be
      // complete.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
      // Without a font the images still need their full-coverage texel.
      const std::uint8_t full = 255;
      // 255 reads as coverage 1.0 in the shader, and with a single texel any coordinates reach it,
      // so images keep their plain vertex colour.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &full);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vertexArray);
    // The vertex array records the attribute layout together with the buffer bound at each
    // glVertexAttribPointer call. The buffer must therefore be bound first, and a frame needs to
    // bind only the vertex array.
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Frames write it through the copy-read target, which nothing else binds.
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    // Storage for the largest batch is reserved once, so later frames only overwrite parts of it.
    // Its contents are undefined until uploaded, which matches `uploaded` being empty.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(InterfaceBatch::MaximumVertices * sizeof(InterfaceVertex)),
                 nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(InterfaceVertex),
                          reinterpret_cast<const void*>(offsetof(InterfaceVertex, position)));
    glEnableVertexAttribArray(1);
    // Two floats from `u` onwards also take in `v`, which follows it directly in the struct.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(InterfaceVertex),
                          reinterpret_cast<const void*>(offsetof(InterfaceVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(InterfaceVertex),
                          reinterpret_cast<const void*>(offsetof(InterfaceVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(InterfaceVertex),
                          reinterpret_cast<const void*>(offsetof(InterfaceVertex, outlineReach)));
    glEnableVertexAttribArray(4);
    // Normalised, so 65535 arrives as 1.0, in the same units as the texture coordinates. A box
    // left at zero has no width, which is how the fragment shader tells plain quads from outlines.
    glVertexAttribPointer(4, 4, GL_UNSIGNED_SHORT, GL_TRUE, sizeof(InterfaceVertex),
                          reinterpret_cast<const void*>(offsetof(InterfaceVertex, glyphBox)));
    glBindVertexArray(0);
    // GL holds an error until it is asked for, so one check here covers all the calls above.
    GLenum problem = glGetError();
    if (problem != GL_NO_ERROR) {
      error = "the graphics driver reported error " + std::to_string(problem) + " while setting up the interface";
      return false;
    }
    ready = true;
    return true;
  }

  void Render(const Scene& scene, int width, int height) {
    // Cleared before the early returns, so a frame that draws nothing does not show the last one's
    // figures.
    stats = {};
    state->CountInto(stats);
    if (!ready) return;
    batch.Build(scene, font);
    std::span<const InterfaceVertex> vertices = batch.Vertices();
    // The buffer and its copy stay as they were. The next batch with triangles then counts as
    // wholly changed, and Upload's own comparison finds what the buffer still holds.
    if (vertices.empty()) return;
    state->BeginFrame();
    state->SetViewport(width, height);
    state->UseProgram(program);
    // The uniform belongs to the program in use, so this has to follow UseProgram.
    if (!state->KeptAcrossFrames() || screenWidth != static_cast<float>(width) ||
        screenHeight != static_cast<float>(height)) {
      screenWidth = static_cast<float>(width);
      screenHeight = static_cast<float>(height);
      glUniform2f(screen, screenWidth, screenHeight);
      // Two floats of four bytes each.
      state->Uploaded(8);
    }
    if (!state->KeptAcrossFrames()) {
      // Another renderer in this context may have used the unit and the binding point.
      glActiveTexture(GL_TEXTURE0);
      glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    }
    state->BindTexture(texture);
    if (!state->KeptAcrossFrames()) state->SetDepthTest(false);
    // With a depth test left on, the quads would otherwise store their near-plane depth over the
    // scene's.
    state->SetDepthWrite(false);
    // The batch winds its quads counter-clockwise, which makes them back faces under the scene's
    // clockwise rule.
    state->SetCull(false);
    state->SetBlend(true);
    state->SetOverBlendFunction();
    state->BindVertexArray(vertexArray);
    Upload(vertices, batch.Changed());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    state->Draw();
    stats.itemsDrawn = batch.GraphicsDrawn();
    // Without a shared cache the next user of the context gets blending off and depth writes on; a
    // mask left off would also keep glClear from clearing depth.
    if (!state->KeptAcrossFrames()) {
      state->SetBlend(false);
      state->SetDepthWrite(true);
      state->BindVertexArray(0);
    }
  }

  // Labels change one at a time: the changed stretches go up apart, at most a few calls, the
  // unchanged ones between them stay where they are when the gap is worth a call.
  static constexpr std::size_t MaximumSpans = 4;
  static constexpr std::size_t SmallestGap = 96;  // vertices, about 2 KB

  // Only where the batch changed anything can the buffer differ: what the last frame's
  // upload left there is what the batch held then.
  void Upload(std::span<const InterfaceVertex> vertices, std::span<const InterfaceBatch::Span> changed) {
    // A vertex past the end of the copy was never uploaded, so it always counts as different.
    auto same = [&](std::size_t i) {
      return i < uploaded.size() && std::memcmp(&vertices[i], &uploaded[i], sizeof(InterfaceVertex)) == 0;
    };
    std::array<std::pair<std::size_t, std::size_t>, MaximumSpans> spans{};
    std::size_t count = 0;
    for (const InterfaceBatch::Span& stretch : changed) {
      const std::size_t last = std::min(stretch.to, vertices.size());
      for (std::size_t i = stretch.from; i < last;) {
        if (same(i)) {
          ++i;
          continue;
        }
        std::size_t end = i + 1;
        while (end < last && !same(end)) ++end;
        // Joins a near neighbour: with 0 to 6 and 60 to 66 changed, the gap of 54 gives one span,
        // 0 to 66, while a change at 200 starts another. Once all four spans are taken the last
        // one stretches instead, so no change is lost, only some unchanged vertices are sent
        // again.
        if (count > 0 && (i - spans[count - 1].second < SmallestGap || count == MaximumSpans))
          spans[count - 1].second = end;
        else
          spans[count++] = {i, end};
        i = end;
      }
    }
    // Grows but never shrinks: after a shorter frame, the entries past its end still describe what
    // the buffer holds there.
    if (uploaded.size() < vertices.size()) uploaded.resize(vertices.size());
    for (std::size_t k = 0; k < count; ++k) {
      const auto [from, to] = spans[k];
      const std::size_t bytes = (to - from) * sizeof(InterfaceVertex);
      glBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(from * sizeof(InterfaceVertex)),
                      static_cast<GLsizeiptr>(bytes), vertices.data() + from);
      state->Uploaded(bytes);
      // The copy must follow each upload exactly, or a later frame would skip vertices that the
      // buffer lacks.
      std::copy(vertices.begin() + static_cast<std::ptrdiff_t>(from), vertices.begin() + static_cast<std::ptrdiff_t>(to),
                uploaded.begin() + static_cast<std::ptrdiff_t>(from));
    }
  }

  void ShareState(GlState& shared) {
    state = &shared;
    shared.KeepAcrossFrames();
  }
};

InterfaceRenderer::InterfaceRenderer() : impl(std::make_unique<Impl>()) {}
InterfaceRenderer::~InterfaceRenderer() = default;
bool InterfaceRenderer::Initialise(const FontAtlas& font, std::string& error) { return impl->Initialise(font, error); }
void InterfaceRenderer::Render(const Scene& scene, int width, int height) { impl->Render(scene, width, height); }
const RenderStats& InterfaceRenderer::Stats() const { return impl->stats; }
const InterfaceBatch& InterfaceRenderer::Batch() const { return impl->batch; }
void InterfaceRenderer::ShareState(SceneRenderer& scene) { impl->ShareState(scene.ContextState()); }

}  // namespace Engine
