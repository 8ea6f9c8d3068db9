#pragma once
// Four-lane single-precision vector used in the signatures of the exported
// classes. On x86-64 it is the SSE register type; elsewhere a plain struct of
// four floats with the same lane order (lane 0 first in memory).
// JOVSIMD_FORCE_SCALAR builds the scalar path on x86-64 too (to check it).
#if defined(__SSE2__) && !defined(JOVSIMD_FORCE_SCALAR)
#include <emmintrin.h>
#define JOVSIMD_FLOAT4_IS_M128 1
using JovFloat4 = __m128;
#else
#define JOVSIMD_FLOAT4_IS_M128 0
struct JovFloat4 {
    float lane[4];
};
#endif
