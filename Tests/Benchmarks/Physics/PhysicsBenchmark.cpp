// Ray casts on a scene the size of the battlefield, against the same scene and rays in the
// reference library. Each ray kind runs on both sides in one program run, so the ratio of
// throughputs can be read from one report; the agreement benchmark compares the answers.
// The reference runs in several set-ups and the report compares with its fastest for each ray
// kind: as built, with its broadphase tree optimised (its best for short rays and probes,
// terrain as its height-field shape), and with the terrain as a triangle-mesh tree, quantised
// or not (its best for long rays). Short rays also run among crowds of 1,000 and 10,000
// obstacles, where the grid must keep up with the reference's tree.
#include <benchmark/benchmark.h>

// The reference library's headers are not warning-clean under our flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/HeightFieldRayCast.h"
#include "Engine/Terrain/HeightField.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/SphereCollider.h"
#include "Engine/Physics/TerrainCollider.h"
#include "Engine/Platform/MemoryPreferenceStorage.h"
#include "Engine/Runtime/World.h"
#include "Support/AllocationCounter.h"

using namespace Engine;

namespace {

constexpr int TerrainCells = 256;
constexpr float CellSize = 2.0f;
constexpr int BoxCount = 60;
constexpr int SphereCount = 100;
constexpr int RaysPerKind = 4096;
constexpr std::size_t HitCapacity = 24;

struct PlacedBox {
  Vec3 center;
  Quat rotation;
  Vec3 half;
};
struct PlacedSphere {
  Vec3 center;
  float radius;
};
struct TestRay {
  Vec3 origin;
  Vec3 direction;  // unit length
  float length;
};
enum Kind { Short, Long, Probe, KindCount };
const char* const KindNames[KindCount] = {"Short", "Long", "Probe"};

// The battlefield: hills of 256 x 256 cells of 2 m around the base at the origin, crates and
// buildings on the ground, units on the ground and aircraft above it.
struct Battlefield {
  HeightField terrain;
  std::vector<PlacedBox> boxes;
  std::vector<PlacedSphere> spheres;
  std::array<std::vector<TestRay>, KindCount> rays;

  Battlefield() {
    HeightFieldNoise noise;
    noise.seed = 11;
    noise.amplitude = 18.0f;
    noise.frequency = 0.008f;
    std::string error;
    float half = TerrainCells * CellSize * 0.5f;
    terrain = *HeightField::FromNoise(TerrainCells, TerrainCells, CellSize, noise, {-half, 0, -half}, error);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto ground = [&](float x, float z) {
      float h = 0;
      terrain.HeightAt(x, z, h);
      return h;
    };
    for (int i = 0; i < BoxCount; ++i) {
      float x = -150 + 300 * u(rng), z = -150 + 300 * u(rng);
      Vec3 h{1 + 4 * u(rng), 1 + 3 * u(rng), 1 + 4 * u(rng)};
      boxes.push_back({{x, ground(x, z) + h.y * 0.8f, z}, Quat::Euler(4 * u(rng) - 2, 360 * u(rng), 0), h});
    }
    for (int i = 0; i < SphereCount; ++i) {
      float x = -150 + 300 * u(rng), z = -150 + 300 * u(rng);
      float r = 0.5f + 2 * u(rng);
      spheres.push_back({{x, ground(x, z) + (i < 60 ? r : 20 + 40 * u(rng)), z}, r});
    }
    Vec3 base{0, ground(0, 0) + 8, 0};
    while (rays[Short].size() < RaysPerKind) {
      // Projectile steps: a quarter aimed at a unit or crate from close by, the rest in the air.
      Vec3 o, d;
      if (rays[Short].size() % 4 == 0) {
        bool aimBox = u(rng) < 0.4f;
        Vec3 target = aimBox ? boxes[rng() % boxes.size()].center : spheres[rng() % spheres.size()].center;
        o = target + Normalized(Vec3{u(rng) - 0.5f, u(rng) * 0.5f, u(rng) - 0.5f}) * (3 + 4 * u(rng));
        d = Normalized(target - o + Vec3{u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f});
        o = o + d * (Distance(o, target) - 4.5f);  // about 1 to 2 m in front of it
      } else {
        float x = -150 + 300 * u(rng), z = -150 + 300 * u(rng);
        o = {x, ground(x, z) + 0.5f + 30 * u(rng), z};
        d = Normalized(Vec3{u(rng) - 0.5f, (u(rng) - 0.5f) * 0.5f, u(rng) - 0.5f});
      }
      if (Inside(o)) continue;
      rays[Short].push_back({o, d, 1 + u(rng)});
    }
    while (rays[Long].size() < RaysPerKind) {
      // Crosshair rays from the turret, pitched between 12 degrees down and 8 up.
      Quat aim = Quat::Euler(-8 + 20 * u(rng), 360 * u(rng), 0);
      rays[Long].push_back({base, aim * Vec3::Forward(), 240.0f});
    }
    while (rays[Probe].size() < RaysPerKind) {
      // Terrain probes of a ground unit: 18 m above it, 2 x 18 + 20 m long, straight down.
      float x = -240 + 480 * u(rng), z = -240 + 480 * u(rng);
      Vec3 o{x, ground(x, z) + 3 * u(rng) + 18, z};
      if (Inside(o)) continue;
      rays[Probe].push_back({o, Vec3::Down(), 56.0f});
    }
  }

