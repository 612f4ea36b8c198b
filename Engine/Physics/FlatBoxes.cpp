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
  Faces(const FlatBoxes& b, const BoxRay& r) {
    const bool px = r.inverse.x >= 0.0f, py = r.inverse.y >= 0.0f, pz = r.inverse.z >= 0.0f;
    nearX = px ? b.minX() : b.maxX(), farX = px ? b.maxX() : b.minX();
    nearY = py ? b.minY() : b.maxY(), farY = py ? b.maxY() : b.minY();
    nearZ = pz ? b.minZ() : b.maxZ(), farZ = pz ? b.maxZ() : b.minZ();
  }
};

std::uint64_t OneByOne(const FlatBoxes& b, std::size_t first, const BoxRay& r) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < FlatBoxes::BlockSlots; ++i) {
    const std::size_t s = first + i;
    float x1 = (b.minX()[s] - r.origin.x) * r.inverse.x, x2 = (b.maxX()[s] - r.origin.x) * r.inverse.x;
    float y1 = (b.minY()[s] - r.origin.y) * r.inverse.y, y2 = (b.maxY()[s] - r.origin.y) * r.inverse.y;
    float z1 = (b.minZ()[s] - r.origin.z) * r.inverse.z, z2 = (b.maxZ()[s] - r.origin.z) * r.inverse.z;
    float enter = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
    float exit = std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::min(std::max(z1, z2), r.maxDistance));
    if (enter <= exit) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

#if defined(HARROWMARK_FLAT_X86)
// The same arithmetic as the cell buckets' lanes, in the order the one-by-one test takes it:
// with boxes and rays free of NaN the lane minimum and maximum agree with std::min and max.
std::uint64_t Sse2(const FlatBoxes& b, std::size_t first, const BoxRay& r) {
  const __m128 ox = _mm_set1_ps(r.origin.x), oy = _mm_set1_ps(r.origin.y), oz = _mm_set1_ps(r.origin.z);
  const __m128 ix = _mm_set1_ps(r.inverse.x), iy = _mm_set1_ps(r.inverse.y), iz = _mm_set1_ps(r.inverse.z);
  const __m128 zero = _mm_setzero_ps(), length = _mm_set1_ps(r.maxDistance);
  const Faces f(b, r);
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < FlatBoxes::BlockSlots; k += 4) {
    const std::size_t s = first + k;
    __m128 x1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.nearX + s), ox), ix);
    __m128 x2 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.farX + s), ox), ix);
    __m128 y1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.nearY + s), oy), iy);
    __m128 y2 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.farY + s), oy), iy);
    __m128 z1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.nearZ + s), oz), iz);
    __m128 z2 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(f.farZ + s), oz), iz);
    __m128 enter = _mm_max_ps(_mm_max_ps(x1, y1), _mm_max_ps(z1, zero));
    __m128 exit = _mm_min_ps(_mm_min_ps(x2, y2), _mm_min_ps(z2, length));
    mask |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmple_ps(enter, exit))) << k;
  }
  return mask;
}

__attribute__((target("avx2"))) std::uint64_t Avx2(const FlatBoxes& b, std::size_t first, const BoxRay& r) {
  const __m256 ox = _mm256_set1_ps(r.origin.x), oy = _mm256_set1_ps(r.origin.y), oz = _mm256_set1_ps(r.origin.z);
  const __m256 ix = _mm256_set1_ps(r.inverse.x), iy = _mm256_set1_ps(r.inverse.y), iz = _mm256_set1_ps(r.inverse.z);
  const __m256 zero = _mm256_setzero_ps(), length = _mm256_set1_ps(r.maxDistance);
  const Faces f(b, r);
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < FlatBoxes::BlockSlots; k += 8) {
    const std::size_t s = first + k;
    __m256 x1 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.nearX + s), ox), ix);
    __m256 x2 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.farX + s), ox), ix);
    __m256 y1 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.nearY + s), oy), iy);
    __m256 y2 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.farY + s), oy), iy);
    __m256 z1 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.nearZ + s), oz), iz);
    __m256 z2 = _mm256_mul_ps(_mm256_sub_ps(_mm256_loadu_ps(f.farZ + s), oz), iz);
    __m256 enter = _mm256_max_ps(_mm256_max_ps(x1, y1), _mm256_max_ps(z1, zero));
    __m256 exit = _mm256_min_ps(_mm256_min_ps(x2, y2), _mm256_min_ps(z2, length));
    mask |= static_cast<std::uint64_t>(_mm256_movemask_ps(_mm256_cmp_ps(enter, exit, _CMP_LE_OQ))) << k;
  }
  return mask;
}

