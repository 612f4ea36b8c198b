#include "Engine/Terrain/HeightField.h"

#include "Engine/Physics/HeightFieldRayCast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Math/MathUtil.h"
#include "Engine/Physics/TerrainCollider.h"
#include "Support/TestWorld.h"

using namespace Engine;

namespace {

HeightField Make(int cx, int cz, float cell, std::vector<float> heights, Vec3 origin = {}) {
  std::string error;
  auto field = HeightField::FromHeights(cx, cz, cell, std::move(heights), origin, error);
  EXPECT_TRUE(field.has_value()) << error;
  return field ? *field : HeightField();
}

HeightField Noise(int cells, float cell, std::uint32_t seed, float amplitude = 15.0f) {
  HeightFieldNoise noise;
  noise.seed = seed;
  noise.amplitude = amplitude;
  noise.frequency = 0.03f;
  std::string error;
  auto field = HeightField::FromNoise(cells, cells, cell, noise, {-20.0f, 3.0f, -10.0f}, error);
  EXPECT_TRUE(field.has_value()) << error;
  return field ? *field : HeightField();
}

// Nearest front-facing crossing over every triangle of the field, in double precision: the
// answer the grid walk must reproduce.
bool BruteForce(const HeightField& f, Vec3 o, Vec3 d, float maxDistance, double& best) {
  bool found = false;
  best = maxDistance;
  auto tri = [&](Vec3 a, Vec3 b, Vec3 c) {
    double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    if (n[1] < 0) {
      for (double& v : n) v = -v;
    }
    double denom = n[0] * d.x + n[1] * d.y + n[2] * d.z;
    double above = n[0] * (double(o.x) - a.x) + n[1] * (double(o.y) - a.y) + n[2] * (double(o.z) - a.z);
    if (denom >= 0 || above < 0) return;
    double t = -above / denom;
    if (t > best) return;
    double p[3] = {o.x + d.x * t - a.x, o.y + d.y * t - a.y, o.z + d.z * t - a.z};
    // Barycentric coordinates in the xz projection (the triangles are never vertical there).
    double det = e1[0] * e2[2] - e1[2] * e2[0];
    double u = (p[0] * e2[2] - p[2] * e2[0]) / det;
    double v = (e1[0] * p[2] - e1[2] * p[0]) / det;
    if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9) return;
    best = t;
    found = true;
  };
  Vec3 org = f.Origin();
  float s = f.CellSize();
  for (int z = 0; z < f.CellsZ(); ++z) {
    for (int x = 0; x < f.CellsX(); ++x) {
      auto corner = [&](int cx, int cz) {
        return org + Vec3{cx * s, f.Sample(cx, cz), cz * s};
      };
      tri(corner(x, z), corner(x + 1, z), corner(x, z + 1));
      tri(corner(x + 1, z + 1), corner(x, z + 1), corner(x + 1, z));
    }
  }
  return found;
}

bool Cast(const HeightField& field, Vec3 origin, Vec3 direction, float maxDistance, Geometry::SurfaceHit& hit) {
  return HeightFieldRayCast(field).RayCast(origin, direction, maxDistance, hit);
}

}  // namespace

TEST(HeightField, DownwardProbeOnFlatGround) {
  HeightField flat = Make(4, 4, 2.0f, std::vector<float>(25, 1.5f), {10, 0, 10});
  Geometry::SurfaceHit hit;
  ASSERT_TRUE(Cast(flat, {13.3f, 20, 15.1f}, {0, -1, 0}, 50.0f, hit));
  EXPECT_FLOAT_EQ(hit.distance, 18.5f);
  EXPECT_NEAR(Angle(hit.normal, Vec3::Up()), 0.0f, 1e-4f);
  EXPECT_FALSE(Cast(flat, {13.3f, 20, 15.1f}, {0, -1, 0}, 18.4f, hit)) << "beyond the maximum distance";
}

