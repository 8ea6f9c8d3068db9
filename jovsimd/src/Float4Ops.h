/*
 * Gives both representations of JovFloat4 one set of function names, picked at compile time, so
 * code written with Set1, Load4, the arithmetic and Store4 builds unchanged for either.
 */
#pragma once
// Lane-wise operations on JovFloat4 for the exported helper members, in SSE2
// or as four scalar lanes with the same semantics.
#include "ScalarMath.h"
#include "jovsimd/Float4.h"

namespace jovsimd {

#if JOVSIMD_FLOAT4_IS_M128
inline JovFloat4 Set1(float v) {
    return _mm_set1_ps(v);
}
// The unaligned load accepts any float address with four readable floats; an aligned load would
// fault off a 16-byte boundary.
inline JovFloat4 Load4(const float* p) {
    return _mm_loadu_ps(p);
}
inline void Store4(float* p, JovFloat4 v) {
    _mm_storeu_ps(p, v);
}
inline JovFloat4 Add4(JovFloat4 a, JovFloat4 b) {
    return _mm_add_ps(a, b);
}
inline JovFloat4 Sub4(JovFloat4 a, JovFloat4 b) {
    return _mm_sub_ps(a, b);
}
inline JovFloat4 Mul4(JovFloat4 a, JovFloat4 b) {
    return _mm_mul_ps(a, b);
}
#else
inline JovFloat4 Set1(float v) {
    return {{v, v, v, v}};
}
inline JovFloat4 Load4(const float* p) {
    return {{p[0], p[1], p[2], p[3]}};
}
inline void Store4(float* p, JovFloat4 v) {
    for (int k = 0; k < 4; ++k) p[k] = v.lane[k];
}
// Applies op to each pair of lanes on its own: Sub4 of {4, 3, 2, 1} and {1, 1, 1, 1} gives {3, 2,
// 1, 0}.
template <typename Op>
inline JovFloat4 Map4(JovFloat4 a, JovFloat4 b, Op op) {
    JovFloat4 r;
    for (int k = 0; k < 4; ++k) r.lane[k] = op(a.lane[k], b.lane[k]);
    return r;
}
inline JovFloat4 Add4(JovFloat4 a, JovFloat4 b) {
    return Map4(a, b, [](float x, float y) { return x + y; });
}
inline JovFloat4 Sub4(JovFloat4 a, JovFloat4 b) {
    return Map4(a, b, [](float x, float y) { return x - y; });
}
inline JovFloat4 Mul4(JovFloat4 a, JovFloat4 b) {
    return Map4(a, b, [](float x, float y) { return x * y; });
}
#endif

}  // namespace jovsimd
