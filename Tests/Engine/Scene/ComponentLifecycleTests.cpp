#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/Routine.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

std::vector<std::string> calls;

// Records every hook as "name:hook".
class Recorder : public Component {
 public:
  ENGINE_COMPONENT(Recorder)
  std::string label = "r";
  bool disableOnFrame = false;
  bool destroyObjectOnFrame = false;

 protected:
  void OnCreate() override { calls.push_back(label + ":create"); }
  void OnEnabled() override { calls.push_back(label + ":enable"); }
  void OnFirstFrame() override { calls.push_back(label + ":first"); }
  void OnFrame() override {
    calls.push_back(label + ":frame");
    if (disableOnFrame) SetEnabled(false);
    if (destroyObjectOnFrame) GetScene().Destroy(Object());
  }
  void OnAfterFrame() override { calls.push_back(label + ":after"); }
  void OnDisabled() override { calls.push_back(label + ":disable"); }
  void OnDestroyed() override { calls.push_back(label + ":destroy"); }
  void OnFocusChanged(bool focus) override { calls.push_back(label + (focus ? ":focus" : ":blur")); }
};

Recorder* AddRecorder(SceneObject& o, std::string label) {
  auto* r = o.AddComponent<Recorder>();
  r->label = std::move(label);
  return r;
}

struct Lifecycle : ::testing::Test {
  void SetUp() override { calls.clear(); }
  TestSupport::TestWorld w;
};

}  // namespace

TEST_F(Lifecycle, HooksRunInEngineOrderAcrossFrames) {
  SceneObject& o = w.GetScene().CreateObject("A");
  // The label is set after OnCreate/OnEnabled ran with the default label.
  AddRecorder(o, "a");
  w.Frames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:create", "r:enable", "a:first", "a:frame", "a:after", "a:frame",
                                             "a:after"}));
}

TEST_F(Lifecycle, InactiveObjectDefersCreationUntilActivated) {
  SceneObject& o = w.GetScene().CreateObject("A");
  o.SetActive(false);
  auto* r = AddRecorder(o, "a");
  w.Frames(1);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(r->IsCreated());
  o.SetActive(true);
  w.Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:create", "a:enable", "a:first", "a:frame", "a:after"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButGetsNoFrames) {
  SceneObject& o = w.GetScene().CreateObject("A");
  o.SetActive(false);
  auto* r = AddRecorder(o, "a");
  r->SetEnabled(false);
  o.SetActive(true);
  w.Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:create"}));
  r->SetEnabled(true);
  w.Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:create", "a:enable", "a:first", "a:frame", "a:after"}));
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndFirstFrameRunsOnce) {
  SceneObject& parent = w.GetScene().CreateObject("P");
  SceneObject& child = w.GetScene().CreateObject("C", &parent);
  auto* r = AddRecorder(child, "c");
  w.Frames(1);
  calls.clear();
  parent.SetActive(false);
  EXPECT_FALSE(r->IsActiveAndEnabled());
  w.Frames(1);
  parent.SetActive(true);
  w.Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"c:disable", "c:enable", "c:frame", "c:after"}));
}

TEST_F(Lifecycle, DestructionIsDeferredToTheEndOfTheFrame) {
  SceneObject& o = w.GetScene().CreateObject("A");
  auto* r = AddRecorder(o, "a");
  SceneObject& other = w.GetScene().CreateObject("B");
  AddRecorder(other, "b");
  Ref<Recorder> ref(r);
  Ref<SceneObject> objectRef(&o);
  w.Frames(1);
  calls.clear();
  r->destroyObjectOnFrame = true;
  w.Frames(1);
  // "a" is destroyed during its frame hook: later hooks skip it, "b" runs, and the
  // destruction hooks come at the end of the frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"a:frame", "b:frame", "b:after", "a:disable", "a:destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(objectRef);
  EXPECT_EQ(w.GetScene().Find("A"), nullptr);
  EXPECT_EQ(w.GetScene().Roots().size(), 1u);
}

