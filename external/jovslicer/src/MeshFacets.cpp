/*
 * Reads the caller's triangles in two passes: a parallel one finds the finite triangles and the
 * model's extents, then a serial one lists the kept facets with their height ranges. The corners
 * are not copied, so the caller's array must outlive the result.
 */
#include "MeshFacets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jovslicer {

MeshFacets ReadFacets(const double* corners, std::int64_t triangleCount) {
    MeshFacets mesh;
    mesh.corners = corners;
    // One char per triangle, because threads write neighbouring entries at once and the packed
    // bits of a vector<bool> would race.
    std::vector<char> finite(static_cast<std::size_t>(triangleCount));
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    // Starting at 0 includes the plate: a model from z 5 to 20 gives zBottom 0 and zTop 20.
    double zTop = 0, zBottom = 0;
#pragma omp parallel for reduction(min : minX, minY, zBottom) reduction(max : maxX, maxY, zTop)
    for (std::int64_t t = 0; t < triangleCount; ++t) {
        const double* c = corners + 9 * t;
        bool ok = true;
        for (int k = 0; k < 9; ++k) ok = ok && std::isfinite(c[k]);
        finite[t] = ok;
        if (!ok) continue;
        minX = std::min({minX, c[0], c[3], c[6]});
        minY = std::min({minY, c[1], c[4], c[7]});
        maxX = std::max({maxX, c[0], c[3], c[6]});
        maxY = std::max({maxY, c[1], c[4], c[7]});
        zBottom = std::min({zBottom, c[2], c[5], c[8]});
        zTop = std::max({zTop, c[2], c[5], c[8]});
    }
    mesh.facets.reserve(static_cast<std::size_t>(triangleCount));
    // Kept serial so that the facets stay in input order.
    for (std::int64_t t = 0; t < triangleCount; ++t) {
        if (!finite[t]) continue;
        const double* c = corners + 9 * t;
        mesh.facets.push_back({t, std::min({c[2], c[5], c[8]}), std::max({c[2], c[5], c[8]})});
    }
    // With no facet kept the extents are still infinite, so the zero defaults stay.
    if (!mesh.facets.empty()) {
        mesh.minX = minX;
        mesh.minY = minY;
        mesh.maxX = maxX;
        mesh.maxY = maxY;
    }
    mesh.zTop = zTop;
    mesh.zBottom = zBottom;
    return mesh;
}

}  // namespace jovslicer
