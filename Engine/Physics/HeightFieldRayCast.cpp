#include "Engine/Physics/HeightFieldRayCast.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "Engine/Physics/GridWalk.h"
#include "Engine/Physics/Lanes.h"
#include "Engine/Terrain/HeightField.h"

#if defined(HARROWMARK_LANES) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define HARROWMARK_WIDE_LANES 1
#endif

// The levels of the descent are written apart but run as one routine: inlined, so that the
// ray's values stay in registers and the wide form is built for the wide lanes throughout.
#define HARROWMARK_ALWAYS_INLINE __attribute__((always_inline))

namespace Engine {

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();
// Height slack of the block and cell culling, so that grazing rays are not culled early.
constexpr float HeightSlack = 1e-3f;
// A zero direction component gets a huge finite inverse: 0 * inverse stays 0, free of NaN.
constexpr float HugeInverse = 1e30f;

inline HARROWMARK_ALWAYS_INLINE bool RayHeightsMiss(float oy, float dy, float tIn, float tOut, float lo, float hi) {
  float y0 = oy + dy * tIn;
  float y1 = oy + dy * tOut;
  return std::max(y0, y1) < lo - HeightSlack || std::min(y0, y1) > hi + HeightSlack;
}

#if defined(HARROWMARK_LANES)
// A ray's part in the side-by-side tests of a 4 x 4 square of cells or tiles of edge `size`,
// in the square's own space (its corner at 0, 0): the segment [tIn, tOut] of it.
struct SquareRay {
  float ox, oy, oz;
  Vec3 inverse;
  float size, tIn, tOut;
};

// The lanes (i = 4 z + x) of the square whose part of the segment lies within the lane's
// heights lo..hi (with twice the culling's slack, so the exact check after has the last
// word), and each lane's part, enter..exit. Borders are index times size, as the walk
// computes them, so the parts are the walk's.
inline HARROWMARK_ALWAYS_INLINE unsigned CrossedSquare(const float* lo, const float* hi, const SquareRay& r, float* enter,
                                                        float* exit) {
  using namespace Lanes;
  const float s = r.size;
  const F ix = Splat(r.inverse.x), iy = Splat(r.inverse.y);
  const F vox = Splat(r.ox), voy = Splat(r.oy);
  const F tx1 = Mul(Sub(Set(0.0f, s, 2 * s, 3 * s), vox), ix);
  const F tx2 = Mul(Sub(Set(s, 2 * s, 3 * s, 4 * s), vox), ix);
  const F xIn = Max(Min(tx1, tx2), Splat(r.tIn));
  const F xOut = Min(Max(tx1, tx2), Splat(r.tOut));
  const F slack = Splat(2.0f * HeightSlack);
  unsigned crossed = 0;
  for (int lz = 0; lz < 4; ++lz) {
    const F z1 = Mul(Sub(Splat(static_cast<float>(lz) * s), Splat(r.oz)), Splat(r.inverse.z));
    const F z2 = Mul(Sub(Splat(static_cast<float>(lz + 1) * s), Splat(r.oz)), Splat(r.inverse.z));
    const F in = Max(xIn, Min(z1, z2));
    const F out = Min(xOut, Max(z1, z2));
    const F y1 = Mul(Sub(Sub(Load(lo + lz * 4), slack), voy), iy);
    const F y2 = Mul(Sub(Add(Load(hi + lz * 4), slack), voy), iy);
    Store(enter + lz * 4, in);
    Store(exit + lz * 4, out);
    crossed |= LessEqual(Max(in, Min(y1, y2)), Min(out, Max(y1, y2))) << (lz * 4);
  }
  return crossed;
}

#if defined(HARROWMARK_WIDE_LANES)
// The same 16 lanes at once, where the processor has them; the same operations lane by lane,
// so the same answers bit for bit. GCC 12's own header warns of its placeholder for the
// masked-off lanes of min and max.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
__attribute__((target("avx512f"))) unsigned CrossedSquareWide(const float* lo, const float* hi, const SquareRay& r,
                                                               float* enter, float* exit) {
  const __m512 s = _mm512_set1_ps(r.size);
  const __m512 col = _mm512_setr_ps(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3);
  const __m512 row = _mm512_setr_ps(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  const __m512 one = _mm512_set1_ps(1.0f);
  const __m512 ix = _mm512_set1_ps(r.inverse.x), iy = _mm512_set1_ps(r.inverse.y), iz = _mm512_set1_ps(r.inverse.z);
  const __m512 vox = _mm512_set1_ps(r.ox), voy = _mm512_set1_ps(r.oy), voz = _mm512_set1_ps(r.oz);
  const __m512 tx1 = _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(col, s), vox), ix);
  const __m512 tx2 = _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(_mm512_add_ps(col, one), s), vox), ix);
  const __m512 tz1 = _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(row, s), voz), iz);
  const __m512 tz2 = _mm512_mul_ps(_mm512_sub_ps(_mm512_mul_ps(_mm512_add_ps(row, one), s), voz), iz);
  const __m512 xIn = _mm512_max_ps(_mm512_min_ps(tx1, tx2), _mm512_set1_ps(r.tIn));
  const __m512 xOut = _mm512_min_ps(_mm512_max_ps(tx1, tx2), _mm512_set1_ps(r.tOut));
  const __m512 in = _mm512_max_ps(xIn, _mm512_min_ps(tz1, tz2));
  const __m512 out = _mm512_min_ps(xOut, _mm512_max_ps(tz1, tz2));
  const __m512 slack = _mm512_set1_ps(2.0f * HeightSlack);
  const __m512 y1 = _mm512_mul_ps(_mm512_sub_ps(_mm512_sub_ps(_mm512_loadu_ps(lo), slack), voy), iy);
  const __m512 y2 = _mm512_mul_ps(_mm512_sub_ps(_mm512_add_ps(_mm512_loadu_ps(hi), slack), voy), iy);
  _mm512_storeu_ps(enter, in);
  _mm512_storeu_ps(exit, out);
  return _mm512_cmp_ps_mask(_mm512_max_ps(in, _mm512_min_ps(y1, y2)), _mm512_min_ps(out, _mm512_max_ps(y1, y2)),
                            _CMP_LE_OQ);
}
#pragma GCC diagnostic pop
// Chosen once at start: the build's baseline stays SSE2, so the program runs everywhere.
const bool HasWideLanes = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0;
}();
#else
// Named by the wide instantiation of the descent, which only x86 builds make.
[[maybe_unused]] unsigned CrossedSquareWide(const float* lo, const float* hi, const SquareRay& r, float* enter,
                                            float* exit) {
  return CrossedSquare(lo, hi, r, enter, exit);
}
#endif
#endif