  bool Inside(Vec3 p) const {
    for (const PlacedBox& b : boxes) {
      Vec3 l = b.rotation.Inverse() * (p - b.center);
      if (std::fabs(l.x) <= b.half.x && std::fabs(l.y) <= b.half.y && std::fabs(l.z) <= b.half.z) return true;
    }
    for (const PlacedSphere& s : spheres)
      if (Distance(p, s.center) <= s.radius) return true;
    float h = 0;
    return terrain.HeightAt(p.x, p.z, h) && p.y < h;
  }
};

const Battlefield& Field() {
  static const Battlefield field;
  return field;
}

// --- Our side ----------------------------------------------------------------------------

// The obstacles of a scene: the battlefield's, or a crowd that adds small crates and units.
struct Obstacles {
  std::vector<PlacedBox> boxes;
  std::vector<PlacedSphere> spheres;
};

const Obstacles& BattlefieldObstacles() {
  static const Obstacles obstacles{Field().boxes, Field().spheres};
  return obstacles;
}

// The battlefield's obstacles and more on the ground among them, `count` in all, half crates
// and half units of 0.3 to 1.3 m, over the same 300 x 300 m.
Obstacles Crowd(int count) {
  const Battlefield& f = Field();
  Obstacles o = BattlefieldObstacles();
  std::mt19937 rng(static_cast<unsigned>(count));
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int i = BoxCount + SphereCount; i < count; ++i) {
    float x = -150 + 300 * u(rng), z = -150 + 300 * u(rng), ground = 0;
    f.terrain.HeightAt(x, z, ground);
    float size = 0.3f + u(rng);
    if (i % 2)
      o.boxes.push_back({{x, ground + size * 0.8f, z}, Quat::Euler(0, 360 * u(rng), 0), {size, size * 0.8f, size}});
    else
      o.spheres.push_back({{x, ground + size, z}, size});
  }
  return o;
}

struct OurScene {
  World world;
  std::vector<SceneObject*> movers;
  std::array<RayHit, HitCapacity> hits{};

  static WorldOptions Options() {
    WorldOptions options;
    options.preferenceStorage = std::make_unique<MemoryPreferenceStorage>();
    return options;
  }
  explicit OurScene(const Obstacles& obstacles = BattlefieldObstacles()) : world(Options()) {
    world.StartWithScene("Battlefield");
    const Battlefield& f = Field();
    Scene& scene = world.GetScene();
    scene.CreateObject("Terrain").AddComponent<TerrainCollider>()->SetHeightField(f.terrain);
    for (const PlacedBox& b : obstacles.boxes) {
      SceneObject& o = scene.CreateObject("Crate");
      o.SetPositionAndRotation(b.center, b.rotation);
      o.AddComponent<BoxCollider>()->SetSize(b.half * 2.0f);
      movers.push_back(&o);
    }
    for (const PlacedSphere& s : obstacles.spheres) {
      SceneObject& o = scene.CreateObject("Unit");
      o.SetPosition(s.center);
      o.AddComponent<SphereCollider>()->SetRadius(s.radius);
      movers.push_back(&o);
    }
  }
  int Cast(const TestRay& r) { return world.GetPhysics().RayCast(r.origin, r.direction, r.length, hits); }
};

