#pragma once

// Four floats side by side, for the ray casts' box and height tests: SSE2 on x86, 128-bit
// SIMD in WebAssembly built with it. HARROWMARK_LANES is defined where either is; elsewhere
// the casts take their one-by-one paths. Min and Max are those of SSE2 (a < b ? a : b and
// a > b ? a : b), so both targets give the same lanes bit for bit, and on values free of NaN
// they agree with std::min and std::max up to the sign of a zero, which no compare sees.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define HARROWMARK_LANES 1

namespace Engine::Lanes {
using F = __m128;
inline F Load(const float* p) { return _mm_load_ps(p); }  // 16-byte aligned
inline F LoadUnaligned(const float* p) { return _mm_loadu_ps(p); }
inline void Store(float* p, F v) { _mm_store_ps(p, v); }  // 16-byte aligned
inline F Splat(float v) { return _mm_set1_ps(v); }
// Lane 0 first.
inline F Set(float a, float b, float c, float d) { return _mm_setr_ps(a, b, c, d); }
inline F Add(F a, F b) { return _mm_add_ps(a, b); }
inline F Sub(F a, F b) { return _mm_sub_ps(a, b); }
inline F Mul(F a, F b) { return _mm_mul_ps(a, b); }
inline F Min(F a, F b) { return _mm_min_ps(a, b); }
inline F Max(F a, F b) { return _mm_max_ps(a, b); }
// Bit i set where lane i of a <= lane i of b.
inline unsigned LessEqual(F a, F b) { return static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(a, b))); }
}  // namespace Engine::Lanes

#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define HARROWMARK_LANES 1

namespace Engine::Lanes {
using F = v128_t;
inline F Load(const float* p) { return wasm_v128_load(p); }
inline F LoadUnaligned(const float* p) { return wasm_v128_load(p); }
inline void Store(float* p, F v) { wasm_v128_store(p, v); }
inline F Splat(float v) { return wasm_f32x4_splat(v); }
inline F Set(float a, float b, float c, float d) { return wasm_f32x4_make(a, b, c, d); }
inline F Add(F a, F b) { return wasm_f32x4_add(a, b); }
inline F Sub(F a, F b) { return wasm_f32x4_sub(a, b); }
inline F Mul(F a, F b) { return wasm_f32x4_mul(a, b); }
// pmin(b, a) is a < b ? a : b and pmax(b, a) is b < a ? a : b: SSE2's choices exactly.
inline F Min(F a, F b) { return wasm_f32x4_pmin(b, a); }
inline F Max(F a, F b) { return wasm_f32x4_pmax(b, a); }
inline unsigned LessEqual(F a, F b) { return static_cast<unsigned>(wasm_i32x4_bitmask(wasm_f32x4_le(a, b))); }
}  // namespace Engine::Lanes
#endif
