#pragma once
#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

// Visits, in order along the ray, the cells of an nx x nz grid of square cells (grid space
// from 0, 0) that the ray o + d t crosses in x and z for t in [t0, t1]. Each cell's bounds
// are recomputed from its index rather than accumulated, so long walks do not drift.
// visit(ix, iz, tIn, tOut) returns true to stop; the walk returns what the last visit said.
// The start cell is clamped into the grid, so a caller clips the ray to the grid first.
template <class Visit>
bool WalkGrid(float ox, float oz, float dx, float dz, float t0, float t1, float size, int nx, int nz, Visit&& visit) {
  constexpr float Infinity = std::numeric_limits<float>::infinity();
  float invSize = 1.0f / size;
  int ix = std::clamp(static_cast<int>(std::floor((ox + dx * t0) * invSize)), 0, nx - 1);
  int iz = std::clamp(static_cast<int>(std::floor((oz + dz * t0) * invSize)), 0, nz - 1);
  int stepX = dx > 0.0f ? 1 : (dx < 0.0f ? -1 : 0);
  int stepZ = dz > 0.0f ? 1 : (dz < 0.0f ? -1 : 0);
  // One division per axis and walk, not per step: a long walk crosses a hundred borders.
  const float invDx = stepX == 0 ? 0.0f : 1.0f / dx;
  const float invDz = stepZ == 0 ? 0.0f : 1.0f / dz;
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

}  // namespace Engine