TEST(HeightField, NormalOfASixtyDegreeSlopeIsSixtyDegreesFromUp) {
  // Heights rise by tan(60 deg) per metre along +x, then along +z in a second field, and
  // along -x in a third, so that both triangles of a cell and both diagonals' sides are met.
  const float rise = std::tan(60.0f * 3.14159265f / 180.0f);
  for (int variant = 0; variant < 3; ++variant) {
    std::vector<float> h;
    for (int z = 0; z <= 3; ++z)
      for (int x = 0; x <= 3; ++x) h.push_back(rise * float(variant == 0 ? x : variant == 1 ? z : 3 - x));
    HeightField slope = Make(3, 3, 1.0f, h);
    for (Vec3 at : {Vec3{0.2f, 0, 0.3f}, Vec3{0.8f, 0, 0.9f}, Vec3{1.5f, 0, 2.5f}}) {
      Geometry::SurfaceHit hit;
      ASSERT_TRUE(Cast(slope, at + Vec3{0, 20, 0}, {0, -1, 0}, 40.0f, hit));
      EXPECT_NEAR(Angle(hit.normal, Vec3::Up()), 60.0f, 1e-3f) << "variant " << variant;
      float expected = 0;
      ASSERT_TRUE(slope.HeightAt(at.x, at.z, expected));
      EXPECT_NEAR(20.0f - hit.distance, expected, 1e-4f);
    }
  }
}

TEST(HeightField, BordersBelongToTheGridAndNothingLiesBeyond) {
  HeightField f = Make(2, 2, 5.0f, {0, 1, 2, 1, 2, 3, 2, 3, 4}, {0, 0, 0});
  struct Case {
    float x, z;
    bool hits;
    float height;
  };
  const Case cases[] = {
      {0, 0, true, 0},        {10, 10, true, 4},   {10, 0, true, 2},    {0, 10, true, 2},
      {5, 10, true, 3},       {-0.01f, 5, false, 0}, {10.01f, 5, false, 0}, {5, 10.01f, false, 0},
  };
  for (const Case& c : cases) {
    Geometry::SurfaceHit hit;
    bool got = Cast(f, {c.x, 30, c.z}, {0, -1, 0}, 100, hit);
    EXPECT_EQ(got, c.hits) << c.x << ", " << c.z;
    if (got && c.hits) {
      EXPECT_NEAR(30 - hit.distance, c.height, 1e-4f) << c.x << ", " << c.z;
    }
  }
  // A ray that only passes over the border, entering from outside the grid, meets the slope.
  Geometry::SurfaceHit hit;
  ASSERT_TRUE(Cast(f, {-10, 0.5f, 2.5f}, {1, 0, 0}, 100, hit));
  float h = 0;
  ASSERT_TRUE(f.HeightAt(-10 + hit.distance, 2.5f, h));
  EXPECT_NEAR(h, 0.5f, 1e-4f);
}

TEST(HeightField, SurfaceIsOneSidedAndARayInItsPlaneMissesIt) {
  HeightField flat = Make(2, 2, 1.0f, std::vector<float>(9, 0.0f));
  Geometry::SurfaceHit hit;
  EXPECT_FALSE(Cast(flat, {1, -5, 1}, {0, 1, 0}, 20, hit)) << "from below";
  EXPECT_FALSE(Cast(flat, {-1, 0, 1}, {1, 0, 0}, 20, hit)) << "lying in the surface";
  EXPECT_FALSE(Cast(flat, {-1, 0.001f, 1}, {1, 0, 0}, 20, hit)) << "parallel just above";
}

TEST(HeightField, RaysThroughEdgesAndDiagonalsAreNotLost) {
  // Probes exactly on cell edges, corners and the diagonals of a bumpy field.
  HeightField f = Make(2, 2, 1.0f, {0, 1, 0, 2, 0, 3, 1, 0, 2});
  for (float x : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}) {
    for (float z : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}) {
      Geometry::SurfaceHit hit;
      ASSERT_TRUE(Cast(f, {x, 10, z}, {0, -1, 0}, 20, hit)) << x << ", " << z;
      float h = 0;
      ASSERT_TRUE(f.HeightAt(x, z, h));
      EXPECT_NEAR(10 - hit.distance, h, 1e-4f) << x << ", " << z;
    }
  }
  // Horizontal-ish rays along the shared edge z = 1 and along the diagonal x + z = 2.
  for (Vec3 d : {Normalized(Vec3{1, -0.2f, 0}), Normalized(Vec3{1, -0.3f, -1})}) {
    Vec3 o = d.z == 0 ? Vec3{-1, 3, 1} : Vec3{0, 3.5f, 2};
    Geometry::SurfaceHit hit;
    double expected = 0;
    bool reference = BruteForce(f, o, d, 20, expected);
    ASSERT_EQ(Cast(f, o, d, 20, hit), reference);
    if (reference) {
      EXPECT_NEAR(hit.distance, expected, 1e-4);
    }
  }
}

