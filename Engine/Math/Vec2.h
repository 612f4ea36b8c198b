/*
 * Provides 2D float arithmetic, lengths, normalising and blending, all on small values passed by
 * copy with no shared state.
 */
#pragma once
#include <cmath>

namespace Engine {

// Screen pixels or viewport units; plain value type.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // Unguarded: a zero divisor gives infinities or NaN, which is why Normalized tests the length
  // first.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  // Components by index (x, y), for code that walks them in turn.
  constexpr float& operator[](int i) { return i == 0 ? x : y; }
  // No range check: any index other than 0 means y.
  constexpr float operator[](int i) const { return i == 0 ? x : y; }

  float Length() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when comparing lengths; the limit must be squared too, 25 for a length
  // of 5.
  constexpr float SqrLength() const { return x * x + y * y; }
};

inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }
inline constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
inline Vec2 Normalized(Vec2 v) {
  float len = v.Length();
  // Lengths up to 1e-6 give the zero vector, so the result is not always a unit vector.
  return len > 1e-6f ? v / len : Vec2{};
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
  // Holding t in 0..1 keeps the result between a and b: t = 1.5 gives b.
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return a + (b - a) * t;
}

}  // namespace Engine
