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

std::uint16_t HalfFloat(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  if (magnitude > 0x7F800000u) return static_cast<std::uint16_t>(sign | 0x7E00u);  // not a number
  if (magnitude >= 0x477FF000u) return static_cast<std::uint16_t>(sign | 0x7BFFu);  // 65520 and up
  auto rounded = [](std::uint32_t kept, std::uint32_t rest, std::uint32_t halfway) {
    return rest > halfway || (rest == halfway && (kept & 1u)) ? kept + 1 : kept;
  };
  if (magnitude < 0x38800000u) {  // under the smallest normal half: steps of 2^-24
    if (magnitude < 0x33000000u) return sign;  // at most half the smallest step
    const std::uint32_t exponent = magnitude >> 23;
    const std::uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    const std::uint32_t shift = 126 - exponent;
    return static_cast<std::uint16_t>(
        sign | rounded(mantissa >> shift, mantissa & ((1u << shift) - 1), 1u << (shift - 1)));
  }
  // The exponent moved from float's bias to half's; a carry out of the mantissa moves it up.
  return static_cast<std::uint16_t>(sign | rounded((magnitude - 0x38000000u) >> 13, magnitude & 0x1FFFu, 0x1000u));
}

InstanceData PackInstance(Vec3 position, Quat rotation, Vec3 scale, Rgba color) {
  InstanceData instance;
  instance.position = {position.x, position.y, position.z};
  // Normalised and scaled to the steps at once: one root and one division per item.
  const Quat q = rotation;
  const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (lengthSquared > 1e-12f) {
    const float k = 32767.0f / std::sqrt(lengthSquared);
    auto step = [k](float v) {
      const float x = std::clamp(v * k, -32767.0f, 32767.0f);
      return static_cast<std::int16_t>(static_cast<int>(x + (x >= 0.0f ? 0.5f : -0.5f)));
    };
    instance.rotation = {step(q.x), step(q.y), step(q.z), step(q.w)};
  } else {
    instance.rotation = {0, 0, 0, 32767};
  }
  auto axis = [](float s) { return HalfFloat(std::fabs(s) < 1e-6f ? (s < 0.0f ? -1e-6f : 1e-6f) : s); };
  instance.scale = {axis(scale.x), axis(scale.y), axis(scale.z), 0};
  instance.tint = PackColor(color);
  return instance;
}

RenderList::RenderList()
    : defaultLight(std::make_unique<Light>()), defaultEnvironment(std::make_unique<RenderEnvironment>()) {
  opaque.reserve(4096);
  transparent.reserve(1024);
  trails.reserve(512);
  trailVertices.reserve(MaximumTrailVertices);
  entries.reserve(4096);
  entryRenderers.reserve(4096);
  for (std::vector<float>* v : {&boundsX, &boundsY, &boundsZ, &boundsRadius}) v->reserve(4096);
  for (std::vector<std::uint8_t>* v : {&drawable, &inView, &drawnLast}) v->reserve(4096);
  alignedFrom.reserve(4096);
  terrains.reserve(16);
  keptTerrains.reserve(16);
  transparentOrder.reserve(1024);
  transparentEntries.reserve(1024);
  keptTransparentEntries.reserve(1024);
  touched.reserve(4096);
  changedOpaque.reserve(4096);
  changedTransparent.reserve(1024);
  previousOpaquePlaces.reserve(4096);
}

RenderList::~RenderList() = default;

void RenderList::Gather(const Scene& scene, double now, int width, int height) {
  trails.clear();
  trailVertices.clear();
  time = now;
  renderersSeen = 0;
  culled = 0;
  keptOrder = false;
  touched.clear();
  changedOpaque.clear();
  changedTransparent.clear();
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
  const bool viewChanged = !keptValid || !SameView();
  if (viewChanged) SetUpPlanes();
  const auto renderers = registries->meshes.Items();
  bool laidOut = !keptValid;
  laidOut |= AlignEntries(renderers);
  laidOut |= Refresh(renderers, viewChanged);
  if (viewChanged) CullAll();
  laidOut |= DrawnSetChanged();
  laidOut |= GatherTerrains(*registries);
  if (laidOut)
    LayOut();
  else
    PatchTouched();
  const bool reordered = OrderTransparent(laidOut);
  keptOrder = !laidOut && !reordered;
  if (!keptOrder) {
    changedOpaque.clear();
    changedTransparent.clear();
  }
  keptViewProjection = view.viewProjection;
  keptCameraPosition = view.cameraPosition;
  keptCameraForward = view.cameraForward;
  keptValid = true;
  for (const TrailRenderer* trail : trails) BuildTrail(*trail);
}

