#include "Engine/Physics/CellBucket.h"
#include "Engine/Physics/FlatBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "Engine/Physics/Geometry.h"

using namespace Engine;

namespace {

// A zero direction component's inverse, as the world's casts give it.
constexpr float Huge = 1e30f;

BoxRay RayOf(Vec3 origin, Vec3 direction, float maxDistance) {
  return {origin,
          {direction.x != 0 ? 1 / direction.x : Huge, direction.y != 0 ? 1 / direction.y : Huge,
           direction.z != 0 ? 1 / direction.z : Huge},
          maxDistance};
}

struct Box {
  Vec3 lo, hi;
};

CellGroup GroupOf(const std::vector<Box>& boxes) {
  CellGroup g{};
  for (std::size_t i = 0; i < boxes.size(); ++i) g.Set(static_cast<int>(i), boxes[i].lo, boxes[i].hi, 100 + i);
  return g;
}

TEST(CellBucket, SideBySideBoxTestsAgreeWithOneByOneOnAwkwardCases) {
  // Each case: one ray, up to four boxes, and the lanes it must cross. Axis-parallel rays
  // take the huge inverse, so their slab products must stay free of NaN.
  const Box unit{{-1, -1, -1}, {1, 1, 1}};
  const Box point{{2, 0, 0}, {2, 0, 0}};     // zero size, on the x axis
  const Box flat{{4, -1, -1}, {4, 1, 1}};    // zero thickness across x
  const Box behind{{-9, -1, -1}, {-7, 1, 1}};
  const Box far{{50, -1, -1}, {52, 1, 1}};   // beyond a 20 m ray
  struct Case {
    const char* name;
    Vec3 origin, direction;
    float length;
    std::vector<Box> boxes;
    unsigned expected;
  };
  const std::vector<Case> cases = {
      // A box of zero size on the ray's line only touches it, as a ray along a face does.
      {"along +x through the unit and the flat box", {-5, 0, 0}, {1, 0, 0}, 20, {unit, point, flat, behind}, 0b0101},
      {"along +x on the unit box's top face", {-5, 1, 0}, {1, 0, 0}, 20, {unit, flat}, 0b00},
      {"along +x, far out of reach", {-5, 0, 0}, {1, 0, 0}, 20, {far, unit}, 0b10},
      {"along -x sees only behind", {-5, 0, 0}, {-1, 0, 0}, 20, {unit, behind, far}, 0b010},
      {"parallel to x outside the slab", {-5, 3, 0}, {1, 0, 0}, 100, {unit, point, flat, far}, 0},
      {"parallel to x inside the slab", {-5, 0.5f, -0.5f}, {1, 0, 0}, 100, {unit, flat, far}, 0b111},
      {"starting inside", {0, 0, 0}, {0, 0, 1}, 0.5f, {unit}, 0b1},
      {"straight down onto a lid", {0, 5, 0}, {0, -1, 0}, 10, {unit, behind}, 0b01},
      {"straight down, too short", {0, 5, 0}, {0, -1, 0}, 3.9f, {unit}, 0},
      {"diagonal through two corners", {-3, -3, 0}, {0.70710678f, 0.70710678f, 0}, 10, {unit, far}, 0b01},
      {"zero length at the surface", {-1, 0, 0}, {1, 0, 0}, 0, {unit, point}, 0b01},
  };
  for (const Case& c : cases) {
    const CellGroup g = GroupOf(c.boxes);
    const BoxRay ray = RayOf(c.origin, c.direction, c.length);
    const int lanes = static_cast<int>(c.boxes.size());
    EXPECT_EQ(CrossedLanesOneByOne(g, lanes, ray), c.expected) << c.name;
    EXPECT_EQ(CrossedLanes(g, lanes, BoxRayLanes(ray)), c.expected) << c.name;
  }
}

TEST(CellBucket, SideBySideBoxTestsMatchAClipOfEachBoxOnRandomRays) {
  // Lanes past the count hold leftovers of earlier boxes: they must never be reported.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int round = 0; round < 2000; ++round) {
    std::vector<Box> boxes;
    const int lanes = 1 + round % 4;
    for (int i = 0; i < CellGroup::Lanes; ++i) {
      Vec3 c{u(rng) * 20, u(rng) * 5, u(rng) * 20};
      Vec3 h{std::fabs(u(rng)) * 4, std::fabs(u(rng)) * 2, std::fabs(u(rng)) * 4};
      boxes.push_back({c - h, c + h});
    }
    Vec3 o{u(rng) * 25, u(rng) * 6, u(rng) * 25};
    Vec3 d = Normalized(Vec3{u(rng), round % 5 == 0 ? 0.0f : u(rng) * 0.3f, round % 7 == 0 ? 0.0f : u(rng)});
    float length = round % 3 == 0 ? 2.0f : 60.0f;
    const BoxRay ray = RayOf(o, d, length);
    unsigned expected = 0;
    for (int i = 0; i < lanes; ++i) {
      float enter = 0, exit = 0;
      if (Geometry::ClipRayToBox(o, d, length, boxes[static_cast<std::size_t>(i)].lo,
                                 boxes[static_cast<std::size_t>(i)].hi, enter, exit))
        expected |= 1u << i;
    }
    const CellGroup g = GroupOf(boxes);
    ASSERT_EQ(CrossedLanesOneByOne(g, lanes, ray), expected) << "round " << round;
    ASSERT_EQ(CrossedLanes(g, lanes, BoxRayLanes(ray)), expected) << "round " << round;
  }
}

