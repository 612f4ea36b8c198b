#include "Engine/Render/MeshData.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Terrain/HeightField.h"
#include "Support/VectorExpect.h"

using namespace Engine;

namespace {

struct Bounds {
  Vec3 min{1e9f, 1e9f, 1e9f};
  Vec3 max{-1e9f, -1e9f, -1e9f};
};

Bounds BoundsOf(const MeshData& mesh) {
  Bounds b;
  for (const MeshVertex& v : mesh.vertices) {
    b.min = Min(b.min, v.position);
    b.max = Max(b.max, v.position);
  }
  return b;
}

struct MeshCase {
  BuiltInMesh mesh;
  Vec3 min;
  Vec3 max;
  bool closed;  // a solid: every face must look away from the middle
};

// Sizes as the colliders of the same shapes have them: unit cube and sphere, capsule and
// cylinder two metres tall and one wide, a one-metre cone, flat quad and plane one metre across.
const MeshCase Cases[] = {
    {BuiltInMesh::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {BuiltInMesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {BuiltInMesh::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
    {BuiltInMesh::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {BuiltInMesh::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, true},
    {BuiltInMesh::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, false},
    {BuiltInMesh::Plane, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, false},
    {BuiltInMesh::Water, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, false},
    {BuiltInMesh::Wedge, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
};

}  // namespace

TEST(MeshData, BuiltInMeshesHaveTheirSizesAndFaceOutwards) {
  for (const MeshCase& c : Cases) {
    SCOPED_TRACE(std::string(BuiltInMeshNames[static_cast<std::size_t>(c.mesh)]));
    MeshData mesh = BuildMesh(c.mesh);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    Bounds b = BoundsOf(mesh);
    TestSupport::ExpectNear(b.min, c.min, 1e-3f);
    TestSupport::ExpectNear(b.max, c.max, 1e-3f);
    int inward = 0;
    int disagreeing = 0;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
      const MeshVertex& a = mesh.vertices[mesh.indices[i]];
      const MeshVertex& bv = mesh.vertices[mesh.indices[i + 1]];
      const MeshVertex& cv = mesh.vertices[mesh.indices[i + 2]];
      Vec3 face = Cross(bv.position - a.position, cv.position - a.position);
      Vec3 centroid = (a.position + bv.position + cv.position) / 3.0f;
      if (c.closed && Dot(face, centroid) <= 0.0f) ++inward;
      if (Dot(face, a.normal + bv.normal + cv.normal) <= 0.0f) ++disagreeing;
      EXPECT_NEAR(a.normal.Length(), 1.0f, 1e-3f);
    }
    EXPECT_EQ(inward, 0);
    EXPECT_EQ(disagreeing, 0);
  }
}

TEST(MeshData, NamesResolveExactlyAndUnknownNamesDoNot) {
  EXPECT_EQ(FindBuiltInMesh("Cube"), BuiltInMesh::Cube);
  EXPECT_EQ(FindBuiltInMesh("Water"), BuiltInMesh::Water);
  EXPECT_EQ(FindBuiltInMesh("Capsule"), BuiltInMesh::Capsule);
  EXPECT_FALSE(FindBuiltInMesh("cube").has_value());
  EXPECT_FALSE(FindBuiltInMesh("Meshes/Tank").has_value());
  EXPECT_FALSE(FindBuiltInMesh("").has_value());
}

TEST(MeshData, TerrainFollowsTheFieldAndColoursByHeightAndSlope) {
  // A 4 x 2 cell field, 2 m cells, rising 3 m per cell along +x from a beach below sea level:
  // heights -2, 1, 4, 7, 10 along each row.
  std::vector<float> heights;
  for (int z = 0; z <= 2; ++z)
    for (int x = 0; x <= 4; ++x) heights.push_back(-2.0f + 3.0f * static_cast<float>(x));
  std::string error;
  auto field = HeightField::FromHeights(4, 2, 2.0f, heights, {10, 0, 20}, error);
  ASSERT_TRUE(field) << error;
  MeshData mesh = BuildTerrain(*field);
  ASSERT_EQ(mesh.vertices.size(), 15u);
  ASSERT_EQ(mesh.indices.size(), 4u * 2u * 6u);
  // Vertex (x, z) at index z * 5 + x, placed at the origin plus the cell offsets.
  TestSupport::ExpectNear(mesh.vertices[7].position, {14, 4, 22});
  // The slope is 3 m per 2 m: the normal leans back against +x.
  Vec3 n = mesh.vertices[7].normal;
  TestSupport::ExpectNear(n, Normalized({-1.5f, 1.0f, 0.0f}), 1e-4f);
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    const MeshVertex& a = mesh.vertices[mesh.indices[i]];
    Vec3 face = Cross(mesh.vertices[mesh.indices[i + 1]].position - a.position,
                      mesh.vertices[mesh.indices[i + 2]].position - a.position);
    EXPECT_GT(face.y, 0.0f) << "terrain faces up";
  }

  TerrainPalette palette;
  auto close = [](Rgba a, Rgba b) {
    return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f;
  };
  EXPECT_TRUE(close(TerrainColour(palette, -1.5f, 1.0f), palette.sand));
  EXPECT_TRUE(close(TerrainColour(palette, 2.0f, 1.0f), palette.grass));
  EXPECT_TRUE(close(TerrainColour(palette, 20.0f, 1.0f), palette.highGrass));
  EXPECT_TRUE(close(TerrainColour(palette, 2.0f, 0.5f), palette.rock)) << "a 60 degree slope is rock";
  Rgba between = TerrainColour(palette, 2.0f, 1.0f - 0.24f);
  EXPECT_FALSE(close(between, palette.grass));
  EXPECT_FALSE(close(between, palette.rock));
}

TEST(MeshData, EmptyFieldGivesNoTerrain) {
  MeshData mesh = BuildTerrain(HeightField{});
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.indices.empty());
}
