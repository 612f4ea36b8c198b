/*
 * Checks what a tripped engine assert does: by default it ends the program with a message, while
 * an installed handler may return true to let it go on or false to stop it. The handler is shared
 * by the whole program, so a test that changes it must restore it or make the change inside a
 * death test's child process. Without ENGINE_ASSERTS a single skipped test takes the place of all
 * this.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Render/TrailRenderer.h"
#include "Engine/Core/Assert.h"
#include "Engine/Core/Ref.h"
#include "Engine/Scene/SceneObject.h"

using namespace Engine;

#if defined(ENGINE_ASSERTS) && ENGINE_ASSERTS

TEST(EngineAssert, ProgrammerErrorsStopWithTheirPlace) {
  // In this style each death check starts the test program anew in a child process instead of only
  // forking, which is the dependable choice when other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Ref<SceneObject> absent;
  EXPECT_DEATH((void)*absent, "an absent Ref was dereferenced");
  EXPECT_DEATH((void)absent->Name(), "an absent Ref was dereferenced");
  {
    auto destroyed = std::make_unique<SceneObject>("Gone");
    // The object dies at the closing brace, so the Ref outlives it and must then read as absent
    // rather than dangle.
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

namespace {

// Kept outside the tests because Record is a free function and can capture nothing. Clear it
// before use.
std::vector<std::string> seen;

bool Record(const AssertFailure& failure) {
  // Writes only whether a line number was given ("@1"), not the number itself, so edits to Ref.h
  // do not break the expected text.
  seen.push_back(std::string(failure.message) + " @" + std::to_string(failure.line > 0) +
                 (std::string(failure.file).find("Ref.h") != std::string::npos ? " Ref.h" : " elsewhere"));
  return true;
}

bool Stop(const AssertFailure&) { return false; }

// Puts the default handler back whatever the test does.
struct HandlerScope {
  // Setting a handler returns the one it replaces, which is all the destructor needs to undo the
  // change.
  explicit HandlerScope(AssertHandler handler) : previous(SetAssertHandler(handler)) {}
  ~HandlerScope() { SetAssertHandler(previous); }
  AssertHandler previous;
};

}  // namespace

TEST(EngineAssert, AHandlerSeesTheFailureAndMayLetTheProgramGoOn) {
  seen.clear();
  Ref<SceneObject> absent;
  {
    HandlerScope scope(Record);
    EXPECT_EQ(scope.previous, nullptr) << "the default handler reads as null";
    // The arrow only asserts and hands the pointer over, so going on past it is safe here.
    EXPECT_EQ(absent.operator->(), nullptr);
    SceneObject object("Here");
    Ref<SceneObject> present(&object);
    EXPECT_EQ(present->Name(), "Here") << "valid use reaches no handler";
    // Installs the same handler again, so the scope still ends by restoring the default.
    EXPECT_EQ(SetAssertHandler(Record), &Record) << "setting returns the handler it replaces";
  }
  // Exactly one entry: the valid arrow on a present Ref added nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"an absent Ref was dereferenced @1 Ref.h"}));
  EXPECT_EQ(SetAssertHandler(nullptr), nullptr) << "the scope put the default back";
}

TEST(EngineAssert, AHandlerThatDeclinesStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The handler is installed inside the death statement, so only the child process has it and
  // nothing needs restoring here.
  EXPECT_DEATH(
      {
        SetAssertHandler(Stop);
        Ref<SceneObject> absent;
        (void)absent.operator->();
      },
      "");
}

#else

TEST(EngineAssert, ProgrammerErrorsStopWithTheirPlace) { GTEST_SKIP() << "built without ENGINE_ASSERTS"; }

#endif
