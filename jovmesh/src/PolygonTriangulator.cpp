/*
 * Cuts a polygon in space into triangles of vertex and texture indices. Triangulate first
 * classifies the ring: degenerate ones give nothing, triangles and quads are cut directly, and
 * general ones are projected to a plane and handed to the sweep. The projected copies carry the
 * original indices, so the sweep's triangles can be translated back. The ring enters the sweep
 * reversed and the triangles' corners are reversed on the way out; the two reversals belong
 * together.
 */
#include "PolygonTriangulator.h"

#include <cmath>

#include "SweepTriangulation.h"

namespace jovmesh {

namespace {

using V = Vec3dPlain;

V Cross(const V& a, const V& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const V& a, const V& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const V& a) {
    return std::sqrt(Dot(a, a));
}
V Normalised(const V& a) {
    const double l = Length(a);
    if (l == 0) return {0, 0, 0};
    return {a.x / l, a.y / l, a.z / l};
}

/// A corner turns unless its two edges run along one line.
bool Turns(const std::vector<PolygonCorner>& ring, std::size_t i) {
    const std::size_t n = ring.size();
    const PolygonCorner& prev = ring[(i + n - 1) % n];
    const PolygonCorner& next = ring[(i + 1) % n];
    const V e1 = Normalised(CornerDifference(prev, ring[i]));
    const V e2 = Normalised(CornerDifference(ring[i], next));
    // Bends under about 0.8 degrees, and edges folding straight back, do not count as turns. A
    // repeated point gives a zero edge and dot product 0, so it does count.
    return std::fabs(std::fabs(Dot(e1, e2)) - 1.0) > 1e-4;
}

/// True when every corner lies on one straight line (or on one point), up to
/// rounding: the ring has no area to triangulate.
bool AllOnOneLine(const std::vector<PolygonCorner>& ring) {
    const PolygonCorner& origin = ring.front();
    double farthest = 0;
    V direction{0, 0, 0};
    for (const PolygonCorner& c : ring) {
        const V d = CornerDifference(origin, c);
        const double length = Length(d);
        if (length > farthest) {
            farthest = length;
            direction = d;
        }
    }
    if (!(farthest > 0)) return true;
    direction = Normalised(direction);
    // The distance from the line is judged relative to the farthest corner's distance, so the
    // result does not depend on the polygon's scale.
    for (const PolygonCorner& c : ring)
        if (Length(Cross(CornerDifference(origin, c), direction)) > 1e-6 * farthest) return false;
    return true;
}

PolygonTriangle FromCorners(const std::vector<PolygonCorner>& c, int a, int b, int d) {
    return {{c[a].vertexIndex, c[b].vertexIndex, c[d].vertexIndex},
            {c[a].uvIndex, c[b].uvIndex, c[d].uvIndex}};
}

}  // namespace

Vec3dPlain CornerDifference(const PolygonCorner& a, const PolygonCorner& b) {
    return {b.x - a.x, b.y - a.y, b.z - a.z};
}

void PolygonTriangulator::Classify() {
    const std::size_t n = corners.size();
    kind = n < 3 ? PolygonKind::Degenerate : PolygonKind::General;
    for (std::size_t i = 0; i < n; ++i) {
        if (!Turns(corners, i)) continue;
        kind = n == 3 ? PolygonKind::Triangle : n == 4 ? PolygonKind::Quad : PolygonKind::General;
        return;
    }
    // Every corner of a finely divided curve may bend by less than the turn
    // tolerance; such a ring still encloses an area and is swept.
    kind = n >= 5 && !AllOnOneLine(corners) ? PolygonKind::General : PolygonKind::Degenerate;
}

void PolygonTriangulator::ProjectToPlane() {
    projected.clear();
    const std::size_t n = corners.size();
    if (n == 0) return;
    std::size_t a = 0, b = 1 % n, c = 2 % n;
    bool turning = false;
    for (std::size_t i = 0; i < n; ++i)
        if (Turns(corners, i)) {
            a = (i + n - 1) % n;
            b = i;
            c = (i + 1) % n;
            turning = true;
            break;
        }
    const PolygonCorner& A = corners[a];
    V u = Normalised(CornerDifference(A, corners[b]));
    // For a flat, convex ring this normal points against the side the ring faces: corners (0,0),
    // (1,0), (1,1) give -z. In the plane the ring then runs clockwise.
    V normal = Normalised(Cross(CornerDifference(A, corners[c]), u));
    if (!turning && n >= 5) {
        // A finely divided curve: three neighbouring corners may lie on one
        // line, so the plane comes from the whole ring (its area vector,
        // which points the way the ring faces; normal points the other way).
        V area{0, 0, 0};
        for (std::size_t i = 0; i < n; ++i) {
            const PolygonCorner& p = corners[i];
            const PolygonCorner& q = corners[(i + 1) % n];
            // Each component sums to twice the ring's signed area seen along that axis; a unit
            // square running counter-clockwise in x and y gives (0, 0, 2) and so the normal (0, 0,
            // -1).
            area.x += (p.y - q.y) * (p.z + q.z);
            area.y += (p.z - q.z) * (p.x + q.x);
            area.z += (p.x - q.x) * (p.y + q.y);
        }
        normal = Normalised({-area.x, -area.y, -area.z});
        const V edge = CornerDifference(A, corners[b]);
        // This normal comes from the whole ring, so the first edge may lean out of the plane;
        // taking off its part along the normal makes u perpendicular to it.
        const double along = Dot(edge, normal);
        u = Normalised(
            {edge.x - along * normal.x, edge.y - along * normal.y, edge.z - along * normal.z});
    }
    const V v = Cross(normal, u);
    for (const PolygonCorner& p : corners) {
        const V d = CornerDifference(A, p);
        auto q = std::make_unique<PolygonCorner>();
        q->x = Dot(d, u);
        q->y = Dot(d, v);
        // Height above the plane, which is not zero where the ring is not flat.
        q->z = Dot(d, normal);
        q->vertexIndex = p.vertexIndex;
        q->uvIndex = p.uvIndex;
        projected.push_back(std::move(q));
    }
}

void PolygonTriangulator::Triangulate() {
    triangles.clear();
    Classify();
    switch (kind) {
        case PolygonKind::Degenerate:
            return;
        case PolygonKind::Triangle:
            triangles.push_back(FromCorners(corners, 0, 1, 2));
            return;
        case PolygonKind::Quad: {
            V p[4];
            for (int i = 0; i < 4; ++i) p[i] = {corners[i].x, corners[i].y, corners[i].z};
            const auto sub = [](const V& x, const V& y) {
                return V{x.x - y.x, x.y - y.y, x.z - y.z};
            };
            // Twice the area when cut along 0-2, against 1-3 below. In a concave quad the outer
            // diagonal gives the larger sum: (0,0), (4,0), (1,1), (0,4) yields 8 against 24, so
            // 0-2 is cut.
            const double a02 = Length(Cross(sub(p[0], p[1]), sub(p[2], p[1]))) +
                               Length(Cross(sub(p[0], p[3]), sub(p[2], p[3])));
            const double a13 = Length(Cross(sub(p[0], p[1]), sub(p[3], p[1]))) +
                               Length(Cross(sub(p[2], p[1]), sub(p[3], p[1])));
            if (a02 <= a13) {
                triangles.push_back(FromCorners(corners, 0, 1, 2));
                triangles.push_back(FromCorners(corners, 0, 2, 3));
            } else {
                triangles.push_back(FromCorners(corners, 0, 1, 3));
                triangles.push_back(FromCorners(corners, 1, 2, 3));
            }
            return;
        }
        case PolygonKind::General:
            break;
    }
    ProjectToPlane();
    // These pointers lead into projected, which must stay unchanged until the sweep's results are
    // read.
    std::vector<PolygonCorner*> ring;
    for (auto it = projected.rbegin(); it != projected.rend(); ++it) ring.push_back(it->get());
    auto sweep = SweepTriangulation::Create(ring);
    sweep->Run();
    for (const SweepTriangle* t : sweep->result()) {
        const PolygonCorner* c0 = t->corners[0];
        const PolygonCorner* c1 = t->corners[1];
        const PolygonCorner* c2 = t->corners[2];
        if (c0->isBoundingPoint || c1->isBoundingPoint || c2->isBoundingPoint) {
            // A triangle that touches a bounding point is entered as zeros rather than left out,
            // so triangles has one entry for each sweep result.
            triangles.push_back({{0, 0, 0}, {0, 0, 0}});
        } else {
            triangles.push_back({{c2->vertexIndex, c1->vertexIndex, c0->vertexIndex},
                                 {c2->uvIndex, c1->uvIndex, c0->uvIndex}});
        }
    }
    sweep->Release();
}

}  // namespace jovmesh
