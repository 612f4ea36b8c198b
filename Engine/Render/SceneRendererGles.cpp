#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Render/GlState.h"
#include "Engine/Render/SceneRenderer.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Terrain/HeightField.h"

namespace Engine {

namespace {

// The frame's values, shared by every scene program through one uniform buffer written once
// a frame (std140: every vector takes four floats). The old uniform names stay readable
// through the defines.
#define HM_FRAME_GLSL                                      \
  "layout(std140) uniform Frame {\n"                       \
  "  mat4 uViewProjection;\n"                              \
  "  vec4 uFrameCamera;\n"                                 \
  "  vec4 uFrameFogColor;\n"                               \
  "  vec4 uFrameFog;\n"                                    \
  "  vec4 uFrameLightDirection;\n"                         \
  "  vec4 uFrameLightColor;\n"                             \
  "  vec4 uFrameAmbient;\n"                                \
  "  vec4 uFrameHorizon;\n"                                \
  "  vec4 uFrameZenith;\n"                                 \
  "  vec4 uFrameGround;\n"                                 \
  "  vec4 uFrameRight;\n"                                  \
  "  vec4 uFrameUp;\n"                                     \
  "  vec4 uFrameForward;\n"                                \
  "  vec4 uFrameTanTime;\n"                                \
  "};\n"                                                   \
  "#define uCameraPosition uFrameCamera.xyz\n"             \
  "#define uFogColor uFrameFogColor.xyz\n"                 \
  "#define uFog uFrameFog.xyz\n"                           \
  "#define uLightDirection uFrameLightDirection.xyz\n"     \
  "#define uLightColor uFrameLightColor.xyz\n"             \
  "#define uAmbient uFrameAmbient.xyz\n"                   \
  "#define uSkyColor uFrameHorizon.xyz\n"                  \
  "#define uHorizon uFrameHorizon.xyz\n"                   \
  "#define uZenith uFrameZenith.xyz\n"                     \
  "#define uGround uFrameGround.xyz\n"                     \
  "#define uRight uFrameRight.xyz\n"                       \
  "#define uUp uFrameUp.xyz\n"                             \
  "#define uForward uFrameForward.xyz\n"                   \
  "#define uTan uFrameTanTime.xy\n"                        \
  "#define uTime uFrameTanTime.z\n"

// Shared by the lit, water and unlit programs: distance fog towards the horizon's colour,
// never beyond fog.z, so far units keep their colour.
#define HM_FOG_GLSL                                                         \
  "vec3 applyFog(vec3 c, vec3 world) {\n"                                   \
  "  float d = length(world - uCameraPosition);\n"                          \
  "  float f = clamp((d - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) * uFog.z;\n" \
  "  return mix(c, uFogColor, f);\n"                                        \
  "}\n"

// Every mesh is drawn instanced: each instance brings where it stands, its rotation (a unit
// quaternion, renormalised after its rounding), its scale per axis and its colour. Normals go
// through the inverse scale, which holds for any rotation and non-uniform scale.
#define HM_INSTANCE_GLSL                                                        \
  "layout(location = 3) in vec3 aInstanceAt;\n"                                 \
  "layout(location = 4) in vec4 aInstanceTurn;\n"                               \
  "layout(location = 5) in vec3 aInstanceScale;\n"                              \
  "layout(location = 6) in vec4 aTint;\n"                                       \
  "vec3 turned(vec3 v) {\n"                                                     \
  "  vec4 q = normalize(aInstanceTurn);\n"                                      \
  "  vec3 t = 2.0 * cross(q.xyz, v);\n"                                         \
  "  return v + q.w * t + cross(q.xyz, t);\n"                                   \
  "}\n"                                                                         \
  "vec3 modelPoint(vec3 p) { return aInstanceAt + turned(p * aInstanceScale); }\n" \
  "vec3 modelNormal(vec3 n) { return turned(n / aInstanceScale); }\n"

const char* LitVertex = "#version 300 es\n" HM_FRAME_GLSL HM_INSTANCE_GLSL R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
flat out vec4 vTint;
void main() {
  vec4 world = vec4(modelPoint(aPosition), 1.0);
  vWorld = world.xyz;
  vNormal = modelNormal(aNormal);
  vColor = aColor;
  vTint = aTint;
  gl_Position = uViewProjection * world;
}
)";

// Lambert sun plus a sky-to-ground ambient and a faint rim that keeps silhouettes readable
// against hills at a distance. The unlit variant (effects, trails) shows its colour as it is.
const char* LitFragmentBody = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
flat in vec4 vTint;
out vec4 outColor;
void main() {
  vec4 base = vTint * vColor;
#ifdef UNLIT
  vec3 c = base.rgb;
#else
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  vec3 ambient = uAmbient * (0.7 + 0.3 * n.y);
  vec3 toCamera = normalize(uCameraPosition - vWorld);
  float rim = pow(1.0 - max(dot(n, toCamera), 0.0), 3.0) * 0.22;
  vec3 c = base.rgb * (ambient + uLightColor * diffuse) + vec3(rim) * (0.35 + 0.65 * base.rgb);
#endif
  outColor = vec4(applyFog(c, vWorld), base.a);
}
)";

