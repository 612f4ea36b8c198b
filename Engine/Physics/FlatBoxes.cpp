#include "Engine/Physics/FlatBoxes.h"

#include <algorithm>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && defined(__SSE2__)
#include <immintrin.h>
#define HARROWMARK_FLAT_X86 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define HARROWMARK_FLAT_WASM 1
#endif

namespace Engine {

namespace {

// Far beyond any origin a cast takes (the grid's reach is 1e6): every slab product of such a
// box is huge or infinite, never NaN, and its entry lies past any ray's end or behind it.
constexpr float Unreachable = 3e38f;

// Per axis the face a ray meets first and the one it leaves by: the minimum where its inverse
// direction is positive or zero (the huge inverse of a zero component is positive), else the
// maximum. The slab products of the two are then already in order, (lo - o) * inverse <=
// (hi - o) * inverse, as rounding keeps, so the lane tests need no min and max to sort them
// and their answers are those of the one-by-one test bit for bit.
struct Faces {
  const float *nearX, *nearY, *nearZ, *farX, *farY, *farZ;
  Faces(const std::vector<float> (&a)[6], const BoxRay& r) {
    const bool px = r.inverse.x >= 0.0f, py = r.inverse.y >= 0.0f, pz = r.inverse.z >= 0.0f;
    nearX = (px ? a[0] : a[3]).data(), farX = (px ? a[3] : a[0]).data();
    nearY = (py ? a[1] : a[4]).data(), farY = (py ? a[4] : a[1]).data();
    nearZ = (pz ? a[2] : a[5]).data(), farZ = (pz ? a[5] : a[2]).data();
  }
};

constexpr std::size_t Lanes16 = FlatBoxes::GroupLanes;

inline std::uint32_t OneByOne(const std::vector<float> (&a)[6], std::size_t first, const BoxRay& r) {
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < Lanes16; ++i) {
    const std::size_t s = first + i;
    float x1 = (a[0][s] - r.origin.x) * r.inverse.x, x2 = (a[3][s] - r.origin.x) * r.inverse.x;
    float y1 = (a[1][s] - r.origin.y) * r.inverse.y, y2 = (a[4][s] - r.origin.y) * r.inverse.y;
    float z1 = (a[2][s] - r.origin.z) * r.inverse.z, z2 = (a[5][s] - r.origin.z) * r.inverse.z;
    float enter = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
    float exit = std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::min(std::max(z1, z2), r.maxDistance));
    if (enter <= exit) mask |= 1u << i;
  }
  return mask;
}

#if defined(HARROWMARK_FLAT_X86)
// The same arithmetic as the cell buckets' lanes: with boxes and rays free of NaN the lane
// minimum and maximum agree with std::min and max.
inline std::uint32_t Sse2(const std::vector<float> (&a)[6], std::size_t first, const BoxRay& r) {
  const __m128 ox = _mm_set1_ps(r.origin.x), oy = _mm_set1_ps(r.origin.y), oz = _mm_set1_ps(r.origin.z);
  const __m128 ix = _mm_set1_ps(r.inverse.x), iy = _mm_set1_ps(r.inverse.y), iz = _mm_set1_ps(r.inverse.z);
  const __m128 zero = _mm_setzero_ps(), length = _mm_set1_ps(r.maxDistance);
  const Faces f(a, r);
  std::uint32_t mask = 0;
  for (std::size_t k = 0; k < Lanes16; k += 4) {
    const std::size_t s = first + k;
    __m128 x1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.nearX + s), ox), ix);
    __m128 x2 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.farX + s), ox), ix);
    __m128 y1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.nearY + s), oy), iy);
    __m128 y2 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.farY + s), oy), iy);
    __m128 z1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.nearZ + s), oz), iz);
    __m128 z2 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.farZ + s), oz), iz);
    __m128 enter = _mm_max_ps(_mm_max_ps(x1, y1), _mm_max_ps(z1, zero));
    __m128 exit = _mm_min_ps(_mm_min_ps(x2, y2), _mm_min_ps(z2, length));
    mask |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmple_ps(enter, exit))) << k;
  }
  return mask;
}

