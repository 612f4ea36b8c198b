#pragma once
#include <algorithm>
#include <climits>
#include <cmath>

// Scalar helpers in 32-bit floats, the precision the game computes in.
namespace Engine {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float DegToRad = Pi / 180.0f;
inline constexpr float RadToDeg = 180.0f / Pi;
inline constexpr float Epsilon = 1e-6f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// a + b held within the range of int: counters fed by hand-edited data stop at the end
// instead of wrapping round to a negative number.
constexpr int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + static_cast<long long>(b);
  return sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// 0 when a == b, so callers need not guard a degenerate range.
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
// The signed shortest difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}
// An angle in degrees brought into [0, 360).
inline float WrapAngle360(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a >= 360.0f ? 0.0f : a;
}
// An angle in degrees brought into (-180, 180].
inline float WrapAngle180(float degrees) {
  float a = WrapAngle360(degrees);
  return a > 180.0f ? a - 360.0f : a;
}
inline bool Approximately(float a, float b, float tolerance = 1e-5f) {
  return std::fabs(a - b) <= tolerance * std::max({1.0f, std::fabs(a), std::fabs(b)});
}

}  // namespace Engine
