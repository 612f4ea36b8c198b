#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Rgba.h"
#include "Engine/Render/MeshData.h"

namespace Engine {

class Camera;
class Scene;
struct SceneRegistries;
class SceneObject;
class Light;
class MeshRenderer;
class RenderEnvironment;
class HeightField;
class HeightFieldSource;
class TrailRenderer;

// What the renderer needs to know about the view, the sun and the air for one frame.
struct RenderView {
  bool hasCamera = false;
  Mat4 view;
  Mat4 projection;
  Mat4 viewProjection;
  Vec3 cameraPosition;
  Vec3 cameraRight{1, 0, 0};
  Vec3 cameraUp{0, 1, 0};
  Vec3 cameraForward{0, 0, 1};
  float tanHalfFovX = 1.0f;
  float tanHalfFovY = 1.0f;
  float farPlane = 1000.0f;
  // Towards which the light travels (unit), and its colour times its intensity.
  Vec3 lightDirection;
  Rgba lightColor;
  Rgba ambientColor;
  Rgba skyZenithColor;
  Rgba skyHorizonColor;
  Rgba groundColor;
  Rgba fogColor;
  float fogStartDistance = 0.0f;
  float fogEndDistance = 1.0f;
  float fogMaximum = 1.0f;
};

// What an instanced draw hands the vertex shader for one item: the model matrix's first three
// rows and the colour in 8-bit channels. An axis scaled flat keeps its direction (the shader
// derives normals from the columns) at a length that moves no vertex visibly.
struct InstanceData {
  std::array<float, 12> rows{};
  std::array<std::uint8_t, 4> tint{};
};

InstanceData PackInstance(const Mat4& model, const std::array<float, 9>& normalMatrix, Rgba color);
// Each channel clamped to 0..1 and rounded to the nearest of 256 steps, halves up.
std::array<std::uint8_t, 4> PackColor(Rgba color);

// One mesh to draw: a built-in mesh or, when `terrain` is set, that height field's surface.
// `instance` holds its placement (the position in rows 0-2 of column 3) and its packed colour.
struct DrawItem {
  InstanceData instance;
  Rgba color;
  float depth = 0.0f;  // along the camera's forward axis, for ordering transparent items
  float extent = 0.0f;  // the model's longest axis (its scale), for culling meshes
  BuiltInMesh mesh = BuiltInMesh::Cube;
  bool transparent = false;
  const HeightField* terrain = nullptr;
};

// One corner of a trail ribbon in world space.
struct TrailVertex {
  Vec3 position;
  std::array<std::uint8_t, 4> color{};
};

// The frame's draw list, gathered from a scene without touching any graphics API: the camera,
// the light and the environment, opaque items sorted by mesh (fewer state changes),
// transparent items sorted far to near, and the trails as camera-facing ribbons. Items
// outside the view are left out. The buffers keep their capacity between frames, so a
// steady frame allocates nothing. When the view, the renderers drawn and their placements,
// meshes and passes are those of the last gather, the culled, sorted order is kept and only
// the colours are read again.
class RenderList {
 public:
  static constexpr std::size_t MaximumTrailVertices = 6 * 64 * 256;  // 256 full trails

  RenderList();
  ~RenderList();

  // Gathers what the scene shows through its main camera on a target of width x height
  // pixels at game time `now`, from its world's lists of renderers (nothing outside a world).
  void Gather(const Scene& scene, double now, int width, int height);

  const RenderView& View() const { return view; }
  std::span<const DrawItem> Opaque() const { return opaque; }
  std::span<const DrawItem> Transparent() const { return transparent; }
  std::span<const TrailVertex> TrailVertices() const { return trailVertices; }
  // Renderers and trails seen (before culling) in the last gather.
  int RenderersSeen() const { return renderersSeen; }
  int CulledCount() const { return culled; }
  // Whether the last gather kept the order of the one before; then the items differ from the
  // last gather's in colour only, at these places of Opaque() and Transparent().
  bool KeptOrder() const { return keptOrder; }
  std::span<const std::uint32_t> RecoloredOpaque() const { return recoloredOpaque; }
  std::span<const std::uint32_t> RecoloredTransparent() const { return recoloredTransparent; }