__attribute__((target("avx2"))) inline std::uint32_t Avx2(const std::vector<float> (&a)[6], std::size_t first,
                                                   const BoxRay& r) {
  const __m256 ox = _mm256_set1_ps(r.origin.x), oy = _mm256_set1_ps(r.origin.y), oz = _mm256_set1_ps(r.origin.z);
  const __m256 ix = _mm256_set1_ps(r.inverse.x), iy = _mm256_set1_ps(r.inverse.y), iz = _mm256_set1_ps(r.inverse.z);
  const __m256 zero = _mm256_setzero_ps(), length = _mm256_set1_ps(r.maxDistance);
  const Faces f(a, r);
  std::uint32_t mask = 0;
  for (std::size_t k = 0; k < Lanes16; k += 8) {
    const std::size_t s = first + k;
    __m256 x1 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.nearX + s), ox), ix);
    __m256 x2 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.farX + s), ox), ix);
    __m256 y1 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.nearY + s), oy), iy);
    __m256 y2 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.farY + s), oy), iy);
    __m256 z1 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.nearZ + s), oz), iz);
    __m256 z2 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.farZ + s), oz), iz);
    __m256 enter = _mm256_max_ps(_mm256_max_ps(x1, y1), _mm256_max_ps(z1, zero));
    __m256 exit = _mm256_min_ps(_mm256_min_ps(x2, y2), _mm256_min_ps(z2, length));
    mask |= static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(enter, exit, _CMP_LE_OQ))) << k;
  }
  return mask;
}

// GCC 12's own header warns of its placeholder for the masked-off lanes of min and max.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
__attribute__((target("avx512f"))) inline std::uint32_t Avx512(const std::vector<float> (&a)[6], std::size_t first,
                                                        const BoxRay& r) {
  const Faces f(a, r);
  const __m512 x1 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.nearX + first), _mm512_set1_ps(r.origin.x)),
                                  _mm512_set1_ps(r.inverse.x));
  const __m512 x2 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.farX + first), _mm512_set1_ps(r.origin.x)),
                                  _mm512_set1_ps(r.inverse.x));
  const __m512 y1 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.nearY + first), _mm512_set1_ps(r.origin.y)),
                                  _mm512_set1_ps(r.inverse.y));
  const __m512 y2 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.farY + first), _mm512_set1_ps(r.origin.y)),
                                  _mm512_set1_ps(r.inverse.y));
  const __m512 z1 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.nearZ + first), _mm512_set1_ps(r.origin.z)),
                                  _mm512_set1_ps(r.inverse.z));
  const __m512 z2 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.farZ + first), _mm512_set1_ps(r.origin.z)),
                                  _mm512_set1_ps(r.inverse.z));
  const __m512 enter = _mm512_max_ps(_mm512_max_ps(x1, y1), _mm512_max_ps(z1, _mm512_setzero_ps()));
  const __m512 exit = _mm512_min_ps(_mm512_min_ps(x2, y2), _mm512_min_ps(z2, _mm512_set1_ps(r.maxDistance)));
  return static_cast<std::uint32_t>(_mm512_cmp_ps_mask(enter, exit, _CMP_LE_OQ));
}
#pragma GCC diagnostic pop
#elif defined(HARROWMARK_FLAT_WASM)
inline std::uint32_t Simd128(const std::vector<float> (&a)[6], std::size_t first, const BoxRay& r) {
  const v128_t ox = wasm_f32x4_splat(r.origin.x), oy = wasm_f32x4_splat(r.origin.y), oz = wasm_f32x4_splat(r.origin.z);
  const v128_t ix = wasm_f32x4_splat(r.inverse.x), iy = wasm_f32x4_splat(r.inverse.y), iz = wasm_f32x4_splat(r.inverse.z);
  const v128_t zero = wasm_f32x4_splat(0.0f), length = wasm_f32x4_splat(r.maxDistance);
  const Faces f(a, r);
  // pmin and pmax are b < a ? b : a and a < b ? b : a, as std::min and std::max.
  std::uint32_t mask = 0;
  for (std::size_t k = 0; k < Lanes16; k += 4) {
    const std::size_t s = first + k;
    v128_t x1 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.nearX + s), ox), ix);
    v128_t x2 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.farX + s), ox), ix);
    v128_t y1 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.nearY + s), oy), iy);
    v128_t y2 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.farY + s), oy), iy);
    v128_t z1 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.nearZ + s), oz), iz);
    v128_t z2 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.farZ + s), oz), iz);
    v128_t enter = wasm_f32x4_pmax(wasm_f32x4_pmax(x1, y1), wasm_f32x4_pmax(z1, zero));
    v128_t exit = wasm_f32x4_pmin(wasm_f32x4_pmin(x2, y2), wasm_f32x4_pmin(z2, length));
    mask |= static_cast<std::uint32_t>(wasm_i32x4_bitmask(wasm_f32x4_le(enter, exit))) << k;
  }
  return mask;
}
#endif