const char* LitFragmentHead = "#version 300 es\nprecision highp float;\n" HM_FRAME_GLSL HM_FOG_GLSL;
const char* UnlitFragmentHead = "#version 300 es\nprecision highp float;\n#define UNLIT\n" HM_FRAME_GLSL HM_FOG_GLSL;

// Two crossing swells move the surface; the fragment shader rebuilds the normal from the same
// waves, adds the sky's reflection towards the horizon and the sun's glint.
#define HM_WAVES_GLSL                                                                        \
  "float waveHeight(vec2 p) {\n"                                                             \
  "  return sin(p.x * 0.35 + uTime * 1.3) * 0.06 + sin(p.y * 0.5 + p.x * 0.2 - uTime * 1.1) * 0.05;\n" \
  "}\n"                                                                                      \
  "vec2 waveSlope(vec2 p) {\n"                                                               \
  "  float a = cos(p.x * 0.35 + uTime * 1.3) * 0.06;\n"                                      \
  "  float b = cos(p.y * 0.5 + p.x * 0.2 - uTime * 1.1) * 0.05;\n"                          \
  "  float r = cos(p.x * 1.7 + p.y * 2.3 + uTime * 2.1) * 0.012;\n"                          \
  "  return vec2(a * 0.35 + b * 0.2 + r * 1.7, b * 0.5 + r * 2.3);\n"                        \
  "}\n"

const char* WaterVertex = "#version 300 es\n" HM_FRAME_GLSL HM_INSTANCE_GLSL HM_WAVES_GLSL R"(
layout(location = 0) in vec3 aPosition;
out vec3 vWorld;
flat out vec4 vTint;
void main() {
  vec4 world = vec4(modelPoint(aPosition), 1.0);
  world.y += waveHeight(world.xz);
  vWorld = world.xyz;
  vTint = aTint;
  gl_Position = uViewProjection * world;
}
)";

const char* WaterFragment = "#version 300 es\nprecision highp float;\n" HM_FRAME_GLSL HM_FOG_GLSL HM_WAVES_GLSL R"(
in vec3 vWorld;
flat in vec4 vTint;
out vec4 outColor;
void main() {
  vec2 s = waveSlope(vWorld.xz);
  vec3 n = normalize(vec3(-s.x, 1.0, -s.y));
  vec3 toCamera = normalize(uCameraPosition - vWorld);
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  vec3 c = vTint.rgb * (uAmbient + uLightColor * diffuse * 0.8);
  float fresnel = pow(1.0 - max(dot(n, toCamera), 0.0), 4.0);
  c = mix(c, uSkyColor, fresnel * 0.65);
  float glint = pow(max(dot(reflect(uLightDirection, n), toCamera), 0.0), 80.0);
  c += uLightColor * glint * 0.8;
  outColor = vec4(applyFog(c, vWorld), vTint.a);
}
)";

// One triangle covering the screen at the far plane, drawn after the opaque meshes so that it
// fills only what they left empty; each pixel looks along its own view ray. The corners come
// from a buffer (some drivers draw nothing without an enabled vertex attribute) and run
// clockwise, the front-facing way.
const char* SkyVertex = "#version 300 es\n" HM_FRAME_GLSL R"(
layout(location = 0) in vec2 aCorner;
out vec3 vRay;
void main() {
  vec2 p = aCorner;
  vRay = uForward + uRight * (p.x * uTan.x) + uUp * (p.y * uTan.y);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* SkyFragment = "#version 300 es\nprecision highp float;\n" HM_FRAME_GLSL R"(
in vec3 vRay;
out vec4 outColor;
void main() {
  vec3 d = normalize(vRay);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.6)) : mix(uHorizon, uGround, clamp(-d.y * 5.0, 0.0, 1.0));
  float sun = max(dot(d, -uLightDirection), 0.0);
  c += uLightColor * (pow(sun, 900.0) * 2.0 + pow(sun, 10.0) * 0.10);
  outColor = vec4(c, 1.0);
}
)";

