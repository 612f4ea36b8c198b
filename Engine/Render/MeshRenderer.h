#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Rgba.h"
#include "Engine/Render/MeshData.h"
#include "Engine/Render/RenderList.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ComponentList.h"

namespace Engine {

// Draws a named mesh with a shared material colour. A per-renderer property block overrides
// colours by shader property name ("_BaseColor", "_Color") without touching the material.
class MeshRenderer : public Component {
 public:
  ENGINE_COMPONENT(MeshRenderer)
  static constexpr std::size_t MaximumBlockColours = 4;

  std::string mesh = "Cube";  // Cube, Sphere, Cylinder, Capsule, Plane, Quad, or a mesh asset path
  Rgba materialColor = Rgba::White();
  bool transparent = false;

  void DescribeFields(FieldVisitor& v) override;

  // The block's colour for `property`, else the material's colour.
  Rgba GetColor(std::string_view property) const;
  bool HasBlockColor(std::string_view property) const;
  // Ignored (one warning) once the block holds MaximumBlockColours other properties.
  void SetBlockColor(std::string_view property, Rgba color);
  void ClearPropertyBlock();
  // The colour the renderer shows: "_BaseColor" from the block, then "_Color", else the material.
  Rgba DisplayColor() const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnTransformChanged() override { placement.known = false; }

 private:
  friend class RenderList;
  // What the draw list last worked out from the object's placement, kept until the object (or
  // an ancestor) announces a change: nearly everything on the field stands still between frames.
  struct Placement {
    // Unique to each working out, so a list that kept an order can tell that another list
    // worked this placement out anew since.
    std::uint64_t stamp = 0;
    bool known = false;
    float extent = 0.0f;  // the longest scaled axis, for culling
    InstanceData pose;  // as the instance hands it over, without the colour
  };
  // The colour last shown and its packed form: the value is the key, since callers write the
  // colours directly.
  struct PackedColor {
    Rgba from;
    std::array<std::uint8_t, 4> tint{};
    bool known = false;
  };
  // The built-in mesh `mesh` named when the draw list last looked; the name is the key, since
  // callers write the field directly.
  struct MeshLookup {
    std::string name;
    std::optional<BuiltInMesh> mesh;
    bool known = false;
  };
  // What the draw list reads of every renderer each frame lies together, ahead of the block.
  std::size_t blockCount = 0;
  mutable Placement placement;
  mutable MeshLookup meshLookup;
  mutable PackedColor packedColor;
  // `color` packed, worked out again only when its value differs from the last one's.
  std::array<std::uint8_t, 4> PackedTint(Rgba color) const;
  ListMembership<MeshRenderer> drawn;
  struct Entry {
    std::string property;
    Rgba color;
  };
  std::array<Entry, MaximumBlockColours> block;
};

}  // namespace Engine
