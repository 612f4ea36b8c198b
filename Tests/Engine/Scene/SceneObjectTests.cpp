/*
 * Exercises scene objects through a TestWorld: name, path and component queries, active state,
 * transforms and their change announcements, reparenting, coroutine routines, clocks and root
 * order. Tests build a small hierarchy, change it, then compare what the scene reports with values
 * worked out by hand. Small probe components carry ids, count callbacks or log steps, so order and
 * timing become plain numbers or strings. Time moves only when a test calls Frames or Tick, which
 * is why waits and frame counts can be stated exactly.
 */
#include <gtest/gtest.h>

#include "Support/VectorExpect.h"

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Time.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

// The id is what expectations compare, so a query result reads as a list of numbers instead of
// addresses.
struct Marker : Component {
  ENGINE_COMPONENT(Marker)
  int id = 0;
};

using TestSupport::ExpectNear;

// Keeps the order of the input, since the tests check order as well as content. Entries are
// dereferenced unchecked, so the list must hold no null.
std::vector<int> Ids(const std::vector<Marker*>& ms) {
  std::vector<int> ids;
  for (auto* m : ms) ids.push_back(m->id);
  return ids;
}

}  // namespace

// Tree:  R1(1) -> A(2) -> A1(3)      R2(5, inactive) -> B(6)
//              -> Z(4, inactive)
struct SceneQueries : ::testing::Test {
  // Only Z and R2 are switched off. B keeps its own flag on and is inactive purely through R2,
  // which lets the tests tell an object's own state from its state in the hierarchy.
  void SetUp() override {
    Scene& s = w.GetScene();
    auto mark = [](SceneObject& o, int id) { o.AddComponent<Marker>()->id = id; };
    SceneObject& r1 = s.CreateObject("R1");
    SceneObject& a = s.CreateObject("A", &r1);
    SceneObject& a1 = s.CreateObject("A1", &a);
    SceneObject& z = s.CreateObject("Z", &r1);
    SceneObject& r2 = s.CreateObject("R2");
    SceneObject& b = s.CreateObject("B", &r2);
    mark(r1, 1), mark(a, 2), mark(a1, 3), mark(z, 4), mark(r2, 5), mark(b, 6);
    z.SetActive(false);
    r2.SetActive(false);
  }
  TestSupport::TestWorld w;
};