// A 5 m spike on a seam of the 16-cell blocks that let a cast skip flat ground: on a seam
// along x, along z, and where four blocks meet, each alone on its own terrain so that no
// other sample lifts the blocks around it. Level rays at it from eight directions, on the
// grid line and a little off it, below the peak and grazing over it, through the world's
// cast and against every triangle: a block whose height range left out the samples on its
// border would let a shot pass through the ridge.
//   z 32 +-------+-------+
//        |       |       |
//   z 16 +---^---^       +
//        |       ^       |
//      0 +-------+-------+ x 32
TEST(HeightField, SpikesOnBlockSeamsStopLevelRaysFromEverySide) {
  constexpr int Cells = 32;
  constexpr float Cell = 2.0f;
  const int spikes[][2] = {{16, 8}, {8, 16}, {16, 16}};
  TestSupport::TestWorld test;
  std::array<RayHit, 4> hits{};
  int struckHeadOn = 0;
  for (int i = 0; i < 3; ++i) {
    const int* spike = spikes[i];
    std::vector<float> heights((Cells + 1) * (Cells + 1), 0.0f);
    heights[spike[1] * (Cells + 1) + spike[0]] = 5.0f;
    const Vec3 placed{-30.0f + 200.0f * i, 2.0f, 12.0f};
    SceneObject& ground = test.GetScene().CreateObject("Ground");
    ground.SetPosition(placed);
    auto* terrain = ground.AddComponent<TerrainCollider>();
    terrain->SetHeightField(Make(Cells, Cells, Cell, heights));
    const HeightField& field = terrain->TerrainData();
    const Vec3 peak = placed + Vec3{spike[0] * Cell, 0.0f, spike[1] * Cell};
    for (int direction = 0; direction < 8; ++direction) {
      const float angle = static_cast<float>(direction) * 45.0f * DegToRad;
      const Vec3 d{std::cos(angle), 0.0f, std::sin(angle)};
      const Vec3 across{-d.z, 0.0f, d.x};
      for (float aside : {0.0f, 0.3f}) {
        for (float height : {1.0f, 2.5f, 4.9f, 4.999f, 5.001f, 5.1f}) {
          const Vec3 o = peak - d * 40.0f + across * aside + Vec3{0.0f, height, 0.0f};
          double expected = 0;
          const bool reference = BruteForce(field, o - placed, d, 80.0f, expected);
          const int got = test.world.GetPhysics().RayCast(o, d, 80.0f, hits);
          ASSERT_EQ(got, reference ? 1 : 0) << "spike " << spike[0] << ", " << spike[1] << " from " << direction * 45
                                            << " deg, " << aside << " aside, " << height << " m up";
          if (!got) continue;
          if (aside == 0.0f && height < 5.0f) ++struckHeadOn;
          EXPECT_NEAR(hits[0].distance, expected, 1e-3) << "spike " << spike[0] << ", " << spike[1] << " from "
                                                        << direction * 45 << " deg, " << height << " m up";
        }
      }
    }
  }
  // Every ray aimed at a peak from below its top meets it: 3 spikes, 8 directions, 4 heights.
  EXPECT_EQ(struckHeadOn, 3 * 8 * 4);
}

// Ground probes straight down on every corner of 48 x 48 cells whose size is not exact in
// binary, on a terrain placed off the origin as the scene places it: the rounded corner
// lands a hair outside one cell or the other, and must still be caught by one of them.
TEST(HeightField, ProbesOnCellCornersHitWhateverTheCellSize) {
  constexpr int Cells = 48;
  auto corner = [](int x, int z) { return 0.5f * static_cast<float>((x * 7 + z * 3) % 5); };
  std::vector<float> heights;
  for (int z = 0; z <= Cells; ++z)
    for (int x = 0; x <= Cells; ++x) heights.push_back(corner(x, z));
  const Vec3 placed{-20.3f, 3.0f, -10.7f};
  for (float cell : {0.3f, 0.7f, 1.1f}) {
    TestSupport::TestWorld test;
    SceneObject& ground = test.GetScene().CreateObject("Ground");
    ground.SetPosition(placed);
    ground.AddComponent<TerrainCollider>()->SetHeightField(Make(Cells, Cells, cell, heights));
    std::array<RayHit, 4> hits{};
    int missed = 0;
    for (int z = 0; z <= Cells; ++z) {
      for (int x = 0; x <= Cells; ++x) {
        Vec3 probe{placed.x + static_cast<float>(x) * cell, 40.0f, placed.z + static_cast<float>(z) * cell};
        if (test.world.GetPhysics().RayCast(probe, {0, -1, 0}, 100.0f, hits) != 1) {
          ++missed;
          continue;
        }
        EXPECT_NEAR(hits[0].point.y, placed.y + corner(x, z), 2e-3f) << cell << " m cells, corner " << x << ", " << z;
      }
    }
    EXPECT_EQ(missed, 0) << "of " << (Cells + 1) * (Cells + 1) << " probes on " << cell << " m cells";
  }
}

