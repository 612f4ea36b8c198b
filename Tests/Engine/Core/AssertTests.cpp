#include <gtest/gtest.h>

#include <memory>

#include "Engine/Render/TrailRenderer.h"
#include "Engine/Core/Ref.h"
#include "Engine/Scene/SceneObject.h"

using namespace Engine;

#if defined(HARROWMARK_ASSERTS)

TEST(EngineAssert, ProgrammerErrorsStopWithTheirPlace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Ref<SceneObject> absent;
  EXPECT_DEATH((void)*absent, "an absent Ref was dereferenced");
  EXPECT_DEATH((void)absent->Name(), "an absent Ref was dereferenced");
  {
    auto destroyed = std::make_unique<SceneObject>("Gone");
    absent = Ref<SceneObject>(destroyed.get());
  }
  EXPECT_DEATH((void)*absent, "an absent Ref was dereferenced");
  TrailRenderer detached;
  EXPECT_DEATH((void)detached.Object(), "not attached to an object");
  EXPECT_DEATH((void)detached.Point(0), "trail point index out of range");
}

TEST(EngineAssert, ValidUseDoesNotStop) {
  SceneObject object("Here");
  Ref<SceneObject> present(&object);
  EXPECT_EQ((*present).Name(), "Here");
  EXPECT_EQ(present->Name(), "Here");
}

#else

TEST(EngineAssert, ProgrammerErrorsStopWithTheirPlace) { GTEST_SKIP() << "built without HARROWMARK_ASSERTS"; }

#endif
