/*
 * Closes small holes of an indexed mesh. Edges used an odd number of times are collected as
 * directed links between vertices, the links are followed into loops, loops lying inside others
 * are merged into them, and what remains is triangulated in a plane. The steps hand their results
 * on through boundary_, pairs_ and loops_, so their order is fixed. A loop is a list of vertex
 * indices in which -1 starts each merged inner ring, and an emptied loop is one already dealt
 * with. New facets are appended to the mesh, while unwanted ones are only flagged as deleted.
 */
#include "HoleFiller.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "HoleTriangulator.h"
#include "LargeBuffers.h"
#include "ParallelLoops.h"

namespace jovmesh {

namespace {

// Longer loops stay open. The count includes merged inner rings and their -1 separators, so a
// merge can push a loop over the limit.
constexpr std::size_t kMaxLoopEntries = 50;
// TraceLoops shares one budget among all walks from the same start vertex, whereas JoinChains
// grants the full number to each walk.
constexpr int kStepBudget = 1000;

/// Entries before the first -1.
std::size_t OuterRingSize(const Loop& loop) {
    // The loop {4, 7, 9, -1, 2, 5, 8} gives 3, and a loop without a separator gives its whole
    // size.
    const auto it = std::find(loop.begin(), loop.end(), -1);
    return std::size_t(it - loop.begin());
}

// Joins the bit patterns of two floats, so only identical values match: there is no tolerance, and
// 0.0 differs from -0.0.
std::uint64_t PairKey(float x, float y) {
    std::uint32_t bx, by;
    std::memcpy(&bx, &x, 4);
    std::memcpy(&by, &y, 4);
    return (std::uint64_t(bx) << 32) | by;
}

bool Contains(const Loop& loop, std::int32_t v) {
    return std::find(loop.begin(), loop.end(), v) != loop.end();
}

}  // namespace

// Least-squares plane through the points. It sums the products of the offsets from the centroid,
// fixes one component of the normal at 1 and solves for the other two. The component with the
// largest determinant is chosen, which keeps the divisor away from zero. For points in the plane z
// = 0 only detZ can be non-zero, and the normal is (0, 0, 1). Three points or fewer return the
// default fit.
PlaneFit fitPlane(const std::vector<VertexPosition>& points) {
    PlaneFit fit;
    if (points.size() <= 3) return fit;
    double sx = 0, sy = 0, sz = 0;
    for (const VertexPosition& p : points) {
        sx += p.x;
        sy += p.y;
        sz += p.z;
    }
    const double n = double(points.size());
    fit.centroid = {float(sx / n), float(sy / n), float(sz / n), -1};
    double xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
    for (const VertexPosition& p : points) {
        const double dx = double(p.x) - fit.centroid.x;
        const double dy = double(p.y) - fit.centroid.y;
        const double dz = double(p.z) - fit.centroid.z;
        xx += dx * dx;
        xy += dx * dy;
        xz += dx * dz;
        yy += dy * dy;
        yz += dy * dz;
        zz += dz * dz;
    }
    const double detX = yy * zz - yz * yz;
    const double detY = xx * zz - xz * xz;
    const double detZ = xx * yy - xy * xy;
    const double r = detX < detY ? detY : detX;
    const double t = detZ > r ? detZ : r;
    Vec3d normal;
    // t is a copy of one of the three determinants, so comparing with == is exact here.
    if (t == detX) {
        normal = {1, (xz * yz - xy * zz) / detX, (xy * yz - xz * yy) / detX};
    } else if (t == detY) {
        normal = {(xz * yz - xy * zz) / detY, 1, (xy * xz - xx * yz) / detY};
    } else {
        normal = {(xy * yz - xz * yy) / detZ, (xy * xz - xx * yz) / detZ, 1};
    }
    fit.normal = normalize(normal);
    // A degenerate fit (collinear points) must not spread NaN into the rotation.
    if (!std::isfinite(fit.normal.x) || !std::isfinite(fit.normal.y) ||
        !std::isfinite(fit.normal.z))
        fit.normal = {};
    return fit;
}

// Rotates the points in place about an axis through the origin, by way of a unit quaternion, hence
// the half angle. A positive angle turns counter-clockwise when seen from the tip of the axis: a
// quarter turn about z takes (1, 0, 0) to (0, 1, 0).
void rotatePoints(const Vec3d& axis, float angle, std::vector<VertexPosition>& points) {
    const Vec3d k = normalize(axis);
    const float c = std::cos(angle / 2.0f);
    const float s = std::sin(angle / 2.0f);
    const double w = c, x = s * k.x, y = s * k.y, z = s * k.z;
    const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                            {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                            {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    for (VertexPosition& p : points) {
        const double px = p.x, py = p.y, pz = p.z;
        p.x = float(m[0][0] * px + m[0][1] * py + m[0][2] * pz);
        p.y = float(m[1][0] * px + m[1][1] * py + m[1][2] * pz);
        p.z = float(m[2][0] * px + m[2][1] * py + m[2][2] * pz);
    }
}

// Looks only at the first n points and only at x and y. The leftmost point is an outer corner of
// the ring, so the turn there gives the direction of the whole ring. For the square (0,0), (1,0),
// (1,1), (0,1) the cross product at the first point is 1, so the answer is true.
bool isCounterClockwise(const std::vector<VertexPosition>& points, int n) {
    if (n <= 0 || std::size_t(n) > points.size()) return false;
    int a = 0;
    for (int i = 1; i < n; ++i)
        if (points[i].x < points[a].x) a = i;
    double cross = 0;
    for (int attempt = 0; attempt < n; ++attempt) {
        const int prev = (a + n - 1) % n;
        const int next = (a + 1) % n;
        cross = (double(points[next].y) - points[a].y) * (double(points[a].x) - points[prev].x) -
                (double(points[a].y) - points[prev].y) * (double(points[next].x) - points[a].x);
        // Nearly straight at this point, so the sign would say nothing; the next point is tried, n
        // times at most.
        if (cross > -double(1e-6f) && cross < double(1e-6f)) {
            a = (a + 1) % n;
            continue;
        }
        break;
    }
    return cross > 0;
}

HoleFiller::HoleFiller(MeshModel& mesh) : mesh_(mesh) {}

void MeshModel::fillHoles() {
    // A new HoleFiller for each call, so no loops or maps are carried over from an earlier run.
    HoleFiller(*this).fillHoles();
}

void HoleFiller::fillHoles() {
    BuildBoundaryMaps();
    TraceLoops();
    JoinChains();
    // Needs the complete list of loops, because an island searches all of them for the ring around
    // it.
    SortLoops();
    FillLoops();
}

// Leaves in boundary_[b] an entry a for each open facet edge running from a to b. The links thus
// run against the facets beside the hole, which is the direction a filling facet needs. An edge
// from 3 to 8 is first noted in map 3 with flag 0 and then moved to map 8; an edge from 8 to 3 is
// noted in map 3 with flag 1 and stays there.
void HoleFiller::BuildBoundaryMaps() {
    reserveLarge(boundary_, mesh_.vertices.size());
    boundary_.assign(mesh_.vertices.size(), {});
    // Edges used an even number of times cancel; the survivor of an odd count
    // carries the flag of its last use, as the insert-or-remove sweep leaves it.
    struct EdgeUse {
        std::int32_t low, high;
        std::uint32_t order;
        std::uint8_t flag;
    };
    // Ordered by (low, high, order): placed by low vertex in order of use,
    // then each vertex's few uses sorted.
    std::vector<std::size_t> first(mesh_.vertices.size() + 1, 0);
    std::vector<EdgeUse> uses;
    const auto facetCount = static_cast<std::int64_t>(mesh_.facets.size());
    if (facetCount >= parallelThreshold() && 3 * std::uint64_t(facetCount) <= UINT32_MAX) {
        // On the team: a use's place within its bucket is left to chance, as
        // the sort below orders each bucket by (high, order) alone, and order
        // 3 * facet + k rises along the facets as the count of uses does.
#pragma omp parallel for schedule(static)
        for (std::int64_t fi = 0; fi < facetCount; ++fi) {
            const MeshFacet& f = mesh_.facets[fi];
            if (f.deleted) continue;
            for (int k = 0; k < 3; ++k)
                std::atomic_ref<std::size_t>(first[std::min(f.v[k], f.v[(k + 1) % 3]) + 1])
                    .fetch_add(1, std::memory_order_relaxed);
        }
        // The uses of vertex u were counted in element u + 1, so the running sum makes first[u]
        // the start of its bucket and first[u + 1] the end. Counts of 2, 0 and 3 become 0, 2, 2,
        // 5.
        for (std::size_t u = 1; u < first.size(); ++u) first[u] += first[u - 1];
        resizeLarge(uses, first.back());
        // A copy that advances while the buckets fill; first itself is needed unchanged to find
        // the buckets afterwards.
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
#pragma omp parallel for schedule(static)
        for (std::int64_t fi = 0; fi < facetCount; ++fi) {
            const MeshFacet& f = mesh_.facets[fi];
            if (f.deleted) continue;
            for (int k = 0; k < 3; ++k) {
                const std::int32_t a = f.v[k], b = f.v[(k + 1) % 3];
                const auto order = static_cast<std::uint32_t>(3 * fi + k);
                const EdgeUse use = a < b ? EdgeUse{a, b, order, 0} : EdgeUse{b, a, order, 1};
                uses[std::atomic_ref<std::size_t>(next[use.low])
                         .fetch_add(1, std::memory_order_relaxed)] = use;
            }
        }
    } else {
        for (const MeshFacet& f : mesh_.facets) {
            if (f.deleted) continue;
            for (int k = 0; k < 3; ++k) ++first[std::min(f.v[k], f.v[(k + 1) % 3]) + 1];
        }
        for (std::size_t u = 1; u < first.size(); ++u) first[u] += first[u - 1];
        resizeLarge(uses, first.back());
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        // Deleted facets take no numbers here, whereas the parallel branch leaves gaps for them.
        // Only the relative order of the uses matters, so both give the same maps.
        std::uint32_t order = 0;
        for (const MeshFacet& f : mesh_.facets) {
            if (f.deleted) continue;
            for (int k = 0; k < 3; ++k) {
                const std::int32_t a = f.v[k], b = f.v[(k + 1) % 3];
                const EdgeUse use = a < b ? EdgeUse{a, b, order, 0} : EdgeUse{b, a, order, 1};
                ++order;
                uses[next[use.low]++] = use;
            }
        }
    }
    const auto vertexCount = static_cast<std::int64_t>(first.size()) - 1;
    // Each vertex's uses are one bucket, so its edges with an odd count go
    // into its own map only.
    std::atomic<bool> failed{false};
#pragma omp parallel for schedule(static) if (vertexCount >= parallelThreshold())
    for (std::int64_t u = 0; u < vertexCount; ++u) {
        const auto begin = uses.begin() + std::ptrdiff_t(first[u]);
        const auto end = uses.begin() + std::ptrdiff_t(first[u + 1]);
        std::sort(begin, end, [](const EdgeUse& x, const EdgeUse& y) {
            return std::tie(x.high, x.order) < std::tie(y.high, y.order);
        });
        try {
            for (auto i = begin; i != end;) {
                auto j = i;
                while (j != end && j->high == i->high) ++j;
                // Two uses cancel and leave no entry. Three uses with the flags 0, 1, 0 leave one
                // entry with flag 0.
                if ((j - i) % 2 == 1) boundary_[u][i->high] = (j - 1)->flag;
                i = j;
            }
        } catch (...) {
            failed = true;
        }
    }
    if (failed) throw std::bad_alloc();
    // Direction: move every flag-0 entry into the map of the edge's end vertex.
    for (std::size_t u = 0; u < boundary_.size(); ++u) {
        for (auto it = boundary_[u].begin(); it != boundary_[u].end();) {
            if (it->second == 0 && it->first >= 0) {
                // Flag 0 implies that the other vertex is the higher one, so this inserts into a
                // different map from the one being walked. The new value 1 keeps the entry from
                // being moved again when that map's turn comes.
                boundary_[it->first][std::int32_t(u)] = 1;
                it = boundary_[u].erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Stores a walk that began at j. Two vertices are only a link, kept in pairs_ for JoinChains. A
// longer walk becomes a loop, and its links that leave vertices above j are erased so that later
// starts do not trace it again. If the link from the last vertex back to the first does not exist,
// the pair (first, last) is noted in place of the walked path, and the result is false.
bool HoleFiller::recordLoop(const Loop& walk, std::int32_t j) {
    if (walk.size() == 2) {
        pairs_.insert({walk[0], walk[1]});
        return true;
    }
    loops_.push_back(walk);
    for (std::size_t i = 0; i + 1 < walk.size(); ++i)
        if (walk[i] > j) boundary_[walk[i]].erase(walk[i + 1]);
    if (boundary_[walk.back()].erase(walk[0]) > 0) return true;
    pairs_.insert({walk[0], walk.back()});
    return false;
}

// Follows the links from each vertex j while there is just one way on. Coming back to j yields a
// loop; a dead end, a vertex met before or a spent budget ends the walk without one. At a
// branching vertex the walk is recorded only if j has more than one entry too.
void HoleFiller::TraceLoops() {
    for (std::size_t jv = 0; jv < boundary_.size(); ++jv) {
        if (boundary_[jv].empty()) continue;
        const auto j = std::int32_t(jv);
        int budget = kStepBudget;
        std::vector<std::int32_t> keys;
        for (const auto& entry : boundary_[jv])
            if (entry.first != -1) keys.push_back(entry.first);
        for (std::int32_t start : keys) {
            Loop walk{j};
            std::int32_t k = start;
            for (;;) {
                if (budget <= 0) break;
                --budget;
                walk.push_back(k);
                if (k < 0 || std::size_t(k) >= boundary_.size()) break;
                const auto& map = boundary_[k];
                // The size includes the -1 marker set below, so a marked vertex with one remaining
                // link still counts as branching.
                const std::size_t s = map.size();
                if (s == 0) {
                    // The walk ended at its third vertex, which may be a single facet hanging on
                    // the mesh.
                    if (walk.size() == 3) removeDanglingTriangle(walk[0], walk[1], walk[2]);
                    break;
                }
                if (s == 1) {
                    const std::int32_t next = map.begin()->first;
                    if (next == j) {
                        recordLoop(walk, j);
                        break;
                    }
                    if (Contains(walk, next)) break;
                    k = next;
                    continue;
                }
                // k is a branching vertex.
                if (boundary_[jv].size() == 1) break;
                if (!recordLoop(walk, j)) break;
                if (k < j) {
                    pairs_.erase({k, j});
                } else {
                    boundary_[k][-1] = 0;
                }
                break;
            }
        }
    }
}

// Links the recorded pairs head to tail and keeps the chains that close. The pairs (1,4), (4,7),
// (7,1) give the loop {1, 4, 7}; the chains of 4 and 7 are then erased, so the same loop is not
// found again from there.
void HoleFiller::JoinChains() {
    std::map<std::int32_t, std::vector<std::int32_t>> chains;
    for (const auto& [first, second] : pairs_) chains[first].push_back(second);
    for (auto it = chains.begin(); it != chains.end(); ++it) {
        const std::int32_t o = it->first;
        const std::vector<std::int32_t> seconds = it->second;
        for (std::int32_t p : seconds) {
            Loop walk{o};
            bool closed = false;
            for (int step = 0; step < kStepBudget; ++step) {
                walk.push_back(p);
                // An unknown vertex gets an empty list here, which ends the walk. Inserting into a
                // std::map leaves the outer iterator valid, and the erasing below touches only
                // keys greater than the current one.
                const std::vector<std::int32_t>& list = chains[p];
                if (list.size() != 1) break;
                p = list.front();
                if (p == o) {
                    closed = true;
                    break;
                }
                if (Contains(walk, p)) break;
            }
            if (!closed) continue;
            loops_.push_back(walk);
            for (std::int32_t x : walk)
                if (x > o) chains.erase(x);
        }
    }
}

// Deletes the facet that joins the three vertices, provided at least one of them belongs to no
// other facet. Only the flag is set; the incidence lists still name the facet.
bool HoleFiller::removeDanglingTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
    const auto valid = [&](std::int32_t v) {
        return v >= 0 && std::size_t(v) < mesh_.vertices.size();
    };
    if (!valid(a) || !valid(b) || !valid(c)) return false;
    const auto& ia = mesh_.vertices[a].incidence;
    const auto& ib = mesh_.vertices[b].incidence;
    const auto& ic = mesh_.vertices[c].incidence;
    if (ia.size() != 1 && ib.size() != 1 && ic.size() != 1) return false;
    const auto lists = [](const std::vector<FacetCorner>& list, std::int32_t facet) {
        for (const FacetCorner& inc : list)
            if (inc.facet == facet) return true;
        return false;
    };
    for (const FacetCorner& inc : ia)
        if (lists(ib, inc.facet) && lists(ic, inc.facet)) {
            mesh_.facets[inc.facet].deleted = 1;
            return true;
        }
    return false;
}

// Compares each segment with the first one. A segment whose x has the opposite sign is reversed
// beforehand, so a way out and back counts as one line. The tolerance of 0.1 between unit vectors
// is an angle of about 5.7 degrees. The closing segment is not compared, and a loop with a -1
// after its first segment is not straight.
bool HoleFiller::isStraightLoop(const Loop& loop) const {
    if (loop.size() < 2) return false;
    if (loop[0] < 0 || loop[1] < 0) return false;
    const auto& v = mesh_.vertices;
    const Vec3d d0 = normalize(difference(v[loop[0]], v[loop[1]]));
    if (loop.size() == 2) return true;
    for (std::size_t i = 1; i + 1 < loop.size(); ++i) {
        if (loop[i] < 0 || loop[i + 1] < 0) return false;
        Vec3d d = normalize(difference(v[loop[i]], v[loop[i + 1]]));
        if (d0.x * d.x < 0) d = {-d.x, -d.y, -d.z};
        const double dx = d0.x - d.x, dy = d0.y - d.y, dz = d0.z - d.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > double(0.1f)) return false;
        if (i + 1 == loop.size() - 1) return true;
    }
    return false;
}

// Turns the loop so that its fitted normal points along z. The axis is the cross product of the
// normal and z, and the angle is the one between them: a normal of (1, 0, 0) gives the axis (0,
// -1, 0) and a quarter turn. The points keep the order of the loop but have no place for the -1
// separators.
RotatedLoop HoleFiller::rotateLoopToXY(const Loop& loop) const {
    RotatedLoop r;
    for (std::int32_t e : loop)
        if (e >= 0) r.points.push_back(PositionOf(mesh_.vertices[e]));
    const PlaneFit fit = fitPlane(r.points);
    const Vec3d& n = fit.normal;
    r.angle = float(std::acos(n.z));
    r.axis = {n.y, -n.x, 0};
    rotatePoints(r.axis, r.angle, r.points);
    const int outer = int(OuterRingSize(loop));
    if (!isCounterClockwise(r.points, outer)) {
        // A half turn about an axis lying in the plane flips the loop over and so reverses its
        // direction. Adding it to the angle lets callers repeat the whole movement with one
        // rotatePoints call.
        rotatePoints(r.axis, 3.1415927f, r.points);
        r.angle += 3.1415927f;
    }
    return r;
}

// Tells whether the surface beside the loop lies within the loop, as it does for a patch standing
// inside a larger hole. For each edge of the outer ring it takes the third corner of the facet
// beside it and tests that corner against the loop's box in the plane. With a box from 0 to 10 in
// x, a corner at 12 settles the answer as false. A loop without any such facet is no island.
bool HoleFiller::isIslandLoop(const Loop& loop) const {
    const RotatedLoop rotated = rotateLoopToXY(loop);
    float minX = 1000000.0f, maxX = -1000000.0f, minY = 1000000.0f, maxY = -1000000.0f;
    for (const VertexPosition& p : rotated.points) {
        if (p.x < minX)
            minX = p.x;
        else if (p.x > maxX)
            maxX = p.x;
        if (p.y < minY)
            minY = p.y;
        else if (p.y > maxY)
            maxY = p.y;
    }
    maxX += 0.01f;
    minY -= 0.01f;
    maxY += 0.01f;
    const std::size_t ring = OuterRingSize(loop);
    bool qualified = false;
    for (std::size_t k = 0; k < ring; ++k) {
        const std::int32_t f = loop[(k + 1) % ring];
        for (const FacetCorner& inc : mesh_.vertices[loop[k]].incidence) {
            const MeshFacet& facet = mesh_.facets[inc.facet];
            const std::int32_t u = facet.v[(inc.corner + 1) % 3];
            const std::int32_t w = facet.v[(inc.corner + 2) % 3];
            if (f != u && f != w) continue;
            qualified = true;
            std::vector<VertexPosition> third{PositionOf(mesh_.vertices[f == u ? w : u])};
            rotatePoints(rotated.axis, rotated.angle, third);
            const VertexPosition& t = third.front();
            if (!(t.x >= minX && t.x <= maxX && t.y >= minY && t.y <= maxY)) return false;
            break;
        }
    }
    return qualified;
}

void HoleFiller::MergeIsland(std::size_t islandIndex) {
    Loop& island = loops_[islandIndex];
    const auto mergeInto = [&](Loop& target) {
        // Both loops are elements of loops_, so the entries are copied before either of them
        // changes.
        const Loop entries = island;
        target.push_back(-1);
        target.insert(target.end(), entries.begin(), entries.end());
        island.clear();
    };
    const auto& v = mesh_.vertices;
    // a. In space: inside the box ellipsoid of another loop's outer ring.
    for (std::size_t l = 0; l < loops_.size() && !island.empty(); ++l) {
        if (l == islandIndex || loops_[l].size() < 3) continue;
        Loop& other = loops_[l];
        std::vector<VertexPosition> ring;
        for (std::size_t i = 0; i < OuterRingSize(other); ++i)
            ring.push_back(PositionOf(v[other[i]]));
        const VertexBox box = boundingBox(ring);
        const float cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2,
                    cz = (box.min.z + box.max.z) / 2;
        // Half the size of the box, but at least 5, which gives small and flat rings some reach
        // and keeps the divisions below away from zero. A ring 20 wide has 10 here, and one 4 wide
        // has 5.
        const float hx = std::max((box.max.x - box.min.x) / 2, 5.0f);
        const float hy = std::max((box.max.y - box.min.y) / 2, 5.0f);
        const float hz = std::max((box.max.z - box.min.z) / 2, 5.0f);
        for (std::size_t m = 0; m < island.size() && m < other.size(); ++m) {
            if (island[m] < 0 || other[m] < 0) continue;
            const MeshVertex& p = v[island[m]];
            const float ex = (p.x - cx) / hx, ey = (p.y - cy) / hy, ez = (p.z - cz) / hz;
            if (ex * ex + ey * ey + ez * ez > 1.0f) break;
            // Reached only if no earlier corner fell outside, as a single one outside ends the
            // test against this loop.
            if (m == island.size() - 1) {
                mergeInto(other);
                break;
            }
        }
    }
    // b. In the island's own plane.
    if (!island.empty()) {
        const RotatedLoop rotated = rotateLoopToXY(island);
        for (std::size_t l = 0; l < loops_.size() && !island.empty(); ++l) {
            Loop& other = loops_[l];
            std::vector<VertexPosition> ring;
            for (std::size_t i = 0; i < OuterRingSize(other); ++i)
                ring.push_back(PositionOf(v[other[i]]));
            // The same axis and angle as for the island bring both into one coordinate system.
            // Only x and y are compared, so a ring at a different height above the plane can match
            // as well.
            rotatePoints(rotated.axis, rotated.angle, ring);
            const VertexBox box = boundingBox(ring);
            const float cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
            const float hx = std::max((box.max.x - box.min.x) / 2, 5.0f);
            const float hy = std::max((box.max.y - box.min.y) / 2, 5.0f);
            for (std::size_t r = 0; r < rotated.points.size() && r < island.size(); ++r) {
                const float ex = (rotated.points[r].x - cx) / hx;
                const float ey = (rotated.points[r].y - cy) / hy;
                if (ex * ex + ey * ey > 1.0f) break;
                if (r == island.size() - 1) {
                    mergeInto(other);
                    break;
                }
            }
        }
    }
    // c. An island that found no enclosing loop is thrown away.
    island.clear();
}

// Sorts out the loops that should not be filled on their own. They are cleared and not erased,
// because erasing would shift the indices and references in use here and in MergeIsland.
void HoleFiller::SortLoops() {
    for (std::size_t i = 0; i < loops_.size(); ++i) {
        if (loops_[i].size() < 3 || loops_[i].size() > kMaxLoopEntries) continue;
        // Tested before the island check, since points on one line determine no plane to rotate
        // into.
        if (isStraightLoop(loops_[i])) {
            if (loops_[i].size() == 3)
                removeDanglingTriangle(loops_[i][0], loops_[i][1], loops_[i][2]);
            loops_[i].clear();
            continue;
        }
        if (isIslandLoop(loops_[i])) {
            MergeIsland(i);
            continue;
        }
        if (loops_[i].size() == 3) removeDanglingTriangle(loops_[i][0], loops_[i][1], loops_[i][2]);
    }
}

// Adds the facets. A loop of three needs no triangulation; longer ones are laid flat, triangulated
// in x and y, and mapped back to mesh vertices through their coordinates.
void HoleFiller::FillLoops() {
    const HoleTriangulator triangulator;
    for (const Loop& loop : loops_) {
        // The size is tested first, so loop[0] is not read from an emptied loop.
        if (loop.size() < 3 || loop.size() > kMaxLoopEntries || loop[0] == -1) continue;
        if (loop.size() == 3) {
            mesh_.facets.push_back(makeFacet(loop[0], loop[1], loop[2]));
            continue;
        }
        const RotatedLoop rotated = rotateLoopToXY(loop);
        std::unordered_map<std::uint64_t, std::int32_t> vertexOf;
        PolygonList rings(1);
        bool holes = false;
        // Counts points, not entries: in a loop with four outer vertices, the entry after the
        // separator is the sixth, but its point is the fifth.
        std::size_t r = 0;
        for (std::int32_t e : loop) {
            if (e < 0) {
                rings.emplace_back();
                rings.back().hole = true;
                holes = true;
                continue;
            }
            const VertexPosition& p = rotated.points[r++];
            // If two vertices land on the same x and y, the later one replaces the earlier.
            vertexOf[PairKey(p.x, p.y)] = e;
            rings.back().points.push_back({double(p.x), double(p.y)});
        }
        PolygonList triangles;
        if (holes)
            triangulator.TriangulateWithHoles(rings, triangles);
        else
            triangulator.TriangulateMinimumWeight(rings.front(), triangles);
        for (const HolePolygon& t : triangles) {
            if (t.count() != 3) continue;
            std::int32_t corner[3];
            bool found = true;
            for (int k = 0; k < 3 && found; ++k) {
                // The coordinates went in as floats widened to double, so converting them back
                // gives the same bits and the exact key matches. A point that is not a vertex of
                // the loop has no entry, and its triangle is left out.
                const auto it = vertexOf.find(PairKey(float(t.points[k].x), float(t.points[k].y)));
                found = it != vertexOf.end();
                if (found) corner[k] = it->second;
            }
            if (found) mesh_.facets.push_back(makeFacet(corner[0], corner[1], corner[2]));
        }
    }
}

}  // namespace jovmesh