// What one instance hands the vertex shader, as the draw list packs it.
using Instance = InstanceData;
static_assert(sizeof(Instance) == 32);

// The frame's uniform buffer as std140 lays it out.
struct FrameBlock {
  std::array<float, 16> viewProjection;
  std::array<float, 4> camera, fogColor, fog, lightDirection, lightColor, ambient, horizon, zenith, ground, right, up,
      forward, tanTime;
};
static_assert(sizeof(FrameBlock) == 272);

// The instance buffer holds one region per mesh and pass (and one for terrains, first and of
// fixed size), so that each region's vertex array points at its instances and a frame draws
// every mesh of a pass with one call without moving any pointer (WebGL 2 has no base instance).
// A region too small for a frame's instances grows, and the regions after it move: their arrays
// are pointed again once and the buffer is filled anew, so a still frame of any size uploads
// nothing.
constexpr std::size_t MeshCount = static_cast<std::size_t>(BuiltInMesh::Count);
constexpr std::size_t InitialRegionCapacity = 256;
constexpr std::size_t MaximumRegionCapacity = std::size_t{1} << 18;
constexpr std::size_t MaximumTerrains = 16;
constexpr std::size_t TerrainRegion = 2 * MeshCount;
constexpr std::size_t RegionCount = TerrainRegion + 1;
// Changed instances closer than this are sent in one upload: a call costs more than the few
// unchanged instances between them.
constexpr std::size_t UploadMergeGap = 8;

std::size_t RegionFor(BuiltInMesh mesh, bool transparent) {
  return (transparent ? MeshCount : 0) + static_cast<std::size_t>(mesh);
}

std::array<float, 4> Four(Vec3 v, float w = 0.0f) { return {v.x, v.y, v.z, w}; }
std::array<float, 4> Four(Rgba c) { return {c.r, c.g, c.b, 0.0f}; }

struct Buffers {
  GLuint vertices = 0;
  GLuint indices = 0;
  GLsizei indexCount = 0;
};

Buffers Upload(const MeshData& mesh, GlState& state) {
  Buffers b;
  glGenBuffers(1, &b.vertices);
  state.BindArrayBuffer(b.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &b.indices);
  // Element buffers belong to a vertex array: none is bound while this one is filled.
  state.BindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  b.indexCount = static_cast<GLsizei>(mesh.indices.size());
  return b;
}

void Release(Buffers& b) {
  if (b.vertices) glDeleteBuffers(1, &b.vertices);
  if (b.indices) glDeleteBuffers(1, &b.indices);
  b = {};
}

// Points the bound vertex array's instance attributes at the instances from `firstInstance` on.
void PointInstances(GLuint instances, std::size_t firstInstance, GlState& state) {
  state.BindArrayBuffer(instances);
  const std::size_t base = firstInstance * sizeof(Instance);
  auto at = [&](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, position)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_SHORT, GL_TRUE, sizeof(Instance), at(offsetof(Instance, rotation)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 3, GL_HALF_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, scale)));
  glEnableVertexAttribArray(6);
  glVertexAttribPointer(6, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Instance), at(offsetof(Instance, tint)));
  for (GLuint location = 3; location <= 6; ++location) glVertexAttribDivisor(location, 1);
}

// A vertex array drawing `mesh` with the instances from `firstInstance` on in `instances`.
GLuint MakeInstancedArray(const Buffers& mesh, GLuint instances, std::size_t firstInstance, GlState& state) {
  GLuint array = 0;
  glGenVertexArrays(1, &array);
  state.BindVertexArray(array);
  state.BindArrayBuffer(mesh.vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, colour)));
  PointInstances(instances, firstInstance, state);
  state.BindVertexArray(0);
  return array;
}

// A terrain's uploaded surface, kept while its field keeps the same heights.
struct TerrainBuffers {
  const HeightField* field = nullptr;
  const float* heights = nullptr;
  std::size_t heightCount = 0;
  Buffers buffers;
  GLuint vertexArray = 0;
  bool seen = false;
};

// One instanced draw call's mesh and the region holding its instances.
struct Group {
  std::size_t region = 0;
  BuiltInMesh mesh = BuiltInMesh::Cube;
};