namespace {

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
  const Vec3 scale = object.LossyScale();
  item.instance = PackInstance(object.Position(), object.Rotation(), scale, color);
  item.color = color;
  item.extent = MaxAbs(scale);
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

// Mesh names are short: compared in line, without a call per renderer and frame.
bool SameName(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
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
  if (!lookup.known || !SameName(lookup.name, renderer.mesh)) {
    lookup.name = renderer.mesh;
    lookup.mesh = FindBuiltInMesh(renderer.mesh);
    lookup.known = true;
  }
  if (!lookup.mesh) return Shown::UnknownMesh;
  mesh = *lookup.mesh;
  color = renderer.blockCount == 0 ? renderer.materialColor : renderer.DisplayColor();
  if (!renderer.transparent) return Shown::Opaque;
  // A fully clear colour draws nothing; skipping it keeps hidden helpers out of the frame.
  return color.a <= 0.0f ? Shown::Clear : Shown::Transparent;
}

bool RenderList::SameView() const {
  return SameBits(view.viewProjection, keptViewProjection) && SameBits(view.cameraPosition, keptCameraPosition) &&
         SameBits(view.cameraForward, keptCameraForward);
}

// The world's list keeps the order in which renderers joined: from one frame to the next some
// leave (anywhere) and others join (at the end). Each entry that still stands is matched by its
// renderer and kept; the others start empty. A renderer made where a destroyed one stood may
// be matched with that one's entry: every entry is checked against its renderer each frame
// (pass, mesh, placement stamp), so that only costs it being worked out again.
bool RenderList::AlignEntries(std::span<MeshRenderer* const> renderers) {
  if (renderers.size() == entryRenderers.size() &&
      std::equal(renderers.begin(), renderers.end(), entryRenderers.begin()))
    return false;
  alignedFrom.clear();
  std::size_t next = 0;
  for (const MeshRenderer* renderer : renderers) {
    std::size_t k = next;
    while (k < entryRenderers.size() && entryRenderers[k] != renderer) ++k;
    if (k < entryRenderers.size()) {
      alignedFrom.push_back(static_cast<std::int32_t>(k));
      next = k + 1;
    } else {
      alignedFrom.push_back(-1);
      next = entryRenderers.size();  // the rest joined since
    }
  }
  const std::size_t count = renderers.size();
  // In place from the front: the kept entries come first, each from its own place or one
  // further on.
  auto realign = [&](auto& values, auto fresh) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::int32_t from = alignedFrom[i];
      if (i < values.size())
        values[i] = from >= 0 ? values[static_cast<std::size_t>(from)] : fresh;
      else
        values.push_back(fresh);
    }
    values.resize(count);
  };
  realign(entries, Entry{});
  for (std::size_t i = 0; i < count; ++i)
    if (alignedFrom[i] < 0) entries[i].renderer = renderers[i];
  realign(boundsX, 0.0f);
  realign(boundsY, 0.0f);
  realign(boundsZ, 0.0f);
  realign(boundsRadius, 0.0f);
  realign(drawable, std::uint8_t{0});
  realign(inView, std::uint8_t{0});
  realign(drawnLast, std::uint8_t{0});
  entryRenderers.assign(renderers.begin(), renderers.end());
  return true;
}

