#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "Engine/Terrain/HeightField.h"
#include "Engine/Render/GlState.h"
#include "Engine/Render/SceneRenderer.h"
#include "Engine/Scene/Scene.h"

namespace Engine {

namespace {

// Shared by the lit, water and trail programs: distance fog towards the horizon's colour,
// never beyond fog.z, so far units keep their colour.
#define HM_FOG_GLSL                                                         \
  "uniform vec3 uCameraPosition;\n"                                         \
  "uniform vec3 uFogColor;\n"                                               \
  "uniform vec3 uFog;\n"                                                    \
  "vec3 applyFog(vec3 c, vec3 world) {\n"                                   \
  "  float d = length(world - uCameraPosition);\n"                          \
  "  float f = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) * uFog.z;\n" \
  "  return mix(c, uFogColor, f);\n"                                        \
  "}\n"

const char* LitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// Lambert sun plus a sky-to-ground ambient and a faint rim that keeps silhouettes readable
// against hills at a distance. Unlit items (effects) show their colour as it is.
const char* LitFragment = "#version 300 es\nprecision highp float;\n" HM_FOG_GLSL R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uUnlit;
out vec4 outColor;
void main() {
  vec3 n = normalize(vNormal);
  vec4 base = uColor * vColor;
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  vec3 ambient = uAmbient * (0.7 + 0.3 * n.y);
  vec3 toCamera = normalize(uCameraPosition - vWorld);
  float rim = pow(1.0 - max(dot(n, toCamera), 0.0), 3.0) * 0.22;
  vec3 lit = base.rgb * (ambient + uLightColor * diffuse) + vec3(rim) * (0.35 + 0.65 * base.rgb);
  vec3 c = mix(lit, base.rgb, uUnlit);
  outColor = vec4(applyFog(c, vWorld), base.a);
}
)";

// Two crossing swells move the surface; the fragment shader rebuilds the normal from the same
// waves, adds the sky's reflection towards the horizon and the sun's glint.
#define HM_WAVES_GLSL                                                                        \
  "uniform float uTime;\n"                                                                   \
  "float waveHeight(vec2 p) {\n"                                                             \
  "  return sin(p.x * 0.35 + uTime * 1.3) * 0.06 + sin(p.y * 0.5 + p.x * 0.2 - uTime * 1.1) * 0.05;\n" \
  "}\n"                                                                                      \
  "vec2 waveSlope(vec2 p) {\n"                                                               \
  "  float a = cos(p.x * 0.35 + uTime * 1.3) * 0.06;\n"                                      \
  "  float b = cos(p.y * 0.5 + p.x * 0.2 - uTime * 1.1) * 0.05;\n"                          \
  "  float r = cos(p.x * 1.7 + p.y * 2.3 + uTime * 2.1) * 0.012;\n"                          \
  "  return vec2(a * 0.35 + b * 0.2 + r * 1.7, b * 0.5 + r * 2.3);\n"                        \
  "}\n"

const char* WaterVertex = "#version 300 es\n" HM_WAVES_GLSL R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  world.y += waveHeight(world.xz);
  vWorld = world.xyz;
  gl_Position = uViewProjection * world;
}
)";

const char* WaterFragment = "#version 300 es\nprecision highp float;\n" HM_FOG_GLSL HM_WAVES_GLSL R"(
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uSkyColor;
out vec4 outColor;
void main() {
  vec2 s = waveSlope(vWorld.xz);
  vec3 n = normalize(vec3(-s.x, 1.0, -s.y));
  vec3 toCamera = normalize(uCameraPosition - vWorld);
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  vec3 c = uColor.rgb * (uAmbient + uLightColor * diffuse * 0.8);
  float fresnel = pow(1.0 - max(dot(n, toCamera), 0.0), 4.0);
  c = mix(c, uSkyColor, fresnel * 0.65);
  float glint = pow(max(dot(reflect(uLightDirection, n), toCamera), 0.0), 80.0);
  c += uLightColor * glint * 0.8;
  outColor = vec4(applyFog(c, vWorld), uColor.a);
}
)";

const char* TrailVertexSource = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec4 vColor;
void main() {
  vWorld = aPosition;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* TrailFragment = "#version 300 es\nprecision highp float;\n" HM_FOG_GLSL R"(
in vec3 vWorld;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vec4(applyFog(vColor.rgb, vWorld), vColor.a); }
)";

