// Geometry routines one element at a time: the reference for the SSE2 build
// and the path for processors without it. Every expression keeps the
// operation order of the SSE2 build.
#include <algorithm>
#include <cstdint>

#include "Kernels.h"
#include "ScalarMath.h"

namespace jovsimd::scalar {
namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 World(const Matrix& m, const float* p) {
    // Lanes 0 to 2 are calculated; the fourth is not needed.
    return {WorldLane(m.r0, m.r1, m.r2, m.r3, p[0], p[1], p[2], 0),
            WorldLane(m.r0, m.r1, m.r2, m.r3, p[0], p[1], p[2], 1),
            WorldLane(m.r0, m.r1, m.r2, m.r3, p[0], p[1], p[2], 2)};
}

Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(Vec3 a, Vec3 b) {
    // The grouping fixes the rounding order, so keep the parentheses.
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Min(Vec3 a, Vec3 b) {
    return {LaneMin(a.x, b.x), LaneMin(a.y, b.y), LaneMin(a.z, b.z)};
}
Vec3 Max(Vec3 a, Vec3 b) {
    return {LaneMax(a.x, b.x), LaneMax(a.y, b.y), LaneMax(a.z, b.z)};
}

// Möller–Trumbore with an absolute tolerance on det: t >= 0 on a hit, -1 on a miss.
float RayTriangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 o, Vec3 d) {
    // Both edges start at p0, so a hit point is p0 + u * e1 + v * e2.
    const Vec3 e1 = Sub(p1, p0), e2 = Sub(p2, p0);
    const Vec3 p = Cross(d, e2);
    const float det = Dot(e1, p);
    const float inv = 1.0f / det;
    const Vec3 s = Sub(o, p0);
    const float u = Dot(s, p) * inv;
    const Vec3 q = Cross(s, e1);
    const float v = Dot(d, q) * inv;
    const float t = Dot(e2, q) * inv;
    // For corners (0,0,0), (1,0,0), (0,1,0), origin (0.25,0.25,-2) and direction (0,0,1), det is
    // -1, u and v are 0.25 and t is 2. The sum u + v must not exceed 1, or the point lies beyond
    // the edge opposite p0.
    const bool miss = (det > -kDetTolerance && det < kDetTolerance) || u < 0.0f || u > 1.0f ||
                      v < 0.0f || u + v > 1.0f || t < 0.0f;
    return miss ? -1.0f : t;
}

Vec3 Corner(const float* soup, const Matrix* m, std::int64_t corner) {
    // The corner index is 64-bit, so the multiplication by 3 cannot overflow for large soups.
    // Without a matrix the coordinates are taken unchanged.
    const float* p = soup + corner * 3;
    return m ? World(*m, p) : Vec3{p[0], p[1], p[2]};
}

float TriangleResult(const float* soup, const Matrix* m, std::int64_t tri, Vec3 o, Vec3 d) {
    // Triangle 2 uses corners 6, 7 and 8, which are floats 18 to 26.
    return RayTriangle(Corner(soup, m, tri * 3), Corner(soup, m, tri * 3 + 1),
                       Corner(soup, m, tri * 3 + 2), o, d);
}

// Slab test of the segment a + t*d, t in [0, 1], given 1/d, against the box
// with corners lo and hi (either order per axis); touching counts, also for a
// segment lying in a face plane.
bool SegmentHitsBox(Vec3 a, Vec3 inv, const float* lo, const float* hi) {
    const float av[3] = {a.x, a.y, a.z}, iv[3] = {inv.x, inv.y, inv.z};
    float tlo[3], thi[3];
    for (int k = 0; k < 3; ++k) {
        // These are the values of t at which the line crosses the axis's two planes. A negative
        // direction reverses them, and the minimum and maximum below restore the order.
        float t1 = (lo[k] - av[k]) * iv[k];
        float t2 = (hi[k] - av[k]) * iv[k];
        // A zero direction component makes iv infinite, and a start point exactly on a plane then
        // gives 0 times infinity, which is NaN. This step must therefore precede the minimum and
        // maximum.
        SlabOnFace(t1, t2, iv[k]);
        tlo[k] = LaneMin(t1, t2);
        thi[k] = LaneMax(t1, t2);
        // The slab is left before the segment starts or entered after it ends. Equality passes, so
        // touching with an end point counts.
        if (thi[k] < 0.0f || tlo[k] > 1.0f) return false;
    }
    // From (0,0,0) to (4,4,4), the box (1,1,1)-(2,3,3) has x interval 0.25 to 0.5 and y and z
    // intervals 0.25 to 0.75, so 0.25 <= 0.5 is a hit. Box (1,3,1)-(2,4,2) enters at 0.75 but
    // exits at 0.5 and is missed. No clamp to [0, 1] is needed: intervals on a line that overlap
    // pairwise share a point, and each was checked against that range.
    const float enter = LaneMax(LaneMax(tlo[0], tlo[1]), tlo[2]);
    const float exit = LaneMin(LaneMin(thi[0], thi[1]), thi[2]);
    return enter <= exit;
}

Vec3 Reciprocal(Vec3 d) {
    // A zero component becomes infinity, which the slab test relies on for segments parallel to a
    // plane.
    return {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
}

Vec3 Load(const float* p) {
    return {p[0], p[1], p[2]};
}

}  // namespace

void MinMax(const float* values, int count, float* minimum, float* maximum) {
    // With no values the outputs are left unwritten, so the caller must not read them
    // uninitialised.
    if (count <= 0) return;
    float mn, mx;
    int folded;
    if (count >= 4) {
        // Four running lanes, reduced lane 0 against 1, then 2, then 3.
        float lmin[4], lmax[4];
        for (int k = 0; k < 4; ++k) lmin[k] = lmax[k] = values[k];
        // Rounds down to a multiple of four: 10 values give 8, and the tail loop handles the last
        // two.
        folded = count / 4 * 4;
        for (int i = 4; i < folded; i += 4) {
            for (int k = 0; k < 4; ++k) {
                lmin[k] = LaneMin(lmin[k], values[i + k]);
                lmax[k] = LaneMax(lmax[k], values[i + k]);
            }
        }
        mn = LaneMin(LaneMin(LaneMin(lmin[0], lmin[1]), lmin[2]), lmin[3]);
        mx = LaneMax(LaneMax(LaneMax(lmax[0], lmax[1]), lmax[2]), lmax[3]);
    } else {
        mn = mx = values[0];
        folded = 1;
    }
    for (int i = folded; i < count; ++i) {
        // A NaN in the tail fails both comparisons and is passed over.
        if (values[i] < mn) mn = values[i];
        if (values[i] > mx) mx = values[i];
    }
    *minimum = mn;
    *maximum = mx;
}

void BoundingBox(const Matrix& m, const float* points, int count, float box[6]) {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const float* p = points + static_cast<std::int64_t>(i) * 3;
        for (int k = 0; k < 3; ++k) {
            // The translation is left out here and added once after the loop. It shifts all points
            // alike, so it does not change which one is extreme.
            const float l = LinearLane(m.r0, m.r1, m.r2, p[0], p[1], p[2], k);
            // The first point seeds both bounds; the initial zeros would otherwise stretch the box
            // to include the origin.
            lo[k] = i == 0 ? l : LaneMin(lo[k], l);
            hi[k] = i == 0 ? l : LaneMax(hi[k], l);
        }
    }
    for (int k = 0; k < 3; ++k) {
        // A linear x range of -1 to 2 with translation 10 gives 9 and 12. With no points the box
        // collapses to the translation.
        box[2 * k] = lo[k] + m.r3[k];
        box[2 * k + 1] = hi[k] + m.r3[k];
    }
}

