#include "Tools/harrowmark-battlefield/BattlefieldTerrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Harrowmark::Battlefield {

namespace {

// Integer hashing and correctly rounded float steps only, so the same heights come out on
// every compiler; the file keeps centimetres, which hides the last bits of std::exp anyway.
std::uint32_t Hash(std::int32_t x, std::int32_t z, std::uint32_t seed) {
  std::uint32_t h = seed ^ 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(z) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// -1 to 1 at each lattice corner.
float Corner(std::int32_t x, std::int32_t z, std::uint32_t seed) {
  return static_cast<float>(Hash(x, z, seed) >> 8) / 8388607.5f - 1.0f;
}

float SmoothStep(float edge0, float edge1, float v) {
  const float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float ValueNoise(float x, float z, std::uint32_t seed) {
  const float fx = std::floor(x);
  const float fz = std::floor(z);
  const auto ix = static_cast<std::int32_t>(fx);
  const auto iz = static_cast<std::int32_t>(fz);
  const float tx = SmoothStep(0.0f, 1.0f, x - fx);
  const float tz = SmoothStep(0.0f, 1.0f, z - fz);
  const float a = Corner(ix, iz, seed) + (Corner(ix + 1, iz, seed) - Corner(ix, iz, seed)) * tx;
  const float b = Corner(ix, iz + 1, seed) + (Corner(ix + 1, iz + 1, seed) - Corner(ix, iz + 1, seed)) * tx;
  return a + (b - a) * tz;
}

// Four octaves, each half as strong and twice as fine; roughly -1 to 1.
float Rolling(float x, float z, std::uint32_t seed) {
  float sum = 0.0f;
  float amplitude = 0.5333f;
  float frequency = 1.0f;
  for (std::uint32_t octave = 0; octave < 4; ++octave) {
    sum += amplitude * ValueNoise(x * frequency, z * frequency, seed + octave * 0x632BE5ABu);
    amplitude *= 0.5f;
    frequency *= 2.0f;
  }
  return sum;
}

struct Hill {
  float x;
  float z;
  float height;
  float radius;
};

// Right of the road and between road and lowland; the left stays open for the aircraft.
constexpr std::array<Hill, 8> Hills{{
    {62.0f, 52.0f, 20.0f, 24.0f},   // right-front, between road and lowland
    {104.0f, 66.0f, 24.0f, 28.0f},  // behind it
    {96.0f, -6.0f, 15.0f, 16.0f},   // between road and shore
    {142.0f, 40.0f, 26.0f, 30.0f},  // north of the far road
    {162.0f, -14.0f, 18.0f, 20.0f}, // south of the far road, down to the sea
    {-44.0f, 150.0f, 14.0f, 26.0f}, // far left-front, before the horizon ridge
    {-100.0f, 116.0f, 18.0f, 26.0f},  // left-front, beyond the air lane
    {-164.0f, 104.0f, 16.0f, 24.0f},  // far left, beyond the air lane
}};

float HillHeight(float x, float z) {
  float height = 0.0f;
  for (const Hill& hill : Hills) {
    const float dx = (x - hill.x) / hill.radius;
    const float dz = (z - hill.z) / hill.radius;
    // Uneven flanks: the same hill is never a perfect dome.
    const float roughness = 0.85f + 0.3f * Rolling(x * 0.05f, z * 0.05f, 17u);
    height += hill.height * std::exp(-(dx * dx + dz * dz)) * roughness;
  }
  return height;
}

float SeaProfile(float z) {
  // The shore falls to 3 m below the base's level by z = -26, the seabed from SeabedStartZ on.
  const float shore = -3.0f * SmoothStep(ShoreStartZ, -26.0f, z);
  const float deep = (SeabedHeight + 3.0f) * SmoothStep(-26.0f, SeabedStartZ, z);
  return shore + deep;
}

}  // namespace

float HeightAt(float x, float z) {
  float height = 0.4f + 1.4f * Rolling(x * 0.018f, z * 0.018f, 5u);
  height += HillHeight(x, z);
  // The horizon ridge beyond the lowland.
  height += 22.0f * SmoothStep(170.0f, 215.0f, z) * (0.75f + 0.35f * Rolling(x * 0.02f, z * 0.02f, 29u));

  // The air lane on the left: low ground only.
  const float left = SmoothStep(-30.0f, -60.0f, x) * (1.0f - SmoothStep(AirLaneEndZ, AirLaneEndZ + 30.0f, z));
  height = height + (std::min(height, AirLaneCeiling - 0.5f) - height) * left;

  // The road: flat at 0 across its width, its verges blending into the hills over 10 m.
  const float road = (1.0f - SmoothStep(RoadHalfWidth, RoadHalfWidth + 10.0f, std::fabs(z - RoadCentreZ))) *
                     SmoothStep(RoadStartX - 10.0f, RoadStartX, x);
  height *= 1.0f - road;

  // The plateau the base stands on.
  const float distance = std::sqrt(x * x + z * z);
  height *= SmoothStep(PlateauRadius, PlateauRadius + 20.0f, distance);

  // The sea behind the base, across the whole width.
  if (z < ShoreStartZ) height = std::min(height, SeaProfile(z));
  return height;
}

std::vector<float> BuildHeights() {
  std::vector<float> heights;
  heights.reserve(static_cast<std::size_t>(CellsX + 1) * static_cast<std::size_t>(CellsZ + 1));
  for (int z = 0; z <= CellsZ; ++z) {
    for (int x = 0; x <= CellsX; ++x) {
      const float wx = Origin.x + static_cast<float>(x) * CellSize;
      const float wz = Origin.z + static_cast<float>(z) * CellSize;
      const float centimetres = std::round(HeightAt(wx, wz) * 100.0f);
      // No "-0.00" in the file.
      heights.push_back(centimetres == 0.0f ? 0.0f : centimetres / 100.0f);
    }
  }
  return heights;
}

std::string BuildFileText() {
  const std::vector<float> heights = BuildHeights();
  std::string text = "{\n";
  char line[160];
  std::snprintf(line, sizeof line, "  \"cellsX\": %d,\n  \"cellsZ\": %d,\n  \"cellSize\": %.1f,\n", CellsX, CellsZ,
                static_cast<double>(CellSize));
  text += line;
  std::snprintf(line, sizeof line, "  \"origin\": [%.1f, %.1f, %.1f],\n", static_cast<double>(Origin.x),
                static_cast<double>(Origin.y), static_cast<double>(Origin.z));
  text += line;
  text += "  \"heights\": [\n";
  // One row of the grid per line, so a designer can find a row.
  for (int z = 0; z <= CellsZ; ++z) {
    text += "    ";
    for (int x = 0; x <= CellsX; ++x) {
      const float h = heights[static_cast<std::size_t>(z) * (CellsX + 1) + static_cast<std::size_t>(x)];
      char value[24];
      std::snprintf(value, sizeof value, "%.2f", static_cast<double>(h));
      text += value;
      if (x < CellsX || z < CellsZ) text += x < CellsX ? ", " : ",";
    }
    text += "\n";
  }
  text += "  ]\n}\n";
  return text;
}

}  // namespace Harrowmark::Battlefield
