#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec3.h"

namespace Engine {

class HeightField;

// One vertex as the renderer uploads it: position and normal in the mesh's own space and a
// colour in 8-bit channels (white for the primitives, so the renderer's colour shows as is).
struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  std::array<std::uint8_t, 4> colour{255, 255, 255, 255};
};

// Triangles seen from outside run clockwise in this left-handed space: the engine's Cross of
// (b - a) and (c - a) points along the outward normal.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;

  std::uint32_t AddVertex(Vec3 position, Vec3 normal, Rgba colour = Rgba::White());
  // Keeps the winding rule: a triangle whose face disagrees with its vertices' normals is turned.
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
};

// The meshes every renderer can name. Sizes follow the colliders of the same shape: the cube
// and the quad are one metre across, the sphere one metre wide, the cylinder and the capsule
// two metres tall and one metre wide, the cone one metre tall on a one-metre base; the plane
// and the water are one metre square, facing up; the quad faces -Z. The wedge is the cube's
// box with its front drawn to a point: a triangle one metre wide at -Z and pointed at +Z, one
// metre tall (bows, noses, swept wings).
enum class BuiltInMesh : std::uint8_t { Cube, Sphere, Cylinder, Cone, Capsule, Quad, Plane, Water, Wedge, Count };

inline constexpr std::array<std::string_view, static_cast<std::size_t>(BuiltInMesh::Count)> BuiltInMeshNames = {
    "Cube", "Sphere", "Cylinder", "Cone", "Capsule", "Quad", "Plane", "Water", "Wedge"};

std::optional<BuiltInMesh> FindBuiltInMesh(std::string_view name);
MeshData BuildMesh(BuiltInMesh mesh);

MeshData BuildBox();
MeshData BuildSphere(int segments, int rings);
MeshData BuildCylinder(int segments);
MeshData BuildCone(int segments);
MeshData BuildCapsule(int segments, int capRings);
MeshData BuildQuad();
MeshData BuildWedge();
// A square grid of `cells` x `cells` cells, so a shader can move its vertices (waves).
MeshData BuildGrid(int cells);

// Terrain colours by height and slope: sand near the water line, grass, darker grass up the
// hills and rock where the ground is steep. Heights are the field's absolute heights.
struct TerrainPalette {
  Rgba sand{0.76f, 0.70f, 0.50f, 1.0f};
  Rgba grass{0.33f, 0.50f, 0.22f, 1.0f};
  Rgba highGrass{0.25f, 0.40f, 0.18f, 1.0f};
  Rgba rock{0.45f, 0.42f, 0.38f, 1.0f};
  float sandTop = -0.6f;           // metres: sand below, fading into grass over sandFade
  float sandFade = 0.8f;
  float highGrassFrom = 8.0f;      // metres: grass darkens from here up to twice as high
  // Steepness is 1 - normal.y: rock starts showing at about 35 degrees and covers the ground
  // from about 45 degrees.
  float rockSteepnessStart = 0.18f;
  float rockSteepnessFull = 0.30f;
};

// The colour of a terrain vertex at absolute height `height` whose normal has up component
// `normalUp` (1 on flat ground).
Rgba TerrainColour(const TerrainPalette& palette, float height, float normalUp);

// The field's surface in its local space (corner (0, 0) at the field's origin), normals by
// central differences, colours from the palette.
MeshData BuildTerrain(const HeightField& field, const TerrainPalette& palette = {});

}  // namespace Engine
