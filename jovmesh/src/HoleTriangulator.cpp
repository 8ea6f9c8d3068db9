/*
 * Triangulates planar polygons by two independent routes. TriangulateWithHoles has BridgeHoles
 * splice islands into the outer outlines, then hands the resulting rings to ClipEars;
 * TriangulateMinimumWeight takes one ring and picks its diagonals from a table over vertex pairs.
 * Both rest on the orientation tests at the top, which take the interior to lie left of the
 * boundary, so outlines must run counter-clockwise and islands clockwise. Points are matched by
 * exact coordinates, which works because bridging duplicates corners by copying them.
 */
#include "HoleTriangulator.h"

#include <cmath>
#include <deque>

namespace jovmesh {

namespace {

bool SamePoint(const Point2d& a, const Point2d& b) {
    return a.x == b.x && a.y == b.y;
}

HolePolygon Triangle(const Point2d& a, const Point2d& b, const Point2d& c) {
    HolePolygon t;
    t.points = {a, b, c};
    return t;
}

Point2d UnitFrom(const Point2d& from, const Point2d& to) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) return {0, 0};
    return {dx / length, dy / length};
}

}  // namespace

bool IsLeftTurn(const Point2d& a, const Point2d& b, const Point2d& c) {
    return (c.y - a.y) * (b.x - a.x) - (c.x - a.x) * (b.y - a.y) > 0;
}

// At a convex corner p must lie left of both edges; at a reflex or straight one, left of either is
// enough, as the interior there spans 180 degrees or more.
bool InVertexCone(const Point2d& prev, const Point2d& v, const Point2d& next, const Point2d& p) {
    if (IsLeftTurn(prev, v, next)) return IsLeftTurn(prev, v, p) && IsLeftTurn(v, next, p);
    return IsLeftTurn(prev, v, p) || IsLeftTurn(v, next, p);
}

// Expects a, b, c counter-clockwise. Points on the border count as inside: with (0,0), (4,0),
// (0,4), the point (2,0) gives no left turn in any of the three tests.
bool InTriangle(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& p) {
    return !(IsLeftTurn(a, p, b) || IsLeftTurn(b, p, c) || IsLeftTurn(c, p, a));
}

// Segments sharing an endpoint do not cross, so callers can test a diagonal against the edges that
// meet its own ends. Otherwise a product of 0 does not rule a crossing out, so an end touching the
// other segment counts as one.
bool SegmentsCross(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d) {
    if (SamePoint(a, c) || SamePoint(a, d) || SamePoint(b, c) || SamePoint(b, d)) return false;
    const Point2d u{b.y - a.y, a.x - b.x};
    const Point2d w{d.y - c.y, c.x - d.x};
    const double s1 = (a.x - c.x) * w.x + (a.y - c.y) * w.y;
    const double s2 = (b.x - c.x) * w.x + (b.y - c.y) * w.y;
    const double t1 = (c.x - a.x) * u.x + (c.y - a.y) * u.y;
    const double t2 = (d.x - a.x) * u.x + (d.y - a.y) * u.y;
    return !(s1 * s2 > 0 || t1 * t2 > 0);
}

int HoleTriangulator::TriangulateWithHoles(const PolygonList& in, PolygonList& triangles) const {
    PolygonList bridged;
    if (!BridgeHoles(in, bridged)) return 0;
    for (const HolePolygon& polygon : bridged)
        if (!ClipEars(polygon, triangles)) return 0;
    return 1;
}

