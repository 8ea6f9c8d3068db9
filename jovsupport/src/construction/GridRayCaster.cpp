/*
 * Finds where rays meet the model's triangles. The constructor fixes the world triangles and the
 * list of occupied cubes; the casts then only read them and keep their working state in locals.
 * The facing-filtered casts go cube by cube through rayCastCell, which tests the box with
 * rayHitsBox before the triangles, or through castAllTriangles when the grid has no cubes. They
 * collect hits, order them with SortHits and use the front one. nearestSurface stands apart: it
 * has its own two-sided triangle test and gathers cubes from the box around a limited segment.
 */
#include "construction/GridRayCaster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "construction/GridAccess.h"

namespace JovSupport {

namespace {

// Casts over fewer occupied cubes stay on the calling thread.
constexpr std::size_t kParallelCubes = 256;

/// Moller-Trumbore without culling: the distance along direction, or -1.
double TwoSidedHit(const TopoTriangle& triangle, const RHVector3& o, const RHVector3& d) {
    const RHVector3& c0 = triangle.corners[0].position;
    const RHVector3 e1 = triangle.corners[1].position - c0;
    const RHVector3 e2 = triangle.corners[2].position - c0;
    const RHVector3 p = d.Cross(e2);
    const double det = e1.Dot(p);
    // A determinant near zero means the ray runs parallel to the triangle's plane or the triangle
    // has no area; dividing by it would give meaningless u, v and distance.
    if (std::fabs(det) < 1e-12) return -1.0;
    const double inv = 1.0 / det;
    const RHVector3 tv = o - c0;
    const double u = tv.Dot(p) * inv;
    if (u < 0.0 || u > 1.0) return -1.0;
    const RHVector3 q = tv.Cross(e1);
    const double v = d.Dot(q) * inv;
    if (v < 0.0 || u + v > 1.0) return -1.0;
    // Negative when the plane lies behind the origin, so a caller must reject negative values in
    // general and not just -1.
    return e2.Dot(q) * inv;
}

}  // namespace

// The direction is made unit even when the box is missed; rayCastCell relies on this for the
// triangle tests that follow.
bool rayHitsBox(const RHVector3& m, const RHVector3& M, const RHVector3& o, RHVector3& d) {
    d.Normalize();
    // A zero component gives an infinite inverse. With d.x = +0, origin x = 5 and a box from 0 to
    // 10, t1 is -infinity and t2 is +infinity, so x sets no limit. An origin exactly on a face
    // gives 0 * infinity, which is NaN.
    const double inv[3] = {1.0 / d.x, 1.0 / d.y, 1.0 / d.z};
    const double lo[3] = {m.x, m.y, m.z}, hi[3] = {M.x, M.y, M.z}, org[3] = {o.x, o.y, o.z};
    double nearT[3], farT[3];
    for (int a = 0; a < 3; ++a) {
        const double t1 = (lo[a] - org[a]) * inv[a];
        const double t2 = (hi[a] - org[a]) * inv[a];
        nearT[a] = (t1 > t2) ? t2 : t1;
        farT[a] = (t2 > t1) ? t2 : t1;
    }
    // The operand order matters for NaN: every comparison with it is false, so a NaN held for x
    // stays in entry and exit, while one for y or z is dropped. Swapping operands or using
    // std::max would change which cubes pass, and the vertical shortcut in rayCastGrid depends on
    // it.
    double entry = (nearT[1] > nearT[0]) ? nearT[1] : nearT[0];
    entry = (nearT[2] > entry) ? nearT[2] : entry;
    double exit = (farT[0] > farT[1]) ? farT[1] : farT[0];
    exit = (exit > farT[2]) ? farT[2] : exit;
    // Misses when the box is wholly behind the origin or the three ranges don't overlap. The
    // negated form lets a NaN count as a hit.
    return !(0.0 > exit || entry > exit);
}

// Callers report only the front hit, so ties need a fixed order: at equal distance, normal (-1, 0,
// 0) comes before (0, 0, 1) because its x is smaller.
void SortHits(std::vector<RayHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.normal == b.normal) return false;
        if (a.normal.x != b.normal.x) return a.normal.x < b.normal.x;
        if (a.normal.y != b.normal.y) return a.normal.y < b.normal.y;
        return a.normal.z < b.normal.z;
    });
}

GridRayCaster::GridRayCaster(const CubeMatrix& grid, const TopoModel& model, const Matrix4& trans)
    : GridRayCaster(grid, WorldTriangles(model, trans.m.data())) {}

// Cube indices are stored in ascending order. The list is built once, so a cube that gains its
// first triangle later is not visited by rayCastGrid.
GridRayCaster::GridRayCaster(const CubeMatrix& grid, TriangleBlock world)
    : grid_(grid), world_(std::move(world)) {
    for (std::size_t i = 0; i < grid.cubes.size(); ++i)
        if (!grid.cubes[i].triangleRefs.empty()) occupied_.push_back(static_cast<int>(i));
}

