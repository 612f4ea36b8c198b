#include "Engine/Render/RenderList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

#include "Engine/Core/Log.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/Terrain/HeightField.h"
#include "Engine/Terrain/HeightFieldSource.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

namespace {

// Radius of the sphere around each built-in mesh's own origin that holds the whole mesh.
constexpr std::array<float, static_cast<std::size_t>(BuiltInMesh::Count)> MeshRadius = {
    0.87f, 0.5f, 1.12f, 0.71f, 1.0f, 0.71f, 0.71f, 0.75f, 0.87f};

// Without a light in the scene the sun stands behind the player's left shoulder.
const Vec3 DefaultLightDirection = Quat::Euler(50.0f, 330.0f, 0.0f) * Vec3::Forward();

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

}  // namespace

std::array<std::uint8_t, 4> PackColor(Rgba c) {
  // The step is never negative, so adding a half in double precision (exact for any float) and
  // truncating rounds as lround does, without its call.
  auto ch = [](float v) {
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(Clamp01(v) * 255.0f) + 0.5));
  };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

InstanceData PackInstance(const Mat4& model, const std::array<float, 9>& normalMatrix, Rgba color) {
  InstanceData instance;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column)
      instance.rows[static_cast<std::size_t>(row * 4 + column)] = model.At(row, column);
  for (int column = 0; column < 3; ++column) {
    float lengthSquared = 0.0f;
    for (int row = 0; row < 3; ++row) lengthSquared += model.At(row, column) * model.At(row, column);
    if (lengthSquared > 1e-12f) continue;
    for (int row = 0; row < 3; ++row)
      instance.rows[static_cast<std::size_t>(row * 4 + column)] =
          normalMatrix[static_cast<std::size_t>(column * 3 + row)] * 1e-6f;
  }
  instance.tint = PackColor(color);
  return instance;
}

RenderList::RenderList()
    : defaultLight(std::make_unique<Light>()), defaultEnvironment(std::make_unique<RenderEnvironment>()) {
  opaque.reserve(4096);
  transparent.reserve(1024);
  trails.reserve(512);
  trailVertices.reserve(MaximumTrailVertices);
  opaqueSources.reserve(4096);
  transparentSources.reserve(1024);
  orderKeys.reserve(4096);
  orderScratch.reserve(4096);
  ordered.reserve(4096);
  orderedTransparent.reserve(1024);
  kept.reserve(4096);
  recoloredOpaque.reserve(4096);
  recoloredTransparent.reserve(1024);
  keptTerrains.reserve(16);
  previousSlots.reserve(4096);
  byPrevious.reserve(4096);
  leftovers.reserve(4096);
}

RenderList::~RenderList() = default;

void RenderList::Gather(const Scene& scene, double now, int width, int height) {
  trails.clear();
  trailVertices.clear();
  time = now;
  renderersSeen = 0;
  culled = 0;
  keptOrder = false;
  recoloredOpaque.clear();
  recoloredTransparent.clear();
  view = RenderView{};
  view.lightDirection = DefaultLightDirection;
  view.lightColor = defaultLight->color;
  UseEnvironment(*defaultEnvironment);
  const SceneRegistries* registries = scene.Services().registries;
  if (registries) Collect(*registries);
  if (!registries || !view.hasCamera) {
    opaque.clear();
    transparent.clear();
    keptValid = false;
    return;
  }
  SetUpView(width, height);
  keptOrder = keptValid && SameView() && SameTerrains(*registries) && RefreshKept(*registries);
  if (!keptOrder) GatherAfresh(*registries);
  for (const TrailRenderer* trail : trails) BuildTrail(*trail);
}

