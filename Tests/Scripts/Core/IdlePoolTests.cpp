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
  EXPECT_TRUE(pool.Return(a));
  EXPECT_FALSE(pool.Return(a));  // given back twice, queued once
  EXPECT_FALSE(pool.Return(c));  // idle, not in use
  EXPECT_EQ(pool.IdleCount(), 2u);
  EXPECT_EQ(pool.InUseCount(), 1u);
  EXPECT_EQ(pool.Take(), &c);
  EXPECT_EQ(pool.Take(), &a);
  EXPECT_EQ(pool.Take(), nullptr);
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
  ASSERT_TRUE(pool.Return(b));
  int reset = 0;
  pool.ResetAll([&reset](Engine::SceneObject&) { ++reset; });
  EXPECT_EQ(reset, 2);
  EXPECT_EQ(pool.InUseCount(), 0u);
  EXPECT_EQ(pool.Take(), &a);
  EXPECT_EQ(pool.Take(), &b);
  EXPECT_EQ(pool.Take(), nullptr);
}
