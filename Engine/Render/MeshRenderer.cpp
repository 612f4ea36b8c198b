/*
 * Keeps a renderer on the scene's mesh list while it is enabled and settles which colour it shows.
 * Overrides fill the first blockCount entries of a fixed array, searched in order, with the
 * material colour as the fallback. RenderList reads the outcome through DisplayColor and
 * PackedTint.
 */
#include "Engine/Render/MeshRenderer.h"

#include "Engine/Core/Log.h"
#include "Engine/Render/RenderList.h"
#include "Engine/Scene/SceneRegistries.h"

namespace Engine {

void MeshRenderer::OnEnabled() { drawn.Join(ListOf(*this, &SceneRegistries::meshes), *this); }

void MeshRenderer::OnDisabled() { drawn.Leave(); }

void MeshRenderer::DescribeFields(FieldVisitor& v) {
  Field(v, "mesh", mesh);
  Field(v, "materialColor", materialColor);
  Field(v, "transparent", transparent);
  // The shown colour is worked out, not stored, so the visitor gets a local copy.
  if (v.WantsReadOnly()) {
    Rgba shown = DisplayColor();
    Field(v, "DisplayColor", shown);
  }
}

Rgba MeshRenderer::GetColor(std::string_view property) const {
  for (std::size_t i = 0; i < blockCount; ++i)
    if (block[i].property == property) return block[i].color;
  return materialColor;
}

bool MeshRenderer::HasBlockColor(std::string_view property) const {
  for (std::size_t i = 0; i < blockCount; ++i)
    if (block[i].property == property) return true;
  return false;
}

void MeshRenderer::SetBlockColor(std::string_view property, Rgba color) {
  for (std::size_t i = 0; i < blockCount; ++i)
    if (block[i].property == property) {
      block[i].color = color;
      return;
    }
  // Checked after the search, so a full block still takes new colours for properties it holds.
  if (blockCount == block.size()) {
    Log::Warning("A renderer's property block is full; colour ignored.", this);
    return;
  }
  block[blockCount].property.assign(property);
  block[blockCount].color = color;
  ++blockCount;
}

// Old entries stay in the array, but searches stop at blockCount.
void MeshRenderer::ClearPropertyBlock() { blockCount = 0; }

// Read for every drawn renderer every frame: one pass over the block.
Rgba MeshRenderer::DisplayColor() const {
  const Rgba* colour = nullptr;
  for (std::size_t i = 0; i < blockCount; ++i) {
    if (block[i].property == "_BaseColor") return block[i].color;
    // Only remembered, since "_BaseColor" may still follow and takes precedence.
    if (!colour && block[i].property == "_Color") colour = &block[i].color;
  }
  return colour ? *colour : materialColor;
}

std::array<std::uint8_t, 4> MeshRenderer::PackedTint(Rgba color) const {
  if (!packedColor.known || packedColor.from.r != color.r || packedColor.from.g != color.g ||
      packedColor.from.b != color.b || packedColor.from.a != color.a) {
    packedColor.from = color;
    packedColor.tint = PackColor(color);
    packedColor.known = true;
  }
  return packedColor.tint;
}

}  // namespace Engine