TEST(HeightField, GridWalkAgreesWithEveryTriangleOnRandomRays) {
  // 40 x 40 cells span several 16-cell blocks, so block skipping and partial border blocks
  // are exercised; each ray's answer is checked against all 3200 triangles.
  HeightField f = Noise(40, 1.5f, 7);
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int hits = 0;
  for (int i = 0; i < 400; ++i) {
    Vec3 o{-30 + 80 * unit(rng), f.MaxHeight() + 3.0f + 10 * unit(rng) - (i % 2 ? 12.0f : 0.0f), -20 + 80 * unit(rng)};
    Vec3 d = Normalized(Vec3{unit(rng) - 0.5f, -unit(rng) * (i % 3 ? 0.3f : 1.0f), unit(rng) - 0.5f});
    if (d.SqrLength() == 0) continue;
    float maxDistance = 5 + 120 * unit(rng);
    Geometry::SurfaceHit hit;
    double expected = 0;
    bool reference = BruteForce(f, o, d, maxDistance, expected);
    bool got = Cast(f, o, d, maxDistance, hit);
    ASSERT_EQ(got, reference) << "ray " << i;
    if (got) {
      ++hits;
      EXPECT_NEAR(hit.distance, expected, 2e-4 * (1 + expected)) << "ray " << i;
    }
  }
  EXPECT_GT(hits, 100) << "the sample should mostly strike the hills";

  // Short rays (0.2 to 3 m) skimming the hills, most inside one block, some across a block's
  // border, and straight-down probes from just above the surface and from beneath it.
  const HeightFieldRayCast cast(f);
  int shortHits = 0;
  for (int i = 0; i < 2000; ++i) {
    float x = f.Origin().x - 2 + 64 * unit(rng), z = f.Origin().z - 2 + 64 * unit(rng);
    float ground = 0;
    f.HeightAt(std::clamp(x, f.Origin().x, f.Origin().x + f.Width()), std::clamp(z, f.Origin().z, f.Origin().z + f.Length()),
               ground);
    Vec3 o{x, ground + 1.5f * unit(rng) - 0.3f, z};
    Vec3 d = i % 4 == 0 ? Vec3::Down() : Normalized(Vec3{unit(rng) - 0.5f, unit(rng) - 0.7f, unit(rng) - 0.5f});
    float maxDistance = 0.2f + 2.8f * unit(rng);
    Geometry::SurfaceHit hit;
    double expected = 0;
    bool reference = BruteForce(f, o, d, maxDistance, expected);
    bool got = cast.RayCast(o, d, maxDistance, hit);
    // A ray ending within rounding of the surface may go either way.
    if (got != reference && std::fabs(expected - maxDistance) < 1e-4) continue;
    ASSERT_EQ(got, reference) << "short ray " << i;
    if (got) {
      ++shortHits;
      EXPECT_NEAR(hit.distance, expected, 2e-4 * (1 + expected)) << "short ray " << i;
    }
  }
  EXPECT_GT(shortHits, 300);
}