// Reads, for every renderer, everything game code writes directly; works out again only the
// entries whose pass, mesh or placement changed, and culls those alone while the view stands.
// True when an item drawn last frame changed its mesh or pass (its place in the order).
bool RenderList::Refresh(std::span<MeshRenderer* const> renderers, bool viewChanged) {
  bool reorder = false;
  int seen = 0;
  // Through plain pointers, as in LayOut: writes to an entry would make the compiler read
  // the vectors' fields again.
  Entry* const es = entries.data();
  std::uint8_t* const draws = drawable.data();
  std::uint8_t* const seenNow = inView.data();
  const std::uint8_t* const drawnBefore = drawnLast.data();
  float* const x = boundsX.data();
  float* const y = boundsY.data();
  float* const z = boundsZ.data();
  float* const radius = boundsRadius.data();
  for (std::size_t i = 0; i < renderers.size(); ++i) {
    Prefetch(renderers, i);
    const MeshRenderer& renderer = *renderers[i];
    Entry& e = es[i];
    BuiltInMesh mesh = BuiltInMesh::Cube;
    Rgba color;
    const Shown shown = Examine(renderer, mesh, color);
    if (shown != Shown::PendingDestroy) ++seen;
    if (shown == Shown::UnknownMesh) WarnUnknownMesh(renderer.mesh, &renderer);
    if (shown != Shown::Opaque && shown != Shown::Transparent) {
      e.shown = shown;
      draws[i] = 0;
      continue;
    }
    MeshRenderer::Placement& placement = renderer.placement;
    if (!placement.known) {
      const DrawItem placed = Placed(renderer.Object(), color);
      placement.pose = placed.instance;
      placement.extent = placed.extent;
      placement.stamp = NextPlacementStamp();
      placement.known = true;
    }
    bool changed = false;
    if (shown != e.shown || mesh != e.mesh || placement.stamp != e.placementStamp || !draws[i]) {
      if (drawnBefore[i] && (shown != e.shown || mesh != e.mesh)) reorder = true;
      e.shown = shown;
      e.mesh = mesh;
      e.placementStamp = placement.stamp;
      e.instance.position = placement.pose.position;
      e.instance.rotation = placement.pose.rotation;
      e.instance.scale = placement.pose.scale;
      e.extent = placement.extent;
      x[i] = placement.pose.position[0];
      y[i] = placement.pose.position[1];
      z[i] = placement.pose.position[2];
      radius[i] = MeshRadius[static_cast<std::size_t>(mesh)] * placement.extent;
      draws[i] = 1;
      if (!viewChanged) seenNow[i] = InView(i) ? 1 : 0;
      changed = true;
    }
    if (!SameBits(color, e.color)) {
      e.color = color;
      e.instance.tint = renderer.PackedTint(color);
      changed = true;
    }
    if (changed && drawnBefore[i]) touched.push_back(static_cast<std::uint32_t>(i));
  }
  renderersSeen += seen;
  return reorder;
}

// The six planes of the view volume from the rows of the view-projection matrix, each
// normalised so that a sphere's centre distance compares with its radius.
void RenderList::SetUpPlanes() {
  const Mat4& m = view.viewProjection;
  for (int i = 0; i < 3; ++i)
    for (int s = 0; s < 2; ++s) {
      auto& p = planes[static_cast<std::size_t>(i * 2 + s)];
      float sign = s == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>(c)] = m.At(3, c) + sign * m.At(i, c);
      float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      if (len > 0.0f)
        for (float& v : p) v /= len;
    }
}

bool RenderList::InView(std::size_t i) const {
  bool outside = false;
  for (const auto& p : planes)
    outside |= p[0] * boundsX[i] + p[1] * boundsY[i] + p[2] * boundsZ[i] + p[3] < -boundsRadius[i];
  return !outside;
}

// Every sphere against the planes, over plain arrays without a branch per item.
void RenderList::CullAll() {
  const std::size_t count = entries.size();
  const float* x = boundsX.data();
  const float* y = boundsY.data();
  const float* z = boundsZ.data();
  const float* r = boundsRadius.data();
  std::uint8_t* out = inView.data();
  const auto planesHere = planes;
  for (std::size_t i = 0; i < count; ++i) {
    bool outside = false;
    for (const auto& p : planesHere) outside |= p[0] * x[i] + p[1] * y[i] + p[2] * z[i] + p[3] < -r[i];
    out[i] = outside ? 0 : 1;
  }
}

// Counts what the view leaves out; true when the items drawn are not those drawn last frame.
bool RenderList::DrawnSetChanged() {
  bool changed = false;
  int left = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint8_t shown = drawable[i] & inView[i];
    left += drawable[i] & (inView[i] ^ 1);
    changed |= shown != drawnLast[i];
  }
  culled += left;
  return changed;
}

