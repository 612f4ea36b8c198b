/*
 * Generates the built-in shapes and the terrain surface as indexed triangles. Builders append
 * vertices with their normals first, then triangles that refer to them; AddTriangle settles the
 * winding from those normals, so corners may come in either direction but the normals must point
 * outward. Flat faces own their vertices, which keeps edges hard, while curved sides and grids
 * share vertices between neighbouring triangles. BuildMesh maps a BuiltInMesh to its builder and
 * level of detail.
 */
#include "Engine/Render/MeshData.h"

#include <cmath>

#include "Engine/Math/MathUtil.h"
#include "Engine/Terrain/HeightField.h"

namespace Engine {

namespace {

// Clamping comes before the cast, so a colour above 1 gives 255 instead of wrapping. Halves round
// up: 0.5 becomes 127.5, then 128.
std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Four corners in order around the face; the winding is fixed by AddTriangle.
void AddFace(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
  // Fresh vertices per face, because faces that meet at a corner need different normals there. A
  // box therefore ends with 24 vertices, not 8.
  std::uint32_t i0 = mesh.AddVertex(a, normal);
  std::uint32_t i1 = mesh.AddVertex(b, normal);
  std::uint32_t i2 = mesh.AddVertex(c, normal);
  std::uint32_t i3 = mesh.AddVertex(d, normal);
  // Both triangles share the diagonal from a to c, so the corners must follow the outline; a
  // crossed order would make them overlap.
  mesh.AddTriangle(i0, i1, i2);
  mesh.AddTriangle(i0, i2, i3);
}

// Angle 0 points along +Z and a quarter turn along +X. Discs and sides both place their points
// with this, so their rims coincide.
Vec3 Around(float angle, float radius, float y) { return {std::sin(angle) * radius, y, std::cos(angle) * radius}; }

// A disc facing `up` (+1) or down (-1) at height y.
void AddDisc(MeshData& mesh, int segments, float radius, float y, float up) {
  std::uint32_t centre = mesh.AddVertex({0, y, 0}, {0, up, 0});
  // The rim's first point is added again at the end, so the last triangle needs no wrapped index:
  // 24 segments give 26 vertices with the centre, and 24 triangles.
  for (int i = 0; i <= segments; ++i) {
    float angle = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(segments);
    std::uint32_t v = mesh.AddVertex(Around(angle, radius, y), {0, up, 0});
    if (i > 0) mesh.AddTriangle(centre, v - 1, v);
  }
}

// Rings of a surface of revolution from bottom to top; `profile` gives (radius, y, normal
// radial part, normal y part) per ring.
struct RingPoint {
  // Exactly 0 marks a pole; a tiny positive radius would still get its sliver triangles.
  float radius;
  float y;
  // The two normal parts need not have unit length, since AddRevolution normalises their sum, but
  // they must not both be zero.
  float normalRadial;
  float normalY;
};

void AddRevolution(MeshData& mesh, int segments, const std::vector<RingPoint>& rings) {
  // Indices start after what the mesh already holds, so this can append to a mesh in progress.
  std::uint32_t base = static_cast<std::uint32_t>(mesh.vertices.size());
  const std::uint32_t perRing = static_cast<std::uint32_t>(segments + 1);
  for (const RingPoint& ring : rings)
    for (int i = 0; i <= segments; ++i) {
      float angle = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(segments);
      Vec3 radial = Around(angle, 1.0f, 0.0f);
      mesh.AddVertex(Around(angle, ring.radius, ring.y),
                     Normalized(radial * ring.normalRadial + Vec3{0, ring.normalY, 0}));
    }
  for (std::size_t r = 0; r + 1 < rings.size(); ++r)
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
      // b lies directly above a on the next ring. With 24 segments a ring has 25 vertices, so ring
      // 2, column 3 gives base + 53 and base + 78.
      std::uint32_t a = base + static_cast<std::uint32_t>(r) * perRing + i;
      std::uint32_t b = a + perRing;
      // Degenerate triangles at a pole (radius 0) are skipped.
      if (rings[r].radius > 0.0f) mesh.AddTriangle(a, a + 1, b + 1);
      // The first triangle has its edge on the lower ring and this one on the upper, so each is
      // tested against its own ring.
      if (rings[r + 1].radius > 0.0f) mesh.AddTriangle(a, b + 1, b);
    }
}

}  // namespace

std::uint32_t MeshData::AddVertex(Vec3 position, Vec3 normal, Rgba colour) {
  vertices.push_back({position, normal, {Channel(colour.r), Channel(colour.g), Channel(colour.b), Channel(colour.a)}});
  return static_cast<std::uint32_t>(vertices.size() - 1);
}

// All three vertices must exist already, as their positions and normals are read here. The
// references stay valid because only the index list grows.
void MeshData::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const MeshVertex& va = vertices[a];
  const MeshVertex& vb = vertices[b];
  const MeshVertex& vc = vertices[c];
  Vec3 face = Cross(vb.position - va.position, vc.position - va.position);
  Vec3 normals = va.normal + vb.normal + vc.normal;
  // The bottom disc of a cylinder is listed in the same order as the top one and gets turned here.
  // A zero dot product, as from a triangle without area, keeps the given order.
  if (Dot(face, normals) < 0.0f) std::swap(b, c);
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