OurScene& Ours() {
  static OurScene scene;
  return scene;
}

// --- The reference side ------------------------------------------------------------------

// How the reference side is set up.
enum class ReferenceSetup {
  AsBuilt,       // objects added one by one, the broadphase tree as insertion left it
  Optimized,     // the same, then btDbvtBroadphase::optimize()
  TriangleMesh,  // optimised, and the terrain as a btBvhTriangleMeshShape of the same triangles
  TriangleMeshUnquantized,  // the same with full-precision bounds in the triangle tree
};

struct ReferenceScene {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  std::vector<float> heights;
  std::unique_ptr<btHeightfieldTerrainShape> terrainShape;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::unique_ptr<btBvhTriangleMeshShape> meshShape;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  btCollisionObject* terrain = nullptr;
  // One all-hits callback for every ray, its arrays emptied with resize(0): no allocation.
  btCollisionWorld::AllHitsRayResultCallback callback{btVector3(0, 0, 0), btVector3(0, 0, 0)};

  static btVector3 V(Vec3 v) { return {v.x, v.y, v.z}; }

  explicit ReferenceScene(ReferenceSetup setup, const Obstacles& obstacles = BattlefieldObstacles()) {
    const Battlefield& f = Field();
    if (setup == ReferenceSetup::TriangleMesh || setup == ReferenceSetup::TriangleMeshUnquantized) {
      BuildTerrainMesh(f.terrain, setup == ReferenceSetup::TriangleMesh);
      terrain = Add(meshShape.get(), Vec3::Zero(), Quat::Identity());
    } else {
      heights = f.terrain.Heights();
      float lo = f.terrain.MinHeight(), hi = f.terrain.MaxHeight();
      // Same diagonal as ours (flipQuadEdges false); the shape is centred on its bounds.
      terrainShape = std::make_unique<btHeightfieldTerrainShape>(TerrainCells + 1, TerrainCells + 1, heights.data(),
                                                                 lo, hi, 1, false);
      terrainShape->setLocalScaling(btVector3(CellSize, 1, CellSize));
      terrainShape->buildAccelerator();
      Vec3 center = f.terrain.Origin() + Vec3{f.terrain.Width() * 0.5f, (lo + hi) * 0.5f, f.terrain.Length() * 0.5f};
      terrain = Add(terrainShape.get(), center, Quat::Identity());
    }
    for (const PlacedBox& b : obstacles.boxes) {
      shapes.push_back(std::make_unique<btBoxShape>(V(b.half)));
      Add(shapes.back().get(), b.center, b.rotation);
    }
    for (const PlacedSphere& s : obstacles.spheres) {
      shapes.push_back(std::make_unique<btSphereShape>(s.radius));
      Add(shapes.back().get(), s.center, Quat::Identity());
    }
    if (setup != ReferenceSetup::AsBuilt) broadphase.optimize();
    // Our terrain is one-sided; ask the same of the reference.
    callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    callback.m_collisionObjects.reserve(64);
    callback.m_hitFractions.reserve(64);
    callback.m_hitNormalWorld.reserve(64);
    callback.m_hitPointWorld.reserve(64);
  }
  // Our triangles in world space, each cell split along the diagonal from (x + 1, z) to
  // (x, z + 1), wound so that the reference's front faces look up as ours do.
  void BuildTerrainMesh(const HeightField& field, bool quantized) {
    const int n = field.CellsX() + 1;
    for (int z = 0; z <= field.CellsZ(); ++z)
      for (int x = 0; x <= field.CellsX(); ++x) {
        Vec3 p = field.Origin() + Vec3{x * field.CellSize(), field.Sample(x, z), z * field.CellSize()};
        meshVertices.insert(meshVertices.end(), {p.x, p.y, p.z});
      }
    for (int z = 0; z < field.CellsZ(); ++z)
      for (int x = 0; x < field.CellsX(); ++x) {
        int c00 = z * n + x, c10 = c00 + 1, c01 = c00 + n, c11 = c01 + 1;
        meshIndices.insert(meshIndices.end(), {c00, c01, c10, c10, c01, c11});
      }
    meshData = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(meshIndices.size() / 3), meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(meshVertices.size() / 3), meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
    meshShape = std::make_unique<btBvhTriangleMeshShape>(meshData.get(), quantized);
  }
  btCollisionObject* Add(btCollisionShape* shape, Vec3 position, Quat rotation) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape);
    btTransform t(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), V(position));
    object->setWorldTransform(t);
    world.addCollisionObject(object.get());
    objects.push_back(std::move(object));
    return objects.back().get();
  }
  int Cast(const TestRay& r) {
    btVector3 from = V(r.origin);
    btVector3 to = V(r.origin + r.direction * r.length);
    callback.m_rayFromWorld = from;
    callback.m_rayToWorld = to;
    callback.m_closestHitFraction = 1;
    callback.m_collisionObject = nullptr;
    callback.m_collisionObjects.resize(0);
    callback.m_hitFractions.resize(0);
    callback.m_hitNormalWorld.resize(0);
    callback.m_hitPointWorld.resize(0);
    world.rayTest(from, to, callback);
    return callback.m_collisionObjects.size();
  }
};