// 140 x 70 cells span three regions of 64 by two, the last ones partial: long rays from every
// side walk over regions and test their blocks side by side in the order they enter them,
// and rays lying exactly on a region's border line (x or z constant) take both neighbours.
TEST(HeightField, LongRaysOverRegionsAgreeWithEveryTriangle) {
  constexpr int CellsX = 140, CellsZ = 70;
  constexpr float Cell = 1.5f;
  HeightFieldNoise noise;
  noise.seed = 3;
  noise.amplitude = 12.0f;
  noise.frequency = 0.02f;
  std::string error;
  const auto made = HeightField::FromNoise(CellsX, CellsZ, Cell, noise, {-40.0f, 2.0f, 25.0f}, error);
  ASSERT_TRUE(made.has_value()) << error;
  const HeightField& f = *made;
  const HeightFieldRayCast cast(f);
  const Vec3 org = f.Origin();
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  struct Ray {
    Vec3 o, d;
    float length;
  };
  std::vector<Ray> rays;
  for (int i = 0; i < 120; ++i) {
    const Vec3 o = org + Vec3{-10 + (CellsX * Cell + 20) * unit(rng), f.MaxHeight() - org.y + 1 - 8 * unit(rng),
                              -10 + (CellsZ * Cell + 20) * unit(rng)};
    const Vec3 d = Normalized(Vec3{unit(rng) - 0.5f, -0.25f * unit(rng) + (i % 4 == 0 ? 0.1f : 0.0f), unit(rng) - 0.5f});
    rays.push_back({o, d, 40 + 200 * unit(rng)});
  }
  for (float sign : {1.0f, -1.0f}) {
    for (float drop : {0.02f, 0.08f}) {
      const float borderX = org.x + 64 * Cell, borderZ = org.z + 64 * Cell;
      const float startX = sign > 0 ? org.x - 5 : org.x + CellsX * Cell + 5;
      const float startZ = sign > 0 ? org.z - 5 : org.z + CellsZ * Cell + 5;
      rays.push_back({{borderX, f.MaxHeight(), startZ}, Normalized(Vec3{0, -drop, sign}), 300});
      rays.push_back({{startX, f.MaxHeight(), borderZ}, Normalized(Vec3{sign, -drop, 0}), 300});
    }
  }
  int hits = 0;
  for (std::size_t i = 0; i < rays.size(); ++i) {
    const Ray& r = rays[i];
    double expected = 0;
    const bool reference = BruteForce(f, r.o, r.d, r.length, expected);
    Geometry::SurfaceHit hit;
    const bool got = cast.RayCast(r.o, r.d, r.length, hit);
    ASSERT_EQ(got, reference) << "ray " << i;
    if (!got) continue;
    ++hits;
    EXPECT_NEAR(hit.distance, expected, 2e-4 * (1 + expected)) << "ray " << i;
  }
  EXPECT_GT(hits, 60) << "the sample should mostly strike the hills";
}

TEST(HeightField, NoiseIsDeterministicPerSeedAndBounded) {
  HeightField a = Noise(16, 2.0f, 3);
  HeightField b = Noise(16, 2.0f, 3);
  HeightField c = Noise(16, 2.0f, 4);
  EXPECT_EQ(a.Heights(), b.Heights());
  EXPECT_NE(a.Heights(), c.Heights());
  // Octave amplitudes 15, 7.5, 3.75, 1.875 bound the sum; noise is within [-1, 1].
  EXPECT_GE(a.MinHeight(), -28.125f);
  EXPECT_LE(a.MaxHeight(), 28.125f);
  EXPECT_GT(a.MaxHeight() - a.MinHeight(), 1.0f) << "not flat";
}

TEST(HeightField, BuildErrorsNameTheReason) {
  std::string error;
  EXPECT_FALSE(HeightField::FromHeights(2, 2, 1.0f, std::vector<float>(8, 0.0f), {}, error));
  EXPECT_NE(error.find("needs 9 heights, not 8"), std::string::npos) << error;
  EXPECT_FALSE(HeightField::FromHeights(2, 2, 0.0f, std::vector<float>(9, 0.0f), {}, error));
  EXPECT_NE(error.find("cell size"), std::string::npos) << error;
  EXPECT_FALSE(HeightField::FromHeights(0, 2, 1.0f, {}, {}, error));
  EXPECT_NE(error.find("cells per side"), std::string::npos) << error;
  std::vector<float> bad(9, 0.0f);
  bad[4] = std::nanf("");
  EXPECT_FALSE(HeightField::FromHeights(2, 2, 1.0f, bad, {}, error));
  EXPECT_NE(error.find("height 4"), std::string::npos) << error;
  HeightFieldNoise noise;
  noise.octaves = 0;
  EXPECT_FALSE(HeightField::FromNoise(4, 4, 1.0f, noise, {}, error));
  EXPECT_NE(error.find("octaves"), std::string::npos) << error;
}