// One triangle covering the screen; each pixel looks along its own view ray. The corners come
// from a buffer: some drivers draw nothing without an enabled vertex attribute.
const char* SkyVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTan;
out vec3 vRay;
void main() {
  vec2 p = aCorner;
  vRay = uForward + uRight * (p.x * uTan.x) + uUp * (p.y * uTan.y);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* SkyFragment = R"(#version 300 es
precision highp float;
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
out vec4 outColor;
void main() {
  vec3 d = normalize(vRay);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.6)) : mix(uHorizon, uGround, clamp(-d.y * 5.0, 0.0, 1.0));
  float sun = max(dot(d, -uLightDirection), 0.0);
  c += uLightColor * (pow(sun, 900.0) * 2.0 + pow(sun, 10.0) * 0.10);
  outColor = vec4(c, 1.0);
}
)";

struct Buffers {
  GLuint vertexArray = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  GLsizei indexCount = 0;
};

Buffers Upload(const MeshData& mesh, GlState& state) {
  Buffers b;
  glGenVertexArrays(1, &b.vertexArray);
  state.BindVertexArray(b.vertexArray);
  glGenBuffers(1, &b.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &b.indices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, colour)));
  b.indexCount = static_cast<GLsizei>(mesh.indices.size());
  return b;
}

void Release(Buffers& b) {
  if (b.vertexArray) glDeleteVertexArrays(1, &b.vertexArray);
  if (b.vertices) glDeleteBuffers(1, &b.vertices);
  if (b.indices) glDeleteBuffers(1, &b.indices);
  b = {};
}

struct LitProgram {
  GLuint id = 0;
  GLint model, normalMatrix, viewProjection, color, lightDirection, lightColor, ambient, unlit, camera, fogColor, fog;
};

struct WaterProgram {
  GLuint id = 0;
  GLint model, viewProjection, color, lightDirection, lightColor, ambient, sky, time, camera, fogColor, fog;
};

struct TrailProgram {
  GLuint id = 0;
  GLint viewProjection, camera, fogColor, fog;
};

struct SkyProgram {
  GLuint id = 0;
  GLint right, up, forward, tan, zenith, horizon, ground, lightDirection, lightColor;
};

// A terrain's uploaded surface, kept while its field keeps the same heights.
struct TerrainBuffers {
  const HeightField* field = nullptr;
  const float* heights = nullptr;
  std::size_t heightCount = 0;
  Buffers buffers;
  bool seen = false;
};

}  // namespace

struct SceneRenderer::Impl {
  RenderStats stats;
  GlState state{stats};
  RenderList list;
  bool ready = false;
  LitProgram lit;
  WaterProgram water;
  TrailProgram trail;
  SkyProgram sky;
  std::array<Buffers, static_cast<std::size_t>(BuiltInMesh::Count)> meshes{};
  std::vector<TerrainBuffers> terrains;
  GLuint trailArray = 0;
  GLuint trailBuffer = 0;
  GLuint skyArray = 0;
  GLuint skyBuffer = 0;

  ~Impl() {
    if (!ready) return;
    for (Buffers& b : meshes) Release(b);
    for (TerrainBuffers& t : terrains) Release(t.buffers);
    glDeleteVertexArrays(1, &trailArray);
    glDeleteBuffers(1, &trailBuffer);
    glDeleteVertexArrays(1, &skyArray);
    glDeleteBuffers(1, &skyBuffer);
    glDeleteProgram(lit.id);
    glDeleteProgram(water.id);
    glDeleteProgram(trail.id);
    glDeleteProgram(sky.id);
  }