// A chunk of 16 groups: their boxes, then the lanes of each group crossed, in one call.
#define HARROWMARK_FLAT_CHUNK(Name, Kernel, ...)                                                                   \
  __VA_ARGS__ std::uint32_t Name(const std::vector<float> (&groups)[6], const std::vector<float> (&lanes)[6],      \
                                 std::size_t k, const BoxRay& r, std::uint32_t* laneMasks) {                       \
    const std::uint32_t crossed = Kernel(groups, k * Lanes16, r);                                                  \
    for (std::uint32_t m = crossed; m != 0; m &= m - 1) {                                                          \
      const auto i = static_cast<std::size_t>(__builtin_ctz(m));                                                   \
      laneMasks[i] = Kernel(lanes, (k * Lanes16 + i) * Lanes16, r);                                                \
    }                                                                                                              \
    return crossed;                                                                                                \
  }
#if defined(HARROWMARK_FLAT_X86)
HARROWMARK_FLAT_CHUNK(ChunkSse2, Sse2)
HARROWMARK_FLAT_CHUNK(ChunkAvx2, Avx2, __attribute__((target("avx2"))))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
HARROWMARK_FLAT_CHUNK(ChunkAvx512, Avx512, __attribute__((target("avx512f"))))
#pragma GCC diagnostic pop
#elif defined(HARROWMARK_FLAT_WASM)
HARROWMARK_FLAT_CHUNK(ChunkSimd128, Simd128)
#else
HARROWMARK_FLAT_CHUNK(ChunkOneByOne, OneByOne)
#endif
#undef HARROWMARK_FLAT_CHUNK

struct Choice {
  FlatBoxes::Test test;
  FlatBoxes::ChunkTest chunk;
  int width;
};

Choice Choose() {
#if defined(HARROWMARK_FLAT_X86)
  // Chosen once at start: the build's baseline stays SSE2, so the program runs everywhere.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return {Avx512, ChunkAvx512, 16};
  if (__builtin_cpu_supports("avx2")) return {Avx2, ChunkAvx2, 8};
  return {Sse2, ChunkSse2, 4};
#elif defined(HARROWMARK_FLAT_WASM)
  return {Simd128, ChunkSimd128, 4};
#else
  return {OneByOne, ChunkOneByOne, 1};
#endif
}

const Choice& Chosen() {
  static const Choice choice = Choose();
  return choice;
}

std::size_t Padded(std::size_t count, std::size_t to) { return (count + to - 1) / to * to; }

// Morton order of a box's centre over the ground, 16 bits a coordinate.
std::uint32_t Spread(std::uint32_t v) {
  v &= 0xFFFFu;
  v = (v | (v << 8)) & 0x00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0Fu;
  v = (v | (v << 2)) & 0x33333333u;
  v = (v | (v << 1)) & 0x55555555u;
  return v;
}

}  // namespace

FlatBoxes::FlatBoxes() : test(Chosen().test), chunk(Chosen().chunk) {}

int FlatBoxes::Width() { return Chosen().width; }