// The bits of `crossed`, lane i = 4 z + x of a 4 x 4 square, moved to i ^ flip: counted from
// the lowest, they are then in the order the ray enters their squares. A ray meets a square's
// rows one after another in the direction it goes along z, and a row's squares in its direction
// along x, so no sort is needed (flip: 3 where it goes towards -x, 12 towards -z).
[[maybe_unused]] inline HARROWMARK_ALWAYS_INLINE unsigned EntryOrder(unsigned crossed, unsigned flip) {
  unsigned m = crossed;
  unsigned x = ((m & 0x5555u) << 1) | ((m >> 1) & 0x5555u);
  x = ((x & 0x3333u) << 2) | ((x >> 2) & 0x3333u);
  m = (flip & 3u) != 0 ? x : m;
  const unsigned z = ((m & 0x000Fu) << 12) | ((m & 0x00F0u) << 4) | ((m >> 4) & 0x00F0u) | ((m >> 12) & 0x000Fu);
  return (flip & 12u) != 0 ? z : m;
}

#if defined(HARROWMARK_LANES)
// The squares of a 4 x 4 whose heights `lo..hi` the ray's segment [tIn, tOut] meets, each
// handed to `enter(i, tIn, tOut)` with its part of the segment, in the order the ray enters
// them, until one says it was struck. `ox`, `oz`: the ray's origin from the square's corner.
template <bool Wide, class Enter>
inline HARROWMARK_ALWAYS_INLINE bool EnterSquares(const float* lo, const float* hi, unsigned valid, Vec3 o, Vec3 inverse,
                                                  unsigned flip, float ox, float oz, float size, float tIn, float tOut,
                                                  Enter&& enterSquare) {
  alignas(16) float enter[16];
  alignas(16) float exit[16];
  const SquareRay ray{ox, o.y, oz, inverse, size, tIn, tOut};
  unsigned crossed;
  if constexpr (Wide)
    crossed = CrossedSquareWide(lo, hi, ray, enter, exit) & valid;
  else
    crossed = CrossedSquare(lo, hi, ray, enter, exit) & valid;
  for (unsigned m = EntryOrder(crossed, flip); m != 0; m &= m - 1) {
    const int i = std::countr_zero(m) ^ static_cast<int>(flip);
    if (enterSquare(i, enter[i], exit[i])) return true;
  }
  return false;
}