  bool Initialise(std::string& error) {
    lit.id = BuildProgram(LitVertex, LitFragment, "lit", error);
    if (!lit.id) return false;
    water.id = BuildProgram(WaterVertex, WaterFragment, "water", error);
    if (!water.id) return false;
    trail.id = BuildProgram(TrailVertexSource, TrailFragment, "trail", error);
    if (!trail.id) return false;
    sky.id = BuildProgram(SkyVertex, SkyFragment, "sky", error);
    if (!sky.id) return false;
    auto at = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    lit = {lit.id,
           at(lit.id, "uModel"),
           at(lit.id, "uNormalMatrix"),
           at(lit.id, "uViewProjection"),
           at(lit.id, "uColor"),
           at(lit.id, "uLightDirection"),
           at(lit.id, "uLightColor"),
           at(lit.id, "uAmbient"),
           at(lit.id, "uUnlit"),
           at(lit.id, "uCameraPosition"),
           at(lit.id, "uFogColor"),
           at(lit.id, "uFog")};
    water = {water.id,
             at(water.id, "uModel"),
             at(water.id, "uViewProjection"),
             at(water.id, "uColor"),
             at(water.id, "uLightDirection"),
             at(water.id, "uLightColor"),
             at(water.id, "uAmbient"),
             at(water.id, "uSkyColor"),
             at(water.id, "uTime"),
             at(water.id, "uCameraPosition"),
             at(water.id, "uFogColor"),
             at(water.id, "uFog")};
    trail = {trail.id, at(trail.id, "uViewProjection"), at(trail.id, "uCameraPosition"), at(trail.id, "uFogColor"),
             at(trail.id, "uFog")};
    sky = {sky.id,
           at(sky.id, "uRight"),
           at(sky.id, "uUp"),
           at(sky.id, "uForward"),
           at(sky.id, "uTan"),
           at(sky.id, "uZenith"),
           at(sky.id, "uHorizon"),
           at(sky.id, "uGround"),
           at(sky.id, "uLightDirection"),
           at(sky.id, "uLightColor")};
    for (std::size_t i = 0; i < meshes.size(); ++i) meshes[i] = Upload(BuildMesh(static_cast<BuiltInMesh>(i)), state);

    glGenVertexArrays(1, &trailArray);
    state.BindVertexArray(trailArray);
    glGenBuffers(1, &trailBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, trailBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(RenderList::MaximumTrailVertices * sizeof(TrailVertex)),
                 nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                          reinterpret_cast<const void*>(offsetof(TrailVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TrailVertex),
                          reinterpret_cast<const void*>(offsetof(TrailVertex, color)));
    glGenVertexArrays(1, &skyArray);
    state.BindVertexArray(skyArray);
    glGenBuffers(1, &skyBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, skyBuffer);
    const float corners[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    state.BindVertexArray(0);
    terrains.reserve(8);
    GLenum problem = glGetError();
    if (problem != GL_NO_ERROR) {
      error = "the graphics driver reported error " + std::to_string(problem) + " while setting up";
      return false;
    }
    ready = true;
    return true;
  }

  void Uniform3(GLint location, Vec3 v) {
    glUniform3f(location, v.x, v.y, v.z);
    state.Uploaded(12);
  }
  void Uniform3(GLint location, Rgba c) {
    glUniform3f(location, c.r, c.g, c.b);
    state.Uploaded(12);
  }
  void UniformMatrix(GLint location, const Mat4& m) {
    glUniformMatrix4fv(location, 1, GL_FALSE, m.m.data());
    state.Uploaded(64);
  }

  void SetFog(GLint camera, GLint fogColor, GLint fog, const RenderView& v) {
    Uniform3(camera, v.cameraPosition);
    Uniform3(fogColor, v.fogColor);
    glUniform3f(fog, v.fogStartDistance, v.fogEndDistance, v.fogMaximum);
    state.Uploaded(12);
  }

  void DrawSky(const RenderView& v) {
    state.UseProgram(sky.id);
    state.BindVertexArray(skyArray);
    state.SetDepthTest(false);
    state.SetDepthWrite(false);
    state.SetBlend(false);
    state.SetCull(false);
    Uniform3(sky.right, v.cameraRight);
    Uniform3(sky.up, v.cameraUp);
    Uniform3(sky.forward, v.cameraForward);
    glUniform2f(sky.tan, v.tanHalfFovX, v.tanHalfFovY);
    state.Uploaded(8);
    Uniform3(sky.zenith, v.skyZenithColor);
    Uniform3(sky.horizon, v.skyHorizonColor);
    Uniform3(sky.ground, v.groundColor);
    Uniform3(sky.lightDirection, v.lightDirection);
    Uniform3(sky.lightColor, v.lightColor);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    state.Draw();
  }

  void BeginLit(const RenderView& v) {
    state.UseProgram(lit.id);
    UniformMatrix(lit.viewProjection, v.viewProjection);
    Uniform3(lit.lightDirection, v.lightDirection);
    Uniform3(lit.lightColor, v.lightColor);
    Uniform3(lit.ambient, v.ambientColor);
    SetFog(lit.camera, lit.fogColor, lit.fog, v);
  }

  void BeginWater(const RenderView& v, double time) {
    state.UseProgram(water.id);
    UniformMatrix(water.viewProjection, v.viewProjection);
    Uniform3(water.lightDirection, v.lightDirection);
    Uniform3(water.lightColor, v.lightColor);
    Uniform3(water.ambient, v.ambientColor);
    Uniform3(water.sky, v.skyHorizonColor);
    // Wrapped so that the float keeps its precision through long sessions.
    glUniform1f(water.time, static_cast<float>(std::fmod(time, 3600.0)));
    state.Uploaded(4);
    SetFog(water.camera, water.fogColor, water.fog, v);
  }

  const Buffers* TerrainFor(const HeightField& field) {
    for (TerrainBuffers& t : terrains)
      if (t.field == &field) {
        if (t.heights == field.Heights().data() && t.heightCount == field.Heights().size()) {
          t.seen = true;
          return &t.buffers;
        }
        Release(t.buffers);
        t.field = nullptr;
      }
    TerrainBuffers fresh;
    fresh.field = &field;
    fresh.heights = field.Heights().data();
    fresh.heightCount = field.Heights().size();
    MeshData mesh = BuildTerrain(field);
    fresh.buffers = Upload(mesh, state);
    state.Uploaded(mesh.vertices.size() * sizeof(MeshVertex) + mesh.indices.size() * sizeof(std::uint32_t));
    fresh.seen = true;
    for (TerrainBuffers& t : terrains)
      if (!t.field) {
        t = fresh;
        return &t.buffers;
      }
    terrains.push_back(fresh);
    return &terrains.back().buffers;
  }

  void DrawItems(std::span<const DrawItem> items, const RenderView& v, double time, bool effects) {
    bool waterBegun = false;
    bool litBegun = false;
    for (const DrawItem& item : items) {
      const Buffers* buffers = nullptr;
      bool isWater = !item.terrain && item.mesh == BuiltInMesh::Water;
      if (item.terrain) {
        buffers = TerrainFor(*item.terrain);
      } else {
        buffers = &meshes[static_cast<std::size_t>(item.mesh)];
      }
      if (isWater) {
        if (!waterBegun || litBegun) {
          BeginWater(v, time);
          waterBegun = true;
          litBegun = false;
        }
        UniformMatrix(water.model, item.model);
        glUniform4f(water.color, item.color.r, item.color.g, item.color.b, item.color.a);
        state.Uploaded(16);
      } else {
        if (!litBegun) {
          BeginLit(v);
          glUniform1f(lit.unlit, effects ? 1.0f : 0.0f);
          state.Uploaded(4);
          litBegun = true;
        }
        UniformMatrix(lit.model, item.model);
        glUniformMatrix3fv(lit.normalMatrix, 1, GL_FALSE, item.normalMatrix.data());
        Rgba c = item.terrain ? Rgba::White() : item.color;
        glUniform4f(lit.color, c.r, c.g, c.b, c.a);
        state.Uploaded(36 + 16);
      }
      state.BindVertexArray(buffers->vertexArray);
      glDrawElements(GL_TRIANGLES, buffers->indexCount, GL_UNSIGNED_INT, nullptr);
      state.Draw();
      ++stats.itemsDrawn;
    }
  }

  void DrawTrails(const RenderView& v) {
    std::span<const TrailVertex> vertices = list.TrailVertices();
    if (vertices.empty()) return;
    state.UseProgram(trail.id);
    UniformMatrix(trail.viewProjection, v.viewProjection);
    SetFog(trail.camera, trail.fogColor, trail.fog, v);
    state.BindVertexArray(trailArray);
    glBindBuffer(GL_ARRAY_BUFFER, trailBuffer);
    std::size_t bytes = vertices.size() * sizeof(TrailVertex);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    state.Uploaded(bytes);
    state.SetCull(false);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    state.Draw();
  }

  void Render(const Scene& scene, double time, int width, int height) {
    stats = {};
    if (!ready) return;
    state.Invalidate();
    list.Gather(scene, time, width, height);
    const RenderView& v = list.View();
    glViewport(0, 0, width, height);
    glClearColor(v.fogColor.r, v.fogColor.g, v.fogColor.b, 1.0f);
    state.SetDepthWrite(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!v.hasCamera) return;
    glFrontFace(GL_CW);
    glDepthFunc(GL_LEQUAL);
    for (TerrainBuffers& t : terrains) t.seen = false;

    DrawSky(v);
    state.SetDepthTest(true);
    state.SetDepthWrite(true);
    state.SetCull(true);
    DrawItems(list.Opaque(), v, time, false);

    // Transparent effects and trails blend over the scene without hiding one another; the
    // framebuffer's alpha stays opaque.
    state.SetBlend(true);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    state.SetDepthWrite(false);
    state.SetCull(true);
    DrawItems(list.Transparent(), v, time, true);
    DrawTrails(v);
    state.SetDepthWrite(true);
    state.SetBlend(false);
    state.BindVertexArray(0);

    for (TerrainBuffers& t : terrains)
      if (t.field && !t.seen) {
        Release(t.buffers);
        t.field = nullptr;
      }
  }
};

SceneRenderer::SceneRenderer() : impl(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;
bool SceneRenderer::Initialise(std::string& error) { return impl->Initialise(error); }
void SceneRenderer::Render(const Scene& scene, double gameTime, int width, int height) {
  impl->Render(scene, gameTime, width, height);
}
const RenderStats& SceneRenderer::Stats() const { return impl->stats; }
const RenderList& SceneRenderer::List() const { return impl->list; }

}  // namespace Engine