TEST_F(SceneQueries, ActiveOnlyAgainstIncludingInactiveInHierarchyOrder) {
  std::vector<Marker*> active, all;
  w.GetScene().FindComponents<Marker>(active);
  // The second argument adds inactive objects, so Z (4) and the R2 branch (5, 6) join the list at
  // their places in the tree.
  w.GetScene().FindComponents<Marker>(all, true);
  EXPECT_EQ(Ids(active), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Ids(all), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(w.GetScene().FindComponent<Marker>()->id, 1);
}

TEST_F(SceneQueries, FindByNameSkipsInactiveUnlessAsked) {
  EXPECT_NE(w.GetScene().Find("A1"), nullptr);
  EXPECT_EQ(w.GetScene().Find("B"), nullptr);
  EXPECT_EQ(w.GetScene().Find("Z"), nullptr);
  // An assertion that stops the test here, because the next line dereferences the same lookup.
  ASSERT_NE(w.GetScene().Find("B", true), nullptr);
  EXPECT_EQ(w.GetScene().Find("B", true)->Path(), "R2/B");
  EXPECT_EQ(w.GetScene().FindByPath("R1/A/A1")->Name(), "A1");
  // Unlike Find, a path lookup reaches the inactive Z without being asked to.
  EXPECT_EQ(w.GetScene().FindByPath("R1/Z")->Name(), "Z");
  EXPECT_EQ(w.GetScene().FindByPath("R1/Nope"), nullptr);
}

TEST_F(SceneQueries, ActiveInHierarchyFollowsAncestors) {
  SceneObject* b = w.GetScene().Find("B", true);
  EXPECT_TRUE(b->ActiveSelf());
  EXPECT_FALSE(b->ActiveInHierarchy());
  // R2 is inactive itself, so the lookup needs the flag; without it Find would return null and the
  // call would go through a null pointer.
  w.GetScene().Find("R2", true)->SetActive(true);
  EXPECT_TRUE(b->ActiveInHierarchy());
  std::vector<Marker*> inChildren;
  w.GetScene().Find("R1")->GetComponentsInChildren<Marker>(inChildren);
  // The search includes R1 itself (1) and leaves out the inactive child Z (4).
  EXPECT_EQ(Ids(inChildren), (std::vector<int>{1, 2, 3}));
}

TEST(SceneObject, WorldPlacementComposesParentRotationScaleAndPosition) {
  TestSupport::TestWorld w;
  SceneObject& parent = w.GetScene().CreateObject("P");
  parent.SetPosition({10, 0, 0});
  parent.SetRotation(Quat::Euler(0, 90, 0));  // forward turns to +X
  parent.SetLocalScale({2, 2, 2});
  SceneObject& child = w.GetScene().CreateObject("C", &parent);
  // Scale applies first, then rotation, then position: (0,0,1) becomes (0,0,2), turns to (2,0,0),
  // and lands at (12,0,0) after adding the parent's (10,0,0).
  child.SetLocalPosition({0, 0, 1});
  // Sketch: the child sits 1 forward of the parent, scaled by 2, forward being +X.
  ExpectNear(child.Position(), {12, 0, 0});
  ExpectNear(child.Forward(), {1, 0, 0});
  ExpectNear(child.LossyScale(), {2, 2, 2});
  // The inverse undoes those steps backwards: (12,0,0) less (10,0,0) is (2,0,0), turned back to
  // (0,0,2), halved to (0,0,1).
  ExpectNear(parent.InverseTransformPoint(child.Position()), {0, 0, 1});
  // Rotation and scale stay, so the child keeps its world offset of (2,0,0) and ends at (2,5,0).
  parent.SetPosition({0, 5, 0});
  ExpectNear(child.Position(), {2, 5, 0});
}

namespace {
// Counts callbacks, not distance: several changes folded into one announcement raise the count by
// one.
struct MoveCounter : Component {
  ENGINE_COMPONENT(MoveCounter)
  int moves = 0;
  void OnTransformChanged() override { ++moves; }
};
}  // namespace

// A child counts its parent's moves; a setter handed the value already held announces none,
// and the next real change still does (the announcement stays armed).
TEST(SceneObject, SettingAnUnchangedTransformAnnouncesNoMove) {
  TestSupport::TestWorld w;
  SceneObject& parent = w.GetScene().CreateObject("Parent");
  SceneObject& child = w.GetScene().CreateObject("Child", &parent);
  auto* counter = child.AddComponent<MoveCounter>();
  (void)child.Position();  // reading the world values arms the announcement
  parent.SetLocalPosition({1, 2, 3});
  (void)child.Position();
  parent.SetLocalRotation(Quat::Euler(0, 30, 0));
  (void)child.Position();
  parent.SetLocalScale({2, 2, 2});
  (void)child.Position();
  // Three changes with a read after each give three announcements. Without the reads in between,
  // the later setters would find the announcement already spent and the count would stay lower.
  const int before = counter->moves;
  EXPECT_EQ(before, 3);
  parent.SetLocalPosition({1, 2, 3});
  parent.SetLocalRotation(Quat::Euler(0, 30, 0));
  parent.SetLocalScale({2, 2, 2});
  // The parent is a root, so this goes through the world setter with the value it already holds;
  // the next line does the same through the child's local setter.
  parent.SetPosition(parent.Position());
  child.SetLocalPosition(child.LocalPosition());
  EXPECT_EQ(counter->moves, before);
  // Only z differs, 3 to 4, and that is enough for one announcement.
  parent.SetLocalPosition({1, 2, 4});
  EXPECT_EQ(counter->moves, before + 1);
  ExpectNear(child.Position(), Vec3{1, 2, 4});
  (void)child.Position();
  // The child sits at the parent's origin, so this turn leaves its position where it was; the
  // announcement comes all the same.
  parent.SetLocalRotation(Quat::Euler(0, 31, 0));
  EXPECT_EQ(counter->moves, before + 2);
}

// Changes made before anyone reads the placement are announced once: a child placed after its
// parent moved, or a second setter on the same object, tells nobody again, and the world values
// still take every change in. Reading the child cleans both, which re-arms both.
TEST(SceneObject, ChangesBeforeTheNextReadAreAnnouncedOnce) {
  TestSupport::TestWorld w;
  SceneObject& parent = w.GetScene().CreateObject("Parent");
  SceneObject& child = w.GetScene().CreateObject("Child", &parent);
  auto* parentMoves = parent.AddComponent<MoveCounter>();
  auto* childMoves = child.AddComponent<MoveCounter>();
  (void)child.Position();
  // This first change announces to parent and child together. The four setters after it find both
  // still unread and stay silent, so both counts stop at 1.
  parent.SetLocalScale({2, 2, 2});
  child.SetLocalPosition({0, 0, 1});
  child.SetLocalScale({3, 3, 3});
  child.SetLocalRotation(Quat::Euler(0, 90, 0));
  parent.SetLocalPosition({10, 0, 0});
  EXPECT_EQ(parentMoves->moves, 1);
  EXPECT_EQ(childMoves->moves, 1);
  // The silent changes still count: (0,0,1) scaled by 2 plus (10,0,0) gives (10,0,2), and scales
  // multiply to 2 * 3 = 6.
  ExpectNear(child.Position(), {10, 0, 2});
  ExpectNear(child.LossyScale(), {6, 6, 6});
  ExpectNear(child.Forward(), {1, 0, 0});

  parent.SetLocalRotation(Quat::Euler(0, 90, 0));
  EXPECT_EQ(parentMoves->moves, 2);
  EXPECT_EQ(childMoves->moves, 2);
  // Reading the parent alone re-arms the parent, not the child.
  ExpectNear(parent.Forward(), {1, 0, 0});
  // The child has not been read since the last turn, so its own move and the parent's next one
  // leave its count at 2, while the parent, just read, goes to 3.
  child.SetLocalPosition({0, 0, 2});
  parent.SetLocalPosition({0, 0, 0});
  EXPECT_EQ(parentMoves->moves, 3);
  EXPECT_EQ(childMoves->moves, 2);
  // (0,0,2) scaled by 2 is (0,0,4), turned 90 degrees to (4,0,0), with the parent now at the
  // origin.
  ExpectNear(child.Position(), {4, 0, 0});
}

TEST(SceneObject, ReparentingKeepsWorldOrLocalPlacement) {
  TestSupport::TestWorld w;
  SceneObject& a = w.GetScene().CreateObject("A");
  a.SetPosition({5, 0, 0});
  SceneObject& b = w.GetScene().CreateObject("B");
  b.SetPosition({1, 2, 3});
  // With true the world place is kept and the local one recomputed: (1,2,3) less (5,0,0) is
  // (-4,2,3).
  b.SetParent(&a, true);
  ExpectNear(b.Position(), {1, 2, 3});
  ExpectNear(b.LocalPosition(), {-4, 2, 3});
  // With false the local value stays as it is and becomes the world position once there is no
  // parent. The object rejoins the roots at the end.
  b.SetParent(nullptr, false);
  ExpectNear(b.Position(), {-4, 2, 3});
  EXPECT_EQ(w.GetScene().Roots().back().get(), &b);
  // Order of children is kept; a cycle is refused.
  SceneObject& c = w.GetScene().CreateObject("C", &a);
  b.SetParent(&a);
  EXPECT_EQ(a.Child(0), &c);
  EXPECT_EQ(a.Child(1), &b);
  // B is already a child of A, so this would close a loop. The call leaves A a root and logs one
  // error.
  a.SetParent(&b);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(w.log.Count(LogLevel::Error), 1);
}

TEST(SceneObject, DeactivatingByReparentingUnderInactiveParent) {
  TestSupport::TestWorld w;
  SceneObject& off = w.GetScene().CreateObject("Off");
  off.SetActive(false);
  SceneObject& o = w.GetScene().CreateObject("O");
  auto* m = o.AddComponent<Marker>();
  w.Frames(1);
  EXPECT_TRUE(m->IsActiveAndEnabled());
  o.SetParent(&off);
  // No frame runs after the reparenting: the new state must hold at once.
  EXPECT_FALSE(m->IsActiveAndEnabled());
}

namespace {
// Logs how far its routines got. Outer waits for Inner to finish, then waits on real time, so one
// run covers nesting and both kinds of clock.
struct Waiter : Component {
  ENGINE_COMPONENT(Waiter)
  std::vector<std::string> steps;
  Routine Inner() {
    steps.push_back("inner-start");
    co_await WaitSeconds{1.0f};
    steps.push_back("inner-end");
  }
  Routine Outer() {
    steps.push_back("outer-start");
    co_await Inner();
    steps.push_back("outer-after-inner");
    co_await WaitRealSeconds{0.5f};
    steps.push_back("outer-end");
  }
};
}  // namespace

TEST(ComponentRoutines, GameTimeWaitsHoldAtTimeScaleZeroAndRealTimeRuns) {
  TestSupport::TestWorld w;
  auto* c = w.GetScene().CreateObject("W").AddComponent<Waiter>();
  // Starting runs the routine straight away up to its first wait, through Outer into Inner, before
  // any frame passes.
  RoutineId id = c->StartRoutine(c->Outer());
  EXPECT_EQ(c->steps, (std::vector<std::string>{"outer-start", "inner-start"}));
  w.world.GetTime().SetTimeScale(0.0f);
  // 120 frames of 0.1 s are 12 real seconds, far beyond the one-second wait, yet none of it counts
  // as game time at scale 0.
  w.Frames(120, 0.1f);
  EXPECT_EQ(c->steps.size(), 2u) << "game time is frozen";
  w.world.GetTime().SetTimeScale(1.0f);
  // 11 frames of 0.1 s make 1.1 s, one frame more than the wait needs. Inner ends and Outer goes
  // on to its real-time wait.
  w.Frames(11, 0.1f);
  EXPECT_EQ(c->steps.back(), "outer-after-inner");
  w.world.GetTime().SetTimeScale(0.0f);
  // 0.6 s of real time covers the 0.5 s wait although game time stands still again.
  w.Frames(6, 0.1f);
  EXPECT_EQ(c->steps.back(), "outer-end") << "real-time waits run while paused";
  EXPECT_FALSE(c->IsRoutineRunning(id));
}

TEST(ComponentRoutines, StopAndDestructionEndRoutines) {
  TestSupport::TestWorld w;
  SceneObject& o = w.GetScene().CreateObject("W");
  auto* c = o.AddComponent<Waiter>();
  RoutineId first = c->StartRoutine(c->Outer());
  c->StopRoutine(first);
  // Ten seconds would finish both waits, so the two steps logged at the start show that nothing
  // resumed.
  w.Frames(100, 0.1f);
  EXPECT_EQ(c->steps.size(), 2u);
  RoutineId second = c->StartRoutine(c->Outer());
  EXPECT_TRUE(c->IsRoutineRunning(second));
  w.GetScene().Destroy(o);
  w.Frames(1);
  // Asked of the world, not of the component, because the component went with its object.
  EXPECT_FALSE(w.world.GetRoutines().IsRunning(second));
  EXPECT_EQ(w.world.GetRoutines().Count(), 0u);
}

TEST(ComponentRoutines, DeactivationEndsRoutinesAndInactiveObjectsStartNone) {
  TestSupport::TestWorld w;
  SceneObject& o = w.GetScene().CreateObject("W");
  auto* c = o.AddComponent<Waiter>();
  RoutineId id = c->StartRoutine(c->Outer());
  c->SetEnabled(false);
  EXPECT_TRUE(c->IsRoutineRunning(id)) << "disabling alone keeps routines";
  c->SetEnabled(true);
  o.SetActive(false);
  EXPECT_FALSE(c->IsRoutineRunning(id));
  // Id 0 means no routine was started, and a warning is logged. The step count below stays at 2,
  // so calling Outer() by itself runs none of its body.
  EXPECT_EQ(c->StartRoutine(c->Outer()), 0u);
  EXPECT_EQ(w.log.Count(LogLevel::Warning), 1);
  w.Frames(30, 0.1f);
  EXPECT_EQ(c->steps.size(), 2u) << "nothing resumed after deactivation";
}

TEST(Time, FrameTimeIsCappedAndScaled) {
  TestSupport::TestWorld w;
  // A 2 s frame counts as 1/3 s of game time, while the real delta keeps the full 2 s.
  w.world.Tick(2.0f);
  EXPECT_FLOAT_EQ(w.world.GetTime().DeltaTime(), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(w.world.GetTime().RealDeltaTime(), 2.0f);
  w.world.GetTime().SetTimeScale(0.5f);
  w.world.Tick(0.1f);
  EXPECT_FLOAT_EQ(w.world.GetTime().DeltaTime(), 0.05f);
  // Game time sums the capped, scaled steps, 1/3 + 0.1 * 0.5; real time sums the raw ones, 2 +
  // 0.1.
  EXPECT_NEAR(w.world.GetTime().GameTime(), 1.0f / 3.0f + 0.05f, 1e-6f);
  EXPECT_NEAR(w.world.GetTime().RealTime(), 2.1f, 1e-6f);
  EXPECT_EQ(w.world.GetTime().FrameCount(), 2u);
}

TEST(Time, AComponentReadsTheClocksOfTheWorldItsObjectIsIn) {
  // Two worlds side by side: a hierarchy built outside any scene, then adopted into the second,
  // and a component added after.
  TestSupport::TestWorld first;
  TestSupport::TestWorld second;
  auto detached = std::make_unique<SceneObject>("Rig");
  auto* early = detached->AddComponent<Marker>();
  SceneObject& part = detached->AddChild(std::make_unique<SceneObject>("Part"));
  auto* child = part.AddComponent<Marker>();
  EXPECT_EQ(early->SceneOrNull(), nullptr);
  // Ownership moves to the scene and the unique_ptr is left empty, so the object is reached
  // through the returned reference from here on.
  SceneObject& rig = second.GetScene().Adopt(std::move(detached));
  auto* late = rig.AddComponent<Marker>();
  // Compares addresses, since two fresh worlds could show equal clock values.
  for (Marker* marker : {early, child, late}) EXPECT_EQ(&marker->Time(), &second.world.GetTime());
  auto* other = first.GetScene().CreateObject("Other").AddComponent<Marker>();
  EXPECT_EQ(&other->Time(), &first.world.GetTime());
  second.Frames(3);
  EXPECT_EQ(child->Time().FrameCount(), 3u);
  EXPECT_EQ(other->Time().FrameCount(), 0u);
}

// Roots leave from anywhere among the others (pooled shots return in any order, enemies fall)
// and come back at the end; the others keep their order.
TEST(SceneRoots, LeavingAndReturningInAnyOrderKeepsTheOthersInOrder) {
  TestSupport::TestWorld w;
  Scene& s = w.GetScene();
  SceneObject& pool = s.CreateObject("Pool");
  std::vector<SceneObject*> shots;
  for (char i = 0; i < 8; ++i) shots.push_back(&s.CreateObject(std::string{'S', static_cast<char>('0' + i)}));
  // Each name is followed by a space, hence the trailing one in the expected strings.
  auto names = [&s] {
    std::string out;
    for (const auto& r : s.Roots()) out += r->Name() + " ";
    return out;
  };
  shots[5]->SetParent(&pool);
  shots[1]->SetParent(&pool);
  s.DestroyImmediate(*shots[0]);
  shots[7]->SetParent(&pool);
  EXPECT_EQ(names(), "Pool S2 S3 S4 S6 ");
  // S1 and S5 come back at the end, giving Pool S2 S3 S4 S6 S1 S5; then S3 and S1 leave again.
  shots[1]->SetParent(nullptr);
  shots[5]->SetParent(nullptr);
  shots[3]->SetParent(&pool);
  shots[1]->SetParent(&pool);
  EXPECT_EQ(names(), "Pool S2 S4 S6 S5 ");
  // S7, S3 and S1 are under the pool by now, so their pointers are not used after this.
  s.DestroyImmediate(pool);
  shots[6]->SetParent(shots[2]);
  shots[2]->SetParent(shots[5]);
  EXPECT_EQ(names(), "S4 S5 ");
  EXPECT_EQ(shots[6]->Parent(), shots[2]);
}
