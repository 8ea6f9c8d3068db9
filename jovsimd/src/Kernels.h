#pragma once
// The routines of the library in two builds with the same results: `scalar`
// (one element at a time, for every processor) and `sse2` (four float lanes
// or sixteen bytes per step, x86-64 only). `active` names the one that the
// exported classes call. Tests compare the two on the same inputs.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && !defined(JOVSIMD_FORCE_SCALAR)
#define JOVSIMD_HAVE_SSE2 1
#else
#define JOVSIMD_HAVE_SSE2 0
#endif

namespace jovsimd {

/// Four matrix rows of four floats each; r3[3] is never read.
struct Matrix {
    const float* r0;
    const float* r1;
    const float* r2;
    const float* r3;
};

/// Sub-cube grid of DetectSubCubesOverlappedWithModelSSE.
struct SubCubeGrid {
    const float* minCorners;  // three floats per sub-cube
    const float* maxCorners;
    int count;
    float size[3];
    int nx;
    int ny;
    float origin[3];
};

using Byte = std::uint8_t;

namespace scalar {
#include "Kernels.inc"
}  // namespace scalar

#if JOVSIMD_HAVE_SSE2
namespace sse2 {
#include "Kernels.inc"
}  // namespace sse2
namespace active = sse2;
#else
namespace active = scalar;
#endif

}  // namespace jovsimd
