#pragma once
// The triangles of one model as the sweep sees them.
#include <cstdint>
#include <vector>

namespace jovslicer {

struct Facet {
    std::int64_t triangle;  ///< index into the caller's corners, nine doubles each
    double zMin, zMax;
};

struct MeshFacets {
    const double* corners = nullptr;
    std::vector<Facet> facets;  ///< in input order, the non-finite ones left out
    double minX = 0, minY = 0;  ///< over the corners of the kept facets
    double maxX = 0, maxY = 0;
    double zBottom = 0;  ///< lowest corner, at most 0
    double zTop = 0;     ///< highest corner, at least 0
    const double* Corner(const Facet& f, int k) const { return corners + 9 * f.triangle + 3 * k; }
};

/// Reads the caller's triangles (the counts were checked).
MeshFacets ReadFacets(const double* corners, std::int64_t triangleCount);

}  // namespace jovslicer