// What one region holds this frame, what its part of the buffer holds already, and where that
// part lies (in instances from the buffer's start).
struct Region {
  std::vector<Instance> instances;
  std::vector<std::uint8_t> taken;  // while grouping: which slots hold an item
  std::vector<Instance> uploaded;
  std::size_t first = 0;
  std::size_t capacity = 0;
};

bool SameInstance(const Instance& a, const Instance& b) { return std::memcmp(&a, &b, sizeof(Instance)) == 0; }

}  // namespace

struct SceneRenderer::Impl {
  RenderStats stats;
  GlState ownState;
  GlState& state = ownState;
  RenderList list;
  bool ready = false;
  GLuint litProgram = 0;
  GLuint unlitProgram = 0;
  GLuint waterProgram = 0;
  GLuint skyProgram = 0;
  std::array<Buffers, MeshCount> meshes{};
  // Per mesh: the opaque pass's vertex array, then the transparent pass's.
  std::array<GLuint, 2 * MeshCount> meshArrays{};
  std::vector<TerrainBuffers> terrains;
  std::array<Region, RegionCount> regions;
  std::vector<Group> opaqueGroups;
  std::vector<Group> transparentGroups;
  std::vector<std::uint32_t> opaquePlaces;
  std::vector<std::uint32_t> lastOpaquePlaces;
  std::vector<std::uint32_t> transparentPlaces;
  std::array<bool, RegionCount> regionChanged{};
  bool grouped = false;
  GLuint instanceBuffer = 0;
  GLuint frameBuffer = 0;
  FrameBlock frame{};
  FrameBlock uploadedFrame{};
  bool frameUploaded = false;
  GLuint trailArray = 0;
  GLuint trailBuffer = 0;
  // What the trail buffer holds: last frame's strip.
  std::vector<TrailVertex> uploadedStrip;
  GLuint skyArray = 0;
  GLuint skyBuffer = 0;
  bool terrainOverflowReported = false;
  bool regionOverflowReported = false;

  ~Impl() {
    if (!ready) return;
    for (Buffers& b : meshes) Release(b);
    glDeleteVertexArrays(static_cast<GLsizei>(meshArrays.size()), meshArrays.data());
    for (TerrainBuffers& t : terrains) {
      Release(t.buffers);
      if (t.vertexArray) glDeleteVertexArrays(1, &t.vertexArray);
    }
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteBuffers(1, &frameBuffer);
    glDeleteVertexArrays(1, &trailArray);
    glDeleteBuffers(1, &trailBuffer);
    glDeleteVertexArrays(1, &skyArray);
    glDeleteBuffers(1, &skyBuffer);
    glDeleteProgram(litProgram);
    glDeleteProgram(unlitProgram);
    glDeleteProgram(waterProgram);
    glDeleteProgram(skyProgram);
  }

  bool Initialise(std::string& error) {
    litProgram = BuildProgram(LitVertex, (std::string(LitFragmentHead) + LitFragmentBody).c_str(), "lit", error);
    if (!litProgram) return false;
    unlitProgram = BuildProgram(LitVertex, (std::string(UnlitFragmentHead) + LitFragmentBody).c_str(), "unlit", error);
    if (!unlitProgram) return false;
    waterProgram = BuildProgram(WaterVertex, WaterFragment, "water", error);
    if (!waterProgram) return false;
    skyProgram = BuildProgram(SkyVertex, SkyFragment, "sky", error);
    if (!skyProgram) return false;
    for (GLuint program : {litProgram, unlitProgram, waterProgram, skyProgram}) {
      GLuint block = glGetUniformBlockIndex(program, "Frame");
      if (block == GL_INVALID_INDEX) {
        error = "a scene program lost its frame block";
        return false;
      }
      glUniformBlockBinding(program, block, 0);
    }
    glGenBuffers(1, &frameBuffer);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);

    // Instances are written through the copy target, bound to nothing else, so a frame's
    // uploads need no binding of their own.
    glGenBuffers(1, &instanceBuffer);
    glBindBuffer(GL_COPY_WRITE_BUFFER, instanceBuffer);
    regions[TerrainRegion].capacity = MaximumTerrains;
    for (std::size_t i = 0; i < TerrainRegion; ++i) regions[i].capacity = InitialRegionCapacity;
    LayOutRegions();
    for (std::size_t i = 0; i < MeshCount; ++i) {
      meshes[i] = Upload(BuildMesh(static_cast<BuiltInMesh>(i)), state);
      for (bool transparent : {false, true}) {
        std::size_t region = RegionFor(static_cast<BuiltInMesh>(i), transparent);
        meshArrays[region] = MakeInstancedArray(meshes[i], instanceBuffer, regions[region].first, state);
      }
    }
    opaqueGroups.reserve(MeshCount);
    opaquePlaces.reserve(4096);
    lastOpaquePlaces.reserve(4096);
    transparentPlaces.reserve(1024);
    transparentGroups.reserve(MeshCount);