namespace {

constexpr std::uint32_t NoSource = ~0u;

bool Drawn(const Component& c) { return !c.IsPendingDestroy(); }

// A process-wide count, so that no two workings-out of any placement share a stamp, even when
// a renderer is made where a destroyed one stood.
std::uint64_t NextPlacementStamp() {
  static std::atomic<std::uint64_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

// An item placed where its object stands, turned and scaled as it is, in `color`.
DrawItem Placed(const SceneObject& object, Rgba color) {
  DrawItem item;
  Vec3 scale = object.LossyScale();
  Quat rotation = object.Rotation();
  const Mat4 m = Mat4::Trs(object.Position(), rotation, scale);
  item.instance = PackInstance(m, NormalMatrix(rotation, scale), color);
  item.color = color;
  item.extent = MaxAbs({Vec3{m.At(0, 0), m.At(1, 0), m.At(2, 0)}.Length(),
                        Vec3{m.At(0, 1), m.At(1, 1), m.At(2, 1)}.Length(),
                        Vec3{m.At(0, 2), m.At(1, 2), m.At(2, 2)}.Length()});
  return item;
}

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The one of a kind that applies: the first in scene order, as a scene walk would meet it.
template <class T>
const T* FirstDrawn(const ComponentList<T>& list) {
  return static_cast<const T*>(FirstInSceneOrder(list.Components(), Drawn));
}

// Renderers lie scattered on the heap; at thousands of them the walk waits on memory more than
// it computes. Asking for the one a few places ahead hides most of that wait.
constexpr std::size_t PrefetchDistance = 6;
void Prefetch(std::span<MeshRenderer* const> renderers, std::size_t i) {
  if (i + PrefetchDistance >= renderers.size()) return;
  const char* at = reinterpret_cast<const char*>(renderers[i + PrefetchDistance]);
  for (std::size_t offset = 0; offset < sizeof(MeshRenderer) && offset < 320; offset += 64)
    __builtin_prefetch(at + offset);
}

// A float's bits as an unsigned number that orders as the float does (-0 as +0).
std::uint32_t OrderedBits(float value) {
  std::uint32_t bits = 0;
  value += 0.0f;
  std::memcpy(&bits, &value, sizeof(bits));
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

}  // namespace

void RenderList::Collect(const SceneRegistries& registries) {
  for (const TrailRenderer* trail : registries.trails.Items()) {
    if (!Drawn(*trail)) continue;
    ++renderersSeen;
    if (trail->PointCount() >= 2) trails.push_back(trail);
  }
  if (const Component* main = registries.MainCamera()) UseCamera(static_cast<const Camera&>(*main));
  if (const Light* sun = FirstDrawn(registries.lights)) UseLight(*sun);
  if (const RenderEnvironment* env = FirstDrawn(registries.environments)) UseEnvironment(*env);
}

RenderList::Shown RenderList::Examine(const MeshRenderer& renderer, BuiltInMesh& mesh, Rgba& color) const {
  if (!Drawn(renderer)) return Shown::PendingDestroy;
  // The name is compared, not trusted: game code writes `mesh` directly.
  MeshRenderer::MeshLookup& lookup = renderer.meshLookup;
  if (!lookup.known || lookup.name != renderer.mesh) {
    lookup.name = renderer.mesh;
    lookup.mesh = FindBuiltInMesh(renderer.mesh);
    lookup.known = true;
  }
  if (!lookup.mesh) return Shown::UnknownMesh;
  mesh = *lookup.mesh;
  color = renderer.DisplayColor();
  if (!renderer.transparent) return Shown::Opaque;
  // A fully clear colour draws nothing; skipping it keeps hidden helpers out of the frame.
  return color.a <= 0.0f ? Shown::Clear : Shown::Transparent;
}

bool RenderList::SameView() const {
  return SameBits(view.viewProjection, keptViewProjection) && SameBits(view.cameraPosition, keptCameraPosition) &&
         SameBits(view.cameraForward, keptCameraForward);
}

bool RenderList::SameTerrains(const SceneRegistries& registries) const {
  const auto terrains = registries.terrains.Items();
  const auto components = registries.terrains.Components();
  std::size_t next = 0;
  for (std::size_t i = 0; i < terrains.size(); ++i) {
    if (!Drawn(*components[i]) || terrains[i]->TerrainData().Empty()) continue;
    if (next == keptTerrains.size() || keptTerrains[next].field != &terrains[i]->TerrainData()) return false;
    if (!SameBits(Placed(components[i]->Object(), Rgba::White()).instance.rows, keptTerrains[next].rows)) return false;
    ++next;
  }
  return next == keptTerrains.size();
}

// Walks the world's renderers against what the last full gather made of them. While each is
// the same renderer, shown the same way with the same mesh and placement, the kept items stand
// and take this frame's colours; at the first difference the kept order is given up.
bool RenderList::RefreshKept(const SceneRegistries& registries) {
  const auto renderers = registries.meshes.Items();
  if (renderers.size() != kept.size()) return false;
  int seen = 0;
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    Prefetch(renderers, i);
    const MeshRenderer& renderer = *renderers[i];
    const Kept& k = kept[i];
    if (&renderer != k.renderer) return false;
    BuiltInMesh mesh = BuiltInMesh::Cube;
    Rgba color;
    const Shown shown = Examine(renderer, mesh, color);
    if (shown != k.shown) return false;
    if (shown == Shown::PendingDestroy) continue;
    ++seen;
    if (shown == Shown::UnknownMesh) WarnUnknownMesh(renderer.mesh, &renderer);
    if (shown == Shown::UnknownMesh || shown == Shown::Clear) continue;
    if (mesh != k.mesh || !renderer.placement.known || renderer.placement.stamp != k.placementStamp) return false;
    if (k.slot == -1) continue;
    const bool isOpaque = k.slot >= 0;
    const auto place = static_cast<std::uint32_t>(isOpaque ? k.slot : -2 - k.slot);
    DrawItem& item = isOpaque ? opaque[place] : transparent[place];
    item.color = color;
    const std::array<std::uint8_t, 4> tint = renderer.PackedTint(color);
    if (tint == item.instance.tint) continue;
    item.instance.tint = tint;
    (isOpaque ? recoloredOpaque : recoloredTransparent).push_back(place);
  }
  renderersSeen += seen;
  culled = keptCulled;
  return true;
}

void RenderList::GatherAfresh(const SceneRegistries& registries) {
  recoloredOpaque.clear();
  recoloredTransparent.clear();
  opaque.clear();
  transparent.clear();
  opaqueSources.clear();
  transparentSources.clear();
  previousOpaqueCount = keptValid ? previousOpaqueItems : 0;
  previousSlots.resize(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) previousSlots[i] = kept[i].slot;
  kept.clear();
  keptTerrains.clear();
  const auto renderers = registries.meshes.Items();
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    Prefetch(renderers, i);
    const MeshRenderer& renderer = *renderers[i];
    BuiltInMesh mesh = BuiltInMesh::Cube;
    Rgba color;
    const Shown shown = Examine(renderer, mesh, color);
    if (shown != Shown::PendingDestroy) ++renderersSeen;
    if (shown == Shown::UnknownMesh) WarnUnknownMesh(renderer.mesh, &renderer);
    if (shown == Shown::Opaque || shown == Shown::Transparent)
      AddMesh(renderer, mesh, color, shown == Shown::Transparent, static_cast<std::uint32_t>(i));
    kept.push_back({&renderer, renderer.placement.stamp, -1, mesh, shown});
  }
  const auto terrains = registries.terrains.Items();
  const auto terrainComponents = registries.terrains.Components();
  for (std::size_t i = 0; i < terrains.size(); ++i)
    if (Drawn(*terrainComponents[i])) AddTerrain(*terrains[i], terrainComponents[i]->Object());
  Cull(opaque, opaqueSources);
  Cull(transparent, transparentSources);
  Order();
  keptViewProjection = view.viewProjection;
  keptCameraPosition = view.cameraPosition;
  keptCameraForward = view.cameraForward;
  keptCulled = culled;
  previousOpaqueItems = opaque.size();
  keptValid = true;
}