// An index out of range yields the default-built zero_ instead of reading past the block, so a
// returned reference is valid as long as the caster is.
const TopoTriangle& GridRayCaster::WorldTriangle(int index) const {
    if (index < 0 || index >= static_cast<int>(world_.size())) return zero_;
    return world_[static_cast<std::size_t>(index)];
}

// Keeps the nearest hit of the cube's listed triangles. They are not clipped to the cube, so the
// hit may lie outside it.
GridRayCaster::CellResult GridRayCaster::rayCastCell(const Cube& cube, const RHVector3& o,
                                                     RHVector3& d, double filter,
                                                     bool filterOff) const {
    CellResult result{0.0, RHVector3(), false};
    if (cube.triangleRefs.empty()) return result;
    const RHVector3 m = cube.corner;
    const RHVector3 M = cube.corner + RHVector3(cube.size, cube.size, cube.size);
    const bool inside =
        m.x <= o.x && o.x <= M.x && m.y <= o.y && o.y <= M.y && m.z <= o.z && o.z <= M.z;
    // rayHitsBox has to stand first because it also normalises d. The inside test rescues origins
    // the slab test rejects, such as one on the upper x face with d.x = 0, where both x limits
    // become the same infinity.
    if (!rayHitsBox(m, M, o, d) && !inside) return result;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& ref : cube.triangleRefs) {
        const TopoTriangle& tri = WorldTriangle(ref.second);
        if (!filterOff && !PassesFacingFilter(tri.normal, filter)) continue;
        double t = 0.0, u = 0.0, v = 0.0;
        if (!RayHitsTriangle(tri, o, d, t, u, v)) continue;
        if (t > 0.0 && t < best) {
            best = t;
            result = {t, tri.normal, true};
        }
    }
    return result;
}

// Appends to hits, and the result reflects the whole list, so callers must pass it empty. Unlike
// rayCastCell, it hands d to the triangle test as given.
bool GridRayCaster::castAllTriangles(const RHVector3& o, const RHVector3& d, double filter,
                                     std::vector<RayHit>& hits) const {
    for (const TopoTriangle& tri : world_) {
        if (!PassesFacingFilter(tri.normal, filter)) continue;
        double t = 0.0, u = 0.0, v = 0.0;
        if (RayHitsTriangle(tri, o, d, t, u, v) && t > 0.0) hits.push_back({t, tri.normal});
    }
    SortHits(hits);
    return !hits.empty();
}

bool GridRayCaster::rayCastGrid(const RHVector3& o, RHVector3& d, double filter, RHVector3& hit,
                                RHVector3& normal) const {
    hit = RHVector3();
    normal = RHVector3();
    std::vector<RayHit> hits;
    RHVector3 unit = d;
    unit.Normalize();
    // A vertical ray can pass the slab test (or the inside test) only of
    // cubes whose x and y ranges hold the origin, or, through the NaN of a
    // parallel face, whose x face plane holds it; the others are skipped.
    const bool vertical = unit.x == 0.0 && unit.y == 0.0 && unit.z != 0.0;
    if (!vertical && occupied_.size() >= kParallelCubes) {
        // Every cube on the threads, the hits kept in cube order.
        std::vector<CellResult> found(occupied_.size(), CellResult{0.0, RHVector3(), false});
        const long count = static_cast<long>(occupied_.size());
#pragma omp parallel for schedule(dynamic, 8)
        for (long k = 0; k < count; ++k) {
            const std::size_t at = static_cast<std::size_t>(k);
            // rayCastCell normalises its direction in place, so each thread needs its own copy;
            // this also leaves d untouched on a miss. Each iteration writes only found[at].
            RHVector3 copy = d;
            found[at] = rayCastCell(grid_.cubes[static_cast<std::size_t>(occupied_[at])], o, copy,
                                    filter, false);
        }
        // Collected serially so that the stable sort sees the same order as in the serial branch,
        // whatever order the threads finished in.
        for (const CellResult& r : found)
            if (r.hit) hits.push_back({r.distance, r.normal});
    } else {
        for (int index : occupied_) {
            const Cube& cube = grid_.cubes[static_cast<std::size_t>(index)];
            if (vertical) {
                const double x0 = cube.corner.x, x1 = cube.corner.x + cube.size;
                const double y0 = cube.corner.y, y1 = cube.corner.y + cube.size;
                const bool onXFace = o.x == x0 || o.x == x1;
                // A cube whose x face plane holds the origin is kept even when y is out of range,
                // because the slab test may pass it; skipping it could change the result.
                if (!onXFace && !(x0 <= o.x && o.x <= x1 && y0 <= o.y && o.y <= y1)) continue;
            }
            RHVector3 copy = d;
            const CellResult r = rayCastCell(cube, o, copy, filter, false);
            if (r.hit) hits.push_back({r.distance, r.normal});
        }
    }
    if (hits.empty()) return false;
    SortHits(hits);
    // The distance is rounded to single precision before it is used, so hit and d agree with each
    // other but can differ slightly from the exact intersection.
    d = unit * static_cast<double>(static_cast<float>(hits.front().distance));
    hit = o + d;
    normal = hits.front().normal;
    return true;
}