TEST_F(Lifecycle, ReferencesStayValidUntilDestroyedAndReadAbsentAfter) {
  SceneObject& parent = w.GetScene().CreateObject("P");
  SceneObject& child = w.GetScene().CreateObject("C", &parent);
  Ref<SceneObject> childRef(&child);
  Ref<Recorder> componentRef(AddRecorder(child, "c"));
  const SceneObject* childAddress = &child;
  EXPECT_TRUE(childRef == childAddress);
  EXPECT_FALSE(childRef == &parent);
  EXPECT_FALSE(childRef == nullptr);
  w.GetScene().Destroy(parent);
  EXPECT_TRUE(childRef) << "still there until the frame ends";
  w.Frames(1);
  EXPECT_FALSE(childRef);
  // Compared with the address it held, a reference to a destroyed object matches nothing.
  EXPECT_FALSE(childRef == childAddress);
  EXPECT_TRUE(childRef == nullptr);
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(componentRef.Get(), nullptr);
  Ref<Recorder> copy = componentRef;
  EXPECT_FALSE(copy);
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
  SceneObject& o = w.GetScene().CreateObject("A");
  auto* a = AddRecorder(o, "a");
  AddRecorder(o, "b");
  Ref<Recorder> aRef(a);
  w.GetScene().Destroy(*a);
  w.Frames(1);
  EXPECT_FALSE(aRef);
  ASSERT_NE(o.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(o.GetComponent<Recorder>()->label, "b");
}

namespace {
struct Spawner : Component {
  ENGINE_COMPONENT(Spawner)
  bool done = false;
  void OnFrame() override {
    if (done) return;
    done = true;
    AddRecorder(GetScene().CreateObject("N"), "n");
  }
};
}  // namespace

TEST_F(Lifecycle, ComponentAddedDuringFrameStartsNextFrame) {
  w.GetScene().CreateObject("S").AddComponent<Spawner>();
  w.Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:create", "r:enable"}));
  w.Frames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"r:create", "r:enable", "n:first", "n:frame", "n:after"}));
}

TEST_F(Lifecycle, FocusReachesLiveComponents) {
  AddRecorder(w.GetScene().CreateObject("A"), "a");
  calls.clear();
  w.world.SetFocus(false);
  w.world.SetFocus(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:blur", "a:focus"}));
}

TEST(StartupHook, RunsAfterCreationAndEnableHooksBeforeAnyFirstFrame) {
  calls.clear();
  TestSupport::TempFolder assets;
  ComponentRegistry::Register<Recorder>();
  assets.Write("Scenes/Start.json", R"({"name": "Start", "objects": [
      {"name": "A", "components": [{"type": "Recorder", "fields": {}}]},
      {"name": "B", "components": [{"type": "Recorder"}], "children": [{"name": "C", "components": [{"type": "Recorder"}]}]}
    ]})");
  World world(TestSupport::TestWorld::MakeOptions(assets.path));
  world.AddStartupHook([&] {
    calls.push_back("startup");
    EXPECT_EQ(world.GetScene().Name(), "Start");
  });
  ASSERT_TRUE(world.LoadScene("Start"));
  world.Tick(0.016f);
  // A second scene load does not run the hook again.
  ASSERT_TRUE(world.LoadScene("Start"));
  std::vector<std::string> expected{"r:create", "r:enable", "r:create", "r:enable", "r:create", "r:enable",
                                    "startup",  "r:first",  "r:first",  "r:first",  "r:frame",  "r:frame",
                                    "r:frame",  "r:after",  "r:after",  "r:after"};
  calls.resize(expected.size());
  EXPECT_EQ(calls, expected);
}