void FlatBoxes::Reserve(std::size_t count) {
  const std::size_t padded = Padded(count, BlockSlots);
  for (auto& lane : lanes) lane.reserve(padded);
  const std::size_t paddedGroups = Padded(Padded(count, GroupLanes) / GroupLanes, GroupLanes);
  for (auto& group : groups) group.reserve(paddedGroups);
  groupStale.reserve(paddedGroups);
  slotOfLane.reserve(padded);
  laneOfSlot.reserve(padded);
  keys.reserve(padded);
  scratch.reserve(padded);
  scratchSlots.reserve(padded);
}

void FlatBoxes::SetLane(std::size_t lane, Vec3 lo, Vec3 hi) {
  lanes[0][lane] = lo.x, lanes[1][lane] = lo.y, lanes[2][lane] = lo.z;
  lanes[3][lane] = hi.x, lanes[4][lane] = hi.y, lanes[5][lane] = hi.z;
  MarkGroup(lane);
  anyStale = true;
}

void FlatBoxes::CopyLane(std::size_t from, std::size_t to) {
  for (auto& lane : lanes) lane[to] = lane[from];
  MarkGroup(to);
  anyStale = true;
}

void FlatBoxes::Resize(std::size_t count) {
  // A dropped slot's lane is filled from the last lane, so the lanes in use stay the first.
  while (slots > count) {
    const std::size_t last = --slots;
    const std::uint32_t hole = laneOfSlot[last];
    if (hole != last) {
      CopyLane(last, hole);
      const std::uint32_t owner = slotOfLane[last];
      slotOfLane[hole] = owner;
      laneOfSlot[owner] = hole;
    }
    SetLane(last, Vec3::One() * Unreachable, Vec3::One() * Unreachable);
    ++changesSinceOrder;
  }
  const std::size_t padded = Padded(count, BlockSlots);
  for (auto& lane : lanes) lane.resize(padded, Unreachable);
  slotOfLane.resize(padded, 0);
  laneOfSlot.resize(padded, 0);
  for (; slots < count; ++slots) {
    slotOfLane[slots] = static_cast<std::uint32_t>(slots);
    laneOfSlot[slots] = static_cast<std::uint32_t>(slots);
    ++changesSinceOrder;
  }
  const std::size_t paddedGroups = Padded(Padded(count, GroupLanes) / GroupLanes, GroupLanes);
  for (auto& group : groups) group.resize(paddedGroups, Unreachable);
  groupStale.resize(paddedGroups, 0);
  // Groups left without lanes hold no box.
  for (std::size_t g = Groups(); g < paddedGroups; ++g) {
    for (auto& group : groups) group[g] = Unreachable;
    groupStale[g] = 0;
  }
}

void FlatBoxes::Set(std::size_t slot, Vec3 lo, Vec3 hi) { SetLane(laneOfSlot[slot], lo, hi); }

void FlatBoxes::Clear(std::size_t slot) {
  SetLane(laneOfSlot[slot], Vec3::One() * Unreachable, Vec3::One() * Unreachable);
}

void FlatBoxes::Move(std::size_t from, std::size_t to) {
  // `to` takes over `from`'s lane; `from`, about to be dropped, keeps `to`'s old one, cleared.
  const std::uint32_t fromLane = laneOfSlot[from], toLane = laneOfSlot[to];
  laneOfSlot[to] = fromLane;
  slotOfLane[fromLane] = static_cast<std::uint32_t>(to);
  laneOfSlot[from] = toLane;
  slotOfLane[toLane] = static_cast<std::uint32_t>(from);
  SetLane(toLane, Vec3::One() * Unreachable, Vec3::One() * Unreachable);
}

void FlatBoxes::RefreshGroup(std::size_t g) {
  // The box around the group's lanes that hold one; none where no lane does.
  float box[6] = {Unreachable, Unreachable, Unreachable, -Unreachable, -Unreachable, -Unreachable};
  bool any = false;
  for (std::size_t lane = g * GroupLanes, end = lane + GroupLanes; lane < end; ++lane) {
    if (lanes[0][lane] == Unreachable) continue;
    any = true;
    for (int a = 0; a < 3; ++a) {
      box[a] = std::min(box[a], lanes[a][lane]);
      box[a + 3] = std::max(box[a + 3], lanes[a + 3][lane]);
    }
  }
  for (int a = 0; a < 6; ++a) groups[a][g] = any ? box[a] : Unreachable;
  groupStale[g] = 0;
}

