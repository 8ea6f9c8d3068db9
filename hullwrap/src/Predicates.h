#pragma once
// Orientation tests with exact signs: a floating-point evaluation with an
// error bound, and an exact evaluation in expansion arithmetic when the
// bound does not settle the sign. Coordinates must be far enough from the
// limits of double that products of three differences neither overflow nor
// underflow (the hull scales its cloud to a largest coordinate near 1).
namespace jov::hull {

/// Sign (-1, 0, 1) of ((b - a) x (c - a)) . (d - a): positive when d lies on
/// the side of the plane (a, b, c) that its counter-clockwise normal points to.
int Orient3d(const double* a, const double* b, const double* c, const double* d);

/// Sign of (b - a) x (c - a) in the plane of the coordinates i and j.
int Orient2d(const double* a, const double* b, const double* c, int i, int j);

}  // namespace jov::hull