ReferenceScene& Reference(ReferenceSetup setup) {
  static ReferenceScene asBuilt(ReferenceSetup::AsBuilt);
  static ReferenceScene optimized(ReferenceSetup::Optimized);
  static ReferenceScene mesh(ReferenceSetup::TriangleMesh);
  static ReferenceScene fullMesh(ReferenceSetup::TriangleMeshUnquantized);
  switch (setup) {
    case ReferenceSetup::AsBuilt: return asBuilt;
    case ReferenceSetup::Optimized: return optimized;
    case ReferenceSetup::TriangleMesh: return mesh;
    case ReferenceSetup::TriangleMeshUnquantized: return fullMesh;
  }
  return optimized;
}

// The moving frame moves every object; it has its own scenes so that the ray benchmarks and
// the agreement case see the battlefield as built.
OurScene& MovingOurs() {
  static OurScene scene;
  return scene;
}
ReferenceScene& MovingReference() {
  static ReferenceScene scene(ReferenceSetup::Optimized);
  return scene;
}

template <class Scene>
void CastRays(benchmark::State& state, Scene& scene, Kind kind) {
  const std::vector<TestRay>& rays = Field().rays[kind];
  std::size_t next = 0;
  long hits = 0;
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    hits += scene.Cast(rays[next]);
    next = next + 1 == rays.size() ? 0 : next + 1;
  }
  meter.Report(state, "allocs/ray");
  state.SetItemsProcessed(state.iterations());
  state.counters["hits/ray"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Our terrain walk alone, without the world around it: the share of a ray kind's time that
// the height field takes.
void TerrainWalk(benchmark::State& state, Kind kind) {
  static const HeightFieldRayCast cast(Field().terrain);
  const std::vector<TestRay>& rays = Field().rays[kind];
  // The world works out the inverse direction once for all its tests: here too, ahead.
  std::vector<Vec3> inverses;
  for (const TestRay& r : rays)
    inverses.push_back({r.direction.x != 0 ? 1 / r.direction.x : 1e30f, r.direction.y != 0 ? 1 / r.direction.y : 1e30f,
                        r.direction.z != 0 ? 1 / r.direction.z : 1e30f});
  std::size_t next = 0;
  long hits = 0;
  for (auto _ : state) {
    Geometry::SurfaceHit hit;
    const TestRay& r = rays[next];
    hits += cast.RayCast(r.origin, r.direction, inverses[next], r.length, hit) ? 1 : 0;
    next = next + 1 == rays.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hits/ray"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// One game frame: every box and sphere moves, then 28 projectile steps, 1 crosshair ray and
// 20 terrain probes run, the casts of a busy frame.
template <class Scene, class MoveAll>
void Frame(benchmark::State& state, Scene& scene, MoveAll&& moveAll) {
  const Battlefield& f = Field();
  std::size_t next = 0;
  float phase = 0;
  const TestSupport::AllocationMeter meter;
  for (auto _ : state) {
    phase += 0.01f;
    moveAll(std::sin(phase) * 0.5f);
    for (int i = 0; i < 28; ++i) scene.Cast(f.rays[Short][(next + i) % RaysPerKind]);
    scene.Cast(f.rays[Long][next % RaysPerKind]);
    for (int i = 0; i < 20; ++i) scene.Cast(f.rays[Probe][(next + i) % RaysPerKind]);
    next += 28;
  }
  meter.Report(state, "allocs/frame");
  state.SetItemsProcessed(state.iterations() * 49);
}

void OurFrame(benchmark::State& state) {
  OurScene& scene = MovingOurs();
  const Battlefield& f = Field();
  Frame(state, scene, [&](float offset) {
    for (std::size_t i = 0; i < scene.movers.size(); ++i) {
      Vec3 home = i < f.boxes.size() ? f.boxes[i].center : f.spheres[i - f.boxes.size()].center;
      scene.movers[i]->SetPosition(home + Vec3{offset, 0, offset});
    }
  });
}

void ReferenceFrame(benchmark::State& state) {
  ReferenceScene& scene = MovingReference();
  const Battlefield& f = Field();
  Frame(state, scene, [&](float offset) {
    for (std::size_t i = 0; i + 1 < scene.objects.size(); ++i) {
      Vec3 home = i < f.boxes.size() ? f.boxes[i].center : f.spheres[i - f.boxes.size()].center;
      btCollisionObject* o = scene.objects[i + 1].get();
      btTransform t = o->getWorldTransform();
      t.setOrigin(ReferenceScene::V(home + Vec3{offset, 0, offset}));
      o->setWorldTransform(t);
      scene.world.updateSingleAabb(o);
    }
  });
}

// --- Agreement -----------------------------------------------------------------------------

// The exact entry distance of a ray into a posed box or a sphere, in double precision;
// negative when it misses or starts inside (which is no entry).
double ExactBox(const PlacedBox& b, const TestRay& r) {
  Quat inv = b.rotation.Inverse();
  Vec3 lo3 = inv * (r.origin - b.center);
  Vec3 ld3 = inv * r.direction;
  double o[3] = {lo3.x, lo3.y, lo3.z}, d[3] = {ld3.x, ld3.y, ld3.z}, h[3] = {b.half.x, b.half.y, b.half.z};
  double enter = -1e300, exit = 1e300;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) {
      if (std::fabs(o[i]) > h[i]) return -1;
      continue;
    }
    double t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
    enter = std::max(enter, std::min(t1, t2));
    exit = std::min(exit, std::max(t1, t2));
  }
  return enter <= exit && enter >= 0 ? enter : -1;
}

double ExactSphere(const PlacedSphere& s, const TestRay& r) {
  // The ray as given: its float direction is of unit length only to within 1e-7, which
  // matters for a grazing ray 200 m out.
  double m[3] = {double(r.origin.x) - s.center.x, double(r.origin.y) - s.center.y, double(r.origin.z) - s.center.z};
  double d[3] = {r.direction.x, r.direction.y, r.direction.z};
  double a = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double b = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
  double c = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] - double(s.radius) * s.radius;
  double disc = b * b - a * c;
  if (c < 0 || disc < 0) return -1;
  double t = (-b - std::sqrt(disc)) / a;
  return t >= 0 ? t : -1;
}

