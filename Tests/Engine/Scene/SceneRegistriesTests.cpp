/*
 * Checks the per-world registries that components join and leave: the mesh renderer list, the
 * service slots and the canvases gathered for drawing, along with the depth-first scene order.
 * Tests switch components and objects on and off, or destroy them, and compare the registry with
 * the expected content. Two orders matter and differ: the renderer list keeps the order of
 * joining, while canvases come out by sortingOrder and then by place in the scene.
 */
#include "Engine/Scene/SceneRegistries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include <memory>

#include "Engine/Render/Camera.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/UI/Canvas.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

bool Holds(const ComponentList<MeshRenderer>& list, const MeshRenderer* renderer) {
  auto items = list.Items();
  return std::find(items.begin(), items.end(), renderer) != items.end();
}

}  // namespace

TEST(SceneRegistries, ListsHoldExactlyTheLiveComponents) {
  TestSupport::TestWorld test;
  Scene& scene = test.GetScene();
  // Held by reference, so later checks see the list as it changes.
  const auto& meshes = test.world.GetRegistries().meshes;
  SceneObject& rig = scene.CreateObject("Rig");
  SceneObject& part = scene.CreateObject("Part", &rig);
  MeshRenderer* a = rig.AddComponent<MeshRenderer>();
  MeshRenderer* b = part.AddComponent<MeshRenderer>();
  ASSERT_EQ(meshes.Size(), 2u);
  EXPECT_EQ(meshes.Items()[0], a) << "join order";

  b->SetEnabled(false);
  EXPECT_FALSE(Holds(meshes, b)) << "a disabled renderer leaves";
  b->SetEnabled(true);
  EXPECT_TRUE(Holds(meshes, b));
  rig.SetActive(false);
  EXPECT_TRUE(meshes.Empty()) << "an inactive ancestor takes its whole subtree out";
  rig.SetActive(true);
  EXPECT_EQ(meshes.Size(), 2u);

  // Destroy is followed by a flush before the list is checked. From then on b must not be
  // dereferenced, and only a is looked up.
  scene.Destroy(part);
  scene.FlushDestroyed();
  EXPECT_EQ(meshes.Size(), 1u) << "a destroyed renderer leaves";
  EXPECT_TRUE(Holds(meshes, a));
  EXPECT_EQ(meshes.Components().size(), meshes.Size()) << "both views of the list agree";

  // A template original in no world never joins.
  auto original = std::make_unique<SceneObject>("Template");
  original->AddComponent<MeshRenderer>();
  EXPECT_EQ(meshes.Size(), 1u);
}