    // Trails are drawn by the unlit program: their vertices carry world positions and colours,
    // and the instance attributes, left without an array, read as the identity and white.
    glGenVertexArrays(1, &trailArray);
    state.BindVertexArray(trailArray);
    glGenBuffers(1, &trailBuffer);
    state.BindArrayBuffer(trailBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(RenderList::MaximumTrailVertices * sizeof(TrailVertex)),
                 nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                          reinterpret_cast<const void*>(offsetof(TrailVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TrailVertex),
                          reinterpret_cast<const void*>(offsetof(TrailVertex, color)));
    glVertexAttrib4f(1, 0.0f, 1.0f, 0.0f, 0.0f);
    glVertexAttrib4f(3, 1.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(4, 0.0f, 1.0f, 0.0f, 0.0f);
    glVertexAttrib4f(5, 0.0f, 0.0f, 1.0f, 0.0f);
    glVertexAttrib4f(6, 1.0f, 1.0f, 1.0f, 1.0f);

    glGenVertexArrays(1, &skyArray);
    state.BindVertexArray(skyArray);
    glGenBuffers(1, &skyBuffer);
    state.BindArrayBuffer(skyBuffer);
    const float corners[] = {-1.0f, -1.0f, -1.0f, 3.0f, 3.0f, -1.0f};
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    state.BindVertexArray(0);
    state.BindArrayBuffer(trailBuffer);
    terrains.reserve(MaximumTerrains);
    uploadedStrip.reserve(RenderList::MaximumTrailVertices);
    GLenum problem = glGetError();
    if (problem != GL_NO_ERROR) {
      error = "the graphics driver reported error " + std::to_string(problem) + " while setting up";
      return false;
    }
    ready = true;
    return true;
  }

  void UploadFrame(const RenderView& v, double time) {
    std::copy(v.viewProjection.m.begin(), v.viewProjection.m.end(), frame.viewProjection.begin());
    frame.camera = Four(v.cameraPosition);
    frame.fogColor = Four(v.fogColor);
    frame.fog = {v.fogStartDistance, v.fogEndDistance, v.fogMaximum, 0.0f};
    frame.lightDirection = Four(v.lightDirection);
    frame.lightColor = Four(v.lightColor);
    frame.ambient = Four(v.ambientColor);
    frame.horizon = Four(v.skyHorizonColor);
    frame.zenith = Four(v.skyZenithColor);
    frame.ground = Four(v.groundColor);
    frame.right = Four(v.cameraRight);
    frame.up = Four(v.cameraUp);
    frame.forward = Four(v.cameraForward);
    // Wrapped so that the float keeps its precision through long sessions.
    frame.tanTime = {v.tanHalfFovX, v.tanHalfFovY, static_cast<float>(std::fmod(time, 3600.0)), 0.0f};
    // Unchanged (a paused game, a still view), the driver already holds it.
    if (frameUploaded && std::memcmp(&frame, &uploadedFrame, sizeof(FrameBlock)) == 0) return;
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &frame);
    state.Uploaded(sizeof(FrameBlock));
    uploadedFrame = frame;
    frameUploaded = true;
  }

  // The terrain's slot in the terrain region, or MaximumTerrains when it has none.
  std::size_t TerrainFor(const HeightField& field) {
    for (std::size_t i = 0; i < terrains.size(); ++i) {
      TerrainBuffers& t = terrains[i];
      if (t.field != &field) continue;
      if (t.heights == field.Heights().data() && t.heightCount == field.Heights().size()) {
        t.seen = true;
        return i;
      }
      ReleaseTerrain(t);
    }
    std::size_t slot = 0;
    while (slot < terrains.size() && terrains[slot].field) ++slot;
    if (slot >= MaximumTerrains) {
      if (!terrainOverflowReported)
        Log::Warning("More terrains than the renderer draws in one frame; the rest are left out.");
      terrainOverflowReported = true;
      return MaximumTerrains;
    }
    if (slot == terrains.size()) terrains.emplace_back();
    TerrainBuffers& fresh = terrains[slot];
    fresh.field = &field;
    fresh.heights = field.Heights().data();
    fresh.heightCount = field.Heights().size();
    MeshData mesh = BuildTerrain(field);
    fresh.buffers = Upload(mesh, state);
    fresh.vertexArray =
        MakeInstancedArray(fresh.buffers, instanceBuffer, regions[TerrainRegion].first + slot, state);
    state.Uploaded(mesh.vertices.size() * sizeof(MeshVertex) + mesh.indices.size() * sizeof(std::uint32_t));
    fresh.seen = true;
    return slot;
  }