#endif

}  // namespace

void HeightFieldRayCast::Build(const HeightField& field) {
  heights = field.Heights().data();
  cellsX = field.CellsX();
  cellsZ = field.CellsZ();
  stride = cellsX + 1;
  cellSize = field.CellSize();
  inverseCellSize = 1.0f / cellSize;
  origin = field.Origin();
  minHeight = field.MinHeight();
  maxHeight = field.MaxHeight();
  blockRanges.clear();
  tileRanges.clear();
  blockTiles.clear();
  regionRanges.clear();
  regionBlocks.clear();
  blocksX = blocksZ = tilesX = tilesZ = regionsX = regionsZ = 0;
  if (field.Empty()) return;
  auto ranges = [&](int cells, int& countX, int& countZ, std::vector<HeightRange>& out) {
    countX = (cellsX + cells - 1) / cells;
    countZ = (cellsZ + cells - 1) / cells;
    out.assign(static_cast<std::size_t>(countX) * static_cast<std::size_t>(countZ), {Infinity, -Infinity});
    for (int z = 0; z <= cellsZ; ++z) {
      for (int x = 0; x <= cellsX; ++x) {
        float h = At(x, z);
        // A corner sample belongs to every block whose cells it bounds.
        int bx0 = std::max(0, (x - 1) / cells);
        int bx1 = std::min(countX - 1, x / cells);
        int bz0 = std::max(0, (z - 1) / cells);
        int bz1 = std::min(countZ - 1, z / cells);
        for (int bz = bz0; bz <= bz1; ++bz) {
          for (int bx = bx0; bx <= bx1; ++bx) {
            HeightRange& r = out[static_cast<std::size_t>(bz) * static_cast<std::size_t>(countX) + bx];
            r.min = std::min(r.min, h);
            r.max = std::max(r.max, h);
          }
        }
      }
    }
  };
  ranges(BlockCells, blocksX, blocksZ, blockRanges);
  ranges(TileCells, tilesX, tilesZ, tileRanges);
#if defined(HARROWMARK_LANES)
  ranges(RegionCells, regionsX, regionsZ, regionRanges);
  // Each parent's 4 x 4 children's ranges row by row; children past the border are not valid.
  auto squares = [](int parentsX, int parentsZ, const std::vector<HeightRange>& children, int childrenX, int childrenZ,
                    std::vector<SquareRanges>& out) {
    constexpr int Side = SquareRanges::Side;
    out.assign(static_cast<std::size_t>(parentsX) * static_cast<std::size_t>(parentsZ), {});
    for (int pz = 0; pz < parentsZ; ++pz)
      for (int px = 0; px < parentsX; ++px) {
        SquareRanges& b = out[static_cast<std::size_t>(pz) * static_cast<std::size_t>(parentsX) + px];
        for (int lz = 0; lz < Side; ++lz)
          for (int lx = 0; lx < Side; ++lx) {
            const int x = px * Side + lx, z = pz * Side + lz, i = lz * Side + lx;
            const bool inside = x < childrenX && z < childrenZ;
            const HeightRange r = inside
                                      ? children[static_cast<std::size_t>(z) * static_cast<std::size_t>(childrenX) + x]
                                      : HeightRange{0, 0};
            b.min[i] = r.min;
            b.max[i] = r.max;
            if (inside) b.valid |= 1u << i;
          }
      }
  };
  squares(blocksX, blocksZ, tileRanges, tilesX, tilesZ, blockTiles);
  squares(regionsX, regionsZ, blockRanges, blocksX, blocksZ, regionBlocks);
#endif
}