// GCC 12's own header warns of its placeholder for the masked-off lanes of min and max.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
__attribute__((target("avx512f"))) std::uint64_t Avx512(const FlatBoxes& b, std::size_t first, const BoxRay& r) {
  const __m512 ox = _mm512_set1_ps(r.origin.x), oy = _mm512_set1_ps(r.origin.y), oz = _mm512_set1_ps(r.origin.z);
  const __m512 ix = _mm512_set1_ps(r.inverse.x), iy = _mm512_set1_ps(r.inverse.y), iz = _mm512_set1_ps(r.inverse.z);
  const __m512 zero = _mm512_setzero_ps(), length = _mm512_set1_ps(r.maxDistance);
  const Faces f(b, r);
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < FlatBoxes::BlockSlots; k += 16) {
    const std::size_t s = first + k;
    __m512 x1 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.nearX + s), ox), ix);
    __m512 x2 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.farX + s), ox), ix);
    __m512 y1 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.nearY + s), oy), iy);
    __m512 y2 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.farY + s), oy), iy);
    __m512 z1 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.nearZ + s), oz), iz);
    __m512 z2 = _mm512_mul_ps(_mm512_sub_ps(_mm512_loadu_ps(f.farZ + s), oz), iz);
    __m512 enter = _mm512_max_ps(_mm512_max_ps(x1, y1), _mm512_max_ps(z1, zero));
    __m512 exit = _mm512_min_ps(_mm512_min_ps(x2, y2), _mm512_min_ps(z2, length));
    mask |= static_cast<std::uint64_t>(_mm512_cmp_ps_mask(enter, exit, _CMP_LE_OQ)) << k;
  }
  return mask;
}
#pragma GCC diagnostic pop
#elif defined(HARROWMARK_FLAT_WASM)
std::uint64_t Simd128(const FlatBoxes& b, std::size_t first, const BoxRay& r) {
  const v128_t ox = wasm_f32x4_splat(r.origin.x), oy = wasm_f32x4_splat(r.origin.y), oz = wasm_f32x4_splat(r.origin.z);
  const v128_t ix = wasm_f32x4_splat(r.inverse.x), iy = wasm_f32x4_splat(r.inverse.y), iz = wasm_f32x4_splat(r.inverse.z);
  const v128_t zero = wasm_f32x4_splat(0.0f), length = wasm_f32x4_splat(r.maxDistance);
  const Faces f(b, r);
  // pmin and pmax are b < a ? b : a and a < b ? b : a, as std::min and std::max.
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < FlatBoxes::BlockSlots; k += 4) {
    const std::size_t s = first + k;
    v128_t x1 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.nearX + s), ox), ix);
    v128_t x2 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.farX + s), ox), ix);
    v128_t y1 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.nearY + s), oy), iy);
    v128_t y2 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.farY + s), oy), iy);
    v128_t z1 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.nearZ + s), oz), iz);
    v128_t z2 = wasm_f32x4_mul(wasm_f32x4_sub(wasm_v128_load(f.farZ + s), oz), iz);
    v128_t enter = wasm_f32x4_pmax(wasm_f32x4_pmax(x1, y1), wasm_f32x4_pmax(z1, zero));
    v128_t exit = wasm_f32x4_pmin(wasm_f32x4_pmin(x2, y2), wasm_f32x4_pmin(z2, length));
    mask |= static_cast<std::uint64_t>(wasm_i32x4_bitmask(wasm_f32x4_le(enter, exit))) << k;
  }
  return mask;
}
#endif

struct Choice {
  FlatBoxes::Test test;
  int width;
};

Choice Choose() {
#if defined(HARROWMARK_FLAT_X86)
  // Chosen once at start: the build's baseline stays SSE2, so the program runs everywhere.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return {Avx512, 16};
  if (__builtin_cpu_supports("avx2")) return {Avx2, 8};
  return {Sse2, 4};
#elif defined(HARROWMARK_FLAT_WASM)
  return {Simd128, 4};
#else
  return {OneByOne, 1};
#endif
}

const Choice& Chosen() {
  static const Choice choice = Choose();
  return choice;
}

}  // namespace

FlatBoxes::FlatBoxes() : test(Chosen().test) {}

int FlatBoxes::Width() { return Chosen().width; }

void FlatBoxes::Reserve(std::size_t count) {
  const std::size_t padded = (count + BlockSlots - 1) / BlockSlots * BlockSlots;
  for (auto& lane : lanes) lane.reserve(padded);
}

void FlatBoxes::Resize(std::size_t count) {
  const std::size_t padded = (count + BlockSlots - 1) / BlockSlots * BlockSlots;
  // Slots dropped keep no box: a later growth must find them unreachable again.
  for (std::size_t s = count; s < slots; ++s) Clear(s);
  for (auto& lane : lanes) lane.resize(padded, Unreachable);
  slots = count;
}

void FlatBoxes::Set(std::size_t slot, Vec3 lo, Vec3 hi) {
  lanes[0][slot] = lo.x, lanes[1][slot] = lo.y, lanes[2][slot] = lo.z;
  lanes[3][slot] = hi.x, lanes[4][slot] = hi.y, lanes[5][slot] = hi.z;
}

void FlatBoxes::Clear(std::size_t slot) {
  for (auto& lane : lanes) lane[slot] = Unreachable;
}

void FlatBoxes::Move(std::size_t from, std::size_t to) {
  for (auto& lane : lanes) lane[to] = lane[from];
}

std::uint64_t FlatBoxes::CrossedOneByOne(std::size_t block, const BoxRay& ray) const {
  return OneByOne(*this, block * BlockSlots, ray);
}

}  // namespace Engine
