#pragma once
// Scalar helpers with the exact semantics of the SSE instructions they stand
// for, so that both builds of a routine give the same bits (NaNs included),
// and the grid bookkeeping that both builds share.
#include <cmath>
#include <cstdint>

namespace jovsimd {

constexpr float kLargestFloat = 3.4028235e38f;
constexpr float kDetTolerance = 1e-5f;

/// minps / minss: a < b ? a : b (the second operand when either is NaN).
inline float LaneMin(float a, float b) {
    return a < b ? a : b;
}
/// maxps / maxss: a > b ? a : b.
inline float LaneMax(float a, float b) {
    return a > b ? a : b;
}

/// World transform lane by lane: ((x*r0 + y*r1) + z*r2) + r3 (lanes 0..2).
inline float WorldLane(const float* r0, const float* r1, const float* r2, const float* r3, float x,
                       float y, float z, int lane) {
    return ((x * r0[lane] + y * r1[lane]) + z * r2[lane]) + r3[lane];
}

/// Linear part of the world transform, lane by lane (no translation).
inline float LinearLane(const float* r0, const float* r1, const float* r2, float x, float y,
                        float z, int lane) {
    return (x * r0[lane] + y * r1[lane]) + z * r2[lane];
}

/// Slab ends t1, t2 of one axis of a segment test, inv = 1/d on that axis.
/// When the segment does not move on the axis (inv infinite) and lies exactly
/// on a face, (face - a) * inv is 0 * inf = NaN; such a segment touches the
/// slab for every t, so the NaN end takes the opposite infinity of the other
/// end (-inf, +inf when both are NaN). Without this the answer would depend on
/// the axis and on the order of the box corners. NaNs from NaN inputs stay.
inline void SlabOnFace(float& t1, float& t2, float inv) {
    const bool n1 = t1 != t1, n2 = t2 != t2;
    if ((!n1 && !n2) || !std::isinf(inv)) return;
    const float inf = __builtin_inff();
    const float a = n1 ? (n2 ? -inf : -t2) : t1;
    const float b = n2 ? (n1 ? inf : -t1) : t2;
    t1 = a;
    t2 = b;
}

/// trunc(q) clipped to [lo, hi]; NaN gives lo. Avoids the undefined
/// float-to-int conversion of values out of range.
inline int ClampedTrunc(float q, int lo, int hi) {
    if (!(q > static_cast<float>(lo))) return lo;
    if (!(q < static_cast<float>(hi))) return hi;
    return static_cast<int>(q);
}

/// Sub-cube index range [first, last] (inclusive, inside [0, count - 1]) of a
/// triangle box. Cell coordinates are trunc((v - origin) / size) per axis;
/// coordinates beyond the grid are clipped to its border cells first, which
/// keeps every cell the box overlaps inside the walked range. False when the
/// range is empty.
inline bool SubCubeRange(const float* tmin, const float* tmax, const float* origin,
                         const float* size, int nx, int ny, int count, int& first, int& last) {
    const int limits[3] = {nx - 1, ny - 1, count - 1};
    std::int64_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = ClampedTrunc((tmin[a] - origin[a]) / size[a], 0, limits[a]);
        hi[a] = ClampedTrunc((tmax[a] - origin[a]) / size[a], 0, limits[a]);
    }
    const std::int64_t layer = static_cast<std::int64_t>(nx) * ny;
    std::int64_t s = lo[0] + lo[1] * nx + lo[2] * layer;
    std::int64_t e = hi[0] + hi[1] * nx + hi[2] * layer;
    if (e > count - 1) e = count - 1;
    if (s > e) return false;
    first = static_cast<int>(s);
    last = static_cast<int>(e);
    return true;
}

/// Grid cells trunc(lo) .. trunc(ceil(hi)) on one axis, clipped to [0, n - 1].
/// False when none is left (or on NaN).
inline bool GridCellRange(float lo, float hi, int n, int& first, int& last) {
    if (!(lo <= hi)) return false;
    const double a = std::trunc(static_cast<double>(lo));
    const double b = std::trunc(static_cast<double>(std::ceil(hi)));
    if (b < 0.0 || a > n - 1.0) return false;
    first = a < 0.0 ? 0 : static_cast<int>(a);
    last = b > n - 1.0 ? n - 1 : static_cast<int>(b);
    return true;
}

/// Marks the grid cell of a local corner: i = trunc(x), j = trunc(y + 0.5)
/// with the sum in double. Skips cells outside the grid.
inline void MarkCornerCell(bool* grid, int width, int height, float x, float y) {
    const double yy = static_cast<double>(y) + 0.5;
    if (!(x > -1.0f && x < static_cast<float>(width))) return;
    if (!(yy > -1.0 && yy < static_cast<double>(height))) return;
    const int i = static_cast<int>(x);
    const int j = static_cast<int>(yy);
    grid[static_cast<std::int64_t>(j) * width + i] = true;
}

/// Point-in-projected-triangle decision of IsInside from its three edge values.
inline bool InsideFromEdges(float e0, float e1, float e2) {
    if (e0 < 0 && e1 < 0 && e2 < 0) return true;
    if (e0 > 0 && e1 > 0 && e2 > 0) return true;
    if (e0 == 0 && e1 != 0 && e2 != 0) return e1 * e2 > 0;
    if (e1 == 0 && e0 != 0 && e2 != 0) return e0 * e2 > 0;
    if (e2 == 0 && e0 != 0 && e1 != 0) return e0 * e1 > 0;
    return false;
}

}  // namespace jovsimd
