#pragma once
// The corners of a float soup as the hull needs them: each bitwise distinct
// corner once, as doubles.
#include <cstddef>
#include <vector>

namespace jov::orient {

/// The count corners of soup (x, y, z floats one after the other) whose three
/// coordinates differ bitwise from every earlier corner, each at its first
/// appearance, in order, as doubles (3 per corner). Shared among the threads
/// of the OpenMP runtime; the result does not depend on their number.
std::vector<double> DistinctSoupCorners(const float* soup, std::size_t count);

}  // namespace jov::orient
