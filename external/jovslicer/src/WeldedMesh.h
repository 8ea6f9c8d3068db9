#pragma once
// The triangles of one model as shared vertices and facets.
#include <cstdint>
#include <vector>

namespace jovslicer {

struct Vertex {
    double x, y, z;
};

struct Facet {
    int v[3];  ///< corner vertices in the triangle's winding
    double zMin, zMax;
};

struct WeldedMesh {
    std::vector<Vertex> vertices;
    std::vector<Facet> facets;  ///< in input order, the non-finite ones left out
    double minX = 0, minY = 0;  ///< over the corners of the kept facets
    double zTop = 0;            ///< highest corner, at least 0
};

/// Welds the corners of all meshes (equal coordinates give one vertex).
/// The caller has checked the counts.
WeldedMesh Weld(const double* corners, std::int64_t triangleCount);

}  // namespace jovslicer
