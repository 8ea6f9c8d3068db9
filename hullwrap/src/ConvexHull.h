#pragma once
// The hull computation behind fnHullwrap: our own exact hull for clouds that
// span space and for flat ones (Qhull where ours reports a failure, and as
// the reference of the tests), our own code for the other degenerate ones.
#include <cstddef>
#include <vector>

namespace jov::hull {

/// Which hull routine builds the hull of a cloud that spans space.
enum class HullEngine { Own, Qhull };

/// Hull of count points (3 doubles each). Appends nine doubles per triangle to
/// out (cleared first). Every corner is an input point; triangles are
/// counter-clockwise seen from outside. Points with a non-finite coordinate
/// are left out; none left gives an empty out. Never throws except
/// std::bad_alloc. Own uses the threads of the OpenMP runtime that the machine's
/// load leaves free and gives the same triangles whatever their number.
void ComputeConvexHull(const double* points, std::size_t count, std::vector<double>& out,
                       HullEngine engine = HullEngine::Own);

/// The relative tolerance: a point counts as off a plane only when its
/// distance exceeds this times the largest absolute coordinate extreme.
inline constexpr double kRelativeTolerance = 1e-7;

}  // namespace jov::hull