TEST(SceneLoad, ObjectsMarkedToSurviveStay) {
  TestSupport::TempFolder assets;
  assets.Write("Scenes/One.json", R"({"name": "One", "objects": [{"name": "Keep"}, {"name": "Drop"}]})");
  World world(TestSupport::TestWorld::MakeOptions(assets.path));
  LogCapture log;
  ASSERT_TRUE(world.LoadScene("One"));
  world.GetScene().Find("Keep")->MarkSurviveSceneLoad();
  ASSERT_TRUE(world.LoadScene("One"));
  std::vector<std::string> names;
  for (const auto& r : world.GetScene().Roots()) names.push_back(r->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Keep", "Keep", "Drop"}));
  EXPECT_FALSE(world.LoadScene("Missing"));
  EXPECT_EQ(log.Count(LogLevel::Error, "Scenes/Missing.json: scene not found"), 1);
}

namespace {
// Destroys a given object from its own destruction hook.
struct DestroysOnDestroy : Component {
  ENGINE_COMPONENT(DestroysOnDestroy)
  Ref<SceneObject> victim;
  void OnDestroyed() override {
    if (SceneObject* v = victim.Get()) GetScene().Destroy(*v);
  }
};

struct LoadsSceneOnFrame : Component {
  ENGINE_COMPONENT(LoadsSceneOnFrame)
  int frames = 0;
  void OnFrame() override {
    ++frames;
    GetWorld().LoadScene("Next");
  }
};
}  // namespace

TEST(Destruction, HooksQueueingPartsOfTheDyingSubtreeAreSafe) {
  // Sketch: P has child C; P's hook destroys C, and a child D is attached to P after Destroy(P).
  TestSupport::TestWorld w;
  SceneObject& p = w.GetScene().CreateObject("P");
  SceneObject& c = w.GetScene().CreateObject("C", &p);
  p.AddComponent<DestroysOnDestroy>()->victim = Ref<SceneObject>(&c);
  w.GetScene().Destroy(p);
  SceneObject& d = w.GetScene().CreateObject("D", &p);
  d.AddComponent<DestroysOnDestroy>()->victim = Ref<SceneObject>(&d);
  w.Frames(1);
  EXPECT_TRUE(w.GetScene().Roots().empty());

  SceneObject& q = w.GetScene().CreateObject("Q");
  SceneObject& e = w.GetScene().CreateObject("E", &q);
  q.AddComponent<DestroysOnDestroy>()->victim = Ref<SceneObject>(&e);
  w.GetScene().DestroyImmediate(q);
  w.Frames(1);
  EXPECT_TRUE(w.GetScene().Roots().empty());
}

TEST(Destruction, TemplateOriginalsAreNotDestroyedOrUnparentedFromOutside) {
  TestSupport::TestWorld w;
  auto original = std::make_unique<SceneObject>("Template");
  SceneObject& child = original->AddChild(std::make_unique<SceneObject>("Part"));
  w.GetScene().Destroy(*original);
  w.GetScene().DestroyImmediate(*original);
  child.SetParent(nullptr);
  child.MarkSurviveSceneLoad();
  EXPECT_EQ(child.Parent(), original.get());
  EXPECT_EQ(w.log.Count(LogLevel::Error), 4);
  Ref<SceneObject> ref(original.get());
  EXPECT_TRUE(ref);
}

TEST(SceneLoad, AskedDuringAFrameHappensWhenTheFrameEnds) {
  TestSupport::TempFolder assets;
  ComponentRegistry::Register<LoadsSceneOnFrame>();
  assets.Write("Scenes/First.json", R"({"objects": [{"name": "Loader", "components": [{"type": "LoadsSceneOnFrame"}]}]})");
  assets.Write("Scenes/Next.json", R"({"name": "Next", "objects": [{"name": "Arrived"}]})");
  World world(TestSupport::TestWorld::MakeOptions(assets.path));
  LogCapture log;
  ASSERT_TRUE(world.LoadScene("First"));
  world.Tick(0.016f);
  EXPECT_EQ(world.GetScene().Name(), "Next");
  ASSERT_EQ(world.GetScene().Roots().size(), 1u);
  EXPECT_EQ(world.GetScene().Roots()[0]->Name(), "Arrived");
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

namespace {
// Switches a target off and on again inside its own frame hook, as a pool does when it
// releases an object and hands it out again in the same frame.
struct Toggler : Component {
  ENGINE_COMPONENT(Toggler)
  Recorder* target = nullptr;
  bool wholeObject = false;
  void OnFrame() override {
    calls.push_back("toggle");
    if (wholeObject) {
      target->Object().SetActive(false);
      target->Object().SetActive(true);
    } else {
      target->SetEnabled(false);
      target->SetEnabled(true);
    }
  }
};
}  // namespace

TEST_F(Lifecycle, SwitchedOffAndOnDuringTheFrameKeepsItsPlaceAndItsCall) {
  for (bool wholeObject : {false, true}) {
    // The target comes after the toggler in the hook order (its call is still to come), or
    // before it (its call has been made): either way one call a frame, order unchanged.
    for (bool targetFirst : {false, true}) {
      SCOPED_TRACE(std::string(wholeObject ? "object deactivated" : "component disabled") +
                   (targetFirst ? ", target first" : ", toggler first"));
      TestSupport::TestWorld world;
      SceneObject& first = world.GetScene().CreateObject("First");
      SceneObject& second = world.GetScene().CreateObject("Second");
      Recorder* target = nullptr;
      Toggler* toggler = nullptr;
      if (targetFirst) target = AddRecorder(first, "t");
      toggler = (targetFirst ? second : first).AddComponent<Toggler>();
      if (!targetFirst) target = AddRecorder(second, "t");
      toggler->target = target;
      toggler->wholeObject = wholeObject;
      world.Frames(1);
      calls.clear();
      world.Frames(4);
      std::vector<std::string> frames;
      for (const std::string& c : calls)
        if (c == "toggle" || c == "t:frame") frames.push_back(c);
      std::vector<std::string> expected;
      for (int i = 0; i < 4; ++i) {
        if (targetFirst) expected.insert(expected.end(), {"t:frame", "toggle"});
        else expected.insert(expected.end(), {"toggle", "t:frame"});
      }
      EXPECT_EQ(frames, expected);
    }
  }
}

namespace {
// Fires once a frame from a routine, as an enemy's firing routine does.
struct Firer : Component {
  ENGINE_COMPONENT(Firer)
  int* shots = nullptr;  // outlives the firer
  Routine Fire() {
    for (;;) {
      ++*shots;
      co_await WaitFrame{};
    }
  }
  void OnFirstFrame() override { StartRoutine(Fire()); }
};

// Destroys the firer's object (or only the firer) during its frame hook.
struct Defeater : Component {
  ENGINE_COMPONENT(Defeater)
  Scene* scene = nullptr;
  Firer* victim = nullptr;
  bool wholeObject = true;
  bool armed = false;
  void OnFrame() override {
    if (!armed) return;
    armed = false;
    if (wholeObject) scene->Destroy(victim->Object());
    else scene->Destroy(*victim);
  }
};
}  // namespace

TEST_F(Lifecycle, RoutinesOfADyingComponentDoNotResumeInItsLastFrame) {
  for (bool wholeObject : {true, false}) {
    SCOPED_TRACE(wholeObject ? "object destroyed" : "component destroyed");
    TestSupport::TestWorld world;
    auto* defeater = world.GetScene().CreateObject("Battle").AddComponent<Defeater>();
    auto* firer = world.GetScene().CreateObject("Enemy").AddComponent<Firer>();
    defeater->scene = &world.GetScene();
    defeater->victim = firer;
    defeater->wholeObject = wholeObject;
    int shots = 0;
    firer->shots = &shots;
    world.Frames(3);
    ASSERT_EQ(shots, 3);
    Ref<Firer> alive(firer);
    defeater->armed = true;
    world.Frames(1);
    EXPECT_FALSE(alive);
    EXPECT_EQ(world.world.GetRoutines().Count(), 0u);
    EXPECT_EQ(shots, 3) << "no shot after the defeat";
  }
}

namespace {
struct ThrowsOnFrame : Component {
  ENGINE_COMPONENT(ThrowsOnFrame)
  void OnFrame() override { throw std::runtime_error("hook failed"); }
};
}  // namespace

TEST(SceneLoad, AnExceptionOutOfAHookDoesNotLeaveTheWorldInItsFrame) {
  TestSupport::TempFolder assets;
  assets.Write("Scenes/Next.json", R"({"name": "Next", "objects": [{"name": "Arrived"}]})");
  TestSupport::TestWorld w(assets.path);
  SceneObject& thrower = w.GetScene().CreateObject("Thrower");
  thrower.AddComponent<ThrowsOnFrame>();
  EXPECT_THROW(w.world.Tick(0.016f), std::runtime_error);
  // Outside a frame a load happens at once; a world stuck in its frame would defer it.
  ASSERT_TRUE(w.world.LoadScene("Next"));
  EXPECT_EQ(w.GetScene().Name(), "Next");
}

namespace {
// Classes that override one per-frame hook, both or neither: the scene calls only the hooks a
// class overrides, in the one hook order.
struct FrameOnly : Component {
  ENGINE_COMPONENT(FrameOnly)
  std::string label = "f";
  std::function<void()> action;
  void OnFrame() override {
    calls.push_back(label + ":frame");
    if (action) action();
  }
};
struct AfterOnly : Component {
  ENGINE_COMPONENT(AfterOnly)
  std::string label = "a";
  void OnAfterFrame() override { calls.push_back(label + ":after"); }
};
struct NoFrameHooks : Component {
  ENGINE_COMPONENT(NoFrameHooks)
  void OnFirstFrame() override { calls.push_back("n:first"); }
};
// Derived without a type name of its own: it overrides what its base does not.
struct FramingWithoutName : NoFrameHooks {
  void OnFrame() override { calls.push_back("d:frame"); }
};
// Names itself, overrides nothing, inherits its base's hook.
struct InheritsFrame : FrameOnly {
  ENGINE_COMPONENT(InheritsFrame)
};

template <class T>
T* AddLabelled(SceneObject& o, std::string label) {
  auto* c = o.AddComponent<T>();
  c->label = std::move(label);
  return c;
}

std::vector<std::string> FrameAndAfterCalls() {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c.ends_with(":frame") || c.ends_with(":after")) out.push_back(c);
  return out;
}
}  // namespace

TEST_F(Lifecycle, FrameHooksReachTheClassesThatOverrideThemInHookOrder) {
  Scene& scene = w.GetScene();
  AddLabelled<AfterOnly>(scene.CreateObject("A"), "a1");
  AddLabelled<FrameOnly>(scene.CreateObject("F"), "f1");
  scene.CreateObject("N").AddComponent<NoFrameHooks>();
  scene.CreateObject("D").AddComponent<FramingWithoutName>();
  SceneObject& both = scene.CreateObject("B");
  AddRecorder(both, "b1");
  AddLabelled<InheritsFrame>(scene.CreateObject("I"), "i1");
  AddLabelled<AfterOnly>(scene.CreateObject("A2"), "a2");
  w.Frames(1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "n:first"), 2);  // FramingWithoutName's too
  calls.clear();
  w.Frames(2);
  std::vector<std::string> frame = {"f1:frame", "d:frame", "b1:frame", "i1:frame", "a1:after", "b1:after", "a2:after"};
  std::vector<std::string> expected = frame;
  expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(FrameAndAfterCalls(), expected);
}

