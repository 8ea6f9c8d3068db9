#pragma once
// Our own three-dimensional hull: quickhull with exact orientation tests for
// every decision that shapes the hull, a distance tolerance for which points
// become corners, and adjacent coplanar triangles merged into their convex
// polygon, which is cut again into a fan over its corners only.
#include <array>
#include <cstddef>
#include <vector>

namespace jov::hull {

/// Hull of count points (three doubles each) that span space, which are
/// scaled in place by a power of two and left so. A point becomes
/// a corner only when it lies more than tolerance outside the hull of the
/// points taken so far. Writes one index triple per triangle, wound
/// counter-clockwise seen from outside; no corner lies inside a flat facet
/// or on a straight facet edge. The work is shared among the threads of the
/// OpenMP runtime; the result does not depend on their number. Returns false
/// (triples left empty) when the points do not span space or the horizon of
/// a point does not close, which exact tests rule out for finite input.
bool ExactHull(double* points, std::size_t count, double tolerance,
               std::vector<std::array<std::size_t, 3>>& triples);

}  // namespace jov::hull