  void ReleaseTerrain(TerrainBuffers& t) {
    Release(t.buffers);
    if (t.vertexArray) glDeleteVertexArrays(1, &t.vertexArray);
    t = {};
  }

  // Sorts the frame's items into their regions and the passes' draws: opaque meshes in the
  // list's order (terrain first, then by mesh), transparent meshes in the order in which each
  // first appears far to near, each one's instances far to near.
  // Each item's region and place in it, as the last grouping put it, so that a frame in the
  // same order only patches the recoloured ones.
  static std::uint32_t Place(std::size_t region, std::size_t index) {
    return static_cast<std::uint32_t>(region << 24 | index);
  }
  static constexpr std::uint32_t Unplaced = ~0u;

  void GroupTerrains(std::span<const DrawItem> opaque) {
    Region& terrainRegion = regions[TerrainRegion];
    terrainRegion.instances.clear();
    for (const DrawItem& item : opaque) {
      if (!item.terrain) break;  // terrains come first
      std::size_t slot = TerrainFor(*item.terrain);
      if (slot >= MaximumTerrains) continue;
      if (terrainRegion.instances.size() <= slot) terrainRegion.instances.resize(slot + 1);
      terrainRegion.instances[slot] = item.instance;
    }
    regionChanged[TerrainRegion] = true;
  }

  // Each opaque item keeps the slot of its region it had last frame where it can (the list
  // says where each one stood), so an item coming into view or leaving it moves no other
  // instance: the rest fill the slots left free. Opaque instances draw in any order; the
  // transparent ones keep the list's, far to near.
  void GroupItems(std::span<const DrawItem> opaque, std::span<const DrawItem> transparent,
                  std::span<const std::int32_t> previousPlaces) {
    std::array<std::size_t, RegionCount> counts{};
    for (const DrawItem& item : opaque)
      if (!item.terrain) ++counts[RegionFor(item.mesh, false)];
    for (std::size_t r = 0; r < RegionCount; ++r) {
      regions[r].instances.resize(r < MeshCount ? counts[r] : 0);
      regions[r].taken.assign(regions[r].instances.size(), 0);
    }
    regionChanged.fill(true);
    opaqueGroups.clear();
    transparentGroups.clear();
    lastOpaquePlaces.swap(opaquePlaces);
    opaquePlaces.assign(opaque.size(), Unplaced);
    transparentPlaces.clear();
    GroupTerrains(opaque);
    std::array<bool, RegionCount> listed{};
    for (std::size_t i = 0; i < opaque.size(); ++i) {
      const DrawItem& item = opaque[i];
      if (item.terrain) {
        opaquePlaces[i] = Place(TerrainRegion, 0);
        continue;
      }
      const std::size_t region = RegionFor(item.mesh, false);
      if (!listed[region]) opaqueGroups.push_back({region, item.mesh});
      listed[region] = true;
      const std::int32_t previous = i < previousPlaces.size() ? previousPlaces[i] : -1;
      if (previous < 0 || static_cast<std::size_t>(previous) >= lastOpaquePlaces.size()) continue;
      const std::uint32_t last = lastOpaquePlaces[static_cast<std::size_t>(previous)];
      const std::size_t slot = last & 0xFFFFFF;
      Region& r = regions[region];
      if ((last >> 24) != region || slot >= r.instances.size() || r.taken[slot]) continue;
      r.taken[slot] = 1;
      r.instances[slot] = item.instance;
      opaquePlaces[i] = Place(region, slot);
    }
    std::array<std::size_t, RegionCount> free{};
    for (std::size_t i = 0; i < opaque.size(); ++i) {
      if (opaquePlaces[i] != Unplaced) continue;
      const std::size_t region = RegionFor(opaque[i].mesh, false);
      Region& r = regions[region];
      std::size_t& slot = free[region];
      while (r.taken[slot]) ++slot;
      r.taken[slot] = 1;
      r.instances[slot] = opaque[i].instance;
      opaquePlaces[i] = Place(region, slot);
    }
    for (const DrawItem& item : transparent) {
      std::size_t region = RegionFor(item.mesh, true);
      if (regions[region].instances.empty()) transparentGroups.push_back({region, item.mesh});
      transparentPlaces.push_back(Place(region, regions[region].instances.size()));
      regions[region].instances.push_back(item.instance);
    }
  }