TEST_F(Lifecycle, OneHookComponentsSwitchedOrAddedInAnotherHookRunAsTheFullOrderSays) {
  Scene& scene = w.GetScene();
  auto* driver = AddLabelled<FrameOnly>(scene.CreateObject("Driver"), "x");
  auto* y = AddLabelled<AfterOnly>(scene.CreateObject("Y"), "y");
  auto* z = AddLabelled<AfterOnly>(scene.CreateObject("Z"), "z");
  auto* f = AddLabelled<FrameOnly>(scene.CreateObject("F"), "f");
  w.Frames(1);
  calls.clear();

  // Off in the frame hook: no after-frame call this frame; on again in a later frame: it joins
  // the order anew, behind z.
  driver->action = [&] { y->SetEnabled(false); };
  w.Frames(1);
  driver->action = [&] { y->SetEnabled(true); };
  w.Frames(1);
  // Off and on within one frame keeps its place and its call.
  driver->action = [&] {
    z->SetEnabled(false);
    z->SetEnabled(true);
  };
  w.Frames(1);
  // Off for f, which comes after the driver: its frame call is not made, nor later ones.
  driver->action = [&] { f->SetEnabled(false); };
  w.Frames(1);
  // Added during the frame: its hooks start with the next frame.
  bool added = false;
  driver->action = [&] {
    if (!added) AddLabelled<AfterOnly>(scene.CreateObject("New"), "new");
    added = true;
  };
  w.Frames(2);
  EXPECT_EQ(FrameAndAfterCalls(), (std::vector<std::string>{
                                      "x:frame", "f:frame", "z:after",             // y off
                                      "x:frame", "f:frame", "z:after", "y:after",  // y on, behind z
                                      "x:frame", "f:frame", "z:after", "y:after",  // z off and on
                                      "x:frame", "z:after", "y:after",             // f off
                                      "x:frame", "z:after", "y:after",             // new added
                                      "x:frame", "z:after", "y:after", "new:after"}));
}