bool HeightFieldRayCast::RayCast(Vec3 rayOrigin, Vec3 direction, float maxDistance, Geometry::SurfaceHit& hit) const {
  const Vec3 inverse{direction.x != 0.0f ? 1.0f / direction.x : HugeInverse,
                     direction.y != 0.0f ? 1.0f / direction.y : HugeInverse,
                     direction.z != 0.0f ? 1.0f / direction.z : HugeInverse};
  return RayCast(rayOrigin, direction, inverse, maxDistance, hit);
}

// Out of line, built for the baseline processor wherever it is called from: a form built for
// wider lanes would fuse its multiplies and adds, and its crossings would differ in the last
// bit from the other targets' and from the walk's.
__attribute__((noinline)) bool HeightFieldRayCast::RayCastCell(int x, int z, Vec3 o, Vec3 d, float maxDistance,
                                                               Geometry::SurfaceHit& hit) const {
  // In cell units: u along x, v along z, both 0..1 over the cell. Each triangle is the plane
  // y = h(u, v); the ray's height above it is linear in t, so the crossing is one division.
  float inv = inverseCellSize;
  float u0 = (o.x - static_cast<float>(x) * cellSize) * inv;
  float v0 = (o.z - static_cast<float>(z) * cellSize) * inv;
  float du = d.x * inv;
  float dv = d.z * inv;
  float h00 = At(x, z), h10 = At(x + 1, z), h01 = At(x, z + 1), h11 = At(x + 1, z + 1);

  bool found = false;
  float best = maxDistance;
  Vec3 normal;
  // Lower triangle (u + v <= 1), anchored at (0, 0).
  {
    float sx = h10 - h00;
    float sz = h01 - h00;
    float above = o.y - (h00 + sx * u0 + sz * v0);
    float rate = d.y - sx * du - sz * dv;
    if (rate < 0.0f && above >= 0.0f) {
      float t = -above / rate;
      float u = u0 + du * t;
      float v = v0 + dv * t;
      if (t <= best && u >= -EdgeSlack && v >= -EdgeSlack && u + v <= 1.0f + EdgeSlack) {
        best = t;
        normal = {-sx, cellSize, -sz};
        found = true;
      }
    }
  }
  // Upper triangle (u + v >= 1), anchored at (1, 1).
  {
    float px = h01 - h11;
    float pz = h10 - h11;
    float above = o.y - (h11 + px * (1.0f - u0) + pz * (1.0f - v0));
    float rate = d.y + px * du + pz * dv;
    if (rate < 0.0f && above >= 0.0f) {
      float t = -above / rate;
      float u = u0 + du * t;
      float v = v0 + dv * t;
      if (t <= best && u <= 1.0f + EdgeSlack && v <= 1.0f + EdgeSlack && u + v >= 1.0f - EdgeSlack) {
        best = t;
        normal = {px, cellSize, pz};
        found = true;
      }
    }
  }
  if (found) hit = {best, normal};
  return found;
}

