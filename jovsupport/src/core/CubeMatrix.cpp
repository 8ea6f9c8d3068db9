/*
 * Divides a box into equal cubes and finds which of them the model occupies. The constructor lays
 * out the cubes, AssignTriangles lists in each cube the triangles whose bounding boxes reach it,
 * and MarkModelCubes then tests those lists exactly and clears isFree on a hit. It ends with
 * MarkInsideCubes, which uses the same lists to fill the cubes enclosed by the surface. The order
 * matters: with empty lists nothing is marked. The two free functions at the end are the
 * triangle-box and ray-triangle tests.
 */
#include "core/CubeMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include <omp.h>

#include "core/DebugLog.h"

namespace JovSupport {

namespace {

// Far beyond any build volume at a 2 mm edge (about 1.4 GB of cubes); a
// larger request is refused instead of exhausting memory.
constexpr double kMaxCubes = 1.0e7;

// Cube count along one axis; 0 when the extent cannot make a grid.
int AxisCount(double lo, double hi, double size) {
    // An extent of 5 at size 2 gives trunc(2.5) + 1 = 3 cubes; an extent of 4 also gives 3, so the
    // upper bound itself still falls in a cube. The limit on q keeps the cast to int in range.
    const double q = (hi - lo) / size;
    if (!std::isfinite(q) || !(q > -1.0) || q > 1.0e7) return 0;
    return static_cast<int>(std::trunc(q)) + 1;
}

// Index of a coordinate, clamped to [-1, n] so the loops stay bounded.
int AxisIndex(double v, double lo, double size, int n) {
    // Truncation goes toward zero, so a value less than one edge below lo still gets index 0. The
    // negated test below also sends NaN to -1.
    const double q = std::trunc((v - lo) / size);
    if (!(q >= -1.0)) return -1;
    if (q > static_cast<double>(n)) return n;
    return static_cast<int>(q);
}

// Range of the points' dot products with the axis; count must be at least 1. The axis need not be
// a unit vector, since callers compare only ranges taken on the same axis.
void Project(const RHVector3* pts, int count, const RHVector3& axis, double& lo, double& hi) {
    lo = hi = pts[0].Dot(axis);
    for (int i = 1; i < count; ++i) {
        const double d = pts[i].Dot(axis);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

}  // namespace

// A bad size or extent returns early, leaving cubes empty, which AssignTriangles checks for; state
// becomes 3 only once every cube has its corner and size.
CubeMatrix::CubeMatrix(const RHVector3& minP, const RHVector3& maxP, double size)
    : minPoint(minP), maxPoint(maxP), cubeSize(size) {
    if (!(size > 0.0) || !std::isfinite(size)) return;
    const int cx = AxisCount(minP.x, maxP.x, size);
    const int cy = AxisCount(minP.y, maxP.y, size);
    const int cz = AxisCount(minP.z, maxP.z, size);
    // Multiplied as double, because three int counts could overflow before the limit is checked.
    const double total = static_cast<double>(cx) * cy * cz;
    if (cx == 0 || cy == 0 || cz == 0 || total > kMaxCubes) {
        DebugLog("JovSupport::CubeMatrix::CubeMatrix[ERROR] ===> no grid for %s to %s",
                 minP.ToString().c_str(), maxP.ToString().c_str());
        return;
    }
    nx = cx;
    ny = cy;
    nz = cz;
    cubes.resize(static_cast<std::size_t>(total));
    double z = minP.z;
    for (int iz = 0; iz < nz; ++iz, z += size) {
        double x = minP.x;
        for (int ix = 0; ix < nx; ++ix, x += size) {
            double y = minP.y;
            for (int iy = 0; iy < ny; ++iy, y += size) {
                Cube& c = At(ix, iy, iz);
                c.corner = RHVector3(x, y, z);
                c.size = size;
            }
        }
    }
    state = 3;
}

namespace {

// The cubes a triangle's box overlaps and the slot of its lowest corner;
// lowest -1 for a triangle with a corner index outside the vertices. No
// initialisers: a large array of them is first written on the threads.
struct TriangleSpan {
    int lowest;
    // Inclusive index ranges; an upper index below its lower one makes the range empty, so a
    // triangle wholly outside the grid visits no cube.
    int x0, y0, z0, x1, y1, z1;
};

}  // namespace

// Adds a (lowest corner slot, triangle index) pair to every cube within the triangle's bounding
// box, a coarse choice that MarkModelCubes refines. The vertices must be in the grid's
// coordinates. Refs are appended to those already there, so a second call would list the triangles
// twice.
void CubeMatrix::AssignTriangles(const TopoModel& model, const std::vector<RHVector3>& vertices) {
    if (cubes.empty()) return;
    const auto spanOf = [&](std::size_t i) {
        TriangleSpan s{-1, 0, 0, 0, -1, -1, -1};
        const TopoTriangle& t = model.triangles[i];
        RHVector3 c[3];
        for (int k = 0; k < 3; ++k) {
            const int vi = t.corners[static_cast<std::size_t>(k)].index;
            if (vi < 0 || static_cast<std::size_t>(vi) >= vertices.size()) return s;
            c[k] = vertices[static_cast<std::size_t>(vi)];
        }
        int lowest = 0;
        // The strict comparison keeps the earlier slot when corners are equally low.
        for (int k = 1; k < 3; ++k)
            if (c[k].z < c[lowest].z) lowest = k;
        BoundingBox box;
        for (const RHVector3& p : c) box.Add(p);
        s.lowest = lowest;
        s.x0 = std::max(0, AxisIndex(box.minPoint.x, minPoint.x, cubeSize, nx));
        s.y0 = std::max(0, AxisIndex(box.minPoint.y, minPoint.y, cubeSize, ny));
        s.z0 = std::max(0, AxisIndex(box.minPoint.z, minPoint.z, cubeSize, nz));
        s.x1 = std::min(nx - 1, AxisIndex(box.maxPoint.x, minPoint.x, cubeSize, nx));
        s.y1 = std::min(ny - 1, AxisIndex(box.maxPoint.y, minPoint.y, cubeSize, ny));
        s.z1 = std::min(nz - 1, AxisIndex(box.maxPoint.z, minPoint.z, cubeSize, nz));
        return s;
    };
    const auto forEachCube = [&](const TriangleSpan& s, auto&& f) {
        for (int iz = s.z0; iz <= s.z1; ++iz)
            for (int iy = s.y0; iy <= s.y1; ++iy)
                for (int ix = s.x0; ix <= s.x1; ++ix) f(Index(ix, iy, iz));
    };
    const std::size_t count = model.triangles.size();
    const std::size_t cubeCount = cubes.size();
    // For example, 8 threads and 20000 triangles take the parallel path only up to 10000 cubes, as
    // 10000 * 8 = 4 * 20000.
    const int threads = omp_get_max_threads();
    // One count per thread and cube: only where that stays small next to the
    // triangles.
    if (count < 16384 || threads < 2 || cubeCount * static_cast<std::size_t>(threads) > 4 * count) {
        for (std::size_t i = 0; i < count; ++i) {
            const TriangleSpan s = spanOf(i);
            if (s.lowest < 0) continue;
            forEachCube(s, [&](std::size_t c) {
                cubes[c].triangleRefs.emplace_back(s.lowest, static_cast<int>(i));
            });
        }
        return;
    }
    // Each thread takes one run of triangles; a cube lists the runs' refs in
    // run order, so every list is in triangle order as on one thread.
    const std::unique_ptr<TriangleSpan[]> spans(new TriangleSpan[count]);
    // Each entry serves three uses in turn: a thread's ref count for a cube, the start of its run
    // in that cube's list, and its write position.
    std::vector<std::size_t> slots(cubeCount * static_cast<std::size_t>(threads), 0);
#pragma omp parallel num_threads(threads)
    {
        // The runtime may grant fewer threads than requested, so the split uses the real team
        // size; slots is large enough either way.
        const std::size_t team = static_cast<std::size_t>(omp_get_num_threads());
        const std::size_t me = static_cast<std::size_t>(omp_get_thread_num());
        // Neighbouring runs share their bounds, so none overlap or leave gaps: 10 triangles on 3
        // threads give 0-3, 3-6 and 6-10, each end excluded.
        const std::size_t from = count * me / team, to = count * (me + 1) / team;
        std::size_t* const mine = slots.data() + me * cubeCount;
        for (std::size_t i = from; i < to; ++i) {
            spans[i] = spanOf(i);
            if (spans[i].lowest >= 0) forEachCube(spans[i], [&](std::size_t c) { ++mine[c]; });
        }
#pragma omp barrier
#pragma omp for schedule(static)
        // The barrier above is needed because this loop reads the counts of all threads.
        for (long c = 0; c < static_cast<long>(cubeCount); ++c) {
            std::vector<std::pair<int, int>>& refs =
                cubes[static_cast<std::size_t>(c)].triangleRefs;
            // Turns counts into starts: counts 2, 0, 3 for an empty list become 0, 2, 2 and the
            // list is resized to 5. Existing refs stay in front.
            std::size_t at = refs.size();
            for (std::size_t t = 0; t < team; ++t) {
                std::size_t& slot = slots[t * cubeCount + static_cast<std::size_t>(c)];
                const std::size_t n = slot;
                slot = at;
                at += n;
            }
            refs.resize(at);
        }
        // The loop above ends with an implied barrier, so every list has its final size here. The
        // threads write to separate slots of a list, which is why no lock is needed, and from and
        // to must match the counting pass.
        for (std::size_t i = from; i < to; ++i) {
            const TriangleSpan& s = spans[i];
            if (s.lowest < 0) continue;
            forEachCube(s, [&](std::size_t c) {
                cubes[c].triangleRefs[mine[c]++] = {s.lowest, static_cast<int>(i)};
            });
        }
    }
}

// AssignTriangles must have run first, with vertices placed as trans places the model; a cube
// without refs is skipped. One overlapping triangle is enough to settle a cube.
void CubeMatrix::MarkModelCubes(const TopoModel& model, const float* trans) {
    for (Cube& cube : cubes) {
        if (cube.triangleRefs.empty()) continue;
        BoundingBox box;
        box.Add(cube.corner);
        box.Add(cube.corner + RHVector3(cube.size, cube.size, cube.size));
        for (const auto& ref : cube.triangleRefs) {
            const TopoTriangle w = getTriWorByMesh(ref.second, model, trans);
            RHVector3 p[3];
            for (int k = 0; k < 3; ++k) {
                const RHVector3& c = w.corners[static_cast<std::size_t>(k)].position;
                p[k] = RHVector3(static_cast<double>(static_cast<float>(c.x)),
                                 static_cast<double>(static_cast<float>(c.y)),
                                 static_cast<double>(static_cast<float>(c.z)));
            }
            if (TriangleOverlapsBox(box, TopoTriangle::FromPoints(p[0], p[1], p[2]))) {
                cube.isFree = false;
                cube.footBlocked = false;
                break;
            }
        }
    }
    // Surface cubes come first; this pass then takes the cubes that no facet touches but the solid
    // encloses.
    MarkInsideCubes(model, trans);
}

// Casts one vertical line per column and counts the winding at each cube centre. Columns share no
// cubes, so the threads can mark them independently.
void CubeMatrix::MarkInsideCubes(const TopoModel& model, const float* trans) {
    // A vertical line through each column, a little off the cube centres so
    // that it misses the edges and corners of grid-aligned facets.
    const double ox = 1.0e-4 * 3.14159265, oy = 1.0e-4 * 2.71828183;
    const int columns = nx * ny;
#pragma omp parallel for schedule(dynamic, 16)
    for (int c = 0; c < columns; ++c) {
        const int ix = c / ny, iy = c % ny;
        std::vector<int> refs;
        for (int iz = 0; iz < nz; ++iz)
            for (const auto& ref : At(ix, iy, iz).triangleRefs) refs.push_back(ref.second);
        if (refs.empty()) continue;
        // A triangle reaching several cubes of the column is listed in each; counting it more than
        // once would spoil the winding.
        std::sort(refs.begin(), refs.end());
        refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
        const Cube& first = At(ix, iy, 0);
        const double px = first.corner.x + first.size * 0.5 + ox;
        const double py = first.corner.y + first.size * 0.5 + oy;
        // (height, +1 entering the solid going up, -1 leaving it); a model
        // of the other winding counts -1 inside, so any winding but 0 is in.
        std::vector<std::pair<double, int>> crossings;
        for (int index : refs) {
            const TopoTriangle w = getTriWorByMesh(index, model, trans);
            double x[3], y[3], z[3];
            for (int k = 0; k < 3; ++k) {
                const RHVector3& p = w.corners[static_cast<std::size_t>(k)].position;
                x[k] = static_cast<float>(p.x);
                y[k] = static_cast<float>(p.y);
                z[k] = static_cast<float>(p.z);
            }
            // Twice the signed area seen from above; a vertical facet gives 0 and cannot be
            // crossed by the line.
            const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
            if (area == 0.0) continue;
            // a, b and g are the weights of corners 0, 1 and 2 at the line; a negative one means
            // the line passes outside the triangle. The same weights interpolate the crossing
            // height.
            const double a = ((x[1] - px) * (y[2] - py) - (x[2] - px) * (y[1] - py)) / area;
            const double b = ((x[2] - px) * (y[0] - py) - (x[0] - px) * (y[2] - py)) / area;
            const double g = 1.0 - a - b;
            if (a < 0.0 || b < 0.0 || g < 0.0) continue;
            // Counter-clockwise seen from above: the outward normal points up.
            crossings.push_back({a * z[0] + b * z[1] + g * z[2], area > 0.0 ? -1 : 1});
        }
        int total = 0;
        for (const auto& k : crossings) total += k.second;
        // An open surface along this line: nothing is known to be inside.
        if (total != 0 || crossings.empty()) continue;
        std::sort(crossings.begin(), crossings.end());
        // Sweeps upward, taking in every crossing below the cube's centre. A solid from z = 0 to
        // 10 gives (0, +1) and (10, -1): centres 1 to 9 have winding 1, and a centre at 11 is back
        // to 0.
        std::size_t next = 0;
        int winding = 0;
        for (int iz = 0; iz < nz; ++iz) {
            Cube& cube = At(ix, iy, iz);
            const double centre = cube.corner.z + cube.size * 0.5;
            while (next < crossings.size() && crossings[next].first < centre)
                winding += crossings[next++].second;
            if (winding != 0 && cube.isFree) {
                cube.isFree = false;
                cube.footBlocked = false;
            }
        }
    }
}

std::string CubeMatrix::ToString() const {
    char counts[96];
    std::snprintf(counts, sizeof counts, " Count: %lld (%d %d %d)",
                  static_cast<long long>(nx) * ny * nz, nx, ny, nz);
    return "MinPoint: " + minPoint.ToString() + " MaxPoint: " + maxPoint.ToString() + counts;
}

// Separating-axis test over 13 axes: three box axes, the triangle's normal and nine edge cross
// products. One axis with disjoint ranges proves there is no overlap; the strict comparisons make
// mere touching count as overlap.
bool TriangleOverlapsBox(const BoundingBox& box, const TopoTriangle& triangle) {
    const RHVector3 tri[3] = {triangle.corners[0].position, triangle.corners[1].position,
                              triangle.corners[2].position};
    const RHVector3& bmin = box.minPoint;
    const RHVector3& bmax = box.maxPoint;
    const RHVector3 corners[8] = {{bmin.x, bmin.y, bmin.z}, {bmax.x, bmin.y, bmin.z},
                                  {bmin.x, bmax.y, bmin.z}, {bmax.x, bmax.y, bmin.z},
                                  {bmin.x, bmin.y, bmax.z}, {bmax.x, bmin.y, bmax.z},
                                  {bmin.x, bmax.y, bmax.z}, {bmax.x, bmax.y, bmax.z}};
    const RHVector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double tlo, thi, blo, bhi;
    for (int a = 0; a < 3; ++a) {
        Project(tri, 3, axes[a], tlo, thi);
        Project(corners, 8, axes[a], blo, bhi);
        if (blo > thi || tlo > bhi) return false;
    }
    const RHVector3& n = triangle.normal;
    // The whole triangle projects onto its own normal as the single value d, so only the box needs
    // a range.
    const double d = n.Dot(tri[0]);
    Project(corners, 8, n, blo, bhi);
    if (d > bhi || blo > d) return false;
    const RHVector3 edges[3] = {tri[0] - tri[1], tri[1] - tri[2], tri[2] - tri[0]};
    for (const RHVector3& e : edges) {
        for (const RHVector3& a : axes) {
            // An edge parallel to a box axis gives a zero vector; both ranges are then 0 and this
            // axis separates nothing.
            const RHVector3 axis = e.Cross(a);
            Project(tri, 3, axis, tlo, thi);
            Project(corners, 8, axis, blo, bhi);
            if (tlo > bhi || blo > thi) return false;
        }
    }
    return true;
}

// Möller-Trumbore test that hits only triangles facing the ray. t is in multiples of direction's
// length and can be negative for a hit behind the origin, so callers must check its sign. For
// corners (0,0,0), (1,0,0), (0,1,0), origin (0.25, 0.25, 5) and direction (0, 0, -1), det is 1, t
// is 5, and u and v are 0.25.
bool RayHitsTriangle(const TopoTriangle& triangle, const RHVector3& origin,
                     const RHVector3& direction, double& t, double& u, double& v) {
    t = u = v = 0.0;
    const RHVector3& c0 = triangle.corners[0].position;
    const RHVector3 e1 = triangle.corners[1].position - c0;
    const RHVector3 e2 = triangle.corners[2].position - c0;
    const RHVector3 p = direction.Cross(e2);
    const double det = e1.Dot(p);
    // Rejects rays parallel to the triangle and those coming from behind, whose det is negative.
    // With det positive, the bounds below can be compared against it before any division.
    if (det < 0.000001) return false;
    const RHVector3 tv = origin - c0;
    const double up = tv.Dot(p);
    if (up < 0.0 || up > det) return false;
    const RHVector3 q = tv.Cross(e1);
    const double vp = direction.Dot(q);
    if (vp < 0.0 || up + vp > det) return false;
    t = e2.Dot(q) / det;
    u = up / det;
    v = vp / det;
    return true;
}

}  // namespace JovSupport