// Terrains are few: each is placed again each frame and compared with the last.
bool RenderList::GatherTerrains(const SceneRegistries& registries) {
  terrains.clear();
  const auto sources = registries.terrains.Items();
  const auto components = registries.terrains.Components();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (!Drawn(*components[i]) || sources[i]->TerrainData().Empty()) continue;
    DrawItem item = Placed(components[i]->Object(), Rgba::White());
    item.terrain = &sources[i]->TerrainData();
    terrains.push_back(item);
  }
  // By field, so each one's buffers are bound once; ties in the list's order.
  for (std::size_t k = 1; k < terrains.size(); ++k)
    for (std::size_t j = k; j > 0 && std::less<>{}(terrains[j].terrain, terrains[j - 1].terrain); --j)
      std::swap(terrains[j], terrains[j - 1]);
  const bool same = terrains.size() == keptTerrains.size() &&
                    std::equal(terrains.begin(), terrains.end(), keptTerrains.begin(), [](const DrawItem& a, const DrawItem& b) {
                      return a.terrain == b.terrain && SameBits(a.instance, b.instance) && a.extent == b.extent;
                    });
  terrains.swap(keptTerrains);
  return !same;
}

// Written field by field into its place: an item built aside and copied in stalls on reading
// back its own partial writes.
void RenderList::Fill(DrawItem& item, const Entry& e, float depth) {
  item.instance = e.instance;
  item.color = e.color;
  item.depth = depth;
  item.extent = e.extent;
  item.mesh = e.mesh;
  item.transparent = e.shown == Shown::Transparent;
  item.terrain = nullptr;
}

// Terrain first (it covers most of the screen and hides what lies behind hills), then by mesh
// so that each mesh's buffers are bound once, each mesh's items in the order their renderers
// joined: nothing in it follows the camera, so a turning view moves no item.
void RenderList::LayOut() {
  constexpr std::size_t MeshCount = static_cast<std::size_t>(BuiltInMesh::Count);
  std::array<std::uint32_t, MeshCount> starts{};
  transparentEntries.clear();
  // Through plain pointers: the compiler cannot tell the items written from the vectors'
  // own fields and would read those again after every write.
  const std::size_t count = entries.size();
  Entry* const es = entries.data();
  std::uint8_t* const drawnNow = drawnLast.data();
  const std::uint8_t* const draws = drawable.data();
  const std::uint8_t* const seen = inView.data();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t shown = draws[i] & seen[i];
    drawnNow[i] = shown;
    if (!shown) continue;
    const Entry& e = es[i];
    if (e.shown == Shown::Transparent)
      transparentEntries.push_back(static_cast<std::uint32_t>(i));
    else
      ++starts[static_cast<std::size_t>(e.mesh)];
  }
  std::uint32_t total = static_cast<std::uint32_t>(keptTerrains.size());
  for (std::uint32_t& start : starts) {
    const std::uint32_t n = start;
    start = total;
    total += n;
  }
  opaque.resize(total);
  previousOpaquePlaces.resize(total);
  std::copy(keptTerrains.begin(), keptTerrains.end(), opaque.begin());
  std::fill_n(previousOpaquePlaces.begin(), keptTerrains.size(), -1);
  DrawItem* const items = opaque.data();
  std::int32_t* const previousPlaces = previousOpaquePlaces.data();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = es[i];
    const std::int32_t previous = e.place;
    e.place = -1;
    if (!drawnNow[i] || e.shown != Shown::Opaque) continue;
    const std::uint32_t place = starts[static_cast<std::size_t>(e.mesh)]++;
    e.place = static_cast<std::int32_t>(place);
    previousPlaces[place] = previous >= 0 ? previous : -1;
    Fill(items[place], e, 0.0f);
  }
}

// The order stands: the items whose placement or colour changed are written in place.
void RenderList::PatchTouched() {
  for (std::uint32_t i : touched) {
    const Entry& e = entries[i];
    if (e.place == -1) continue;
    const bool isOpaque = e.place >= 0;
    const auto place = static_cast<std::uint32_t>(isOpaque ? e.place : -2 - e.place);
    DrawItem& item = isOpaque ? opaque[place] : transparent[place];
    if (!SameBits(item.instance, e.instance)) (isOpaque ? changedOpaque : changedTransparent).push_back(place);
    Fill(item, e, item.depth);
  }
}