TEST(SceneRegistries, ListsKeepJoinOrderThroughLeavesAndJoinsBetweenReads) {
  // Renderers going off and on in a scattered order (pooled shots do), with the list read
  // only now and then, as a frame reads it: it must read as a list that erased each leaver
  // and appended each joiner.
  TestSupport::TestWorld test;
  Scene& scene = test.GetScene();
  const auto& meshes = test.world.GetRegistries().meshes;
  std::vector<MeshRenderer*> all;
  for (int i = 0; i < 40; ++i) all.push_back(scene.CreateObject("Shot").AddComponent<MeshRenderer>());
  // The model to match: a plain vector from which leavers are erased and to which joiners are
  // appended.
  std::vector<MeshRenderer*> expected = all;
  // A fixed seed gives the same sequence on every run, so a reported step number can be
  // reproduced. The unsigned arithmetic wraps by definition.
  std::uint32_t seed = 12345u;
  for (int step = 0; step < 2000; ++step) {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, so they are shifted out before
    // the remainder is taken.
    MeshRenderer* renderer = all[(seed >> 8) % all.size()];
    auto at = std::find(expected.begin(), expected.end(), renderer);
    if (at != expected.end()) {
      // Now and then a whole object goes off, now and then the last one to join.
      if (step % 5 == 0 && !expected.empty()) renderer = expected.back(), at = expected.end() - 1;
      // A renderer can leave through its object or through its own flag, and both ways must have
      // the same effect on the list.
      if (step % 3 == 0) renderer->Object().SetActive(false);
      else renderer->SetEnabled(false);
      expected.erase(at);
    } else {
      // Which of the two switches was turned off is not recorded, so both are turned on. The
      // renderer joins only when both are on, and must join once.
      renderer->SetEnabled(true);
      renderer->Object().SetActive(true);
      expected.push_back(renderer);
    }
    // The size is checked at every step, even when the items are not read, so it must be right
    // while changes are still piling up.
    ASSERT_EQ(meshes.Size(), expected.size()) << "step " << step;
    // Roughly one step in seven goes on to read the items, which lets several leaves and joins
    // gather between reads.
    if ((seed >> 20) % 7 != 0) continue;
    auto items = meshes.Items();
    auto components = meshes.Components();
    ASSERT_EQ(std::vector<MeshRenderer*>(items.begin(), items.end()), expected) << "step " << step;
    ASSERT_EQ(components.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(components[i], expected[i]) << "step " << step;
  }
  // Only the renderers still in the list are destroyed; the others have left already, so the list
  // must end up empty.
  for (MeshRenderer* renderer : expected) scene.Destroy(renderer->Object());
  scene.FlushDestroyed();
  EXPECT_TRUE(meshes.Empty());
  EXPECT_TRUE(meshes.Items().empty());
}

TEST(SceneRegistries, SceneOrderIsDepthFirstParentsBeforeChildren) {
  // Root0 { A { A1 }, B }, Root1
  TestSupport::TestWorld test;
  Scene& scene = test.GetScene();
  SceneObject& root0 = scene.CreateObject("Root0");
  SceneObject& a = scene.CreateObject("A", &root0);
  SceneObject& a1 = scene.CreateObject("A1", &a);
  SceneObject& b = scene.CreateObject("B", &root0);
  SceneObject& root1 = scene.CreateObject("Root1");
  const SceneObject* order[] = {&root0, &a, &a1, &b, &root1};
  // Compares every pair in both directions and each object with itself, so the relation must be
  // strict: an object never comes before itself.
  for (std::size_t i = 0; i < std::size(order); ++i)
    for (std::size_t j = 0; j < std::size(order); ++j)
      EXPECT_EQ(ComesBefore(*order[i], *order[j]), i < j) << order[i]->Name() << " vs " << order[j]->Name();
  // Root0 now holds B, then A with A1 below it, so B precedes A1 although it was created later.
  b.SetAsFirstSibling();
  EXPECT_TRUE(ComesBefore(b, a1)) << "sibling order, not creation order";
}

namespace {
// Has no content: with Manager below it supplies two distinct types, which is what the service
// slots are keyed by.
struct Director : Component {
  ENGINE_COMPONENT(Director)
};
struct Manager : Component {
  ENGINE_COMPONENT(Manager)
};
}  // namespace

TEST(SceneRegistries, ServiceSlotsHoldOneLiveServicePerType) {
  TestSupport::TestWorld test;
  ServiceSlots& slots = test.world.GetRegistries().services;
  SceneObject& one = test.GetScene().CreateObject("One");
  SceneObject& two = test.GetScene().CreateObject("Two");
  Director* first = one.AddComponent<Director>();
  Director* second = two.AddComponent<Director>();
  Manager* manager = two.AddComponent<Manager>();
  EXPECT_EQ(slots.Get<Director>(), nullptr);
  EXPECT_TRUE(slots.Claim(*first));
  EXPECT_FALSE(slots.Claim(*second)) << "the slot is taken";
  EXPECT_TRUE(slots.Claim(*first)) << "claiming again is harmless";
  EXPECT_TRUE(slots.Claim(*manager)) << "another type has its own slot";
  EXPECT_EQ(slots.Get<Director>(), first);
  EXPECT_EQ(slots.Get<Manager>(), manager);
  // second never got the slot, so its release must leave first in place.
  slots.Release(*second);
  EXPECT_EQ(slots.Get<Director>(), first) << "only the holder empties its slot";
  // The holder goes without releasing its slot. The slot must then read as null and be free for
  // second to claim.
  test.GetScene().DestroyImmediate(one);
  EXPECT_EQ(slots.Get<Director>(), nullptr) << "a destroyed holder reads as absent";
  EXPECT_TRUE(slots.Claim(*second));
  EXPECT_EQ(slots.Get<Director>(), second);
}

TEST(SceneRegistries, RootCanvasesInDrawingOrderWhateverOrderTheyJoinedIn) {
  // First { Nested }, Second, Back (sortingOrder -1)
  TestSupport::TestWorld test;
  Scene& scene = test.GetScene();
  SceneObject& first = scene.CreateObject("First");
  Canvas* firstCanvas = first.AddComponent<Canvas>();
  Canvas* nested = scene.CreateObject("Nested", &first).AddComponent<Canvas>();
  Canvas* second = scene.CreateObject("Second").AddComponent<Canvas>();
  Canvas* back = scene.CreateObject("Back").AddComponent<Canvas>();
  back->sortingOrder = -1;
  auto collect = [&] {
    // The array has a fixed capacity and CollectCanvases returns how many entries it filled, so
    // only that many are copied out.
    std::array<Canvas*, MaximumCanvases> out{};
    int count = CollectCanvases(scene, out);
    return std::vector<Canvas*>(out.begin(), out.begin() + count);
  };
  EXPECT_EQ(collect(), (std::vector<Canvas*>{back, firstCanvas, second})) << "a nested canvas belongs to its root";

  firstCanvas->SetEnabled(false);
  // Switching off and on moves the canvas behind Second in join order, which must not show in the
  // result since both have the same sortingOrder.
  firstCanvas->SetEnabled(true);  // joins the list last
  EXPECT_EQ(collect(), (std::vector<Canvas*>{back, firstCanvas, second})) << "equal orders keep scene order";

  firstCanvas->SetEnabled(false);
  // Nested takes the place of its disabled parent: it lies under First, which comes before Second
  // in the scene.
  EXPECT_EQ(collect(), (std::vector<Canvas*>{back, nested, second})) << "under a disabled canvas a nested one is a root";
}