// The match is exact, including case. The cast relies on BuiltInMeshNames standing in the enum's
// order.
std::optional<BuiltInMesh> FindBuiltInMesh(std::string_view name) {
  for (std::size_t i = 0; i < BuiltInMeshNames.size(); ++i)
    if (BuiltInMeshNames[i] == name) return static_cast<BuiltInMesh>(i);
  return std::nullopt;
}

MeshData BuildBox() {
  MeshData mesh;
  const float h = 0.5f;
  AddFace(mesh, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
  AddFace(mesh, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
  AddFace(mesh, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
  AddFace(mesh, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
  AddFace(mesh, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  AddFace(mesh, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
  return mesh;
}

// Both counts are divisors and must be at least 1; a closed solid needs three segments and two
// rings.
MeshData BuildSphere(int segments, int rings) {
  MeshData mesh;
  std::vector<RingPoint> profile;
  for (int r = 0; r <= rings; ++r) {
    float polar = Pi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the bottom pole
    float radial = std::sin(polar);
    float y = -std::cos(polar);
    // The poles are set to exactly 0 because the sine of a rounded Pi need not be, and
    // AddRevolution tests for a radius above 0.
    profile.push_back({r == 0 || r == rings ? 0.0f : radial * 0.5f, y * 0.5f, radial, y});
  }
  AddRevolution(mesh, segments, profile);
  return mesh;
}

MeshData BuildCylinder(int segments) {
  MeshData mesh;
  // The side's normals are horizontal and the discs' vertical, so the rim's points exist once for
  // each.
  AddRevolution(mesh, segments, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}});
  AddDisc(mesh, segments, 0.5f, 1.0f, 1.0f);
  AddDisc(mesh, segments, 0.5f, -1.0f, -1.0f);
  return mesh;
}

MeshData BuildCone(int segments) {
  MeshData mesh;
  // The side's normal leans up by the slope: radius 0.5 over height 1.
  float nr = 1.0f / std::sqrt(1.25f);
  // The side runs inward 0.5 while rising 1; the normal (0.894, 0.447) is at right angles to that.
  float ny = 0.5f / std::sqrt(1.25f);
  // The tip is a ring of radius 0, not one vertex, so that each column keeps its own normal there.
  AddRevolution(mesh, segments, {{0.5f, -0.5f, nr, ny}, {0.0f, 0.5f, nr, ny}});
  AddDisc(mesh, segments, 0.5f, -0.5f, -1.0f);
  return mesh;
}

MeshData BuildCapsule(int segments, int capRings) {
  MeshData mesh;
  std::vector<RingPoint> profile;
  const float radius = 0.5f;
  const float half = 0.5f;  // half the straight part: 2 m tall in all
  // The lower cap runs from the pole at y = -1 to its equator at -0.5, and the upper from 0.5 to
  // 1. The equator thus appears twice, and the strip AddRevolution puts between those two rings is
  // the straight wall.
  for (int r = 0; r <= capRings; ++r) {
    float polar = 0.5f * Pi * static_cast<float>(r) / static_cast<float>(capRings);
    float radial = std::sin(polar);
    float y = -std::cos(polar);
    profile.push_back({r == 0 ? 0.0f : radial * radius, -half + y * radius, radial, y});
  }
  for (int r = 0; r <= capRings; ++r) {
    float polar = 0.5f * Pi + 0.5f * Pi * static_cast<float>(r) / static_cast<float>(capRings);
    float radial = std::sin(polar);
    float y = -std::cos(polar);
    profile.push_back({r == capRings ? 0.0f : radial * radius, half + y * radius, radial, y});
  }
  AddRevolution(mesh, segments, profile);
  return mesh;
}

MeshData BuildQuad() {
  MeshData mesh;
  AddFace(mesh, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
  return mesh;
}

MeshData BuildWedge() {
  MeshData mesh;
  const Vec3 backLeft{-0.5f, 0.0f, -0.5f}, backRight{0.5f, 0.0f, -0.5f}, nose{0.0f, 0.0f, 0.5f};
  const Vec3 up{0.0f, 0.5f, 0.0f};
  auto triangle = [&mesh](Vec3 a, Vec3 b, Vec3 c, Vec3 normal) {
    // The order in which the three vertices are appended is unspecified, but each returned index
    // still reaches its own corner.
    mesh.AddTriangle(mesh.AddVertex(a, normal), mesh.AddVertex(b, normal), mesh.AddVertex(c, normal));
  };
  triangle(backLeft + up, nose + up, backRight + up, {0, 1, 0});
  triangle(backLeft - up, backRight - up, nose - up, {0, -1, 0});
  AddFace(mesh, backLeft - up, backLeft + up, backRight + up, backRight - up, {0, 0, -1});
  // The sides run from a back corner to the nose: one metre forward for half a metre across.
  const float n = 1.0f / std::sqrt(1.25f);
  // The left side runs (0.5, 1) in x and z, and (-n, 0.5n) is the unit vector at right angles to
  // it.
  AddFace(mesh, backLeft - up, nose - up, nose + up, backLeft + up, {-n, 0.0f, 0.5f * n});
  AddFace(mesh, backRight - up, backRight + up, nose + up, nose - up, {n, 0.0f, 0.5f * n});
  return mesh;
}

MeshData BuildGrid(int cells) {
  MeshData mesh;
  // Zero or negative counts become one cell, which keeps the divisions below finite.
  const int n = cells < 1 ? 1 : cells;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      mesh.AddVertex({static_cast<float>(x) / static_cast<float>(n) - 0.5f, 0.0f,
                      static_cast<float>(z) / static_cast<float>(n) - 0.5f},
                     {0, 1, 0});
  const std::uint32_t row = static_cast<std::uint32_t>(n + 1);
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(n); ++z)
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(n); ++x) {
      std::uint32_t a = z * row + x;
      mesh.AddTriangle(a, a + row, a + 1);
      mesh.AddTriangle(a + 1, a + row, a + row + 1);
    }
  return mesh;
}

MeshData BuildMesh(BuiltInMesh mesh) {
  switch (mesh) {
    case BuiltInMesh::Cube: return BuildBox();
    case BuiltInMesh::Sphere: return BuildSphere(24, 16);
    case BuiltInMesh::Cylinder: return BuildCylinder(24);
    case BuiltInMesh::Cone: return BuildCone(24);
    case BuiltInMesh::Capsule: return BuildCapsule(24, 8);
    case BuiltInMesh::Quad: return BuildQuad();
    case BuiltInMesh::Plane: return BuildGrid(1);
    // The same square as the plane, cut finely enough to bend: 97 x 97 vertices.
    case BuiltInMesh::Water: return BuildGrid(96);
    case BuiltInMesh::Wedge: return BuildWedge();
    case BuiltInMesh::Count: break;
  }
  return {};
}

Rgba TerrainColour(const TerrainPalette& palette, float height, float normalUp) {
  // With the default palette a height of -0.2 is halfway through the fade from sand at -0.6 to
  // grass at 0.2.
  Rgba colour = Lerp(palette.sand, palette.grass, InverseLerp(palette.sandTop, palette.sandTop + palette.sandFade, height));
  colour = Lerp(colour, palette.highGrass, InverseLerp(palette.highGrassFrom, palette.highGrassFrom * 2.0f, height));
  float steepness = 1.0f - normalUp;
  // Rock is blended last, so steep ground shows it at any height. By default a normalUp of 0.76
  // gives steepness 0.24, half rock.
  return Lerp(colour, palette.rock, InverseLerp(palette.rockSteepnessStart, palette.rockSteepnessFull, steepness));
}

MeshData BuildTerrain(const HeightField& field, const TerrainPalette& palette) {
  MeshData mesh;
  if (field.Empty()) return mesh;
  const int cx = field.CellsX();
  const int cz = field.CellsZ();
  const float cell = field.CellSize();
  const Vec3 origin = field.Origin();
  // Vertices sit on cell corners, one more than the cells each way, and each cell takes six
  // indices: 2 x 2 cells need 9 and 24.
  mesh.vertices.reserve(static_cast<std::size_t>(cx + 1) * static_cast<std::size_t>(cz + 1));
  mesh.indices.reserve(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cz) * 6);
  for (int z = 0; z <= cz; ++z)
    for (int x = 0; x <= cx; ++x) {
      float h = field.Sample(x, z);
      // Sample clamps at the border, so the difference there spans one cell, not two.
      float dx = (field.Sample(x + 1, z) - field.Sample(x - 1, z)) / (cell * static_cast<float>((x > 0) + (x < cx)));
      float dz = (field.Sample(x, z + 1) - field.Sample(x, z - 1)) / (cell * static_cast<float>((z > 0) + (z < cz)));
      // A surface rising one metre per metre along x gets the normal (-0.707, 0.707, 0).
      Vec3 normal = Normalized({-dx, 1.0f, -dz});
      Vec3 position = origin + Vec3{static_cast<float>(x) * cell, h, static_cast<float>(z) * cell};
      // A faint per-vertex variation keeps large flats from looking painted.
      std::uint32_t hash = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u;
      // The shade runs from 0.96 to 1.04 and depends only on the grid position, so a rebuilt
      // terrain keeps its pattern.
      float shade = 0.96f + 0.08f * static_cast<float>(hash % 1000u) / 999.0f;
      // Uses position.y, not h, because the palette's heights include the field's origin.
      Rgba c = TerrainColour(palette, position.y, normal.y);
      mesh.AddVertex(position, normal, {c.r * shade, c.g * shade, c.b * shade, 1.0f});
    }
  // The diagonal from (x + 1, z) to (x, z + 1), as the collider splits its cells.
  const std::uint32_t row = static_cast<std::uint32_t>(cx + 1);
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cz); ++z)
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cx); ++x) {
      std::uint32_t a = z * row + x;
      mesh.AddTriangle(a, a + row, a + 1);
      mesh.AddTriangle(a + 1, a + row, a + row + 1);
    }
  return mesh;
}

}  // namespace Engine