int HoleTriangulator::BridgeHoles(const PolygonList& in, PolygonList& out) const {
    bool anyHole = false;
    for (const HolePolygon& p : in) anyHole = anyHole || p.hole;
    if (!anyHole) {
        out.insert(out.end(), in.begin(), in.end());
        return 1;
    }
    PolygonList work = in;
    for (;;) {
        // The hole point with the greatest x; the first one found on ties.
        int holeIndex = -1, m = -1;
        for (std::size_t i = 0; i < work.size(); ++i) {
            if (!work[i].hole) continue;
            for (int k = 0; k < work[i].count(); ++k)
                if (holeIndex < 0 || work[i].points[k].x > work[holeIndex].points[m].x) {
                    holeIndex = int(i);
                    m = k;
                }
        }
        if (holeIndex < 0) {
            bool holesLeft = false;
            for (const HolePolygon& p : work) holesLeft = holesLeft || p.hole;
            if (holesLeft) return 0;  // only hole polygons without points remain
            break;
        }
        const Point2d h = work[holeIndex].points[m];

        int bestPolygon = -1, bestIndex = -1;
        for (std::size_t i = 0; i < work.size(); ++i) {
            const HolePolygon& p = work[i];
            if (p.hole) continue;
            const int n = p.count();
            for (int k = 0; k < n; ++k) {
                const Point2d& c = p.points[k];
                if (!(c.x > h.x)) continue;
                if (!InVertexCone(p.points[(k + n - 1) % n], c, p.points[(k + 1) % n], h)) continue;
                // The x of a unit vector is the cosine of its angle to the x axis, so the bridge
                // closest to horizontal wins; worse candidates skip the edge scan.
                if (bestPolygon >= 0 &&
                    UnitFrom(h, work[bestPolygon].points[bestIndex]).x > UnitFrom(h, c).x)
                    continue;
                bool visible = true;
                // Holes need no check: h is the rightmost point of them all and c lies further
                // right, so no hole can reach into the bridge.
                for (const HolePolygon& q : work) {
                    if (q.hole) continue;
                    const int qn = q.count();
                    for (int e = 0; e < qn && visible; ++e)
                        if (SegmentsCross(h, c, q.points[e], q.points[(e + 1) % qn]))
                            visible = false;
                    if (!visible) break;
                }
                if (visible) {
                    bestPolygon = int(i);
                    bestIndex = k;
                }
            }
        }
        if (bestPolygon < 0) return 0;

        const HolePolygon& P = work[bestPolygon];
        const HolePolygon& H = work[holeIndex];
        // Follows the outline to the bridge vertex, goes round the hole from m back to m, then
        // resumes at the bridge vertex. Both bridge ends appear twice, so an outline of 4 and a
        // hole of 3 give 9 points. The hole flag stays false, letting the next island attach to
        // this ring.
        HolePolygon merged;
        merged.points.reserve(P.points.size() + H.points.size() + 2);
        for (int i = 0; i <= bestIndex; ++i) merged.points.push_back(P.points[i]);
        for (int i = 0; i <= H.count(); ++i) merged.points.push_back(H.points[(m + i) % H.count()]);
        for (int i = bestIndex; i < P.count(); ++i) merged.points.push_back(P.points[i]);
        // The larger index is erased first so that the smaller stays valid. P and H refer into
        // work and must not be used afterwards.
        const int first = std::max(bestPolygon, holeIndex);
        const int second = std::min(bestPolygon, holeIndex);
        work.erase(work.begin() + first);
        work.erase(work.begin() + second);
        work.push_back(std::move(merged));
    }
    out.insert(out.end(), work.begin(), work.end());
    return 1;
}

// The angle field holds the cosine of the corner, so sharper corners have larger values: 60
// degrees gives 0.5, 90 degrees gives 0.
void HoleTriangulator::UpdateEarState(EarVertex& vertex, const std::vector<EarVertex>& all,
                                      int count) const {
    const Point2d& prev = all[vertex.previous].point;
    const Point2d& next = all[vertex.next].point;
    vertex.convex = IsLeftTurn(prev, vertex.point, next);
    const Point2d a = UnitFrom(vertex.point, prev);
    const Point2d b = UnitFrom(vertex.point, next);
    vertex.angle = a.x * b.x + a.y * b.y;
    if (!vertex.convex) {
        vertex.ear = false;
        return;
    }
    vertex.ear = true;
    for (int i = 0; i < count; ++i) {
        const Point2d& q = all[i].point;
        // Bridged rings hold copies of the same corner; without this skip a copy would lie on the
        // triangle's border and block the ear.
        if (SamePoint(q, prev) || SamePoint(q, vertex.point) || SamePoint(q, next)) continue;
        if (InTriangle(prev, vertex.point, next, q)) {
            vertex.ear = false;
            return;
        }
    }
}

