#pragma once

namespace Engine {

// Linear colour, four floats in 0..1.
struct Rgba {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Rgba() = default;
  constexpr Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Rgba&) const = default;
  // Channels by index (r, g, b, a), for code that walks them in turn.
  constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  constexpr float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }

  static constexpr Rgba White() { return {1, 1, 1, 1}; }
  static constexpr Rgba Clear() { return {0, 0, 0, 0}; }
  static constexpr Rgba Red() { return {1, 0, 0, 1}; }
};

inline Rgba Lerp(Rgba a, Rgba b, float t) {
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace Engine