// The exact crossing of the ray with the triangle under our hit point, in double precision.
double ExactTerrain(const HeightField& f, const TestRay& r, double near) {
  double s = f.CellSize();
  double gx = (r.origin.x + r.direction.x * near - f.Origin().x) / s;
  double gz = (r.origin.z + r.direction.z * near - f.Origin().z) / s;
  int ix = std::clamp(static_cast<int>(std::floor(gx)), 0, f.CellsX() - 1);
  int iz = std::clamp(static_cast<int>(std::floor(gz)), 0, f.CellsZ() - 1);
  bool lower = (gx - ix) + (gz - iz) <= 1;
  double h00 = f.Sample(ix, iz), h10 = f.Sample(ix + 1, iz), h01 = f.Sample(ix, iz + 1), h11 = f.Sample(ix + 1, iz + 1);
  // The ray's height above that triangle's plane is linear in t: its root from two samples.
  auto above = [&](double t) {
    double x = (r.origin.x + r.direction.x * t - f.Origin().x) / s - ix;
    double z = (r.origin.z + r.direction.z * t - f.Origin().z) / s - iz;
    double plane = lower ? h00 + (h10 - h00) * x + (h01 - h00) * z : h11 + (h01 - h11) * (1 - x) + (h10 - h11) * (1 - z);
    return r.origin.y + r.direction.y * t - (f.Origin().y + plane);
  };
  double a0 = above(near - 1), a1 = above(near + 1);
  return (near - 1) + 2 * a0 / (a0 - a1);
}

