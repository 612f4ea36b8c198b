#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Math/Vec3.h"
#include "Engine/Physics/CellBucket.h"

namespace Engine {

// Every gridded collider's box by slot, lane by lane, for rays that would cross more cells
// than the boxes fill blocks: one pass over all boxes, as wide as the processor tests them,
// costs less than a long walk over cells. Slots without a box hold one that no ray reaches.
class FlatBoxes {
 public:
  // Slots per block of the test; the arrays are kept a whole number of blocks long.
  static constexpr std::size_t BlockSlots = 64;

  FlatBoxes();
  void Reserve(std::size_t slots);
  // Slots past the old count hold the unreachable box.
  void Resize(std::size_t slots);
  void Set(std::size_t slot, Vec3 lo, Vec3 hi);
  void Clear(std::size_t slot);
  void Move(std::size_t from, std::size_t to);

  std::size_t Slots() const { return slots; }
  std::size_t Blocks() const { return (slots + BlockSlots - 1) / BlockSlots; }
  // The slots of block `block` whose box the ray crosses within its length: bit i for slot
  // block * 64 + i. The ray's origin must be well inside the grid's reach (|x| < 1e6), and
  // its inverse direction as the box tests take it (huge and finite for a zero component).
  std::uint64_t Crossed(std::size_t block, const BoxRay& ray) const { return test(*this, block * BlockSlots, ray); }
  // The same one box at a time: the reference the lane forms must agree with.
  std::uint64_t CrossedOneByOne(std::size_t block, const BoxRay& ray) const;
  // Lanes the test in use takes at once (16, 8, 4 or 1): a block costs about 64 / Width()
  // box tests' time.
  static int Width();

  const float* minX() const { return lanes[0].data(); }
  const float* minY() const { return lanes[1].data(); }
  const float* minZ() const { return lanes[2].data(); }
  const float* maxX() const { return lanes[3].data(); }
  const float* maxY() const { return lanes[4].data(); }
  const float* maxZ() const { return lanes[5].data(); }

  using Test = std::uint64_t (*)(const FlatBoxes&, std::size_t first, const BoxRay&);

 private:
  std::vector<float> lanes[6];
  std::size_t slots = 0;
  Test test;
};

}  // namespace Engine