#if defined(HARROWMARK_LANES)

template <bool Wide>
inline HARROWMARK_ALWAYS_INLINE bool HeightFieldRayCast::CastRegion(int regionX, int regionZ, const Cast& c, float tIn,
                                                                    float tOut, Geometry::SurfaceHit& hit) const {
  constexpr int Side = SquareRanges::Side;
  const int firstX = regionX * Side;
  const int firstZ = regionZ * Side;
  const float blockSize = cellSize * static_cast<float>(BlockCells);
  const SquareRanges& blocks =
      regionBlocks[static_cast<std::size_t>(regionZ) * static_cast<std::size_t>(regionsX) + regionX];
  return EnterSquares<Wide>(blocks.min, blocks.max, blocks.valid, c.o, c.inverse, c.flip,
                      c.o.x - static_cast<float>(firstX) * blockSize, c.o.z - static_cast<float>(firstZ) * blockSize,
                      blockSize, tIn, tOut, [&](int i, float blockIn, float blockOut) HARROWMARK_ALWAYS_INLINE {
                        return CastBlock<Wide>(firstX + i % Side, firstZ + i / Side, c, blockIn, blockOut, hit);
                      });
}
#endif

template <bool Wide>
inline HARROWMARK_ALWAYS_INLINE bool HeightFieldRayCast::CastBlock(int blockX, int blockZ, const Cast& c, float tIn,
                                                                   float tOut, Geometry::SurfaceHit& hit) const {
  constexpr int Side = BlockCells / TileCells;
  const int firstX = blockX * Side;
  const int firstZ = blockZ * Side;
  const float tileSize = cellSize * static_cast<float>(TileCells);
  const float ox = c.o.x - static_cast<float>(firstX) * tileSize;
  const float oz = c.o.z - static_cast<float>(firstZ) * tileSize;
#if defined(HARROWMARK_LANES)
  // The block's 16 tiles tested against the ray side by side (all at once where the
  // processor has 16 lanes, a row of four at a time elsewhere) in place of a walk over them:
  // each lane the ray's segment in [tIn, tOut] crosses in x and z within the tile's heights,
  // with twice the culling's slack, so no tile the walk would search is left out.
  const SquareRanges& tiles = blockTiles[static_cast<std::size_t>(blockZ) * static_cast<std::size_t>(blocksX) + blockX];
  return EnterSquares<Wide>(tiles.min, tiles.max, tiles.valid, c.o, c.inverse, c.flip, ox, oz, tileSize, tIn, tOut,
                      [&](int i, float tileIn, float tileOut) HARROWMARK_ALWAYS_INLINE {
                        return CastTile<Wide>(firstX + i % Side, firstZ + i / Side, c, tileIn, tileOut, hit);
                      });
#else
  // Without the lanes, a walk over the tiles: one at a time, the side-by-side test loses.
  const int nx = std::min(Side, tilesX - firstX);
  const int nz = std::min(Side, tilesZ - firstZ);
  return WalkGrid(ox, oz, c.d.x, c.d.z, c.invDx, c.invDz, tIn, tOut, tileSize,
                  inverseCellSize / static_cast<float>(TileCells), nx, nz,
                  [&](int lx, int lz, float tileIn, float tileOut) HARROWMARK_ALWAYS_INLINE {
                    const int x = firstX + lx;
                    const int z = firstZ + lz;
                    const HeightRange& r = tileRanges[static_cast<std::size_t>(z) * static_cast<std::size_t>(tilesX) + x];
                    if (RayHeightsMiss(c.o.y, c.d.y, tileIn, tileOut, r.min, r.max)) return false;
                    return CastTile<Wide>(x, z, c, tileIn, tileOut, hit);
                  });
#endif
}