 private:
  // What a renderer is this frame, as far as the order of the items goes.
  enum class Shown : std::uint8_t { PendingDestroy, UnknownMesh, Clear, Opaque, Transparent };
  // What the last full gather made of each renderer of the world's list, in the list's order:
  // `slot` is its item's place (opaque from 0, transparent from -2 down), -1 when not drawn.
  struct Kept {
    const MeshRenderer* renderer;
    std::uint64_t placementStamp;
    std::int32_t slot;
    BuiltInMesh mesh;
    Shown shown;
  };
  struct KeptTerrain {
    const HeightField* field;
    std::array<float, 12> rows;
  };

  void Collect(const SceneRegistries& registries);
  Shown Examine(const MeshRenderer& renderer, BuiltInMesh& mesh, Rgba& color) const;
  bool SameView() const;
  bool SameTerrains(const SceneRegistries& registries) const;
  bool RefreshKept(const SceneRegistries& registries);
  void GatherAfresh(const SceneRegistries& registries);
  void AddMesh(const MeshRenderer& renderer, BuiltInMesh mesh, Rgba color, bool transparent, std::uint32_t source);
  void AddTerrain(const HeightFieldSource& terrain, const SceneObject& object);
  void UseCamera(const Camera& camera);
  void UseLight(const Light& sun);
  void UseEnvironment(const RenderEnvironment& environment);
  void Order();
  bool OrderFromLastFrame(std::size_t terrainCount);
  void RadixOrder(std::size_t terrainCount);
  void SetUpView(int width, int height);
  void Cull(std::vector<DrawItem>& items, std::vector<std::uint32_t>& sources);
  void BuildTrail(const TrailRenderer& trail);
  void WarnUnknownMesh(const std::string& name, const MeshRenderer* renderer);

  // What a scene without a light or an environment gets, made once.
  std::unique_ptr<Light> defaultLight;
  std::unique_ptr<RenderEnvironment> defaultEnvironment;
  RenderView view;
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;
  // Per item, the index of its renderer in the world's list (terrains: NoSource).
  std::vector<std::uint32_t> opaqueSources;
  std::vector<std::uint32_t> transparentSources;
  // What the items are ordered by, apart from the items themselves (moving the small keys is
  // cheaper than moving the items), and the ordered copy.
  struct OrderKey {
    std::uint64_t key;
    std::uint32_t index;
  };
  static OrderKey MeshKey(const DrawItem& item, std::size_t index);
  std::vector<OrderKey> orderKeys;
  std::vector<OrderKey> orderScratch;
  std::vector<DrawItem> ordered;
  std::vector<DrawItem> orderedTransparent;
  std::vector<Kept> kept;
  // Last frame's slots by renderer and the number of its opaque items, where this frame's
  // order starts from; the items by last frame's place and those new since.
  std::vector<std::int32_t> previousSlots;
  std::size_t previousOpaqueCount = 0;
  std::size_t previousOpaqueItems = 0;
  std::vector<std::uint32_t> byPrevious;
  std::vector<std::uint32_t> leftovers;
  std::vector<std::uint32_t> recoloredOpaque;
  std::vector<std::uint32_t> recoloredTransparent;
  std::vector<KeptTerrain> keptTerrains;
  Mat4 keptViewProjection;
  Vec3 keptCameraPosition;
  Vec3 keptCameraForward;
  int keptCulled = 0;
  bool keptValid = false;
  bool keptOrder = false;
  std::vector<const TrailRenderer*> trails;
  std::vector<TrailVertex> trailVertices;
  std::vector<std::string> warnedMeshes;
  float cameraNear = 0.3f;
  float cameraFieldOfView = 60.0f;
  double time = 0.0;
  int renderersSeen = 0;
  int culled = 0;
  bool trailOverflowReported = false;
};

}  // namespace Engine