void ToWorld(const Matrix& m, const float* in, float* out, int count) {
    for (std::int64_t i = 0; i < count; ++i) {
        // The whole point is transformed before anything is written, so in and out may be the same
        // buffer.
        const Vec3 w = World(m, in + i * 3);
        out[i * 3] = w.x;
        out[i * 3 + 1] = w.y;
        out[i * 3 + 2] = w.z;
    }
}

void ToWorld(const Matrix& m, const float* in, double* out, int count) {
    for (std::int64_t i = 0; i < count; ++i) {
        const Vec3 w = World(m, in + i * 3);
        out[i * 3] = w.x;
        out[i * 3 + 1] = w.y;
        out[i * 3 + 2] = w.z;
    }
}

bool RayNearest(const float* soup, int vertexCount, const Matrix* matrix, const float* origin,
                const float* direction, int& hitIndex, float& hitDistance) {
    hitDistance = kLargestFloat;
    bool hit = false;
    const Vec3 o = Load(origin), d = Load(direction);
    const int triangles = vertexCount / 3;
    for (int tri = 0; tri < triangles; ++tri) {
        const float t = TriangleResult(soup, matrix, tri, o, d);
        // Misses return -1 and fail the first test. The strict second test keeps the lowest index
        // among equal distances.
        if (t >= 0.0f && t < hitDistance) {
            hitDistance = t;
            hitIndex = tri;
            hit = true;
        }
    }
    return hit;
}

