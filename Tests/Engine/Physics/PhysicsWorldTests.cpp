#include "Engine/Physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "Engine/Physics/Body.h"
#include "Engine/Physics/Geometry.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/PhysicsLayers.h"
#include "Engine/Physics/SphereCollider.h"
#include "PhysicsTestScene.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

struct PhysicsWorldTest : PhysicsTestScene {
  BoxCollider* Box(const char* name, Vec3 position, Vec3 size = Vec3::One(), int layer = PhysicsLayers::Default,
                   SceneObject* parent = nullptr) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.SetLayer(layer);
    o.SetPosition(position);
    auto* box = o.AddComponent<BoxCollider>();
    box->SetSize(size);
    return box;
  }
  // The colliders struck by a ray down the z axis at (x, y).
  std::set<const Collider*> Struck(float x, float y = 0.0f) {
    std::array<RayHit, 64> all{};
    int n = test.world.GetPhysics().RayCast({x, y, -100}, {0, 0, 1}, 1000, all);
    std::set<const Collider*> out;
    for (int i = 0; i < n; ++i) out.insert(all[static_cast<std::size_t>(i)].collider);
    return out;
  }
  // A box or a sphere of a scattered crowd, as a direct test sees it.
  struct Thing {
    SceneObject* object;
    Vec3 half;     // box half extents, or zero for a sphere
    float radius;  // sphere radius
  };
  // The objects a direct test of every thing finds along the ray, and those the world's cast finds.
  static std::set<const SceneObject*> DirectlyStruck(const std::vector<Thing>& things, Vec3 o, Vec3 d, float length) {
    std::set<const SceneObject*> out;
    for (const Thing& t : things) {
      if (!t.object) continue;
      Geometry::SurfaceHit h;
      Vec3 p = t.object->Position();
      bool hit = t.radius > 0 ? Geometry::RaySphere(o, d, length, p, t.radius, h)
                              : Geometry::RayBox(o - p, d, length, t.half, h);
      if (hit) out.insert(t.object);
    }
    return out;
  }
  std::set<const SceneObject*> CastStruck(Vec3 o, Vec3 d, float length) {
    std::array<RayHit, 256> all{};
    int n = test.world.GetPhysics().RayCast(o, d, length, all);
    std::set<const SceneObject*> out;
    for (int i = 0; i < n; ++i) out.insert(all[static_cast<std::size_t>(i)].transform);
    return out;
  }
};

// Layers as a game would name them; the engine knows only their indices.
constexpr int Terrain = 1;
constexpr int Water = 2;
constexpr int Enemies = 3;

}  // namespace

TEST_F(PhysicsWorldTest, HitCarriesPointNormalDistanceColliderAndTransform) {
  // A 2 m box centred 10 m ahead: the ray enters its near face at z = 9.
  BoxCollider* box = Box("Crate", {0, 0, 10}, {2, 2, 2});
  ASSERT_EQ(Cast({0.5f, 0.25f, 0}, {0, 0, 2}), 1) << "the direction need not be of unit length";
  EXPECT_FLOAT_EQ(hits[0].distance, 9.0f);
  EXPECT_EQ(hits[0].point, (Vec3{0.5f, 0.25f, 9.0f}));
  EXPECT_EQ(hits[0].normal, (Vec3{0, 0, -1}));
  EXPECT_EQ(hits[0].collider, box);
  EXPECT_EQ(hits[0].transform, &box->Object());
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 8.9f), 0) << "short of the face";
}

TEST_F(PhysicsWorldTest, LayerMasksSelectColliders) {
  BoxCollider* ground = Box("Ground", {0, 0, 10}, Vec3::One(), Terrain);
  BoxCollider* enemy = Box("Enemy", {0, 0, 20}, Vec3::One(), Enemies);
  ASSERT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 100, LayerSet::Only(Enemies)), 1);
  EXPECT_EQ(hits[0].collider, enemy);
  ASSERT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 100, LayerSet::Only(Terrain).With(Water)), 1);
  EXPECT_EQ(hits[0].collider, ground);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 100, LayerSet::Nothing()), 0);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 100, LayerSet::Everything().Without(Terrain)), 1);
  // A layer change takes effect at once.
  enemy->Object().SetLayer(Terrain);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 100, LayerSet::Only(Terrain)), 2);
}

TEST_F(PhysicsWorldTest, TriggersAreSkippedUnlessAskedFor) {
  BoxCollider* volume = Box("Volume", {0, 0, 5});
  volume->SetTrigger(true);
  BoxCollider* wall = Box("Wall", {0, 0, 10});
  ASSERT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(hits[0].collider, wall);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}, 100, LayerSet::Everything(), TriggerMode::Collide), 2);
}