template <bool Wide>
inline HARROWMARK_ALWAYS_INLINE bool HeightFieldRayCast::CastTile(int tileX, int tileZ, const Cast& c, float tIn,
                                                                  float tOut, Geometry::SurfaceHit& hit) const {
  const int firstX = tileX * TileCells;
  const int firstZ = tileZ * TileCells;
  const float offsetX = static_cast<float>(firstX) * cellSize;
  const float offsetZ = static_cast<float>(firstZ) * cellSize;
  const int nx = std::min(TileCells, cellsX - firstX);
  const int nz = std::min(TileCells, cellsZ - firstZ);
#if defined(HARROWMARK_LANES)
  if (nx == TileCells && nz == TileCells) {
    // The tile's 16 cells tested side by side, as the block's tiles are, each with the height
    // range of its four corners. Border tiles, short of a row, keep the walk.
    constexpr int Side = TileCells;
    alignas(16) float lows[Side * Side];
    alignas(16) float highs[Side * Side];
    {
      // min(min(h00, h10), min(h01, h11)) and the same for max, as the walk takes them: a
      // row of cells from two rows of five samples.
      const float* row = heights + static_cast<std::ptrdiff_t>(firstZ) * stride + firstX;
      Lanes::F a = Lanes::LoadUnaligned(row), a1 = Lanes::LoadUnaligned(row + 1);
      for (int lz = 0; lz < Side; ++lz) {
        row += stride;
        const Lanes::F b = Lanes::LoadUnaligned(row), b1 = Lanes::LoadUnaligned(row + 1);
        Lanes::Store(lows + lz * Side, Lanes::Min(Lanes::Min(a, a1), Lanes::Min(b, b1)));
        Lanes::Store(highs + lz * Side, Lanes::Max(Lanes::Max(a, a1), Lanes::Max(b, b1)));
        a = b, a1 = b1;
      }
    }
    return EnterSquares<Wide>(lows, highs, 0xFFFFu, c.o, c.inverse, c.flip, c.o.x - offsetX, c.o.z - offsetZ, cellSize,
                              tIn, tOut, [&](int i, float, float) HARROWMARK_ALWAYS_INLINE {
                          return RayCastCell(firstX + i % Side, firstZ + i / Side, c.o, c.d, c.maxDistance, hit);
                        });
  }
#endif
  return WalkGrid(c.o.x - offsetX, c.o.z - offsetZ, c.d.x, c.d.z, c.invDx, c.invDz, tIn, tOut, cellSize,
                  inverseCellSize, nx, nz, [&](int lx, int lz, float cellIn, float cellOut) HARROWMARK_ALWAYS_INLINE {
                    const int x = firstX + lx;
                    const int z = firstZ + lz;
                    const float h00 = At(x, z), h10 = At(x + 1, z), h01 = At(x, z + 1), h11 = At(x + 1, z + 1);
                    const float lo = std::min(std::min(h00, h10), std::min(h01, h11));
                    const float hi = std::max(std::max(h00, h10), std::max(h01, h11));
                    if (RayHeightsMiss(c.o.y, c.d.y, cellIn, cellOut, lo, hi)) return false;
                    return RayCastCell(x, z, c.o, c.d, c.maxDistance, hit);
                  });
}