void RenderList::AddMesh(const MeshRenderer& renderer, BuiltInMesh mesh, Rgba color, bool isTransparent,
                         std::uint32_t source) {
  MeshRenderer::Placement& placement = renderer.placement;
  if (!placement.known) {
    DrawItem placed = Placed(renderer.Object(), color);
    placement.rows = placed.instance.rows;
    placement.extent = placed.extent;
    placement.stamp = NextPlacementStamp();
    placement.known = true;
  }
  DrawItem& item = (isTransparent ? transparent : opaque).emplace_back();
  item.instance.rows = placement.rows;
  item.instance.tint = renderer.PackedTint(color);
  item.color = color;
  item.extent = placement.extent;
  item.depth = 0.0f;
  item.mesh = mesh;
  item.transparent = isTransparent;
  item.terrain = nullptr;
  (isTransparent ? transparentSources : opaqueSources).push_back(source);
}

void RenderList::AddTerrain(const HeightFieldSource& terrain, const SceneObject& object) {
  if (terrain.TerrainData().Empty()) return;
  DrawItem item = Placed(object, Rgba::White());
  item.terrain = &terrain.TerrainData();
  keptTerrains.push_back({item.terrain, item.instance.rows});
  opaque.push_back(item);
  opaqueSources.push_back(NoSource);
}

