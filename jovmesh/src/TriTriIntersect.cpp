/*
 * Decides whether two triangles in space meet and, if they cross in different planes, finds the
 * ends of their shared segment. triTriIntersect rejects a pair when one triangle lies strictly on
 * one side of the other's plane, then reorders triangle 1; PermuteSecond reorders triangle 2, and
 * ConstructIntersection compares the two intervals on the line where the planes meet. Pairs whose
 * distances are all zero go to coplanarTriTri, which drops one axis and runs the 2D test. A
 * Context carries the normals and output points through these steps.
 */
#include "TriTriIntersect.h"

#include <cmath>

#include "TriangleOverlap2D.h"

namespace jovmesh {

namespace {

Vec3d Sub(const Vec3d& a, const Vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3d Cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3d Scale(double s, const Vec3d& v) {
    return {s * v.x, s * v.y, s * v.z};
}

/// Where the edge from p toward t meets the plane through s with normal n.
Vec3d EdgePlanePoint(const Vec3d& p, const Vec3d& t, const Vec3d& s, const Vec3d& n) {
    // Distance to the plane is linear along the edge, so with p 2 above and t 1 below, alpha = 2 /
    // 3. Length and sign of n cancel in the quotient, so reordering a triangle needs no new
    // normal. p and t must differ in distance, or the divisor is 0.
    const Vec3d d = Sub(p, t);
    const double alpha = Dot(Sub(p, s), n) / Dot(d, n);
    return Sub(p, Scale(alpha, d));
}

struct Context {
    Vec3d n1, n2;
    Vec3d* source;
    Vec3d* target;
};

/// Canonical form: p1 alone on its side of plane 2, p2 alone on its side of
/// plane 1. Decides whether the intervals on the planes' common line overlap
/// and writes their overlap.
int ConstructIntersection(const Context& c, const Vec3d& p1, const Vec3d& q1, const Vec3d& r1,
                          const Vec3d& p2, const Vec3d& q2, const Vec3d& r2) {
    // On the common line triangle 1 runs from edge p1-r1 to p1-q1, triangle 2 from p2-q2 to p2-r2.
    // Each sign of Dot(v, n) orders two of these ends without computing them. For [0, 4] and [2,
    // 6], the earlier end is 4 and the later start is 2, so source lies on p2-q2 and target on
    // p1-q1.
    Vec3d v1 = Sub(q1, p1);
    Vec3d v2 = Sub(r2, p1);
    Vec3d n = Cross(v1, v2);
    const Vec3d v = Sub(p2, p1);
    if (Dot(v, n) > 0.0) {
        v1 = Sub(r1, p1);
        n = Cross(v1, v2);
        // Triangle 2 ends before triangle 1 starts. The comparison is strict, so intervals sharing
        // a single point still count as a hit.
        if (Dot(v, n) > 0.0) return 0;
        v2 = Sub(q2, p1);
        n = Cross(v1, v2);
        if (Dot(v, n) > 0.0) {
            *c.source = EdgePlanePoint(p1, r1, p2, c.n2);
            *c.target = EdgePlanePoint(p2, r2, p1, c.n1);
        } else {
            *c.source = EdgePlanePoint(p2, q2, p1, c.n1);
            *c.target = EdgePlanePoint(p2, r2, p1, c.n1);
        }
        return 1;
    }
    v2 = Sub(q2, p1);
    n = Cross(v1, v2);
    if (Dot(v, n) < 0.0) return 0;
    v1 = Sub(r1, p1);
    n = Cross(v1, v2);
    if (Dot(v, n) >= 0.0) {
        *c.source = EdgePlanePoint(p1, r1, p2, c.n2);
        *c.target = EdgePlanePoint(p1, q1, p2, c.n2);
    } else {
        *c.source = EdgePlanePoint(p2, q2, p1, c.n1);
        *c.target = EdgePlanePoint(p1, q1, p2, c.n2);
    }
    return 1;
}

/// Second permutation step: triangle 2 by the signs of its distances to plane 1.
int PermuteSecond(const Context& c, int* coplanar, const Vec3d& p1, const Vec3d& q1,
                  const Vec3d& r1, const Vec3d& p2, const Vec3d& q2, const Vec3d& r2, double dp2,
                  double dq2, double dr2) {
    // The lone vertex is rotated to the front, which keeps the winding; if it lies on the negative
    // side, q1 and r1 are swapped to keep the orientation signs valid. Distances 2, 3, -1 give r2,
    // p2, q2 with p1, r1, q1.
    if (dp2 > 0.0) {
        if (dq2 > 0.0) return ConstructIntersection(c, p1, r1, q1, r2, p2, q2);
        if (dr2 > 0.0) return ConstructIntersection(c, p1, r1, q1, q2, r2, p2);
        return ConstructIntersection(c, p1, q1, r1, p2, q2, r2);
    }
    if (dp2 < 0.0) {
        if (dq2 < 0.0) return ConstructIntersection(c, p1, q1, r1, r2, p2, q2);
        if (dr2 < 0.0) return ConstructIntersection(c, p1, q1, r1, q2, r2, p2);
        return ConstructIntersection(c, p1, r1, q1, p2, q2, r2);
    }
    // With p2 in the plane, zero joins whichever side leaves one vertex alone: 0, -1, -2 isolates
    // p2, while 0, -1, 2 isolates q2.
    if (dq2 < 0.0) {
        if (dr2 >= 0.0) return ConstructIntersection(c, p1, r1, q1, q2, r2, p2);
        return ConstructIntersection(c, p1, q1, r1, p2, q2, r2);
    }
    if (dq2 > 0.0) {
        if (dr2 > 0.0) return ConstructIntersection(c, p1, r1, q1, p2, q2, r2);
        return ConstructIntersection(c, p1, q1, r1, q2, r2, p2);
    }
    if (dr2 > 0.0) return ConstructIntersection(c, p1, q1, r1, r2, p2, q2);
    if (dr2 < 0.0) return ConstructIntersection(c, p1, r1, q1, r2, p2, q2);
    *coplanar = 1;
    return coplanarTriTri(p1, q1, r1, p2, q2, r2, c.n1);
}

}  // namespace

int coplanarTriTri(const Vec3d& p1, const Vec3d& q1, const Vec3d& r1, const Vec3d& p2,
                   const Vec3d& q2, const Vec3d& r2, const Vec3d& n1) {
    // Dropping the axis where the normal is largest keeps the projection from collapsing into a
    // line; a tie with z drops z.
    const double nx = std::fabs(n1.x), ny = std::fabs(n1.y), nz = std::fabs(n1.z);
    Point2d P1, Q1, R1, P2, Q2, R2;
    if (nx > nz && nx >= ny) {
        P1 = {q1.z, q1.y}, Q1 = {p1.z, p1.y}, R1 = {r1.z, r1.y};
        P2 = {q2.z, q2.y}, Q2 = {p2.z, p2.y}, R2 = {r2.z, r2.y};
    } else if (ny > nz && ny >= nx) {
        P1 = {q1.x, q1.z}, Q1 = {p1.x, p1.z}, R1 = {r1.x, r1.z};
        P2 = {q2.x, q2.z}, Q2 = {p2.x, p2.z}, R2 = {r2.x, r2.z};
    } else {
        P1 = {p1.x, p1.y}, Q1 = {q1.x, q1.y}, R1 = {r1.x, r1.y};
        P2 = {p2.x, p2.y}, Q2 = {q2.x, q2.y}, R2 = {r2.x, r2.y};
    }
    // Projection can mirror a triangle, and the 2D test needs counter-clockwise input.
    if (SignedArea2(P1, Q1, R1) < 0.0) std::swap(Q1, R1);
    if (SignedArea2(P2, Q2, R2) < 0.0) std::swap(Q2, R2);
    return TriangleOverlap2D(P1, Q1, R1, P2, Q2, R2);
}

int triTriIntersect(const Vec3d& p1, const Vec3d& q1, const Vec3d& r1, const Vec3d& p2,
                    const Vec3d& q2, const Vec3d& r2, int* coplanar, Vec3d* source, Vec3d* target) {
    Vec3d ignoredSource, ignoredTarget;
    int ignoredCoplanar = 0;
    // The flag is only ever set to 1 below, so a caller passing a pointer must start it at 0, or
    // no segment is written.
    if (!coplanar) coplanar = &ignoredCoplanar;
    Context c{{}, {}, source ? source : &ignoredSource, target ? target : &ignoredTarget};
    // Results go to locals first: a miss or a coplanar pair leaves the caller's
    // points untouched.
    Vec3d s = *c.source, t = *c.target;
    Context local{{}, {}, &s, &t};

    local.n2 = Cross(Sub(p2, r2), Sub(q2, r2));
    const double dp1 = Dot(Sub(p1, r2), local.n2);
    const double dq1 = Dot(Sub(q1, r2), local.n2);
    const double dr1 = Dot(Sub(r1, r2), local.n2);
    // Distances 2, 1, 3 give products 2 and 6 and end here; 2, 1, 0 gives a zero product and goes
    // on, because touching counts.
    if (dp1 * dq1 > 0.0 && dp1 * dr1 > 0.0) return 0;
    local.n1 = Cross(Sub(q1, p1), Sub(r1, p1));
    const double dp2 = Dot(Sub(p2, r1), local.n1);
    const double dq2 = Dot(Sub(q2, r1), local.n1);
    const double dr2 = Dot(Sub(r2, r1), local.n1);
    if (dp2 * dq2 > 0.0 && dp2 * dr2 > 0.0) return 0;

    const auto second = [&](const Vec3d& a, const Vec3d& b, const Vec3d& cc, const Vec3d& d,
                            const Vec3d& e, const Vec3d& f, double da, double db, double dc) {
        return PermuteSecond(local, coplanar, a, b, cc, d, e, f, da, db, dc);
    };
    int result;
    // Triangle 1 gets the same isolation. When its lone vertex is on the negative side, q2 and r2
    // trade places, and their distances must move with them: 1, 2, -3 puts r1 first and passes p2,
    // r2, q2.
    if (dp1 > 0.0) {
        if (dq1 > 0.0)
            result = second(r1, p1, q1, p2, r2, q2, dp2, dr2, dq2);
        else if (dr1 > 0.0)
            result = second(q1, r1, p1, p2, r2, q2, dp2, dr2, dq2);
        else
            result = second(p1, q1, r1, p2, q2, r2, dp2, dq2, dr2);
    } else if (dp1 < 0.0) {
        if (dq1 < 0.0)
            result = second(r1, p1, q1, p2, q2, r2, dp2, dq2, dr2);
        else if (dr1 < 0.0)
            result = second(q1, r1, p1, p2, q2, r2, dp2, dq2, dr2);
        else
            result = second(p1, q1, r1, p2, r2, q2, dp2, dr2, dq2);
    } else if (dq1 < 0.0) {
        if (dr1 >= 0.0)
            result = second(q1, r1, p1, p2, r2, q2, dp2, dr2, dq2);
        else
            result = second(p1, q1, r1, p2, q2, r2, dp2, dq2, dr2);
    } else if (dq1 > 0.0) {
        if (dr1 > 0.0)
            result = second(p1, q1, r1, p2, r2, q2, dp2, dr2, dq2);
        else
            result = second(q1, r1, p1, p2, q2, r2, dp2, dq2, dr2);
    } else if (dr1 > 0.0) {
        result = second(r1, p1, q1, p2, q2, r2, dp2, dq2, dr2);
    } else if (dr1 < 0.0) {
        result = second(r1, p1, q1, p2, r2, q2, dp2, dr2, dq2);
    } else {
        *coplanar = 1;
        return coplanarTriTri(p1, q1, r1, p2, q2, r2, local.n1);
    }
    // PermuteSecond may also have found the pair coplanar, and then s and t were never computed.
    if (result == 1 && *coplanar == 0) {
        *c.source = s;
        *c.target = t;
    }
    return result;
}

}  // namespace jovmesh
