#pragma once
// Unsupported islands of a print: the bodies (a model and its supports) are
// cut into layers and pixels, and in every layer each connected lit region
// (pixels sharing a side) that lies over nothing lit in the layer below would
// be printed onto liquid resin. Layer 0 stands on the plate.
#include <vector>

#include "testing/MeshFixtures.h"

namespace jov::testing {

struct Island {
    int layer = 0;
    double z = 0;         ///< the layer's cutting height, mm
    double area = 0;      ///< mm²
    double x = 0, y = 0;  ///< mean of its pixel centres, mm
};

struct IslandReport {
    std::vector<Island> islands;  ///< by layer, then by first pixel row and column
    int layers = 0;
    /// Islands larger than minArea (mm²).
    int Count(double minArea = 0) const;
    double Largest() const;
    double TotalArea() const;
};

/// Cuts every body at the heights layer * (i + 0.5) from z = 0 and fills
/// pixels of the given edge (mm) whose centre lies inside. A body is a closed
/// triangle soup, or several, of either winding; a pixel is inside a body
/// where the body's winding number there is not zero, and lit where it lies
/// inside any body.
IslandReport FindIslands(const std::vector<const Soup*>& bodies, double pixel = 0.05,
                         double layer = 0.05);

/// Volume enclosed by a closed soup (absolute value of the signed volume).
double SoupVolume(const Soup& soup);

}  // namespace jov::testing
