#pragma once
// The two-dimensional counter-clockwise triangle overlap test with orientation
// predicates (vertex-region and edge-region sub-tests). Closed triangles:
// touching counts as overlap.

namespace jovmesh {

struct Point2d {
    double x, y;
};

/// Twice the signed area of a, b, c; positive when counter-clockwise.
double SignedArea2(const Point2d& a, const Point2d& b, const Point2d& c);

/// 1 when the counter-clockwise triangles overlap, else 0.
int TriangleOverlap2D(const Point2d& p1, const Point2d& q1, const Point2d& r1, const Point2d& p2,
                      const Point2d& q2, const Point2d& r2);

}  // namespace jovmesh