  // The list kept last frame's order: the regions hold the same instances but for those moved
  // or recoloured, and only the regions those lie in are compared with the buffer.
  void RegroupChanged() {
    regionChanged.fill(false);
    GroupTerrains(list.Opaque());
    auto patch = [&](std::span<const DrawItem> items, std::span<const std::uint32_t> changed,
                     const std::vector<std::uint32_t>& places) {
      for (std::uint32_t i : changed) {
        const std::size_t region = places[i] >> 24;
        const std::size_t index = places[i] & 0xFFFFFF;
        if (region == TerrainRegion || index >= regions[region].instances.size()) continue;
        regions[region].instances[index] = items[i].instance;
        regionChanged[region] = true;
      }
    };
    patch(list.Opaque(), list.ChangedOpaque(), opaquePlaces);
    patch(list.Transparent(), list.ChangedTransparent(), transparentPlaces);
  }

  // Terrains first (their arrays never move), then every mesh region with its capacity;
  // allocates the buffer for that layout, its contents undefined until uploaded.
  void LayOutRegions() {
    std::size_t next = 0;
    auto place = [&](Region& region) {
      region.first = next;
      next += region.capacity;
      region.instances.reserve(region.capacity);
      region.uploaded.reserve(region.capacity);
      region.uploaded.clear();
    };
    place(regions[TerrainRegion]);
    for (std::size_t i = 0; i < TerrainRegion; ++i) place(regions[i]);
    glBindBuffer(GL_COPY_WRITE_BUFFER, instanceBuffer);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(next * sizeof(Instance)), nullptr, GL_DYNAMIC_DRAW);
  }

  // Makes room for every region's instances this frame: a region that outgrew its part doubles
  // (or more), the buffer is laid out anew, and every mesh array points at its new place. The
  // terrains' arrays stay: their region comes first and keeps its size.
  void FitRegions() {
    bool grown = false;
    for (std::size_t i = 0; i < TerrainRegion; ++i) {
      Region& region = regions[i];
      if (region.instances.size() <= region.capacity) continue;
      if (region.instances.size() > MaximumRegionCapacity) {
        if (!regionOverflowReported)
          Log::Warning("More items of one mesh than the renderer draws in one frame; the rest are left out.");
        regionOverflowReported = true;
        region.instances.resize(MaximumRegionCapacity);
      }
      while (region.capacity < region.instances.size()) region.capacity *= 2;
      grown = true;
    }
    if (!grown) return;
    LayOutRegions();
    regionChanged.fill(true);
    for (std::size_t i = 0; i < TerrainRegion; ++i) {
      state.BindVertexArray(meshArrays[i]);
      PointInstances(instanceBuffer, regions[i].first, state);
    }
    state.BindVertexArray(0);
  }

  // Hands the driver only the instances that differ from what the region's part of the buffer
  // holds, in runs (those a few apart merged into one): in a battle most of the scenery stands
  // still between frames and a moving unit changes only its own instances.
  void UploadInstances(std::size_t index) {
    Region& region = regions[index];
    const std::size_t count = region.instances.size();
    const std::size_t known = std::min(count, region.uploaded.size());
    auto changed = [&](std::size_t i) { return i >= known || !SameInstance(region.instances[i], region.uploaded[i]); };
    std::size_t i = 0;
    while (i < count) {
      while (i < count && !changed(i)) ++i;
      if (i == count) break;
      const std::size_t from = i;
      std::size_t to = i + 1;
      // The run goes on while the next change is at most the gap away (the bound moves with it).
      for (std::size_t j = to; j < count && j < to + UploadMergeGap; ++j)
        if (changed(j)) to = j + 1;
      const std::size_t bytes = (to - from) * sizeof(Instance);
      glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>((region.first + from) * sizeof(Instance)),
                      static_cast<GLsizeiptr>(bytes), region.instances.data() + from);
      state.Uploaded(bytes);
      i = to;
    }
    if (region.uploaded.size() < count) region.uploaded.resize(count);
    std::copy(region.instances.begin(), region.instances.end(), region.uploaded.begin());
  }

  void DrawGroup(const Group& group, GLuint program) {
    const Buffers& mesh = meshes[static_cast<std::size_t>(group.mesh)];
    state.UseProgram(program);
    state.BindVertexArray(meshArrays[group.region]);
    const std::size_t total = regions[group.region].instances.size();
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(total));
    state.Draw();
    stats.itemsDrawn += static_cast<int>(total);
  }

  void DrawTerrains() {
    Region& region = regions[TerrainRegion];
    if (region.instances.empty()) return;
    state.UseProgram(litProgram);
    for (std::size_t slot = 0; slot < region.instances.size() && slot < terrains.size(); ++slot) {
      const TerrainBuffers& t = terrains[slot];
      if (!t.seen || !t.field) continue;
      state.BindVertexArray(t.vertexArray);
      glDrawElementsInstanced(GL_TRIANGLES, t.buffers.indexCount, GL_UNSIGNED_INT, nullptr, 1);
      state.Draw();
      ++stats.itemsDrawn;
    }
  }

  void DrawSky() {
    state.UseProgram(skyProgram);
    state.BindVertexArray(skyArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    state.Draw();
  }

  // The list gives every ribbon as one strip; trails that stood still (a paused game) are in
  // the buffer already.
  void DrawTrails() {
    std::span<const TrailVertex> strip = list.TrailVertices();
    if (strip.empty()) return;
    state.UseProgram(unlitProgram);
    state.BindVertexArray(trailArray);
    const std::size_t bytes = strip.size() * sizeof(TrailVertex);
    if (strip.size() != uploadedStrip.size() || std::memcmp(strip.data(), uploadedStrip.data(), bytes) != 0) {
      state.BindArrayBuffer(trailBuffer);
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), strip.data());
      state.Uploaded(bytes);
      uploadedStrip.assign(strip.begin(), strip.end());
    }
    state.SetCull(false);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(strip.size()));
    state.Draw();
  }

  void Render(const Scene& scene, double time, int width, int height) {
    stats = {};
    state.CountInto(stats);
    if (!ready) return;
    state.BeginFrame();
    if (!state.KeptAcrossFrames()) {
      // Another renderer in this context may have used the same binding points.
      glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameBuffer);
      glBindBuffer(GL_COPY_WRITE_BUFFER, instanceBuffer);
    }
    list.Gather(scene, time, width, height);
    const RenderView& v = list.View();
    state.SetViewport(width, height);
    state.SetClearColor(v.fogColor.r, v.fogColor.g, v.fogColor.b);
    state.SetDepthWrite(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!v.hasCamera) return;
    state.SetSceneRasterRules();
    for (TerrainBuffers& t : terrains) t.seen = false;
    UploadFrame(v, time);
    if (grouped && list.KeptOrder()) {
      RegroupChanged();
    } else {
      GroupItems(list.Opaque(), list.Transparent(), list.PreviousOpaquePlaces());
      grouped = true;
    }
    // The water (its own program) after the other opaque meshes: one program change fewer, and
    // its costlier pixels are the ones most often hidden by what stands in front.
    auto water = std::find_if(opaqueGroups.begin(), opaqueGroups.end(),
                              [](const Group& g) { return g.mesh == BuiltInMesh::Water; });
    if (water != opaqueGroups.end()) std::rotate(water, water + 1, opaqueGroups.end());
    // Every upload before the first draw: a driver may wait for the draws that read a buffer
    // before it lets any part of it change.
    FitRegions();
    for (std::size_t i = 0; i < regions.size(); ++i)
      if (regionChanged[i] && !regions[i].instances.empty()) UploadInstances(i);

    state.SetDepthTest(true);
    state.SetCull(true);
    state.SetBlend(false);
    DrawTerrains();
    for (const Group& group : opaqueGroups)
      DrawGroup(group, group.mesh == BuiltInMesh::Water ? waterProgram : litProgram);
    DrawSky();

    // Transparent effects and trails blend over the scene without hiding one another; the
    // framebuffer's alpha stays opaque.
    state.SetBlend(true);
    state.SetOverBlendFunction();
    state.SetDepthWrite(false);
    for (const Group& group : transparentGroups)
      DrawGroup(group, group.mesh == BuiltInMesh::Water ? waterProgram : unlitProgram);
    DrawTrails();
    if (!state.KeptAcrossFrames()) {
      state.SetDepthWrite(true);
      state.SetBlend(false);
      state.BindVertexArray(0);
    }

    for (TerrainBuffers& t : terrains)
      if (t.field && !t.seen) ReleaseTerrain(t);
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
GlState& SceneRenderer::ContextState() { return impl->state; }

}  // namespace Engine