TEST(CellBucket, ListingsStayInStepThroughAddsAndRemovalsAcrossGroups) {
  // Against a plain list: removal moves the last listing into the hole, across group borders.
  std::mt19937 rng(8);
  CellBucket bucket;
  std::vector<std::uint32_t> model;
  std::uint32_t next = 0;
  for (int step = 0; step < 400; ++step) {
    // Phases of mostly adding and mostly removing, so the count crosses every group border
    // both ways.
    const bool adding = (step / 40) % 2 == 0;
    if (model.empty() || (adding ? rng() % 4 != 0 : rng() % 4 == 0)) {
      const float f = static_cast<float>(next);
      bucket.Add({f, -f, 0}, {f + 1, 1, 2 * f}, next);
      model.push_back(next++);
    } else {
      const std::uint32_t slot = model[rng() % model.size()];
      const std::uint32_t index = bucket.Find(slot);
      ASSERT_LT(index, bucket.count);
      bucket.RemoveAt(index);
      model.erase(std::find(model.begin(), model.end(), slot));
    }
    ASSERT_EQ(bucket.count, model.size());
    ASSERT_EQ(bucket.Groups(), static_cast<int>((model.size() + 3) / 4));
    ASSERT_EQ(bucket.more.size(), model.size() > 4 ? (model.size() - 1) / 4 : 0u);
    std::vector<std::uint32_t> listed;
    for (std::uint32_t i = 0; i < bucket.count; ++i) {
      const CellGroup& g = bucket.GroupOf(i);
      const int lane = static_cast<int>(i % CellGroup::Lanes);
      const std::uint32_t s = g.slot[lane];
      const float f = static_cast<float>(s);
      // Each listing keeps its own box.
      ASSERT_EQ(g.minX[lane], f);
      ASSERT_EQ(g.minY[lane], -f);
      ASSERT_EQ(g.maxZ[lane], 2 * f);
      listed.push_back(s);
    }
    std::vector<std::uint32_t> sortedModel = model;
    std::sort(listed.begin(), listed.end());
    std::sort(sortedModel.begin(), sortedModel.end());
    ASSERT_EQ(listed, sortedModel) << "step " << step;
    EXPECT_EQ(bucket.Find(next + 7), bucket.count);
  }
}