template <bool Wide>
inline HARROWMARK_ALWAYS_INLINE bool HeightFieldRayCast::CastClipped(const Cast& c, float t0, float t1,
                                                   Geometry::SurfaceHit& hit) const {
  auto missesRange = [&](const HeightRange& r, float tIn, float tOut) HARROWMARK_ALWAYS_INLINE {
    return RayHeightsMiss(c.o.y, c.d.y, tIn, tOut, r.min, r.max);
  };
  // Both ends in one block or region: no walk above it.
  const float x0 = c.o.x + c.d.x * t0, z0 = c.o.z + c.d.z * t0;
  const float x1e = c.o.x + c.d.x * t1, z1e = c.o.z + c.d.z * t1;
  const float inverseBlock = inverseCellSize / static_cast<float>(BlockCells);
  int bx0 = std::clamp(FloorToInt(x0 * inverseBlock), 0, blocksX - 1);
  int bz0 = std::clamp(FloorToInt(z0 * inverseBlock), 0, blocksZ - 1);
  if (bx0 == std::clamp(FloorToInt(x1e * inverseBlock), 0, blocksX - 1) &&
      bz0 == std::clamp(FloorToInt(z1e * inverseBlock), 0, blocksZ - 1)) {
    if (missesRange(blockRanges[static_cast<std::size_t>(bz0) * static_cast<std::size_t>(blocksX) + bx0], t0, t1))
      return false;
    return CastBlock<Wide>(bx0, bz0, c, t0, t1, hit);
  }
#if defined(HARROWMARK_LANES)
  // A walk over regions (a long ray over the battlefield crosses two or three), each entered
  // testing its 16 blocks at once.
  const float inverseRegion = inverseCellSize / static_cast<float>(RegionCells);
  auto region = [&](int rx, int rz, float tIn, float tOut) HARROWMARK_ALWAYS_INLINE {
    if (missesRange(regionRanges[static_cast<std::size_t>(rz) * static_cast<std::size_t>(regionsX) + rx], tIn, tOut))
      return false;
    return CastRegion<Wide>(rx, rz, c, tIn, tOut, hit);
  };
  const int rx0 = std::clamp(FloorToInt(x0 * inverseRegion), 0, regionsX - 1);
  const int rz0 = std::clamp(FloorToInt(z0 * inverseRegion), 0, regionsZ - 1);
  if (rx0 == std::clamp(FloorToInt(x1e * inverseRegion), 0, regionsX - 1) &&
      rz0 == std::clamp(FloorToInt(z1e * inverseRegion), 0, regionsZ - 1))
    return region(rx0, rz0, t0, t1);
  return WalkGrid(c.o.x, c.o.z, c.d.x, c.d.z, c.invDx, c.invDz, t0, t1,
                  cellSize * static_cast<float>(RegionCells), inverseRegion, regionsX, regionsZ, region);
#else
  return WalkGrid(c.o.x, c.o.z, c.d.x, c.d.z, c.invDx, c.invDz, t0, t1,
                  cellSize * static_cast<float>(BlockCells), inverseBlock, blocksX, blocksZ,
                  [&](int bx, int bz, float tIn, float tOut) HARROWMARK_ALWAYS_INLINE {
                    if (missesRange(blockRanges[static_cast<std::size_t>(bz) * static_cast<std::size_t>(blocksX) + bx],
                                    tIn, tOut))
                      return false;
                    return CastBlock<Wide>(bx, bz, c, tIn, tOut, hit);
                  });
#endif
}

// Each descent apart from the cast's entry, so that the checks and the clip, all a probe or a
// ray above the hills needs, stay a small routine.
__attribute__((noinline)) bool HeightFieldRayCast::CastClippedPlain(const Cast& c, float t0, float t1,
                                                                    Geometry::SurfaceHit& hit) const {
  return CastClipped<false>(c, t0, t1, hit);
}

__attribute__((noinline)) bool HeightFieldRayCast::CastTilePlain(int tileX, int tileZ, const Cast& c, float tIn,
                                                                 float tOut, Geometry::SurfaceHit& hit) const {
  return CastTile<false>(tileX, tileZ, c, tIn, tOut, hit);
}

#if defined(HARROWMARK_WIDE_LANES)
// The same built for the processor's 16 lanes, every level inlined into one routine, so the
// ray's values stay in registers from the regions down to the cell.
__attribute__((target("avx512f"), noinline)) bool HeightFieldRayCast::CastClippedWide(const Cast& c, float t0,
                                                                                       float t1,
                                                                                       Geometry::SurfaceHit& hit) const {
  return CastClipped<true>(c, t0, t1, hit);
}