TEST_F(Lifecycle, ComponentsBackOnAfterAFrameOffJoinTheOrderAnewWhateverTheirNumber) {
  // A few idle slots are left in place, many are compacted away: the order is the same.
  for (int count : {3, 300}) {
    SCOPED_TRACE(count);
    TestSupport::TestWorld world;
    std::vector<FrameOnly*> members;
    for (int i = 0; i < count; ++i)
      members.push_back(AddLabelled<FrameOnly>(world.GetScene().CreateObject("M"), std::to_string(i)));
    world.Frames(1);
    for (int i = 0; i + 1 < count; ++i) members[i]->SetEnabled(false);
    world.Frames(2);
    for (int i = count - 2; i >= 0; --i) members[i]->SetEnabled(true);
    members[0]->SetEnabled(false);
    members[0]->SetEnabled(true);  // off and on between frames keeps the new place
    calls.clear();
    world.Frames(1);
    std::vector<std::string> expected = {std::to_string(count - 1) + ":frame"};
    for (int i = count - 2; i >= 0; --i) expected.push_back(std::to_string(i) + ":frame");
    EXPECT_EQ(calls, expected);
  }
}

// The order's slots keep whether each hook is due: a component destroyed by an earlier one's
// hook (queued or at once, itself or its object) gets no call from then on, the others keep
// their calls and places, and a component queued for its first frame gets none before it.
TEST_F(Lifecycle, ComponentsDestroyedByAnEarlierHookGetNoLaterCallThatFrame) {
  Scene& scene = w.GetScene();
  auto* driver = AddLabelled<FrameOnly>(scene.CreateObject("Driver"), "x");
  SceneObject& queued = scene.CreateObject("Queued");
  AddRecorder(queued, "q");
  AddLabelled<AfterOnly>(scene.CreateObject("Kept"), "k");
  SceneObject& atOnce = scene.CreateObject("AtOnce");
  AddRecorder(atOnce, "i");
  auto* component = AddRecorder(scene.CreateObject("Owner"), "c");
  w.Frames(1);
  calls.clear();
  bool done = false;
  driver->action = [&] {
    if (done) return;
    done = true;
    scene.Destroy(queued);
    scene.DestroyImmediate(atOnce);
    scene.Destroy(*component);
    AddRecorder(scene.CreateObject("Late"), "l");
  };
  w.Frames(2);
  EXPECT_EQ(FrameAndAfterCalls(), (std::vector<std::string>{"x:frame", "k:after",  // the frame of the deaths
                                                            "x:frame", "l:frame", "k:after", "l:after"}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "q:destroy"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "i:destroy"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "c:destroy"), 1);
}