int HoleTriangulator::ClipEars(const HolePolygon& polygon, PolygonList& triangles) const {
    const int n = polygon.count();
    if (n < 3) return 0;
    if (n == 3) {
        triangles.push_back(polygon);
        return 1;
    }
    std::vector<EarVertex> v(n);
    for (int i = 0; i < n; ++i) {
        v[i].point = polygon.points[i];
        v[i].previous = (i + n - 1) % n;
        v[i].next = (i + 1) % n;
    }
    for (int i = 0; i < n; ++i) UpdateEarState(v[i], v, n);
    // Clips n - 3 ears, sharpest first, and leaves one triangle: a ring of 5 gives 2 ears and the
    // remainder.
    for (int s = 0; s <= n - 4; ++s) {
        int chosen = -1;
        for (int i = 0; i < n; ++i)
            if (v[i].active && v[i].ear && (chosen < 0 || v[i].angle > v[chosen].angle)) chosen = i;
        if (chosen < 0) return 0;
        EarVertex& ear = v[chosen];
        triangles.push_back(Triangle(v[ear.previous].point, ear.point, v[ear.next].point));
        ear.active = false;
        v[ear.previous].next = ear.next;
        v[ear.next].previous = ear.previous;
        // Clipping changes the corners of these two neighbours alone, and the point test still
        // covers clipped vertices, so the other states stay valid. The last three vertices need no
        // state.
        if (s != n - 4) {
            UpdateEarState(v[ear.previous], v, n);
            UpdateEarState(v[ear.next], v, n);
        }
    }
    for (int i = 0; i < n; ++i)
        if (v[i].active) {
            triangles.push_back(Triangle(v[v[i].previous].point, v[i].point, v[v[i].next].point));
            break;
        }
    return 1;
}

// Dynamic programming over chains i..j: a cell holds the least total diagonal length inside the
// sub-polygon closed by i-j, and the apex of the triangle resting on that side.
int HoleTriangulator::TriangulateMinimumWeight(const HolePolygon& polygon,
                                               PolygonList& triangles) const {
    const int n = polygon.count();
    if (n < 3) return 0;
    const std::vector<Point2d>& p = polygon.points;
    struct Cell {
        bool visible = true;
        double weight = 0;
        int apex = -1;
    };
    // Row j holds the cells (i, j) for i < j.
    std::vector<std::vector<Cell>> table(n);
    for (int j = 1; j < n; ++j) table[j].assign(j, Cell{});
    const auto cell = [&](int i, int j) -> Cell& { return table[j][i]; };
    for (int j = 2; j < n; ++j)
        for (int i = 0; i + 1 < j; ++i) {
            Cell& c = cell(i, j);
            // The cone test rejects diagonals that run outside the polygon without crossing an
            // edge, such as one spanning a notch.
            if (!InVertexCone(p[(i + n - 1) % n], p[i], p[(i + 1) % n], p[j]) ||
                !InVertexCone(p[(j + n - 1) % n], p[j], p[(j + 1) % n], p[i])) {
                c.visible = false;
                continue;
            }
            for (int k = 0; k < n; ++k)
                if (SegmentsCross(p[i], p[j], p[k], p[(k + 1) % n])) {
                    c.visible = false;
                    break;
                }
        }
    // The closing edge went through the diagonal test above and failed, since each end is the
    // other's direct neighbour; the reset makes it usable as the root.
    cell(0, n - 1) = Cell{};
    const auto length = [&](int a, int b) { return std::hypot(p[a].x - p[b].x, p[a].y - p[b].y); };
    // Shorter spans come first because a cell reads the finished weights of the spans inside it.
    for (int gap = 2; gap <= n - 1; ++gap)
        for (int i = 0; i + gap <= n - 1; ++i) {
            const int j = i + gap;
            Cell& c = cell(i, j);
            if (!c.visible) continue;
            int best = -1;
            double bestWeight = 0;
            for (int k = i + 1; k < j; ++k) {
                if (!cell(i, k).visible || !cell(k, j).visible) continue;
                // Polygon edges cost nothing. In a quadrilateral the root compares diagonal 1-3 (k
                // = 1) with 0-2 (k = 2), and a tie keeps k = 1.
                const double d1 = k > i + 1 ? length(i, k) : 0.0;
                const double d2 = j > k + 1 ? length(k, j) : 0.0;
                const double w = cell(i, k).weight + cell(k, j).weight + d1 + d2;
                if (best < 0 || w < bestWeight) {
                    best = k;
                    bestWeight = w;
                }
            }
            if (best < 0) return 0;
            c.apex = best;
            c.weight = bestWeight;
        }
    // Replays the stored apexes from the root. As i < b < j, triangles keep the polygon's
    // orientation; single edges are not queued, so n points yield n - 2 triangles.
    std::deque<std::pair<int, int>> queue{{0, n - 1}};
    while (!queue.empty()) {
        const auto [i, j] = queue.front();
        queue.pop_front();
        const int b = cell(i, j).apex;
        if (b < 0) return 0;
        triangles.push_back(Triangle(p[i], p[b], p[j]));
        if (b > i + 1) queue.push_back({i, b});
        if (j > b + 1) queue.push_back({b, j});
    }
    return 1;
}

}  // namespace jovmesh
