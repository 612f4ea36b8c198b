/*
 * Builds terrain height grids from a list of samples, from seeded noise or from a JSON
 * description, then answers height queries on them. LoadFile parses a file and hands it to
 * FromJson, which picks FromNoise or FromHeights. Every successful path ends in FromHeights, the
 * one place that checks the grid as a whole and fills in a field, so the queries can rely on its
 * sizes and values. A builder that fails returns nothing and puts the reason in the error string.
 */
#include "Engine/Terrain/HeightField.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"

namespace Engine {

namespace {

// --- Noise --------------------------------------------------------------------------------

std::uint32_t Hash(std::uint32_t x, std::uint32_t z, std::uint32_t seed) {
  // Multiplication binds tighter than ^, so each input is scrambled by its own odd multiplier
  // before the three mix; swapping x and z therefore gives a different corner. Unsigned arithmetic
  // wraps, so overflow here is well defined.
  std::uint32_t h = seed * 0x9E3779B9u ^ x * 0x85EBCA77u ^ z * 0xC2B2AE3Du;
  // The low bits of a product depend only on the low bits of its inputs, and Gradient looks at
  // just three of them. Without folding the high bits down, the directions would repeat every 8
  // lattice steps.
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

float Gradient(std::uint32_t hash, float x, float z) {
  // Eight directions, the axes and diagonals, as classic gradient noise uses.
  constexpr float D = 0.70710678f;
  static constexpr float gx[8] = {1, -1, 0, 0, D, -D, D, -D};
  static constexpr float gz[8] = {0, 0, 1, -1, D, D, -D, -D};
  // The dot product of the chosen direction with the offset from the corner. A hash ending in 5
  // picks (-D, D), so the offset (0.5, 0) gives about -0.354.
  return gx[hash & 7u] * x + gz[hash & 7u] * z;
}

// Runs from 0 to 1 with zero first and second derivatives at both ends, so neighbouring lattice
// cells join without a crease. Fade(0.5) is 0.125 * 4 = 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// A lattice coordinate as the hash sees it: the integer modulo 2^32, defined for any finite
// value (a float beyond the range of int has no business being converted to one).
std::uint32_t LatticeIndex(float floored) {
  // fmod keeps the sign, and a negative floating value may not be converted straight to unsigned,
  // hence the step through int64: -1 becomes 4294967295.
  double wrapped = std::fmod(static_cast<double>(floored), 4294967296.0);
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped));
}

// Gradient noise in roughly [-1, 1], zero at every lattice point; zero off the finite numbers.
float GradientNoise(float x, float z, std::uint32_t seed) {
  // A frequency multiplied octave after octave can overflow to infinity; its floor and remainder
  // would then yield NaN, which has no integer conversion.
  if (!std::isfinite(x) || !std::isfinite(z)) return 0.0f;
  float fx = std::floor(x);
  float fz = std::floor(z);
  std::uint32_t ix = LatticeIndex(fx);
  std::uint32_t iz = LatticeIndex(fz);
  float rx = x - fx;
  float rz = z - fz;
  // Each corner is given the offset measured from itself. The + 1u wraps just as LatticeIndex
  // does, so cell -1 and cell 0 agree on the corner they share.
  float n00 = Gradient(Hash(ix, iz, seed), rx, rz);
  float n10 = Gradient(Hash(ix + 1u, iz, seed), rx - 1.0f, rz);
  float n01 = Gradient(Hash(ix, iz + 1u, seed), rx, rz - 1.0f);
  float n11 = Gradient(Hash(ix + 1u, iz + 1u, seed), rx - 1.0f, rz - 1.0f);
  float u = Fade(rx);
  float v = Fade(rz);
  float a = n00 + (n10 - n00) * u;
  float b = n01 + (n11 - n01) * u;
  // At a cell's centre each corner contributes at most 0.7071, when its diagonal points at the
  // centre; the square root of 2 scales that peak to 1.
  return (a + (b - a) * v) * 1.41421356f;
}

// --- JSON ---------------------------------------------------------------------------------

bool ReadInt(const nlohmann::json& j, const char* key, int& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) {
    error = std::string("missing \"") + key + "\"";
    return false;
  }
  std::string reason;
  // The type test comes first, so 4.0 is refused although it is whole, and reason stays empty in
  // that case.
  if (!it->is_number_integer() || !ReadNumber(*it, out, reason)) {
    error = std::string("\"") + key + "\" must be a whole number" + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  return true;
}

bool ReadFloat(const nlohmann::json& j, const char* key, float& out, bool required, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) error = std::string("missing \"") + key + "\"";
    // A missing optional key counts as success and leaves `out` alone, so the caller's default
    // stands.
    return !required;
  }
  std::string reason;
  if (!ReadNumber(*it, out, reason)) {
    error = std::string("\"") + key + "\": " + reason;
    return false;
  }
  return true;
}

}  // namespace