void RenderList::UseCamera(const Camera& cam) {
  const SceneObject& object = cam.Object();
  view.hasCamera = true;
  view.cameraPosition = object.Position();
  Quat rotation = object.Rotation();
  view.cameraRight = rotation * Vec3::Right();
  view.cameraUp = rotation * Vec3::Up();
  view.cameraForward = rotation * Vec3::Forward();
  view.view = Mat4::View(view.cameraPosition, rotation);
  view.tanHalfFovY = std::tan(cam.FieldOfView() * 0.5f * DegToRad);
  view.farPlane = cam.FarClipPlane();
  cameraNear = cam.NearClipPlane();
  cameraFieldOfView = cam.FieldOfView();
}

void RenderList::UseLight(const Light& sun) {
  view.lightDirection = Normalized(sun.Direction());
  float k = sun.intensity;
  view.lightColor = {sun.color.r * k, sun.color.g * k, sun.color.b * k, 1.0f};
}

void RenderList::UseEnvironment(const RenderEnvironment& env) {
  view.ambientColor = env.ambientColor;
  view.skyZenithColor = env.skyZenithColor;
  view.skyHorizonColor = env.skyHorizonColor;
  view.groundColor = env.groundColor;
  view.fogColor = env.fogColor;
  view.fogStartDistance = env.fogStartDistance;
  view.fogEndDistance = std::max(env.fogEndDistance, env.fogStartDistance + 0.01f);
  view.fogMaximum = env.fogMaximum;
}

void RenderList::SetUpView(int width, int height) {
  float aspect = width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  view.tanHalfFovX = view.tanHalfFovY * aspect;
  view.projection = Mat4::Perspective(cameraFieldOfView, aspect, cameraNear, view.farPlane);
  view.viewProjection = view.projection * view.view;
}

void RenderList::Cull(std::vector<DrawItem>& items, std::vector<std::uint32_t>& sources) {
  // The six planes of the view volume from the rows of the view-projection matrix, each
  // normalised so that a sphere's centre distance compares with its radius.
  const Mat4& m = view.viewProjection;
  std::array<std::array<float, 4>, 6> planes{};
  for (int i = 0; i < 3; ++i)
    for (int s = 0; s < 2; ++s) {
      auto& p = planes[static_cast<std::size_t>(i * 2 + s)];
      float sign = s == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>(c)] = m.At(3, c) + sign * m.At(i, c);
      float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      if (len > 0.0f)
        for (float& v : p) v /= len;
    }
  std::size_t visibleCount = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    DrawItem& item = items[i];
    Vec3 centre{item.instance.rows[3], item.instance.rows[7], item.instance.rows[11]};
    item.depth = Dot(centre - view.cameraPosition, view.cameraForward);
    bool visible = true;
    if (!item.terrain) {
      float radius = MeshRadius[static_cast<std::size_t>(item.mesh)] * item.extent;
      for (const auto& p : planes)
        if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) {
          visible = false;
          break;
        }
    }
    if (visible) {
      sources[visibleCount] = sources[i];
      items[visibleCount++] = item;
    } else {
      ++culled;
    }
  }
  items.resize(visibleCount);
  sources.resize(visibleCount);
}