// Both sides against each other and against the exact answers. Hits are compared per
// collider: the reference reports every terrain triangle a ray crosses, we report where the
// ray first meets the terrain, so its nearest terrain hit is the one compared.
void Agreement(benchmark::State& state) {
  // Scenes of its own, never moved, so the exact answers are for the scene both sides hold.
  OurScene ours;
  ReferenceScene reference(ReferenceSetup::Optimized);
  const Battlefield& f = Field();
  std::map<const btCollisionObject*, int> indexOf;  // 0 terrain, then boxes, then spheres
  for (std::size_t i = 0; i < reference.objects.size(); ++i) indexOf[reference.objects[i].get()] = static_cast<int>(i);
  auto ourIndex = [&](const RayHit& hit) {
    auto it = std::find(ours.movers.begin(), ours.movers.end(), hit.transform);
    return it == ours.movers.end() ? 0 : 1 + static_cast<int>(it - ours.movers.begin());
  };
  for (auto _ : state) {
    for (int kind = 0; kind < KindCount; ++kind) {
      int countsDiffer = 0, oursWrong = 0, referenceWrong = 0, terrainDiffers = 0;
      double terrainGap = 0, terrainVsExact = 0, oursVsExact = 0, referenceVsExact = 0;
      for (const TestRay& r : f.rays[static_cast<std::size_t>(kind)]) {
        std::map<int, double> mine, theirs, exact;
        int n = ours.Cast(r);
        for (int i = 0; i < n; ++i) {
          const RayHit& hit = ours.hits[static_cast<std::size_t>(i)];
          mine[ourIndex(hit)] = hit.distance;
        }
        int m = reference.Cast(r);
        for (int i = 0; i < m; ++i) {
          int index = indexOf[reference.callback.m_collisionObjects[i]];
          double distance = reference.callback.m_hitFractions[i] * r.length;
          auto [it, added] = theirs.emplace(index, distance);
          if (!added) it->second = std::min(it->second, distance);
        }
        for (int i = 0; i < BoxCount + SphereCount; ++i) {
          double t = i < BoxCount ? ExactBox(f.boxes[static_cast<std::size_t>(i)], r)
                                  : ExactSphere(f.spheres[static_cast<std::size_t>(i - BoxCount)], r);
          if (t >= 0 && t <= r.length) exact[1 + i] = t;
        }
        if (mine.size() != theirs.size()) ++countsDiffer;
        if (mine.contains(0) != theirs.contains(0)) ++terrainDiffers;
        auto shapesOf = [](const std::map<int, double>& hits) {
          std::vector<int> keys;
          for (auto [index, distance] : hits)
            if (index != 0) keys.push_back(index);
          return keys;
        };
        std::vector<int> exactKeys = shapesOf(exact);
        if (shapesOf(mine) != exactKeys) ++oursWrong;
        if (shapesOf(theirs) != exactKeys) ++referenceWrong;
        for (auto [index, t] : exact) {
          if (auto it = mine.find(index); it != mine.end()) oursVsExact = std::max(oursVsExact, std::fabs(it->second - t));
          if (auto it = theirs.find(index); it != theirs.end())
            referenceVsExact = std::max(referenceVsExact, std::fabs(it->second - t));
        }
        if (mine.contains(0)) {
          terrainVsExact = std::max(terrainVsExact, std::fabs(mine[0] - ExactTerrain(f.terrain, r, mine[0])));
          if (theirs.contains(0)) terrainGap = std::max(terrainGap, std::fabs(mine[0] - theirs[0]));
        }
      }
      std::string k = std::string(KindNames[kind]) + " ";
      state.counters[k + "rays with other hit counts"] = countsDiffer;
      state.counters[k + "rays, terrain hit by one side only"] = terrainDiffers;
      state.counters[k + "rays, our shape hits not exact"] = oursWrong;
      state.counters[k + "rays, reference shape hits not exact"] = referenceWrong;
      state.counters[k + "terrain ours vs reference cm"] = terrainGap * 100;
      state.counters[k + "terrain ours vs exact mm"] = terrainVsExact * 1000;
      state.counters[k + "shapes ours vs exact mm"] = oursVsExact * 1000;
      state.counters[k + "shapes reference vs exact cm"] = referenceVsExact * 100;
    }
  }
}