// Transparent items far to near from this frame's camera, ties in the list's order. True when
// the order is not last frame's (the items then written anew).
bool RenderList::OrderTransparent(bool laidOut) {
  if (!laidOut) transparentEntries.swap(keptTransparentEntries);
  transparentOrder.clear();
  for (std::uint32_t i : transparentEntries) {
    const float depth = Dot(Vec3{boundsX[i], boundsY[i], boundsZ[i]} - view.cameraPosition, view.cameraForward);
    transparentOrder.push_back({~OrderedBits(depth), i, depth});
  }
  std::sort(transparentOrder.begin(), transparentOrder.end(), [](const OrderKey& a, const OrderKey& b) {
    return a.key != b.key ? a.key < b.key : a.entry < b.entry;
  });
  bool same = !laidOut && transparentOrder.size() == transparent.size();
  for (std::size_t k = 0; same && k < transparentOrder.size(); ++k) same = transparentOrder[k].entry == transparentEntries[k];
  transparentEntries.clear();
  for (const OrderKey& key : transparentOrder) transparentEntries.push_back(key.entry);
  if (!same) transparent.resize(transparentOrder.size());
  for (std::size_t k = 0; k < transparentOrder.size(); ++k) {
    Entry& e = entries[transparentOrder[k].entry];
    if (!same) {
      Fill(transparent[k], e, 0.0f);
      e.place = -2 - static_cast<std::int32_t>(k);
    }
    transparent[k].depth = transparentOrder[k].depth;
  }
  keptTransparentEntries.swap(transparentEntries);
  return !same && !laidOut;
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

// Each point once: its age along the trail's life, from that its half-width across the ribbon
// (facing the camera) and its colour, and its two corners of the strip.
void RenderList::BuildTrail(const TrailRenderer& trail) {
  const std::size_t count = trail.count;
  const std::size_t join = trailVertices.empty() ? 0 : 2;
  const std::size_t needed = 2 * count + join;
  if (trailVertices.size() + needed > MaximumTrailVertices) {
    if (!trailOverflowReported) {
      Log::Warning("More trails than the renderer draws in one frame; the rest are left out.", &trail);
      trailOverflowReported = true;
    }
    return;
  }
  // Read where the trail keeps them: a copy made here would be read back before its writes
  // settle.
  const double perSecond = 1.0 / (trail.time > 0.0f ? trail.time : 1e-3f);
  constexpr std::size_t Wrap = TrailRenderer::Capacity - 1;
  static_assert((TrailRenderer::Capacity & Wrap) == 0);
  const auto* ring = trail.points.data();
  auto at = [&](std::size_t i) -> const Vec3& { return ring[(trail.first + i) & Wrap].position; };
  const std::size_t start = trailVertices.size();
  trailVertices.resize(start + needed);
  TrailVertex* out = trailVertices.data() + start + join;
  // In plain floats: small vectors kept aside on the stack and read back whole stall the loop.
  const float ex = view.cameraPosition.x, ey = view.cameraPosition.y, ez = view.cameraPosition.z;
  for (std::size_t i = 0; i < count; ++i, out += 2) {
    const Vec3& p = at(i);
    const Vec3& next = at(i + 1 < count ? i + 1 : i);
    const Vec3& previous = at(i > 0 ? i - 1 : i);
    const float ax = next.x - previous.x, ay = next.y - previous.y, az = next.z - previous.z;
    const float vx = ex - p.x, vy = ey - p.y, vz = ez - p.z;
    // Crossed with the unnormalised direction: the length comes out in the one normalisation.
    const float cx = ay * vz - az * vy, cy = az * vx - ax * vz, cz = ax * vy - ay * vx;
    const float lengthSquared = cx * cx + cy * cy + cz * cz;
    const float t = Clamp01(static_cast<float>((time - ring[(trail.first + i) & Wrap].bornAt) * perSecond));
    const float halfWidth = LerpUnclamped(trail.startWidth, trail.endWidth, t) * 0.5f;
    const float k = lengthSquared > 1e-24f ? halfWidth / std::sqrt(lengthSquared) : 0.0f;
    const float sx = cx * k, sy = cy * k, sz = cz * k;
    const std::array<std::uint8_t, 4> colour = PackColor(Lerp(trail.startColor, trail.endColor, t));
    out[0].position = {p.x - sx, p.y - sy, p.z - sz};
    out[0].color = colour;
    out[1].position = {p.x + sx, p.y + sy, p.z + sz};
    out[1].color = colour;
  }
  if (join) {
    trailVertices[start] = trailVertices[start - 1];
    trailVertices[start + 1] = trailVertices[start + 2];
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