// Adds at most one hit, the cube's nearest. A position without a cube counts as a miss.
bool GridRayCaster::rayCastAt(bool filterOff, int x, int y, int z, const RHVector3& o, RHVector3& d,
                              double filter, std::vector<RayHit>& hits) const {
    const Cube* cube = CubeAt(grid_, x, y, z);
    if (!cube) return false;
    const CellResult r = rayCastCell(*cube, o, d, filter, filterOff);
    if (!r.hit) return false;
    hits.push_back({r.distance, r.normal});
    return true;
}

bool GridRayCaster::rayCastAround(const RHVector3& o, RHVector3& d, double filter, int x0, int y0,
                                  int z0, std::vector<RayHit>& hits) const {
    hits.clear();
    if (grid_.cubes.empty()) return castAllTriangles(o, d, filter, hits);
    static constexpr int kOrder[9][2] = {{0, 0},   {0, 1}, {0, -1}, {1, 0}, {-1, 0},
                                         {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    // The search stops at the first cube with a hit, so that hit need not be the nearest of all 27
    // cubes. With z0 = 5 the layers are 5, 4 and 3, each from the centre cube outwards.
    for (int layer = z0; layer >= z0 - 2; --layer) {
        for (const auto& off : kOrder) {
            if (rayCastAt(false, x0 + off[0], y0 + off[1], layer, o, d, filter, hits)) {
                SortHits(hits);
                return true;
            }
        }
    }
    return false;
}

bool GridRayCaster::nearestSurface(const RHVector3& o, const RHVector3& d, double limit,
                                   double& distance, RHVector3& normal) const {
    distance = std::numeric_limits<double>::infinity();
    normal = RHVector3();
    const auto test = [&](const TopoTriangle& tri) {
        const double t = TwoSidedHit(tri, o, d);
        // The lower bound leaves out a surface the origin lies on, as well as the -1 of a miss. A
        // triangle listed in several cubes is tested again without effect, since only a smaller
        // distance replaces the result.
        if (t > 1e-9 && t <= limit && t < distance) {
            distance = t;
            normal = tri.normal;
        }
    };
    if (grid_.cubes.empty() || !(grid_.cubeSize > 0.0)) {
        for (const TopoTriangle& tri : world_) test(tri);
    } else {
        const RHVector3 e = o + d * limit;
        const auto index = [&](double a, double b, double m, int n) {
            // With origin x 2.5, end x 7.5, grid minimum 0 and cube size 2, the range is
            // floor(1.25) = 1 to floor(3.75) = 3. Clamping before the cast to int keeps far values
            // from overflowing; a segment outside the grid falls on its border cubes.
            const double f = std::floor((std::min(a, b) - m) / grid_.cubeSize);
            const double g = std::floor((std::max(a, b) - m) / grid_.cubeSize);
            return std::pair<int, int>(static_cast<int>(std::clamp(f, 0.0, n - 1.0)),
                                       static_cast<int>(std::clamp(g, 0.0, n - 1.0)));
        };
        const auto [x0, x1] = index(o.x, e.x, grid_.minPoint.x, grid_.nx);
        const auto [y0, y1] = index(o.y, e.y, grid_.minPoint.y, grid_.ny);
        const auto [z0, z1] = index(o.z, e.z, grid_.minPoint.z, grid_.nz);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y)
                    for (const auto& ref : grid_.At(x, y, z).triangleRefs)
                        test(WorldTriangle(ref.second));
    }
    // Without a hit, distance is still infinity, so callers must check the result before using it.
    return distance <= limit;
}

bool GridRayCaster::rayCastNear(const RHVector3& o, RHVector3& d, double filter, int x0, int y0,
                                int z0, RHVector3& hit, RHVector3& normal) const {
    hit = RHVector3();
    normal = RHVector3();
    std::vector<RayHit> hits;
    RHVector3 copy = d;
    bool found = false;
    if (grid_.cubes.empty()) {
        found = castAllTriangles(o, copy, filter, hits);
    } else {
        for (int layer = z0; layer >= z0 - 1 && !found; --layer) {
            for (int dx = -1; dx <= 1 && !found; ++dx) {
                for (int dy = -1; dy <= 1 && !found; ++dy) {
                    // A fresh copy for each cube, so that d stays as passed in until a hit is
                    // final.
                    RHVector3 cellDir = copy;
                    found = rayCastAt(true, x0 + dx, y0 + dy, layer, o, cellDir, filter, hits);
                }
            }
        }
        SortHits(hits);
    }
    if (!found) return false;
    // d is scaled without being normalised here, so the caller has to pass a unit vector for hit
    // to land on the surface.
    d = d * static_cast<double>(static_cast<float>(hits.front().distance));
    hit = o + d;
    normal = hits.front().normal;
    return true;
}

}  // namespace JovSupport