TEST(FlatBoxes, EveryGroupMatchesAClipOfEachBoxThroughGrowthMovesAndClears) {
  // The lane form the machine chose and the one-by-one form, against a clip of each box, on
  // slots that come, move into holes, lose their box and go, across group borders, with the
  // lanes ordered again now and then; slots without a box (cleared, dropped and grown again,
  // or padding) are never reported, every slot owns exactly one lane, and a group's box is
  // crossed wherever one of its lanes is.
  std::mt19937 rng(12);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  FlatBoxes flat;
  std::vector<std::optional<Box>> model;
  std::size_t largest = 0;
  int ordered = 0;
  auto randomBox = [&] {
    Vec3 c{u(rng) * 40, u(rng) * 5, u(rng) * 40};
    Vec3 h{std::fabs(u(rng)) * 4, std::fabs(u(rng)) * 2, std::fabs(u(rng)) * 4};
    return Box{c - h, c + h};
  };
  for (int step = 0; step < 500; ++step) {
    const int op = static_cast<int>(rng() % 6);
    if (op <= 2 || model.empty()) {
      model.emplace_back();
      flat.Resize(model.size());
      if (op != 2) {
        model.back() = randomBox();
        flat.Set(model.size() - 1, model.back()->lo, model.back()->hi);
      }
    } else if (op == 3) {
      const std::size_t s = rng() % model.size();
      model[s] = randomBox();
      flat.Set(s, model[s]->lo, model[s]->hi);
    } else if (op == 4) {
      const std::size_t s = rng() % model.size();
      model[s].reset();
      flat.Clear(s);
    } else {
      // The last slot into a hole, as the world removes a collider: its box is cleared first.
      const std::size_t s = rng() % model.size();
      flat.Clear(s);
      flat.Move(model.size() - 1, s);
      model[s] = model.back();
      model.pop_back();
      flat.Resize(model.size());
    }
    ASSERT_EQ(flat.Slots(), model.size());
    ASSERT_EQ(flat.Groups(), (model.size() + 15) / 16);
    largest = std::max(largest, model.size());
    // Every third step the casts come first after several changes, so ordering happens.
    if (step % 3 != 0) continue;
    const std::uint32_t before = model.empty() ? 0 : flat.SlotOf(0);
    flat.Prepare();
    if (!model.empty() && flat.SlotOf(0) != before) ++ordered;
    std::vector<int> owners(model.size(), 0);
    for (std::size_t lane = 0; lane < model.size(); ++lane) {
      ASSERT_LT(flat.SlotOf(lane), model.size()) << "step " << step;
      ++owners[flat.SlotOf(lane)];
    }
    ASSERT_EQ(std::count(owners.begin(), owners.end(), 1), static_cast<long>(model.size())) << "step " << step;
    for (int ray = 0; ray < 4; ++ray) {
      Vec3 o{u(rng) * 50, u(rng) * 6, u(rng) * 50};
      Vec3 d = Normalized(Vec3{u(rng), ray == 1 ? 0.0f : u(rng) * 0.3f, ray == 2 ? 0.0f : u(rng)});
      const float length = ray == 3 ? 3.0f : 120.0f;
      const BoxRay r = RayOf(o, d, length);
      for (std::size_t g = 0; g < flat.Groups(); ++g) {
        std::uint32_t expected = 0;
        for (std::size_t i = 0; i < FlatBoxes::GroupLanes; ++i) {
          const std::size_t lane = g * FlatBoxes::GroupLanes + i;
          if (lane >= model.size()) continue;
          const std::size_t s = flat.SlotOf(lane);
          float enter = 0, exit = 0;
          if (model[s] && Geometry::ClipRayToBox(o, d, length, model[s]->lo, model[s]->hi, enter, exit))
            expected |= 1u << i;
        }
        ASSERT_EQ(flat.CrossedLanesOneByOne(g, r), expected) << "step " << step << ", group " << g;
        ASSERT_EQ(flat.CrossedLanes(g, r), expected) << "step " << step << ", group " << g << ", "
                                                     << FlatBoxes::Width() << " lanes";
        if (expected != 0) {
          ASSERT_TRUE(flat.CrossedGroups(g / 16, r) & (1u << (g % 16))) << "step " << step << ", group " << g;
        }
      }
    }
  }
  EXPECT_GT(largest, 2 * FlatBoxes::BlockSlots) << "the slots span three blocks at their most";
  EXPECT_GT(ordered, 0) << "the lanes were ordered again along the way";
}

