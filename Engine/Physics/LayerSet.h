#pragma once
#include <cstdint>
#include <string_view>

#include "Engine/Reflect/Fields.h"

namespace Engine {

// A set of physics layers as a 32-bit mask: bit n stands for layer n (see PhysicsLayers).
// Written in files as one signed integer, so "every layer" reads -1.
struct LayerSet {
  std::uint32_t bits = 0;

  constexpr LayerSet() = default;
  constexpr explicit LayerSet(std::uint32_t mask) : bits(mask) {}
  constexpr bool operator==(const LayerSet&) const = default;

  static constexpr LayerSet Everything() { return LayerSet(0xFFFFFFFFu); }
  static constexpr LayerSet Nothing() { return LayerSet(0u); }
  // Layers outside 0..31 belong to no set.
  static constexpr LayerSet Only(int layer) { return Nothing().With(layer); }

  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer & 1u) != 0; }
  constexpr LayerSet With(int layer) const { return layer >= 0 && layer < 32 ? LayerSet(bits | 1u << layer) : *this; }
  constexpr LayerSet Without(int layer) const { return layer >= 0 && layer < 32 ? LayerSet(bits & ~(1u << layer)) : *this; }
  constexpr LayerSet operator|(LayerSet o) const { return LayerSet(bits | o.bits); }
  constexpr LayerSet operator&(LayerSet o) const { return LayerSet(bits & o.bits); }
};

// A layer set field reads and writes as its mask.
inline void Field(FieldVisitor& v, std::string_view name, LayerSet& value, FieldLimits = {}) {
  int raw = static_cast<int>(value.bits);
  v.VisitInt(name, raw, {});
  value.bits = static_cast<std::uint32_t>(raw);
}

}  // namespace Engine
