/*
 * Checks the mapping from arbitrary pointer identifiers to small finger ids. Acquire hands out the
 * lowest free id, Release returns the id it frees, and NoFinger marks a refusal or an unknown
 * pointer.
 */
#include "Engine/Platform/TouchIdMap.h"

#include <gtest/gtest.h>

using Engine::TouchIdMap;

TEST(TouchIdMap, FingersGetTheLowestFreeIdAndKeepItUntilTheyLift) {
  TouchIdMap map;
  // Browser identifiers are arbitrary; the mouse comes as -1.
  EXPECT_EQ(map.Acquire(9001), 0);
  EXPECT_EQ(map.Acquire(-1), 1);
  EXPECT_EQ(map.Acquire(42), 2);
  EXPECT_EQ(map.Release(9001), 0);
  EXPECT_EQ(map.Find(-1), 1) << "the others keep their ids";
  EXPECT_EQ(map.Find(42), 2);
  // Ids 1 and 2 are still held, so the gap at 0 is filled before 3 is used.
  EXPECT_EQ(map.Acquire(77), 0) << "the freed id is taken again first";
  EXPECT_EQ(map.Count(), 3);
}

TEST(TouchIdMap, RepeatedAndUnknownPointersChangeNothing) {
  TouchIdMap map;
  EXPECT_EQ(map.Acquire(5), 0);
  EXPECT_EQ(map.Acquire(5), TouchIdMap::NoFinger) << "a second down of the same pointer is no new finger";
  EXPECT_EQ(map.Release(6), TouchIdMap::NoFinger);
  EXPECT_EQ(map.Find(6), TouchIdMap::NoFinger);
  EXPECT_EQ(map.Count(), 1);
  EXPECT_EQ(map.Release(5), 0);
  EXPECT_EQ(map.Release(5), TouchIdMap::NoFinger);
}

TEST(TouchIdMap, BeyondTheTouchLimitFingersAreRefusedUntilOneLifts) {
  TouchIdMap map;
  for (int i = 0; i < Engine::TouchInput::MaximumTouches; ++i) ASSERT_EQ(map.Acquire(100 + i), i);
  EXPECT_EQ(map.Acquire(999), TouchIdMap::NoFinger);
  // Pointer 100 + i received id i, so lifting 103 frees id 3 for the next finger.
  map.Release(103);
  EXPECT_EQ(map.Acquire(999), 3);
  map.Clear();
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.Acquire(999), 0);
}
