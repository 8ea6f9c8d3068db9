/*
 * Decides whether two counter-clockwise triangles in the plane share a point, using only the signs
 * of signed areas. TriangleOverlap2D places p1 against the three edges of triangle 2 and, unless
 * p1 is inside, rotates triangle 2 so that the edge or corner p1 faces has a fixed position for
 * the region tests.
 */
#include "TriangleOverlap2D.h"

namespace jovmesh {

namespace {

using P = Point2d;

double A(const P& a, const P& b, const P& c) {
    return SignedArea2(a, b, c);
}

// P1 must lie outside both edges that meet at R2; the caller's rotation puts that corner last.
int VertexRegionTest(const P& P1, const P& Q1, const P& R1, const P& P2, const P& Q2, const P& R2) {
    if (A(R2, P2, Q1) >= 0.0) {
        if (A(R2, Q2, Q1) <= 0.0) {
            if (A(P1, P2, Q1) > 0.0) return A(P1, Q2, Q1) <= 0.0;
            return A(P1, P2, R1) >= 0.0 && A(Q1, R1, P2) >= 0.0;
        }
        return A(P1, Q2, Q1) <= 0.0 && A(R2, Q2, R1) <= 0.0 && A(Q1, R1, Q2) >= 0.0;
    }
    if (A(R2, P2, R1) >= 0.0) {
        if (A(Q1, R1, R2) >= 0.0) return A(P1, P2, R1) >= 0.0;
        return A(Q1, R1, Q2) >= 0.0 && A(R2, R1, Q2) >= 0.0;
    }
    return 0;
}

// P1 must lie outside edge R2-P2 alone, so Q2 plays no part.
int EdgeRegionTest(const P& P1, const P& Q1, const P& R1, const P& P2, const P& /*Q2*/,
                   const P& R2) {
    if (A(R2, P2, Q1) >= 0.0) {
        if (A(P1, P2, Q1) >= 0.0) return A(P1, Q1, R2) >= 0.0;
        return A(Q1, R1, P2) >= 0.0 && A(R1, P1, P2) >= 0.0;
    }
    if (A(R2, P2, R1) >= 0.0 && A(P1, P2, R1) >= 0.0)
        return A(P1, R1, R2) >= 0.0 || A(Q1, R1, R2) >= 0.0;
    return 0;
}

}  // namespace

double SignedArea2(const Point2d& a, const Point2d& b, const Point2d& c) {
    return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

int TriangleOverlap2D(const Point2d& p1, const Point2d& q1, const Point2d& r1, const Point2d& p2,
                      const Point2d& q2, const Point2d& r2) {
    if (A(p2, q2, p1) >= 0.0) {
        if (A(q2, r2, p1) >= 0.0) {
            if (A(r2, p2, p1) >= 0.0) return 1;
            return EdgeRegionTest(p1, q1, r1, p2, q2, r2);
        }
        if (A(r2, p2, p1) >= 0.0) return EdgeRegionTest(p1, q1, r1, r2, p2, q2);
        return VertexRegionTest(p1, q1, r1, p2, q2, r2);
    }
    if (A(q2, r2, p1) >= 0.0) {
        if (A(r2, p2, p1) >= 0.0) return EdgeRegionTest(p1, q1, r1, q2, r2, p2);
        return VertexRegionTest(p1, q1, r1, q2, r2, p2);
    }
    // A point cannot be outside all three edges, so p1 is beyond p2-q2 and q2-r2 here, and their
    // corner q2 goes last.
    return VertexRegionTest(p1, q1, r1, r2, p2, q2);
}

}  // namespace jovmesh