std::optional<HeightField> HeightField::FromHeights(int cellsX, int cellsZ, float cellSize, std::vector<float> heights,
                                                    Vec3 origin, std::string& error) {
  if (cellsX < 1 || cellsZ < 1 || cellsX > MaximumCellsPerSide || cellsZ > MaximumCellsPerSide) {
    error = "the grid needs 1 to " + std::to_string(MaximumCellsPerSide) + " cells per side, not " +
            std::to_string(cellsX) + " x " + std::to_string(cellsZ);
    return std::nullopt;
  }
  // Written as a negated comparison so that NaN is refused too.
  if (!(cellSize > 0.0f) || !std::isfinite(cellSize)) {
    error = "the cell size must be a positive number";
    return std::nullopt;
  }
  // For example, 4096 cells of 250 m make 1,024,000 m and are refused.
  if (static_cast<double>(cellSize) * std::max(cellsX, cellsZ) > MaximumExtent) {
    error = "the grid would be " + std::to_string(static_cast<double>(cellSize) * std::max(cellsX, cellsZ)) +
            " m across; at most " + std::to_string(static_cast<long long>(MaximumExtent)) + " m";
    return std::nullopt;
  }
  // Corners outnumber cells by one per side: 2 x 3 cells need 3 * 4 = 12 heights. The limits
  // checked above keep the additions from overflowing.
  std::size_t expected = static_cast<std::size_t>(cellsX + 1) * static_cast<std::size_t>(cellsZ + 1);
  if (heights.size() != expected) {
    error = "a grid of " + std::to_string(cellsX) + " x " + std::to_string(cellsZ) + " cells needs " +
            std::to_string(expected) + " heights, not " + std::to_string(heights.size());
    return std::nullopt;
  }
  for (std::size_t i = 0; i < heights.size(); ++i) {
    if (!std::isfinite(heights[i])) {
      error = "height " + std::to_string(i) + " is not a finite number";
      return std::nullopt;
    }
  }
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) {
    error = "the origin must be finite";
    return std::nullopt;
  }
  HeightField field;
  field.cellsX = cellsX;
  field.cellsZ = cellsZ;
  field.cellSize = cellSize;
  field.origin = origin;
  field.heights = std::move(heights);
  // Reads the field's copy because the parameter has been moved from. At least 2 x 2 samples exist
  // by now, so both iterators can be dereferenced.
  auto [lo, hi] = std::minmax_element(field.heights.begin(), field.heights.end());
  field.minHeight = *lo;
  field.maxHeight = *hi;
  return field;
}

