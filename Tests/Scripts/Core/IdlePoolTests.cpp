/*
 * Exercises a pool that keeps idle scene objects in a queue and those handed out in a separate
 * in-use list. Add and Return put an object at the back of the queue, and Take moves the one at
 * the front to the end of the in-use list. The objects themselves live in the test world's scene,
 * so one can be destroyed while the pool still lists it. Order is checked by comparing addresses,
 * first for single steps and then for bulk recalls and mixed returns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Scene/SceneObject.h"
#include "Scripts/Core/IdlePool.h"
#include "Support/TestWorld.h"

using Harrowmark::IdlePool;

namespace {

struct PoolTest : ::testing::Test {
  Engine::SceneObject& Make(const char* name) { return w.GetScene().CreateObject(name); }
  TestSupport::TestWorld w;
};

}  // namespace

TEST_F(PoolTest, IdleObjectsAreReusedOldestFirstAndCountedOnce) {
  IdlePool<Engine::SceneObject> pool;
  Engine::SceneObject& a = Make("a");
  Engine::SceneObject& b = Make("b");
  Engine::SceneObject& c = Make("c");
  pool.Add(a);
  pool.Add(b);
  EXPECT_EQ(pool.Take(), &a);
  pool.Add(c);
  EXPECT_EQ(pool.Take(), &b);
  // The queue holds only c at this point, so a joins behind it and the takes below give c, then a.
  EXPECT_TRUE(pool.Return(a));
  EXPECT_FALSE(pool.Return(a));  // given back twice, queued once
  EXPECT_FALSE(pool.Return(c));  // idle, not in use
  EXPECT_EQ(pool.IdleCount(), 2u);
  EXPECT_EQ(pool.InUseCount(), 1u);
  EXPECT_EQ(pool.Take(), &c);
  EXPECT_EQ(pool.Take(), &a);
  EXPECT_EQ(pool.Take(), nullptr);
  // Counts objects added, wherever they are now: all three are in use here.
  EXPECT_EQ(pool.CreatedCount(), 3u);
}

TEST_F(PoolTest, AnObjectDestroyedWhileIdleIsSkipped) {
  IdlePool<Engine::SceneObject> pool;
  Engine::SceneObject& a = Make("a");
  Engine::SceneObject& b = Make("b");
  pool.Add(a);
  pool.Add(b);
  w.GetScene().Destroy(a);
  w.Frames(1, 1.0f / 60.0f);
  // The destroyed a was at the front, so one call has to pass over it and still deliver b rather
  // than report an empty pool.
  EXPECT_EQ(pool.Take(), &b);
  EXPECT_EQ(pool.Take(), nullptr);
}

TEST_F(PoolTest, ACappedPoolRefusesMoreThanItsCap) {
  IdlePool<Engine::SceneObject> pool(2);
  EXPECT_TRUE(pool.Add(Make("a")));
  EXPECT_TRUE(pool.Add(Make("b")));
  EXPECT_TRUE(pool.IsFull());
  EXPECT_FALSE(pool.Add(Make("c")));
  EXPECT_EQ(pool.CreatedCount(), 2u);
}

TEST_F(PoolTest, RecallingEveryObjectInUseQueuesThemInLaunchOrder) {
  IdlePool<Engine::SceneObject> pool;
  std::vector<Engine::SceneObject*> made;
  for (const char* name : {"a", "b", "c"}) {
    made.push_back(&Make(name));
    pool.Add(*made.back());
  }
  for (int i = 0; i < 3; ++i) pool.Take();
  std::vector<Engine::SceneObject*> recalled;
  // The callback returns each object while RecallAll is still running, so the recall must cope
  // with the in-use list shrinking under it.
  pool.RecallAll([&](Engine::SceneObject& o) {
    recalled.push_back(&o);
    pool.Return(o);
  });
  EXPECT_EQ(recalled, made);
  EXPECT_EQ(pool.InUseCount(), 0u);
  EXPECT_EQ(pool.IdleList().size(), 3u);
  EXPECT_EQ(pool.Take(), made[0]);
}

TEST_F(PoolTest, ResetMakesEveryObjectIdleInCreationOrder) {
  IdlePool<Engine::SceneObject> pool;
  Engine::SceneObject& a = Make("a");
  Engine::SceneObject& b = Make("b");
  pool.Add(a);
  pool.Add(b);
  pool.Take();
  pool.Take();
  // Leaves b idle and a in use. Simply queueing a behind b would give b, a, so the order checked
  // below needs a rebuild from creation order.
  ASSERT_TRUE(pool.Return(b));
  int reset = 0;
  pool.ResetAll([&reset](Engine::SceneObject&) { ++reset; });
  // The callback ran for the idle b as well as for a.
  EXPECT_EQ(reset, 2);
  EXPECT_EQ(pool.InUseCount(), 0u);
  EXPECT_EQ(pool.Take(), &a);
  EXPECT_EQ(pool.Take(), &b);
  EXPECT_EQ(pool.Take(), nullptr);
}

// Whatever order objects come back in, those still in use stay in the order they were taken,
// each once, and the ones taken next follow them.
TEST_F(PoolTest, ReturnsInAnyOrderKeepTheRestInTakingOrder) {
  struct Case {
    const char* name;
    std::vector<int> returned;  // indices of the six taken, in the order they come back
  };
  const Case cases[] = {
      {"oldest first", {0, 1, 2}},
      {"newest first", {5, 4, 3}},
      {"from the middle", {2, 3, 1}},
      {"every one, mixed", {1, 0, 5, 3, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Six of the eight objects are taken, so two are still idle when returned ones queue up behind
    // them.
    IdlePool<Engine::SceneObject> pool(8);
    std::vector<Engine::SceneObject*> made;
    for (int i = 0; i < 8; ++i) {
      made.push_back(&Make("o"));
      pool.Add(*made.back());
    }
    std::vector<Engine::SceneObject*> taken;
    for (int i = 0; i < 6; ++i) taken.push_back(pool.Take());
    std::vector<Engine::SceneObject*> expected = taken;
    for (int i : c.returned) {
      ASSERT_TRUE(pool.Return(*taken[static_cast<std::size_t>(i)]));
      // Models the rule independently. For "from the middle", 2, 3 and 1 leave 0, 4, 5; the queue
      // is then 6, 7, 2, 3, 1, and the final order is 0, 4, 5, 6, 7, 2, 3, 1.
      std::erase(expected, taken[static_cast<std::size_t>(i)]);
      // A repeated return must be refused straight after the first, whatever gap that one left in
      // the list.
      ASSERT_FALSE(pool.Return(*taken[static_cast<std::size_t>(i)]));
    }
    // Everything idle taken again: the in-use list, at its reserved size, refills its front.
    while (Engine::SceneObject* next = pool.Take()) expected.push_back(next);
    std::vector<Engine::SceneObject*> inUse;
    for (const auto& held : pool.InUse()) inUse.push_back(held.Get());
    EXPECT_EQ(inUse, expected);
    EXPECT_EQ(pool.InUseCount(), 8u);
    EXPECT_EQ(pool.IdleCount(), 0u);
    std::vector<Engine::SceneObject*> recalled;
    pool.RecallAll([&](Engine::SceneObject& o) {
      recalled.push_back(&o);
      pool.Return(o);
    });
    EXPECT_EQ(recalled, expected);
    EXPECT_EQ(pool.InUseCount(), 0u);
    EXPECT_EQ(pool.IdleCount(), 8u);
  }
}