__attribute__((target("avx512f"), noinline)) bool HeightFieldRayCast::CastTileWide(int tileX, int tileZ, const Cast& c,
                                                                                    float tIn, float tOut,
                                                                                    Geometry::SurfaceHit& hit) const {
  return CastTile<true>(tileX, tileZ, c, tIn, tOut, hit);
}
#endif

bool HeightFieldRayCast::RayCast(Vec3 rayOrigin, Vec3 direction, Vec3 inverse, float maxDistance,
                                 Geometry::SurfaceHit& hit) const {
  if (Empty() || !(maxDistance >= 0.0f)) return false;
  // Cell indices come from positions along the ray: they must be numbers.
  if (!std::isfinite(rayOrigin.x + rayOrigin.y + rayOrigin.z) || !std::isfinite(direction.x + direction.y + direction.z))
    return false;
  // The rest works in grid space: corner (0, 0) at the origin, heights relative to origin.y.
  Vec3 o = rayOrigin - origin;
  if (direction.x == 0.0f && direction.z == 0.0f) return VerticalRayCastLocal(o, direction.y, maxDistance, hit);

  // Clipped to the field's box (with the slack of its edges), so the walk covers only the
  // part of the ray that can meet the surface: a short ray walks one or two cells.
  const float slack = EdgeSlack * cellSize;
  const Vec3 lo{-slack, minHeight - HeightSlack, -slack};
  const Vec3 hi{static_cast<float>(cellsX) * cellSize + slack, maxHeight + HeightSlack,
                static_cast<float>(cellsZ) * cellSize + slack};
  float x1 = (lo.x - o.x) * inverse.x, x2 = (hi.x - o.x) * inverse.x;
  float y1 = (lo.y - o.y) * inverse.y, y2 = (hi.y - o.y) * inverse.y;
  float z1 = (lo.z - o.z) * inverse.z, z2 = (hi.z - o.z) * inverse.z;
  float t0 = std::max(std::max(std::min(x1, x2), std::min(y1, y2)), std::max(std::min(z1, z2), 0.0f));
  float t1 = std::min(std::min(std::max(x1, x2), std::max(y1, y2)), std::min(std::max(z1, z2), maxDistance));
  if (!(t0 <= t1)) return false;

  // Both ends in one tile, as most short rays' are: straight to its cells.
  const float x0 = o.x + direction.x * t0, z0 = o.z + direction.z * t0;
  const float x1e = o.x + direction.x * t1, z1e = o.z + direction.z * t1;
  const float inverseTile = inverseCellSize / static_cast<float>(TileCells);
  const int tx0 = std::clamp(FloorToInt(x0 * inverseTile), 0, tilesX - 1);
  const int tz0 = std::clamp(FloorToInt(z0 * inverseTile), 0, tilesZ - 1);
  const Cast c{o,
               direction,
               inverse,
               direction.x != 0.0f ? inverse.x : 0.0f,
               direction.z != 0.0f ? inverse.z : 0.0f,
               maxDistance,
               (direction.x < 0.0f ? 3u : 0u) | (direction.z < 0.0f ? 12u : 0u)};
  if (tx0 == std::clamp(FloorToInt(x1e * inverseTile), 0, tilesX - 1) &&
      tz0 == std::clamp(FloorToInt(z1e * inverseTile), 0, tilesZ - 1)) {
    const HeightRange& r = tileRanges[static_cast<std::size_t>(tz0) * static_cast<std::size_t>(tilesX) + tx0];
    if (RayHeightsMiss(o.y, direction.y, t0, t1, r.min, r.max)) return false;
#if defined(HARROWMARK_WIDE_LANES)
    if (HasWideLanes) return CastTileWide(tx0, tz0, c, t0, t1, hit);
#endif
    return CastTilePlain(tx0, tz0, c, t0, t1, hit);
  }
#if defined(HARROWMARK_WIDE_LANES)
  if (HasWideLanes) return CastClippedWide(c, t0, t1, hit);
#endif
  return CastClippedPlain(c, t0, t1, hit);
}

}  // namespace Engine