TEST(HeightField, JsonDescriptionsAndTheirErrors) {
  std::string error;
  auto grid = HeightField::FromJson(
      nlohmann::json::parse(R"({"cellsX": 1, "cellsZ": 1, "cellSize": 2, "origin": [1, 2, 3], "heights": [0, 1, 2, 3]})"),
      error);
  ASSERT_TRUE(grid) << error;
  EXPECT_EQ(grid->Origin(), (Vec3{1, 2, 3}));
  EXPECT_FLOAT_EQ(grid->Sample(1, 1), 3.0f);

  auto hills = HeightField::FromJson(
      nlohmann::json::parse(R"({"cellsX": 8, "cellsZ": 4, "cellSize": 1, "noise": {"seed": 9, "amplitude": 3}})"), error);
  ASSERT_TRUE(hills) << error;
  EXPECT_EQ(hills->CellsX(), 8);

  const std::pair<const char*, const char*> bad[] = {
      {R"({"cellsZ": 1, "cellSize": 2, "heights": [0, 0, 0, 0]})", "missing \"cellsX\""},
      {R"({"cellsX": 1.5, "cellsZ": 1, "cellSize": 2, "heights": [0, 0, 0, 0]})", "\"cellsX\" must be a whole number"},
      {R"({"cellsX": 4294967297, "cellsZ": 1, "cellSize": 2, "heights": [0, 0, 0, 0]})",
       "\"cellsX\" must be a whole number: 4294967297 is out of range"},
      {R"({"cellsX": 1, "cellsZ": 1, "cellSize": 1e39, "heights": [0, 0, 0, 0]})",
       "\"cellSize\": 1e+39 is out of range for a 32-bit float"},
      {R"({"cellsX": 1, "cellsZ": 1, "cellSize": 2, "heights": [0, 1e39, 0, 0]})",
       "\"heights\"[1]: 1e+39 is out of range for a 32-bit float"},
      {R"({"cellsX": 1, "cellsZ": 1, "cellSize": 2, "origin": [0, 1e39, 0], "heights": [0, 0, 0, 0]})",
       "\"origin\" must be an array of three numbers: element 1: 1e+39 is out of range"},
      {R"({"cellsX": 64, "cellsZ": 64, "cellSize": 6666666660, "noise": {"amplitude": 3}})", "m across; at most"},
      {R"({"cellsX": 1, "cellsZ": 1, "cellSize": 2, "noise": {"seed": 4294967296}})", "\"seed\" must be a whole number"},
      {R"({"cellsX": 1, "cellsZ": 1, "cellSize": "big", "heights": [0, 0, 0, 0]})", "\"cellSize\": expected a number, got a string"},
      {R"({"cellsX": 1, "cellsZ": 1, "cellSize": 2})", "either \"heights\" or \"noise\""},
      {R"({"cellsX": 1, "cellsZ": 1, "cellSize": 2, "heights": [0, 0, "x", 0]})", "\"heights\"[2]: expected a number, got a string"},
      {R"({"cellsX": 1, "cellsZ": 1, "cellSize": 2, "noise": {"amplitude": "tall"}})", "\"noise\": \"amplitude\""},
      {R"({"cellsX": 1, "cellsZ": 1, "cellSize": 2, "origin": [1, 2], "heights": [0, 0, 0, 0]})", "\"origin\""},
  };
  for (const auto& [text, reason] : bad) {
    error.clear();
    EXPECT_FALSE(HeightField::FromJson(nlohmann::json::parse(text), error)) << text;
    EXPECT_NE(error.find(reason), std::string::npos) << text << " -> " << error;
  }
}

TEST(HeightField, LoadFileNamesTheFileInErrors) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("harrowmark-heightfield-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  fs::path good = dir / "Good.json";
  fs::path broken = dir / "Broken.json";
  std::ofstream(good) << R"({"cellsX": 1, "cellsZ": 1, "cellSize": 1, "heights": [0, 0, 0, 0]})";
  std::ofstream(broken) << "{\"cellsX\": 1,\n \"cellsZ\": }";
  std::string error;
  EXPECT_TRUE(HeightField::LoadFile(good.string(), error)) << error;
  EXPECT_FALSE(HeightField::LoadFile(broken.string(), error));
  EXPECT_EQ(error.rfind(broken.string() + ":2:12: malformed JSON", 0), 0u) << error;
  EXPECT_FALSE(HeightField::LoadFile((dir / "Missing.json").string(), error));
  EXPECT_NE(error.find("Missing.json: cannot be read"), std::string::npos) << error;
  fs::remove_all(dir);
}