// Terrain first (it covers most of the screen and hides what lies behind hills), then by mesh
// so that each mesh's buffers are bound once, near to far; transparent items far to near. Ties
// keep the gathered order, so the same scene always gives the same order. The meshes' keys go
// through a radix sort (stable, a pass per byte that differs); terrains are few.
void RenderList::Order() {
  orderKeys.clear();
  std::size_t terrainCount = 0;
  for (std::size_t i = 0; i < opaque.size(); ++i)
    if (opaque[i].terrain) orderKeys.push_back({0, static_cast<std::uint32_t>(i)});
  terrainCount = orderKeys.size();
  std::sort(orderKeys.begin(), orderKeys.end(), [&](const OrderKey& a, const OrderKey& b) {
    const DrawItem& x = opaque[a.index];
    const DrawItem& y = opaque[b.index];
    if (x.terrain != y.terrain) return std::less<>{}(x.terrain, y.terrain);
    if (x.depth != y.depth) return x.depth < y.depth;
    return a.index < b.index;
  });
  if (!OrderFromLastFrame(terrainCount)) RadixOrder(terrainCount);
  ordered.clear();
  for (const OrderKey& key : orderKeys) {
    const std::uint32_t source = opaqueSources[key.index];
    if (source != NoSource) kept[source].slot = static_cast<std::int32_t>(ordered.size());
    ordered.push_back(opaque[key.index]);
  }
  opaque.swap(ordered);

  orderKeys.clear();
  for (std::size_t i = 0; i < transparent.size(); ++i)
    orderKeys.push_back({~static_cast<std::uint64_t>(OrderedBits(transparent[i].depth)), static_cast<std::uint32_t>(i)});
  std::sort(orderKeys.begin(), orderKeys.end(), [](const OrderKey& a, const OrderKey& b) {
    return a.key != b.key ? a.key < b.key : a.index < b.index;
  });
  orderedTransparent.clear();
  for (const OrderKey& key : orderKeys) {
    kept[transparentSources[key.index]].slot = -2 - static_cast<std::int32_t>(orderedTransparent.size());
    orderedTransparent.push_back(transparent[key.index]);
  }
  transparent.swap(orderedTransparent);
}

RenderList::OrderKey RenderList::MeshKey(const DrawItem& item, std::size_t index) {
  return {(static_cast<std::uint64_t>(item.mesh) << 32) | OrderedBits(item.depth), static_cast<std::uint32_t>(index)};
}

// From one frame to the next the order barely changes (units move a little, the camera turns a
// little): the meshes' keys are laid out in last frame's order and put right by insertion,
// which costs a pass when little moved. Past a few moves per item it gives up.
bool RenderList::OrderFromLastFrame(std::size_t terrainCount) {
  if (previousOpaqueCount == 0) return false;
  byPrevious.assign(previousOpaqueCount, NoSource);
  leftovers.clear();
  for (std::size_t i = 0; i < opaque.size(); ++i) {
    if (opaque[i].terrain) continue;
    const std::uint32_t source = opaqueSources[i];
    const std::int32_t slot = source < previousSlots.size() ? previousSlots[source] : -1;
    if (slot >= 0 && static_cast<std::size_t>(slot) < previousOpaqueCount && byPrevious[static_cast<std::size_t>(slot)] == NoSource)
      byPrevious[static_cast<std::size_t>(slot)] = static_cast<std::uint32_t>(i);
    else
      leftovers.push_back(static_cast<std::uint32_t>(i));
  }
  for (std::uint32_t i : byPrevious)
    if (i != NoSource) orderKeys.push_back(MeshKey(opaque[i], i));
  for (std::uint32_t i : leftovers) orderKeys.push_back(MeshKey(opaque[i], i));
  OrderKey* keys = orderKeys.data() + terrainCount;
  const std::size_t count = orderKeys.size() - terrainCount;
  auto less = [](const OrderKey& a, const OrderKey& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; };
  std::size_t moves = 0;
  const std::size_t budget = 4 * count + 64;
  for (std::size_t k = 1; k < count; ++k) {
    const OrderKey x = keys[k];
    std::size_t j = k;
    while (j > 0 && less(x, keys[j - 1])) {
      keys[j] = keys[j - 1];
      --j;
      if (++moves > budget) {
        orderKeys.resize(terrainCount);
        return false;
      }
    }
    keys[j] = x;
  }
  return true;
}

