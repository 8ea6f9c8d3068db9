#pragma once
// Four-lane single-precision vector used in the signatures of the exported
// classes. On x86-64 it is the SSE register type; elsewhere a plain struct of
// four floats with the same lane order (lane 0 first in memory).
#if defined(__SSE2__)
#include <emmintrin.h>
using JovFloat4 = __m128;
#else
struct JovFloat4 {
    float lane[4];
};
#endif
