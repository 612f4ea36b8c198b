/*
 * Exercises an attack position that at most one enemy holds at a time and that leads on to further
 * positions. A holder gives it up by releasing it or by being destroyed, and whether it can be
 * used depends on travel style, phase and occupancy together. The last two tests feed it untidy
 * settings, once through Configure and once through fields set directly on a template, and expect
 * the same kind of cleaning from both.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Scripts/Enemies/EnemyAttackSlot.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/GameTypes.h"
#include "Support/TestWorld.h"

using Harrowmark::EnemyAttackSlot;
using Harrowmark::EnemyTravelMode;
using Harrowmark::EnemyUnit;

namespace {

struct EnemyAttackSlotTest : ::testing::Test {
  EnemyAttackSlot* MakeSlot(const char* name) {
    return w.GetScene().CreateObject(name).AddComponent<EnemyAttackSlot>();
  }
  EnemyUnit* MakeEnemy(const char* name) { return w.GetScene().CreateObject(name).AddComponent<EnemyUnit>(); }

  TestSupport::TestWorld w;
};

}  // namespace

TEST_F(EnemyAttackSlotTest, HoldsOneEnemyUntilThatEnemyReleasesIt) {
  EnemyAttackSlot* slot = MakeSlot("Slot");
  EnemyUnit* first = MakeEnemy("First");
  EnemyUnit* second = MakeEnemy("Second");

  // A null enemy is refused and leaves the position free.
  EXPECT_FALSE(slot->Reserve(nullptr));
  EXPECT_FALSE(slot->IsOccupied());
  ASSERT_TRUE(slot->Reserve(first));
  EXPECT_FALSE(slot->Reserve(second));
  EXPECT_EQ(slot->OccupyingEnemy(), first);

  slot->Release(second);  // not the holder
  EXPECT_EQ(slot->OccupyingEnemy(), first);
  slot->Release(first);
  EXPECT_FALSE(slot->IsOccupied());
  EXPECT_TRUE(slot->Reserve(second));
}

TEST_F(EnemyAttackSlotTest, AnOccupantWhoseObjectIsDestroyedFreesThePosition) {
  EnemyAttackSlot* slot = MakeSlot("Slot");
  EnemyUnit* fallen = MakeEnemy("Fallen");
  ASSERT_TRUE(slot->Reserve(fallen));

  // Nobody calls Release here: the slot has to notice for itself that its holder is gone.
  w.GetScene().Destroy(fallen->Object());
  // Free from the moment of destruction, not only once the frame has ended.
  EXPECT_FALSE(slot->IsOccupied());
  w.Frames(1);
  EXPECT_FALSE(slot->IsOccupied());
  EXPECT_TRUE(slot->Reserve(MakeEnemy("Next")));
}

TEST_F(EnemyAttackSlotTest, CanBeUsedNeedsTheStyleTheOpenedPhaseAndAFreePosition) {
  // The first two values configure the slot, the next two are the question put to it.
  struct Case {
    EnemyTravelMode style;
    int firstPhase;
    EnemyTravelMode requested;
    int phase;
    bool occupied;
    bool usable;
  };
  // The first row fails on style alone and the second on phase alone. The third shows that the
  // first phase itself counts as open, and the last two differ only in occupancy.
  const Case cases[] = {
      {EnemyTravelMode::Ground, 1, EnemyTravelMode::Air, 2, false, false},
      {EnemyTravelMode::Ground, 2, EnemyTravelMode::Ground, 1, false, false},
      {EnemyTravelMode::Ground, 2, EnemyTravelMode::Ground, 2, false, true},
      {EnemyTravelMode::Sea, 1, EnemyTravelMode::Sea, 7, false, true},
      {EnemyTravelMode::Sea, 1, EnemyTravelMode::Sea, 7, true, false},
  };
  for (const Case& c : cases) {
    // A new slot for each row keeps an earlier holder from affecting the next.
    EnemyAttackSlot* slot = MakeSlot("Slot");
    slot->Configure(c.style, c.firstPhase, 1.5f, {});
    if (c.occupied) {
      ASSERT_TRUE(slot->Reserve(MakeEnemy("Holder")));
    }
    EXPECT_EQ(slot->CanBeUsed(c.requested, c.phase), c.usable)
        << "style " << static_cast<int>(c.style) << " from phase " << c.firstPhase << ", asked "
        << static_cast<int>(c.requested) << " in phase " << c.phase;
  }
}

TEST_F(EnemyAttackSlotTest, ConfigureClampsAndCleansTheBranches) {
  EnemyAttackSlot* slot = MakeSlot("Slot");
  EnemyAttackSlot* other = MakeSlot("Other");
  EnemyAttackSlot* third = MakeSlot("Third");
  // The slot itself, the null and the repeated neighbour are dropped, and the rest keep their
  // order: five entries become other, third.
  std::vector<EnemyAttackSlot*> branches{slot, other, nullptr, third, other};
  slot->Configure(EnemyTravelMode::Air, 0, 0.1f, branches);

  EXPECT_EQ(slot->MovementStyle(), EnemyTravelMode::Air);
  EXPECT_EQ(slot->FirstAvailablePhase(), 1);
  EXPECT_EQ(slot->SpacingRadius(), 0.25f);
  ASSERT_EQ(slot->NextPositions().size(), 2u);
  EXPECT_EQ(slot->NextPositions()[0], other);
  EXPECT_EQ(slot->NextPositions()[1], third);
}

TEST_F(EnemyAttackSlotTest, AuthoredValuesAreCleanedWhenTheSlotEntersTheScene) {
  Harrowmark::RegisterGameTypes();
  // A template as a file would give it: the position lists itself and a neighbour twice.
  Engine::SceneObject original("Tree");
  auto* root = original.AddChild(std::make_unique<Engine::SceneObject>("Root")).AddComponent<EnemyAttackSlot>();
  auto* leaf = original.AddChild(std::make_unique<Engine::SceneObject>("Leaf")).AddComponent<EnemyAttackSlot>();
  // These writes bypass Configure, so the cleaning has to happen as the copy enters the scene,
  // before Instantiate returns.
  root->firstAvailablePhase = -3;
  root->spacingRadius = 0.0f;
  root->nextPositions = {root, leaf, leaf};

  Engine::SceneObject& copy = w.GetScene().Instantiate(original);
  auto* placed = copy.FindChild("Root")->GetComponent<EnemyAttackSlot>();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->FirstAvailablePhase(), 1);
  EXPECT_EQ(placed->SpacingRadius(), 0.25f);
  ASSERT_EQ(placed->NextPositions().size(), 1u);
  // The link points at the Leaf inside the copy, not at the template's own.
  EXPECT_EQ(placed->NextPositions()[0].Get(), copy.FindChild("Leaf")->GetComponent<EnemyAttackSlot>());
}
