#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Math/Vec3.h"
#include "Engine/Physics/CellBucket.h"

namespace Engine {

// Every gridded collider's box, lane by lane, for rays that would cross more cells than the
// boxes fill blocks: one pass over the boxes, as wide as the processor tests them, costs less
// than a long walk over cells. The lanes are kept in groups of 16 along a curve over the
// ground, each group with one box around its members, so a ray tests the group boxes first
// and only the lanes of the groups it crosses. Slots without a box hold one no ray reaches.
class FlatBoxes {
 public:
  // Lanes per group, and slots per block of the cost estimate the world makes.
  static constexpr std::size_t GroupLanes = 16;
  static constexpr std::size_t BlockSlots = 64;

  FlatBoxes();
  void Reserve(std::size_t slots);
  // Slots past the old count hold the unreachable box; dropped slots give their lanes up.
  void Resize(std::size_t slots);
  void Set(std::size_t slot, Vec3 lo, Vec3 hi);
  void Clear(std::size_t slot);
  // Slot `from` takes the name `to`, whose box was cleared, as the world fills a hole.
  void Move(std::size_t from, std::size_t to);

  std::size_t Slots() const { return slots; }
  std::size_t Blocks() const { return (slots + BlockSlots - 1) / BlockSlots; }
  std::size_t Groups() const { return (slots + GroupLanes - 1) / GroupLanes; }
  // Before the tests below: brings the group boxes up to date, and orders the lanes along the
  // curve again once slots came or went by an eighth since the last time, or once moves have
  // spread the groups' members so far that the groups' extents over the ground add up to twice
  // what they did after it (no allocation once the slots have been reserved).
  void Prepare();
  // The groups 16 k .. 16 k + 15 whose box the ray crosses within its length: bit i for
  // group 16 k + i. The ray's origin must be well inside the grid's reach (|x| < 1e6), and its
  // inverse direction as the box tests take it (huge and finite for a zero component).
  std::uint32_t CrossedGroups(std::size_t k, const BoxRay& ray) const;
  // The lanes of group g whose box the ray crosses: bit i for lane 16 g + i.
  std::uint32_t CrossedLanes(std::size_t g, const BoxRay& ray) const {
    return test(lanes, g * GroupLanes, ray);
  }
  // CrossedGroups(k), and for each group 16 k + i it reports, CrossedLanes into laneMasks[i]
  // (the others left as they were): one call for a chunk of 16 groups.
  std::uint32_t CrossedInChunk(std::size_t k, const BoxRay& ray, std::uint32_t* laneMasks) const {
    return chunk(groups, lanes, k, ray, laneMasks);
  }
  // The same one box at a time: the reference the lane forms must agree with.
  std::uint32_t CrossedLanesOneByOne(std::size_t g, const BoxRay& ray) const;
  std::uint32_t SlotOf(std::size_t lane) const { return slotOfLane[lane]; }
  // Lanes the test in use takes at once (16, 8, 4 or 1).
  static int Width();

  using Test = std::uint32_t (*)(const std::vector<float> (&arrays)[6], std::size_t first, const BoxRay&);
  using ChunkTest = std::uint32_t (*)(const std::vector<float> (&groups)[6], const std::vector<float> (&lanes)[6],
                                      std::size_t k, const BoxRay&, std::uint32_t* laneMasks);

 private:
  void SetLane(std::size_t lane, Vec3 lo, Vec3 hi);
  void CopyLane(std::size_t from, std::size_t to);
  void MarkGroup(std::size_t lane) { groupStale[lane / GroupLanes] = 1; }
  void RefreshGroup(std::size_t g);
  void RefreshStaleGroups();
  float GroundSpread() const;
  void Order();

  // minX, minY, minZ, maxX, maxY, maxZ by lane, a whole number of blocks long.
  std::vector<float> lanes[6];
  std::vector<std::uint32_t> slotOfLane;
  std::vector<std::uint32_t> laneOfSlot;
  // The groups' boxes in the same form, a whole number of 16 groups long.
  std::vector<float> groups[6];
  std::vector<std::uint8_t> groupStale;
  bool anyStale = false;
  std::size_t changesSinceOrder = 0;
  // GroundSpread() as the last ordering left it, and whether it is still to be taken.
  float spreadAtOrder = 0.0f;
  bool spreadPending = false;
  // Room for ordering the lanes: their keys, and a copy of one array at a time.
  std::vector<std::uint64_t> keys;
  std::vector<float> scratch;
  std::vector<std::uint32_t> scratchSlots;
  std::size_t slots = 0;
  Test test;
  ChunkTest chunk;
};

}  // namespace Engine