bool RayAny(const float* soup, int vertexCount, const Matrix* matrix, const float* origin,
            const float* direction) {
    const Vec3 o = Load(origin), d = Load(direction);
    // One or two leftover vertices form no triangle and are ignored.
    const int triangles = vertexCount / 3;
    for (int tri = 0; tri < triangles; ++tri) {
        if (TriangleResult(soup, matrix, tri, o, d) >= 0.0f) return true;
    }
    return false;
}

void SegmentBoxes(bool* hits, const float* start, const float* end, const float* first,
                  const float* second, int count) {
    if (count <= 0) return;  // no box: the segment is not read
    const Vec3 s = Load(start);
    // The reciprocal is calculated once and shared by all boxes, which leaves the slab test
    // without divisions.
    const Vec3 inv = Reciprocal(Sub(Load(end), s));
    for (std::int64_t i = 0; i < count; ++i) {
        if (SegmentHitsBox(s, inv, first + i * 3, second + i * 3)) hits[i] = true;
    }
}

void SubCubes(bool* flags, const float* soup, int vertexCount, const SubCubeGrid& grid,
              const Matrix& m) {
    if (grid.count <= 0 || grid.nx <= 0 || grid.ny <= 0) return;
    const int triangles = vertexCount / 3;
    for (std::int64_t tri = 0; tri < triangles; ++tri) {
        const Vec3 c[3] = {World(m, soup + tri * 9), World(m, soup + tri * 9 + 3),
                           World(m, soup + tri * 9 + 6)};
        const Vec3 tmin = Min(Min(c[0], c[1]), c[2]);
        const Vec3 tmax = Max(Max(c[0], c[1]), c[2]);
        const float lo[3] = {tmin.x, tmin.y, tmin.z}, hi[3] = {tmax.x, tmax.y, tmax.z};
        int first, last;
        // Narrows the work to the inclusive index range first to last; a false result skips the
        // triangle.
        if (!SubCubeRange(lo, hi, grid.origin, grid.size, grid.nx, grid.ny, grid.count, first,
                          last)) {
            continue;
        }
        for (int k = first; k <= last; ++k) {
            const float* cmin = grid.minCorners + static_cast<std::int64_t>(k) * 3;
            const float* cmax = grid.maxCorners + static_cast<std::int64_t>(k) * 3;
            bool apart = false, inside = true;
            for (int a = 0; a < 3; ++a) {
                // Strict comparisons mean that boxes which merely touch are not apart.
                apart = apart || hi[a] < cmin[a] || cmax[a] < lo[a];
                inside = inside && cmin[a] <= lo[a] && hi[a] <= cmax[a];
            }
            if (apart) continue;
            // If one cube contains the triangle's whole bounding box, flagging it is enough and
            // the edge tests are skipped.
            if (inside) {
                flags[k] = true;
                break;
            }
            const int edges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
            for (const auto& edge : edges) {
                const Vec3 a = c[edge[0]];
                const Vec3 inv = Reciprocal(Sub(c[edge[1]], a));
                // Cube k is the first in the range that is not apart, so earlier ones need no
                // test. With range 3 to 9 and cubes 3 and 4 apart, each edge is tested against
                // cubes 5 to 9.
                for (int j = k; j <= last; ++j) {
                    if (SegmentHitsBox(a, inv, grid.minCorners + static_cast<std::int64_t>(j) * 3,
                                       grid.maxCorners + static_cast<std::int64_t>(j) * 3)) {
                        flags[j] = true;
                    }
                }
            }
            // The edge loops have already covered the rest of the range, so continuing with k + 1
            // would repeat them.
            break;
        }
    }
}

