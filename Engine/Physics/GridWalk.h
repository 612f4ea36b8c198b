#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

// floor() as an int for the coordinates of grid walks (well inside the range of int): inline,
// where the library's floor is a call on the default instruction set.
inline int FloorToInt(float v) {
  int i = static_cast<int>(v);
  return i - (static_cast<float>(i) > v ? 1 : 0);
}

// Visits, in order along the ray, the cells of an nx x nz grid of square cells (grid space
// from 0, 0) that the ray o + d t crosses in x and z for t in [t0, t1]. Each cell's bounds
// are recomputed from its index rather than accumulated, so long walks do not drift.
// visit(ix, iz, tIn, tOut) returns true to stop; the walk returns what the last visit said.
// The start cell is clamped into the grid, so a caller clips the ray to the grid first.
// `invDx` and `invDz` are 1 / dx and 1 / dz (any value where that component is zero).
// Always inlined, so that a caller built for wider lanes builds the walk and its visits so too.
template <class Visit>
[[gnu::always_inline]] inline bool WalkGrid(float ox, float oz, float dx, float dz, float invDx, float invDz, float t0,
                                            float t1, float size, float invSize, int nx, int nz, Visit&& visit) {
  constexpr float Infinity = std::numeric_limits<float>::infinity();
  int ix = std::clamp(FloorToInt((ox + dx * t0) * invSize), 0, nx - 1);
  int iz = std::clamp(FloorToInt((oz + dz * t0) * invSize), 0, nz - 1);
  int stepX = dx > 0.0f ? 1 : (dx < 0.0f ? -1 : 0);
  int stepZ = dz > 0.0f ? 1 : (dz < 0.0f ? -1 : 0);
  auto nextX = [&](int i) { return stepX == 0 ? Infinity : (static_cast<float>(i + (stepX > 0)) * size - ox) * invDx; };
  auto nextZ = [&](int i) { return stepZ == 0 ? Infinity : (static_cast<float>(i + (stepZ > 0)) * size - oz) * invDz; };
  float tNextX = nextX(ix);
  float tNextZ = nextZ(iz);
  float tIn = t0;
  for (;;) {
    float tOut = std::min(std::min(tNextX, tNextZ), t1);
    if (visit(ix, iz, tIn, tOut)) return true;
    if (tOut >= t1) return false;
    if (tNextX <= tNextZ) {
      ix += stepX;
      if (ix < 0 || ix >= nx) return false;
      tIn = tNextX;
      tNextX = nextX(ix);
    } else {
      iz += stepZ;
      if (iz < 0 || iz >= nz) return false;
      tIn = tNextZ;
      tNextZ = nextZ(iz);
    }
  }
}

template <class Visit>
bool WalkGrid(float ox, float oz, float dx, float dz, float t0, float t1, float size, int nx, int nz, Visit&& visit) {
  return WalkGrid(ox, oz, dx, dz, dx != 0.0f ? 1.0f / dx : 0.0f, dz != 0.0f ? 1.0f / dz : 0.0f, t0, t1, size,
                  1.0f / size, nx, nz, visit);
}

}  // namespace Engine