const bool registered = [] {
  for (int kind = 0; kind < KindCount; ++kind) {
    Kind k = static_cast<Kind>(kind);
    benchmark::RegisterBenchmark((std::string("RayCast/") + KindNames[kind] + "/Harrowmark").c_str(),
                                 [k](benchmark::State& s) { CastRays(s, Ours(), k); });
    benchmark::RegisterBenchmark((std::string("RayCast/") + KindNames[kind] + "/Bullet").c_str(),
                                 [k](benchmark::State& s) { CastRays(s, Reference(ReferenceSetup::AsBuilt), k); });
    benchmark::RegisterBenchmark((std::string("RayCast/") + KindNames[kind] + "/BulletOptimized").c_str(),
                                 [k](benchmark::State& s) { CastRays(s, Reference(ReferenceSetup::Optimized), k); });
    benchmark::RegisterBenchmark((std::string("RayCast/") + KindNames[kind] + "/BulletTriangleMesh").c_str(),
                                 [k](benchmark::State& s) { CastRays(s, Reference(ReferenceSetup::TriangleMesh), k); });
    benchmark::RegisterBenchmark(
        (std::string("RayCast/") + KindNames[kind] + "/BulletTriangleMeshUnquantized").c_str(),
        [k](benchmark::State& s) { CastRays(s, Reference(ReferenceSetup::TriangleMeshUnquantized), k); });
  }
  for (int kind = 0; kind < KindCount; ++kind)
    benchmark::RegisterBenchmark((std::string("RayCastPart/") + KindNames[kind] + "/TerrainWalk").c_str(),
                                 [k = static_cast<Kind>(kind)](benchmark::State& s) { TerrainWalk(s, k); });
  // Short rays among crowds; each scene is built on first use and kept for the repetitions.
  for (int count : {1000, 10000}) {
    const std::string base = "RayCast/ShortAmong" + std::to_string(count) + "/";
    benchmark::RegisterBenchmark((base + "Harrowmark").c_str(), [count](benchmark::State& s) {
      static std::map<int, std::unique_ptr<OurScene>> scenes;
      auto& scene = scenes[count];
      if (!scene) scene = std::make_unique<OurScene>(Crowd(count));
      CastRays(s, *scene, Short);
    });
    for (ReferenceSetup setup : {ReferenceSetup::Optimized, ReferenceSetup::TriangleMesh}) {
      const char* name = setup == ReferenceSetup::Optimized ? "BulletOptimized" : "BulletTriangleMesh";
      benchmark::RegisterBenchmark((base + name).c_str(), [count, setup](benchmark::State& s) {
        static std::map<std::pair<int, ReferenceSetup>, std::unique_ptr<ReferenceScene>> scenes;
        auto& scene = scenes[{count, setup}];
        if (!scene) scene = std::make_unique<ReferenceScene>(setup, Crowd(count));
        CastRays(s, *scene, Short);
      });
    }
  }
  benchmark::RegisterBenchmark("MovingFrame/Harrowmark", OurFrame);
  benchmark::RegisterBenchmark("MovingFrame/Bullet", ReferenceFrame);
  benchmark::RegisterBenchmark("Agreement", Agreement)->Iterations(1);
  return true;
}();

}  // namespace