void PointsUnder(bool* grid, int width, int height, const float* soup, int vertexCount, float ox,
                 float oy, const Matrix& m) {
    if (width <= 0 || height <= 0) return;
    // Old marks are erased here, so results do not accumulate over several calls.
    std::fill(grid, grid + static_cast<std::int64_t>(width) * height, false);
    const int triangles = vertexCount / 3;
    for (std::int64_t tri = 0; tri < triangles; ++tri) {
        float x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3 w = World(m, soup + tri * 9 + k * 3);
            x[k] = w.x - ox;
            y[k] = w.y - oy;
            // This runs before the range checks, so corners are handed over even when the triangle
            // is skipped below.
            MarkCornerCell(grid, width, height, x[k], y[k]);
        }
        int i0, i1, j0, j1;
        if (!GridCellRange(LaneMin(LaneMin(x[0], x[1]), x[2]), LaneMax(LaneMax(x[0], x[1]), x[2]),
                           width, i0, i1) ||
            !GridCellRange(LaneMin(LaneMin(y[0], y[1]), y[2]), LaneMax(LaneMax(y[0], y[1]), y[2]),
                           height, j0, j1)) {
            continue;
        }
        for (int j = j0; j <= j1; ++j) {
            const float fj = static_cast<float>(j);
            bool* row = grid + static_cast<std::int64_t>(j) * width;
            for (int i = i0; i <= i1; ++i) {
                // Besides saving work, this keeps marks from earlier triangles: the assignment
                // below would overwrite true with false.
                if (row[i]) continue;
                const float fi = static_cast<float>(i);
                // The sign tells on which side of an edge the cell's point lies. For corners
                // (0,0), (4,0), (0,4), point (1,1) gives 4, 8 and 4, so it is inside. Point (4,4)
                // gives 16 for the first and -16 for the second, so it is outside.
                const float e01 = (fi - x[0]) * (fj - y[1]) - (fi - x[1]) * (fj - y[0]);
                const float e12 = (fi - x[1]) * (fj - y[2]) - (fi - x[2]) * (fj - y[1]);
                const float e20 = (fi - x[2]) * (fj - y[0]) - (fi - x[0]) * (fj - y[2]);
                // Accepting either common sign makes both windings work. A zero, meaning a point
                // on an edge line, satisfies the first group but not the second.
                row[i] = (e01 <= 0.0f && e12 <= 0.0f && e20 <= 0.0f) ||
                         (e01 > 0.0f && e12 > 0.0f && e20 > 0.0f);
            }
        }
    }
}

void TriangleBoxes(const float* soup, int vertexCount, float* minimum, float* maximum,
                   const Matrix& m) {
    const int triangles = vertexCount / 3;
    for (std::int64_t tri = 0; tri < triangles; ++tri) {
        const Vec3 c0 = World(m, soup + tri * 9), c1 = World(m, soup + tri * 9 + 3),
                   c2 = World(m, soup + tri * 9 + 6);
        const Vec3 lo = Min(Min(c0, c1), c2), hi = Max(Max(c0, c1), c2);
        minimum[tri * 3] = lo.x;
        minimum[tri * 3 + 1] = lo.y;
        minimum[tri * 3 + 2] = lo.z;
        maximum[tri * 3] = hi.x;
        maximum[tri * 3 + 1] = hi.y;
        maximum[tri * 3 + 2] = hi.z;
    }
}

void TriangleBoxesWorld(const float* soup, int vertexCount, float* world, float* minimum,
                        float* maximum, const Matrix& m) {
    // Every vertex is transformed once, and the boxes are then read from the stored results. The
    // world buffer must therefore be filled before the loop.
    ToWorld(m, soup, world, vertexCount);
    const int triangles = vertexCount / 3;
    for (std::int64_t tri = 0; tri < triangles; ++tri) {
        const float* w = world + tri * 9;
        const Vec3 lo = Min(Min(Load(w), Load(w + 3)), Load(w + 6));
        const Vec3 hi = Max(Max(Load(w), Load(w + 3)), Load(w + 6));
        minimum[tri * 3] = lo.x;
        minimum[tri * 3 + 1] = lo.y;
        minimum[tri * 3 + 2] = lo.z;
        maximum[tri * 3] = hi.x;
        maximum[tri * 3 + 1] = hi.y;
        maximum[tri * 3 + 2] = hi.z;
    }
}

int IsInside(float x, float y, const float* soup, int floatCount) {
    // The count is in floats, not vertices, and an incomplete triangle is dropped: 20 floats give
    // triangles at offsets 0 and 9.
    for (std::int64_t off = 0; off + 9 <= floatCount; off += 9) {
        const float* t = soup + off;
        // z, at positions 2, 5 and 8, is skipped because the test works in the xy plane.
        const float X0 = t[0], Y0 = t[1], X1 = t[3], Y1 = t[4], X2 = t[6], Y2 = t[7];
        const float e0 = (x - X0) * (y - Y1) - (x - X1) * (y - Y0);
        const float e1 = (x - X1) * (y - Y2) - (x - X2) * (y - Y1);
        const float e2 = (x - X2) * (y - Y0) - (x - X0) * (y - Y2);
        // The first triangle containing the point settles the answer, so overlapping triangles do
        // not add up.
        if (InsideFromEdges(e0, e1, e2)) return 1;
    }
    return 0;
}

}  // namespace jovsimd::scalar
