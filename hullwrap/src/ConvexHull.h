#pragma once
// The hull computation behind fnHullwrap: Qhull for clouds that span space,
// our own code for the degenerate ones.
#include <cstddef>
#include <vector>

namespace jov::hull {

/// Hull of count points (3 doubles each). Appends nine doubles per triangle to
/// out (cleared first). Every corner is an input point; triangles are
/// counter-clockwise seen from outside. Points with a non-finite coordinate
/// are left out; none left gives an empty out. Never throws except
/// std::bad_alloc.
void ComputeConvexHull(const double* points, std::size_t count, std::vector<double>& out);

/// The relative tolerance: a point counts as off a plane only when its
/// distance exceeds this times the largest absolute coordinate extreme.
inline constexpr double kRelativeTolerance = 1e-7;

}  // namespace jov::hull