std::optional<HeightField> HeightField::FromNoise(int cellsX, int cellsZ, float cellSize, const HeightFieldNoise& noise,
                                                  Vec3 origin, std::string& error) {
  if (noise.octaves < 1 || noise.octaves > 16) {
    error = "the noise needs 1 to 16 octaves, not " + std::to_string(noise.octaves);
    return std::nullopt;
  }
  if (!std::isfinite(noise.frequency) || !std::isfinite(noise.amplitude) || !std::isfinite(noise.persistence) ||
      !std::isfinite(noise.lacunarity) || !std::isfinite(noise.baseHeight)) {
    error = "the noise settings must be finite numbers";
    return std::nullopt;
  }
  // Sizes are checked by FromHeights; refuse before allocating for an absurd grid.
  if (cellsX < 1 || cellsZ < 1 || cellsX > MaximumCellsPerSide || cellsZ > MaximumCellsPerSide || !(cellSize > 0.0f) ||
      !std::isfinite(cellSize) || static_cast<double>(cellSize) * std::max(cellsX, cellsZ) > MaximumExtent)
    return FromHeights(cellsX, cellsZ, cellSize, {}, origin, error);
  std::vector<float> heights(static_cast<std::size_t>(cellsX + 1) * static_cast<std::size_t>(cellsZ + 1));
  for (int z = 0; z <= cellsZ; ++z) {
    for (int x = 0; x <= cellsX; ++x) {
      // Measured from the grid's corner, not from the origin, so moving a terrain keeps its shape.
      float px = static_cast<float>(x) * cellSize;
      float pz = static_cast<float>(z) * cellSize;
      float height = noise.baseHeight;
      float amplitude = noise.amplitude;
      float frequency = noise.frequency;
      for (int octave = 0; octave < noise.octaves; ++octave) {
        // Each octave gets its own lattice so that they do not line up at the origin.
        height += amplitude * GradientNoise(px * frequency, pz * frequency, noise.seed + 0x632BE5ABu * octave);
        // With the default settings the amplitudes run 20, 10, 5, 2.5 and the frequencies 0.01,
        // 0.02, 0.04, 0.08.
        amplitude *= noise.persistence;
        frequency *= noise.lacunarity;
      }
      heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(cellsX + 1) + x] = height;
    }
  }
  // Finite settings can still overflow to an infinite height; the check in FromHeights catches
  // that.
  return FromHeights(cellsX, cellsZ, cellSize, std::move(heights), origin, error);
}

std::optional<HeightField> HeightField::FromJson(const nlohmann::json& description, std::string& error) {
  if (!description.is_object()) {
    error = "a height field is described by a JSON object";
    return std::nullopt;
  }
  int cellsX = 0;
  int cellsZ = 0;
  float cellSize = 0.0f;
  if (!ReadInt(description, "cellsX", cellsX, error) || !ReadInt(description, "cellsZ", cellsZ, error) ||
      !ReadFloat(description, "cellSize", cellSize, true, error))
    return std::nullopt;
  Vec3 origin;
  if (auto it = description.find("origin"); it != description.end()) {
    float v[3];
    std::string reason;
    if (!ReadNumbers(*it, 3, v, reason)) {
      error = "\"origin\" must be an array of three numbers: " + reason;
      return std::nullopt;
    }
    origin = {v[0], v[1], v[2]};
  }
  auto heightsIt = description.find("heights");
  auto noiseIt = description.find("noise");
  // Equal when both keys are present or both are absent; past this point exactly one exists.
  if ((heightsIt == description.end()) == (noiseIt == description.end())) {
    error = "give either \"heights\" or \"noise\"";
    return std::nullopt;
  }
  if (heightsIt != description.end()) {
    if (!heightsIt->is_array()) {
      error = "\"heights\" must be an array of numbers";
      return std::nullopt;
    }
    std::vector<float> heights;
    heights.reserve(heightsIt->size());
    for (std::size_t i = 0; i < heightsIt->size(); ++i) {
      float height = 0.0f;
      std::string reason;
      if (!ReadNumber((*heightsIt)[i], height, reason)) {
        error = "\"heights\"[" + std::to_string(i) + "]: " + reason;
        return std::nullopt;
      }
      heights.push_back(height);
    }
    return FromHeights(cellsX, cellsZ, cellSize, std::move(heights), origin, error);
  }
  if (!noiseIt->is_object()) {
    error = "\"noise\" must be an object";
    return std::nullopt;
  }
  HeightFieldNoise noise;
  if (auto it = noiseIt->find("seed"); it != noiseIt->end()) {
    std::string reason;
    // Read directly into the unsigned seed, since ReadInt's int could not hold values above
    // 2147483647.
    if (!it->is_number_integer() || !ReadNumber(*it, noise.seed, reason)) {
      error = "\"noise\".\"seed\" must be a whole number from 0 to 4294967295" +
              (reason.empty() ? std::string() : ": " + reason);
      return std::nullopt;
    }
  }
  // ReadInt treats a missing key as an error, so presence is tested first to keep the default.
  bool hasOctaves = noiseIt->contains("octaves");
  if ((hasOctaves && !ReadInt(*noiseIt, "octaves", noise.octaves, error)) ||
      !ReadFloat(*noiseIt, "frequency", noise.frequency, false, error) ||
      !ReadFloat(*noiseIt, "amplitude", noise.amplitude, false, error) ||
      !ReadFloat(*noiseIt, "persistence", noise.persistence, false, error) ||
      !ReadFloat(*noiseIt, "lacunarity", noise.lacunarity, false, error) ||
      !ReadFloat(*noiseIt, "baseHeight", noise.baseHeight, false, error)) {
    error = "\"noise\": " + error;
    return std::nullopt;
  }
  return FromNoise(cellsX, cellsZ, cellSize, noise, origin, error);
}