void RenderList::RadixOrder(std::size_t terrainCount) {
  for (std::size_t i = 0; i < opaque.size(); ++i)
    if (!opaque[i].terrain) orderKeys.push_back(MeshKey(opaque[i], i));
  const std::size_t meshCount = orderKeys.size() - terrainCount;
  orderScratch.resize(orderKeys.size());
  OrderKey* from = orderKeys.data() + terrainCount;
  OrderKey* to = orderScratch.data() + terrainCount;
  for (int shift = 0; shift < 40; shift += 8) {
    std::array<std::uint32_t, 256> counts{};
    for (std::size_t i = 0; i < meshCount; ++i) ++counts[(from[i].key >> shift) & 0xFF];
    if (meshCount == 0 || counts[(from[0].key >> shift) & 0xFF] == meshCount) continue;
    std::uint32_t total = 0;
    for (std::uint32_t& c : counts) {
      const std::uint32_t n = c;
      c = total;
      total += n;
    }
    for (std::size_t i = 0; i < meshCount; ++i) to[counts[(from[i].key >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != orderKeys.data() + terrainCount) std::copy(from, from + meshCount, orderKeys.data() + terrainCount);
}

void RenderList::BuildTrail(const TrailRenderer& trail) {
  const std::size_t count = trail.PointCount();
  const std::size_t needed = (count - 1) * 6;
  if (trailVertices.size() + needed > MaximumTrailVertices) {
    if (!trailOverflowReported) {
      Log::Warning("More trails than the renderer draws in one frame; the rest are left out.", &trail);
      trailOverflowReported = true;
    }
    return;
  }
  const float lifetime = trail.time > 0.0f ? trail.time : 1e-3f;
  // Each point once: where it is, its age along the trail's life, and from those its
  // half-width across the ribbon (facing the camera) and its colour.
  std::array<Vec3, TrailRenderer::Capacity> points;
  for (std::size_t i = 0; i < count; ++i) points[i] = trail.Point(i);
  auto side = [&](std::size_t i, float t) {
    const Vec3 p = points[i];
    const Vec3 along = Normalized(points[i + 1 < count ? i + 1 : i] - points[i > 0 ? i - 1 : i]);
    const Vec3 across = Normalized(Cross(along, view.cameraPosition - p));
    const float width = LerpUnclamped(trail.startWidth, trail.endWidth, t);
    return across * (width * 0.5f);
  };
  auto age = [&](std::size_t i) { return Clamp01(static_cast<float>((time - trail.PointTime(i)) / lifetime)); };
  float t = age(0);
  Vec3 sidePrevious = side(0, t);
  std::array<std::uint8_t, 4> colourPrevious = PackColor(Lerp(trail.startColor, trail.endColor, t));
  const std::size_t start = trailVertices.size();
  trailVertices.resize(start + needed);
  TrailVertex* out = trailVertices.data() + start;
  for (std::size_t i = 0; i + 1 < count; ++i, out += 6) {
    const Vec3 a = points[i];
    const Vec3 b = points[i + 1];
    t = age(i + 1);
    const Vec3 sideNext = side(i + 1, t);
    const std::array<std::uint8_t, 4> colourNext = PackColor(Lerp(trail.startColor, trail.endColor, t));
    const TrailVertex a0{a - sidePrevious, colourPrevious}, a1{a + sidePrevious, colourPrevious};
    const TrailVertex b0{b - sideNext, colourNext}, b1{b + sideNext, colourNext};
    out[0] = a0;
    out[1] = b0;
    out[2] = a1;
    out[3] = a1;
    out[4] = b0;
    out[5] = b1;
    sidePrevious = sideNext;
    colourPrevious = colourNext;
  }
}

void RenderList::WarnUnknownMesh(const std::string& name, const MeshRenderer* renderer) {
  for (const std::string& warned : warnedMeshes)
    if (warned == name) return;
  warnedMeshes.push_back(name);
  Log::Warning("A renderer names the mesh \"" + name + "\", which is not a built-in mesh; it is not drawn.",
               renderer);
}

}  // namespace Engine