TEST(FlatBoxes, GroupsGrowTightAgainOnceTheirMembersTravelFar) {
  // 128 boxes of 1 m on a 16 x 8 grid 10 m apart. Moves alone (no slot comes or goes) first
  // nudge every box, which must not reorder, then deal the positions out anew, which spreads
  // each group over the field until the lanes are ordered again.
  constexpr std::size_t Count = 128;
  std::vector<Vec3> at(Count);
  for (std::size_t s = 0; s < Count; ++s)
    at[s] = {10.0f * static_cast<float>(s % 16), 0, 10.0f * static_cast<float>(s / 16)};
  FlatBoxes flat;
  flat.Resize(Count);
  auto place = [&] {
    for (std::size_t s = 0; s < Count; ++s) flat.Set(s, at[s] - Vec3::One() * 0.5f, at[s] + Vec3::One() * 0.5f);
  };
  // The groups' extents over the ground, added up, from the test's own positions.
  auto spread = [&] {
    float sum = 0;
    for (std::size_t g = 0; g < flat.Groups(); ++g) {
      float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
      for (std::size_t lane = g * FlatBoxes::GroupLanes; lane < (g + 1) * FlatBoxes::GroupLanes; ++lane) {
        const Vec3 c = at[flat.SlotOf(lane)];
        lo[0] = std::min(lo[0], c.x - 0.5f), hi[0] = std::max(hi[0], c.x + 0.5f);
        lo[1] = std::min(lo[1], c.z - 0.5f), hi[1] = std::max(hi[1], c.z + 0.5f);
      }
      sum += (hi[0] - lo[0]) + (hi[1] - lo[1]);
    }
    return sum;
  };
  auto lanesOrder = [&] {
    std::vector<std::uint32_t> order(Count);
    for (std::size_t lane = 0; lane < Count; ++lane) order[lane] = flat.SlotOf(lane);
    return order;
  };
  place();
  flat.Prepare();
  const float tight = spread();

  const std::vector<std::uint32_t> before = lanesOrder();
  for (Vec3& p : at) p.x += 3.0f;
  place();
  flat.Prepare();
  EXPECT_EQ(lanesOrder(), before) << "a nudge leaves the groups as tight: no new order";

  std::mt19937 rng(5);
  std::shuffle(at.begin(), at.end(), rng);
  place();
  const float loose = spread();
  ASSERT_GT(loose, 2 * tight) << "the deal must spread the groups for the test to mean anything";
  flat.Prepare();
  // The same positions as before, so the same order of them along the curve.
  EXPECT_FLOAT_EQ(spread(), tight) << "ordered again, the groups are as tight as at first";
  // Every box is still found where it now is, in its own lane alone.
  for (std::size_t s = 0; s < Count; s += 7) {
    const BoxRay r = RayOf(at[s] + Vec3{0, 5, 0}, {0, -1, 0}, 10);
    std::size_t found = 0, foundLane = 0;
    for (std::size_t g = 0; g < flat.Groups(); ++g)
      for (std::uint32_t m = flat.CrossedLanes(g, r); m != 0; m &= m - 1, ++found)
        foundLane = g * FlatBoxes::GroupLanes + static_cast<std::size_t>(__builtin_ctz(m));
    ASSERT_EQ(found, 1u) << "slot " << s;
    EXPECT_EQ(flat.SlotOf(foundLane), s);
  }
}

}  // namespace