void FlatBoxes::Order() {
  // Lanes by the Morton order of their centres over the ground, those without a box last, so
  // each run of 16 holds neighbours.
  float lo[2] = {Unreachable, Unreachable}, hi[2] = {-Unreachable, -Unreachable};
  for (std::size_t lane = 0; lane < slots; ++lane) {
    if (lanes[0][lane] == Unreachable) continue;
    for (int a = 0; a < 2; ++a) {
      const float c = 0.5f * (lanes[a * 2][lane] + lanes[a * 2 + 3][lane]);
      lo[a] = std::min(lo[a], c), hi[a] = std::max(hi[a], c);
    }
  }
  keys.resize(slots);
  for (std::size_t lane = 0; lane < slots; ++lane) {
    std::uint64_t key = 0xFFFFFFFFu;
    if (lanes[0][lane] != Unreachable) {
      std::uint32_t q[2];
      for (int a = 0; a < 2; ++a) {
        const float c = 0.5f * (lanes[a * 2][lane] + lanes[a * 2 + 3][lane]);
        const float span = hi[a] - lo[a];
        q[a] = span > 0.0f ? static_cast<std::uint32_t>((c - lo[a]) / span * 65535.0f) : 0u;
      }
      key = Spread(q[0]) | (Spread(q[1]) << 1);
    }
    keys[lane] = (key << 32) | lane;
  }
  std::sort(keys.begin(), keys.end());
  scratch.resize(slots);
  for (auto& lane : lanes) {
    for (std::size_t i = 0; i < slots; ++i) scratch[i] = lane[keys[i] & 0xFFFFFFFFu];
    std::copy(scratch.begin(), scratch.end(), lane.begin());
  }
  scratchSlots.resize(slots);
  for (std::size_t i = 0; i < slots; ++i) scratchSlots[i] = slotOfLane[keys[i] & 0xFFFFFFFFu];
  for (std::size_t i = 0; i < slots; ++i) {
    slotOfLane[i] = scratchSlots[i];
    laneOfSlot[scratchSlots[i]] = static_cast<std::uint32_t>(i);
  }
  for (std::size_t g = 0; g < Groups(); ++g) groupStale[g] = 1;
  anyStale = true;
  changesSinceOrder = 0;
  spreadPending = true;
}

void FlatBoxes::RefreshStaleGroups() {
  for (std::size_t g = 0, n = Groups(); g < n; ++g)
    if (groupStale[g]) RefreshGroup(g);
  anyStale = false;
}

float FlatBoxes::GroundSpread() const {
  float sum = 0.0f;
  for (std::size_t g = 0, n = Groups(); g < n; ++g)
    if (groups[0][g] != Unreachable) sum += (groups[3][g] - groups[0][g]) + (groups[5][g] - groups[2][g]);
  return sum;
}

void FlatBoxes::Prepare() {
  if (changesSinceOrder > 0 && changesSinceOrder * 8 >= slots) Order();
  if (!anyStale) return;
  RefreshStaleGroups();
  // Colliders that travel far between comings and goings (enemies cross the field between
  // spawn and death) leave their groups' boxes wide: a long battle would slowly lose what the
  // groups save. An ordering costs a few microseconds, and only comes once the groups doubled.
  const float spread = GroundSpread();
  if (!spreadPending && spread > 2.0f * spreadAtOrder) {
    Order();
    RefreshStaleGroups();
    spreadAtOrder = GroundSpread();
  } else if (spreadPending) {
    spreadAtOrder = spread;
  }
  spreadPending = false;
}

std::uint32_t FlatBoxes::CrossedGroups(std::size_t k, const BoxRay& ray) const {
  return test(groups, k * GroupLanes, ray);
}

std::uint32_t FlatBoxes::CrossedLanesOneByOne(std::size_t g, const BoxRay& ray) const {
  return OneByOne(lanes, g * GroupLanes, ray);
}

}  // namespace Engine