TEST_F(PhysicsWorldTest, DisabledInactiveAndDestroyedCollidersAreNeverHit) {
  SceneObject& holder = scene.CreateObject("Holder");
  BoxCollider* box = Box("Crate", {0, 0, 10}, Vec3::One(), PhysicsLayers::Default, &holder);
  ASSERT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 1);

  box->SetEnabled(false);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 0) << "disabled";
  box->SetEnabled(true);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 1) << "enabled again";

  holder.SetActive(false);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 0) << "parent inactive";
  holder.SetActive(true);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 1) << "parent active again";

  scene.Destroy(box->Object());
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 0) << "destroyed this frame, gone at its end";
  test.Frames(1);
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 0);
  EXPECT_EQ(test.world.GetPhysics().ColliderCount(), 0);
}

TEST_F(PhysicsWorldTest, BodyTransformIsTheNearestAncestorWithABody) {
  SceneObject& vehicle = scene.CreateObject("Vehicle");
  vehicle.AddComponent<Body>();
  SceneObject& hull = scene.CreateObject("Hull", &vehicle);
  BoxCollider* armour = Box("Armour", {0, 0, 10}, Vec3::One(), PhysicsLayers::Default, &hull);
  BoxCollider* loose = Box("Loose", {0, 3, 10});
  ASSERT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(hits[0].collider, armour);
  EXPECT_EQ(hits[0].transform, &vehicle);
  ASSERT_EQ(Cast({0, 3, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(hits[0].transform, &loose->Object()) << "no body: the collider's own object";
  // A nearer body takes over, also when added during play.
  hull.AddComponent<Body>();
  ASSERT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(hits[0].transform, &hull);
}

TEST_F(PhysicsWorldTest, FullBufferStopsTheCast) {
  // Five crates in a row; a buffer of three gets three distinct ones and no more.
  for (int i = 0; i < 5; ++i) Box("Crate", {0, 0, 5.0f + 3.0f * i});
  std::array<RayHit, 4> small{};
  small[3].distance = -1.0f;
  int n = test.world.GetPhysics().RayCast({0, 0, 0}, {0, 0, 1}, 100, std::span(small).first(3));
  ASSERT_EQ(n, 3);
  EXPECT_EQ(small[3].distance, -1.0f) << "nothing written past the buffer";
  std::set<const Collider*> distinct{small[0].collider, small[1].collider, small[2].collider};
  EXPECT_EQ(distinct.size(), 3u);
  EXPECT_EQ(test.world.GetPhysics().RayCast({0, 0, 0}, {0, 0, 1}, 100, std::span<RayHit>()), 0);
  // Same scene, same order.
  std::array<RayHit, 4> again{};
  test.world.GetPhysics().RayCast({0, 0, 0}, {0, 0, 1}, 100, std::span(again).first(3));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(again[static_cast<std::size_t>(i)].collider, small[static_cast<std::size_t>(i)].collider);
}

TEST_F(PhysicsWorldTest, DegenerateRaysHitNothing) {
  Box("Crate", {0, 0, 0}, {2, 2, 2});
  const float nan = std::nanf("");
  EXPECT_EQ(Cast({0, 0, -5}, {0, 0, 0}), 0) << "zero direction";
  EXPECT_EQ(Cast({0, 0, -5}, {0, 0, 1e-7f}), 0) << "direction below the length threshold";
  EXPECT_EQ(Cast({0, 0, -5}, {0, nan, 1}), 0) << "NaN direction";
  EXPECT_EQ(Cast({nan, 0, -5}, {0, 0, 1}), 0) << "NaN origin";
  EXPECT_EQ(Cast({0, 0, -5}, {0, 0, 1}, -1.0f), 0) << "negative distance";
  EXPECT_EQ(Cast({0, 0, -5}, {0, 0, 1}, nan), 0) << "NaN distance";
  EXPECT_EQ(Cast({0, 0, -5}, {0, 0, 1}, std::numeric_limits<float>::infinity()), 1) << "an endless ray is fine";
}

TEST_F(PhysicsWorldTest, RayStartingInsideAShapeSeesOnlyWhatItEnters) {
  BoxCollider* room = Box("Room", {0, 0, 0}, {4, 4, 4});
  BoxCollider* beyond = Box("Beyond", {0, 0, 10});
  ASSERT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(hits[0].collider, beyond);
  // On the surface moving in is an entry at distance 0.
  ASSERT_EQ(Cast({0, 0, -2}, {0, 0, 1}, 1.0f), 1);
  EXPECT_EQ(hits[0].collider, room);
  EXPECT_EQ(hits[0].distance, 0.0f);
}

TEST_F(PhysicsWorldTest, CastsSeeCollidersWhereTheyAreNow) {
  BoxCollider* box = Box("Mover", {0, 0, 10});
  ASSERT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 1);
  box->Object().SetPosition({5, 0, 10});
  EXPECT_EQ(Cast({0, 0, 0}, {0, 0, 1}), 0) << "moved out of the ray's way without a frame passing";
  ASSERT_EQ(Cast({5, 0, 0}, {0, 0, 1}), 1);

  // A child's collider follows its parent's moves, turns and scale.
  SceneObject& carrier = scene.CreateObject("Carrier");
  BoxCollider* carried = Box("Carried", {0, 0, 0}, {2, 2, 2}, PhysicsLayers::Default, &carrier);
  carried->Object().SetLocalPosition({0, 0, 4});
  carrier.SetPosition({0, 20, 0});
  ASSERT_EQ(Cast({0, 20, -10}, {0, 0, 1}), 1);
  EXPECT_FLOAT_EQ(hits[0].distance, 13.0f);
  carrier.SetRotation(Quat::Euler(0, 90, 0));  // the child now sits 4 m along +x
  ASSERT_EQ(Cast({4, 20, -10}, {0, 0, 1}), 1);
  EXPECT_NEAR(hits[0].distance, 9.0f, 1e-4f);
  carrier.SetLocalScale({2, 2, 2});  // 8 m out, 4 m wide
  ASSERT_EQ(Cast({8, 20, -10}, {0, 0, 1}), 1);
  EXPECT_NEAR(hits[0].distance, 8.0f, 1e-4f);

  // Shape settings take effect at once too.
  box->SetSize({1, 1, 5});
  ASSERT_EQ(Cast({5, 0, 0}, {0, 0, 1}), 1);
  EXPECT_FLOAT_EQ(hits[0].distance, 7.5f);
}

TEST_F(PhysicsWorldTest, StaysConsistentWhileCollidersComeAndGo) {
  // Random creations, destructions, enables, disables and moves, each followed by a check
  // of every lane against what should be there: swapped-out entries must stay in step.
  std::mt19937 rng(99);
  struct Entry {
    BoxCollider* box;
    int lane;
    bool enabled = true;
    bool active = true;
  };
  std::vector<Entry> entries;
  for (int step = 0; step < 300; ++step) {
    int op = static_cast<int>(rng() % 5);
    if (op == 0 || entries.size() < 3) {
      int lane = static_cast<int>(rng() % 20);
      entries.push_back({Box("Lane", {lane * 3.0f, 0, 10}), lane});
    } else {
      std::size_t i = rng() % entries.size();
      Entry& e = entries[i];
      if (op == 1) {
        scene.Destroy(e.box->Object());
        test.Frames(1);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (op == 2) {
        e.enabled = !e.enabled;
        e.box->SetEnabled(e.enabled);
      } else if (op == 3) {
        e.lane = static_cast<int>(rng() % 20);
        e.box->Object().SetPosition({e.lane * 3.0f, 0, 10});
      } else {
        e.active = !e.active;
        e.box->Object().SetActive(e.active);
      }
    }
    for (int lane = 0; lane < 20; ++lane) {
      std::set<const Collider*> expected;
      for (const Entry& e : entries)
        if (e.enabled && e.active && e.lane == lane) expected.insert(e.box);
      ASSERT_EQ(Struck(lane * 3.0f), expected) << "step " << step << ", lane " << lane;
    }
    // One ray across every lane, through several cells: where the machine's lanes are wide,
    // the pass over every box, whose slots must follow the swaps too.
    std::set<const Collider*> expected;
    for (const Entry& e : entries)
      if (e.enabled && e.active) expected.insert(e.box);
    std::array<RayHit, 64> all{};
    const int n = test.world.GetPhysics().RayCast({-100, 0, 10}, {1, 0, 0}, 1000, all);
    std::set<const Collider*> struck;
    for (int i = 0; i < n; ++i) struck.insert(all[static_cast<std::size_t>(i)].collider);
    ASSERT_EQ(struck, expected) << "step " << step << ", across the lanes";
  }
}

TEST_F(PhysicsWorldTest, CellGridFindsWhatTestingEveryColliderFinds) {
  // Boxes and spheres scattered over 1.2 km, some of them large enough to span many cells or
  // to need the everywhere list, keep moving; rays of every length must strike exactly the
  // colliders a direct test of each one strikes.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<Thing> things;
  auto place = [&](Thing& t) {
    float reach = u(rng) < 0.1f ? 600.0f : 100.0f;
    t.object->SetPosition({(u(rng) - 0.5f) * 2 * reach, (u(rng) - 0.5f) * 40, (u(rng) - 0.5f) * 2 * reach});
  };
  for (int i = 0; i < 120; ++i) {
    float size = u(rng) < 0.05f ? 150.0f : 1.0f + 10.0f * u(rng);
    Thing t{&scene.CreateObject("Thing"), {}, 0.0f};
    if (i % 2) {
      t.half = {size * 0.5f, size * 0.3f, size * 0.4f};
      t.object->AddComponent<BoxCollider>()->SetSize(t.half * 2.0f);
    } else {
      t.radius = size * 0.5f;
      t.object->AddComponent<SphereCollider>()->SetRadius(t.radius);
    }
    place(t);
    things.push_back(t);
  }
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 10; ++i) place(things[rng() % things.size()]);
    for (int ray = 0; ray < 50; ++ray) {
      Vec3 o{(u(rng) - 0.5f) * 400, (u(rng) - 0.5f) * 60, (u(rng) - 0.5f) * 400};
      Vec3 d = Normalized(Vec3{u(rng) - 0.5f, (u(rng) - 0.5f) * 0.2f, u(rng) - 0.5f});
      float length = ray % 3 == 0 ? 2.0f : ray % 3 == 1 ? 240.0f : 2000.0f;
      ASSERT_EQ(CastStruck(o, d, length), DirectlyStruck(things, o, d, length)) << "round " << round << ", ray " << ray;
    }
  }
}

TEST_F(PhysicsWorldTest, TheGridNarrowsForACrowdAndWidensWhenItThinsOut) {
  // 3000 small spheres and boxes on 120 x 120 m: the 16 m cells would hold about 50 each.
  // The grid must narrow its cells, strike exactly what a direct test strikes along rays of
  // every kind, and widen its cells again once most of the crowd is gone.
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<Thing> things;
  for (int i = 0; i < 3000; ++i) {
    Thing t{&scene.CreateObject("Crowd"), {}, 0.0f};
    t.object->SetPosition({(u(rng) - 0.5f) * 120, u(rng) * 4, (u(rng) - 0.5f) * 120});
    if (i % 2) {
      t.half = Vec3{0.3f + u(rng), 0.3f + u(rng), 0.3f + u(rng)};
      t.object->AddComponent<BoxCollider>()->SetSize(t.half * 2.0f);
    } else {
      t.radius = 0.3f + u(rng);
      t.object->AddComponent<SphereCollider>()->SetRadius(t.radius);
    }
    things.push_back(t);
  }
  auto agree = [&](const char* stage) {
    for (int ray = 0; ray < 300; ++ray) {
      Vec3 o{(u(rng) - 0.5f) * 140, u(rng) * 10, (u(rng) - 0.5f) * 140};
      Vec3 d = ray % 4 == 0 ? Vec3::Down() : Normalized(Vec3{u(rng) - 0.5f, (u(rng) - 0.5f) * 0.3f, u(rng) - 0.5f});
      float length = ray % 3 == 0 ? 2.0f : ray % 3 == 1 ? 20.0f : 200.0f;
      ASSERT_EQ(CastStruck(o, d, length), DirectlyStruck(things, o, d, length)) << stage << ", ray " << ray;
    }
  };
  agree("crowded");
  EXPECT_LT(test.world.GetPhysics().CurrentCellSize(), PhysicsWorld::MaximumCellSize);
  EXPECT_GE(test.world.GetPhysics().CurrentCellSize(), PhysicsWorld::MinimumCellSize);
  const float crowded = test.world.GetPhysics().CurrentCellSize();
  for (std::size_t i = 0; i < things.size(); ++i)
    if (i % 300 != 0) {
      scene.Destroy(*things[i].object);
      things[i].object = nullptr;
    }
  test.Frames(1);
  agree("thinned out");
  // Ten left over 120 x 120 m: at 16 m they are more than an eighth of the cells they span,
  // so the cells widen back to 16 m and stop there, short of the widest.
  EXPECT_GT(test.world.GetPhysics().CurrentCellSize(), crowded);
  EXPECT_EQ(test.world.GetPhysics().CurrentCellSize(), 16.0f);
}

TEST(PhysicsWorld, EachWorldCastsOnlyAgainstItsOwnColliders) {
  TestSupport::TestWorld first;
  first.GetScene().CreateObject("Crate").AddComponent<SphereCollider>();
  TestSupport::TestWorld second;
  EXPECT_EQ(first.world.GetPhysics().ColliderCount(), 1);
  EXPECT_EQ(second.world.GetPhysics().ColliderCount(), 0) << "a collider joins its own world's physics";
  std::array<RayHit, 2> hits{};
  EXPECT_EQ(second.world.GetPhysics().RayCast({0, 0, -5}, {0, 0, 1}, 10, hits), 0);
  EXPECT_EQ(first.world.GetPhysics().RayCast({0, 0, -5}, {0, 0, 1}, 10, hits), 1);
}
