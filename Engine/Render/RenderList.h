#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Quat.h"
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

// What an instanced draw hands the vertex shader for one item, 32 bytes: where it stands, its
// rotation as a unit quaternion (x, y, z, w) in steps of 1/32767, its scale per axis as half
// floats, and its colour in 8-bit channels. The shader rebuilds the model from these. An axis
// scaled flat keeps a length that moves no vertex visibly, so its normals keep their direction.
struct InstanceData {
  std::array<float, 3> position{};
  std::array<std::int16_t, 4> rotation{};
  std::array<std::uint16_t, 4> scale{};  // the fourth is 0
  std::array<std::uint8_t, 4> tint{};
};

InstanceData PackInstance(Vec3 position, Quat rotation, Vec3 scale, Rgba color);
// Each channel clamped to 0..1 and rounded to the nearest of 256 steps, halves up.
std::array<std::uint8_t, 4> PackColor(Rgba color);
// The nearest half float (ties to even), beyond its range the largest finite one of that sign.
std::uint16_t HalfFloat(float value);

// One mesh to draw: a built-in mesh or, when `terrain` is set, that height field's surface.
// `instance` holds its placement and its packed colour.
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
// the light and the environment, opaque items by mesh (fewer state changes) in the order their
// renderers joined the world's list, transparent items sorted far to near, and the trails as
// camera-facing ribbons. Items outside the view are left out. The buffers keep their capacity
// between frames, so a steady frame allocates nothing.
//
// The opaque order does not depend on the camera, so the list keeps what it made of each
// renderer: a frame re-derives only the renderers whose placement, mesh or pass changed, a
// turned camera only culls again. When no item came, went or moved, the order is kept and only
// the colours are written.
class RenderList {
 public:
  static constexpr std::size_t MaximumTrailVertices = 2 * 64 * 256 + 2 * 256;  // 256 full trails

  RenderList();
  ~RenderList();

  // Gathers what the scene shows through its main camera on a target of width x height
  // pixels at game time `now`, from its world's lists of renderers (nothing outside a world).
  void Gather(const Scene& scene, double now, int width, int height);

  const RenderView& View() const { return view; }
  std::span<const DrawItem> Opaque() const { return opaque; }
  std::span<const DrawItem> Transparent() const { return transparent; }
  // Every ribbon as one triangle strip: each point's two corners, oldest first, and between two
  // ribbons the last corner of the one and the first of the next repeated (triangles without
  // area).
  std::span<const TrailVertex> TrailVertices() const { return trailVertices; }
  // Renderers and trails seen (before culling) in the last gather.
  int RenderersSeen() const { return renderersSeen; }
  int CulledCount() const { return culled; }
  // Whether the last gather kept the order of the one before: the same items in the same
  // places, their instances (placement and packed colour) different only at these places of
  // Opaque() and Transparent(); the float colours and the transparent items' depths (which
  // follow the camera) may differ anywhere.
  bool KeptOrder() const { return keptOrder; }
  std::span<const std::uint32_t> ChangedOpaque() const { return changedOpaque; }
  std::span<const std::uint32_t> ChangedTransparent() const { return changedTransparent; }
  // Per item of Opaque(), where the same renderer's item stood in the last gather's Opaque()
  // (-1 when it had none there, and for terrains), so that a renderer can keep its instances
  // where it put them; only meaningful when the order was not kept.
  std::span<const std::int32_t> PreviousOpaquePlaces() const { return previousOpaquePlaces; }

 private:
  // What a renderer is this frame, as far as the items go.
  enum class Shown : std::uint8_t { PendingDestroy, UnknownMesh, Clear, Opaque, Transparent };
  // What the list made of one renderer of the world's list, in the list's order: its placement
  // (from the renderer's kept one, by its stamp), mesh, pass and colour, and its item's place
  // in the last order (opaque from 0, transparent from -2 down, -1 when not drawn).
  struct Entry {
    const MeshRenderer* renderer = nullptr;
    std::uint64_t placementStamp = 0;
    InstanceData instance;
    Rgba color;
    float extent = 0.0f;
    std::int32_t place = -1;
    BuiltInMesh mesh = BuiltInMesh::Cube;
    Shown shown = Shown::PendingDestroy;
  };
  void Collect(const SceneRegistries& registries);
  Shown Examine(const MeshRenderer& renderer, BuiltInMesh& mesh, Rgba& color) const;
  bool SameView() const;
  bool AlignEntries(std::span<MeshRenderer* const> renderers);
  bool Refresh(std::span<MeshRenderer* const> renderers, bool viewChanged);
  void SetUpPlanes();
  bool InView(std::size_t index) const;
  void CullAll();
  bool DrawnSetChanged();
  bool GatherTerrains(const SceneRegistries& registries);
  void LayOut();
  void PatchTouched();
  bool OrderTransparent(bool laidOut);
  static void Fill(DrawItem& item, const Entry& entry, float depth);
  void UseCamera(const Camera& camera);
  void UseLight(const Light& sun);
  void UseEnvironment(const RenderEnvironment& environment);
  void SetUpView(int width, int height);
  void BuildTrail(const TrailRenderer& trail);
  void WarnUnknownMesh(const std::string& name, const MeshRenderer* renderer);

  // What a scene without a light or an environment gets, made once.
  std::unique_ptr<Light> defaultLight;
  std::unique_ptr<RenderEnvironment> defaultEnvironment;
  RenderView view;
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;
  std::vector<Entry> entries;
  std::vector<const MeshRenderer*> entryRenderers;
  // Per entry, its bounding sphere (centre and radius, apart so the culling loop runs over
  // plain arrays), whether it is drawn (an opaque or transparent item) and whether it is in view.
  std::vector<float> boundsX, boundsY, boundsZ, boundsRadius;
  std::vector<std::uint8_t> drawable;
  std::vector<std::uint8_t> inView;
  std::vector<std::uint8_t> drawnLast;
  std::vector<std::int32_t> alignedFrom;
  std::array<std::array<float, 4>, 6> planes{};
  std::vector<DrawItem> terrains;
  std::vector<DrawItem> keptTerrains;
  // Transparent items far to near, by entry, this frame and the last.
  struct OrderKey {
    std::uint32_t key;
    std::uint32_t entry;
    float depth;
  };
  std::vector<OrderKey> transparentOrder;
  std::vector<std::uint32_t> transparentEntries;
  std::vector<std::uint32_t> keptTransparentEntries;
  // Entries drawn last frame whose instance or colour changed since, and the places of the
  // items whose instance did.
  std::vector<std::uint32_t> touched;
  std::vector<std::uint32_t> changedOpaque;
  std::vector<std::uint32_t> changedTransparent;
  std::vector<std::int32_t> previousOpaquePlaces;
  Mat4 keptViewProjection;
  Vec3 keptCameraPosition;
  Vec3 keptCameraForward;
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