std::optional<HeightField> HeightField::LoadFile(const std::string& path, std::string& error) {
  nlohmann::json description;
  if (!ReadJsonFile(path, path, description, error, {MaximumFileBytes, "a height field"})) return std::nullopt;
  // Kept apart from `error` so the path can be put in front of it.
  std::string reason;
  auto field = FromJson(description, reason);
  if (!field) error = path + ": " + reason;
  return field;
}

float HeightField::Sample(int x, int z) const {
  if (Empty()) return 0.0f;
  // The upper limits are cellsX and cellsZ themselves, as corners run one past the last cell.
  // Sample(-3, 0) reads corner (0, 0).
  return At(std::clamp(x, 0, cellsX), std::clamp(z, 0, cellsZ));
}

bool HeightField::HeightAt(float x, float z, float& height) const {
  if (Empty()) return false;
  float gx = (x - origin.x) / cellSize;
  float gz = (z - origin.z) / cellSize;
  // NaN fails this test as well, and passing it keeps the integer conversions below in range.
  // `height` is left untouched on failure.
  if (!(gx >= 0.0f && gz >= 0.0f && gx <= static_cast<float>(cellsX) && gz <= static_cast<float>(cellsZ))) return false;
  // On the far border gx equals cellsX, which would name a cell that does not exist. With 4 cells,
  // gx = 4 gives ix = 3 and u = 1.
  int ix = std::min(static_cast<int>(gx), cellsX - 1);
  int iz = std::min(static_cast<int>(gz), cellsZ - 1);
  float u = gx - static_cast<float>(ix);
  float v = gz - static_cast<float>(iz);
  float h00 = At(ix, iz), h10 = At(ix + 1, iz), h01 = At(ix, iz + 1), h11 = At(ix + 1, iz + 1);
  // Picks the triangle by the side of the diagonal and evaluates its plane from its right-angle
  // corner. With h00 = 0, h10 = 2, h01 = 4, h11 = 10, the point u = v = 0.75 gives 10 - 1.5 - 2 =
  // 6.5. At u = v = 0.5 both formulas give 3, so the surface has no step along the diagonal.
  float local = u + v <= 1.0f ? h00 + (h10 - h00) * u + (h01 - h00) * v
                              : h11 + (h01 - h11) * (1.0f - u) + (h10 - h11) * (1.0f - v);
  height = origin.y + local;
  return true;
}

}  // namespace Engine
