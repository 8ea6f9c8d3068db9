#pragma once
// Edge-collapse reduction of the indexed mesh, in two variants with one
// contract: keep max(ratio, minRatio) of the facets, refuse collapses that
// tilt a facet's normal to a cosine below tiltLimit. Facets are only marked
// deleted; vertices are relabelled and moved.
#include <cstdint>
#include <vector>

#include "MeshGeometry.h"
#include "MeshModel.h"

namespace jovmesh {

/// The floor and the tilt limit of the random reduction that Reduce runs.
inline constexpr double kRandomMinRatio = 0.05;
inline constexpr double kRandomTiltLimit = 0.99;

/// Facets a reduction of count facets removes: that fraction, truncated.
std::uint64_t removalTarget(std::size_t count, double ratio, double minRatio);

/// Per shell, cheapest quadric error first (colours or texture included).
void orderedReduce(MeshModel& mesh, double ratio, double minRatio, double tiltLimit);
/// Feature regions frozen, then sweeps of the edges in facet order (at most 10).
void randomReduce(MeshModel& mesh, double ratio, double minRatio, double tiltLimit);

/// True when putting target in place of the vertex whose incidence list is
/// given would tilt a live facet's normal below the limit (current normals).
bool tiltsFacets(const MeshModel& mesh, std::int32_t target,
                 const std::vector<FacetCorner>& incidence, double tiltLimit);
/// The same with the old normals taken from normals (by facet index).
bool tiltsStoredNormals(const MeshModel& mesh, const std::vector<Vec3d>& normals,
                        std::int32_t target, const std::vector<FacetCorner>& incidence,
                        double tiltLimit);
/// A boundary or non-manifold vertex: its fan's neighbours do not cancel out.
bool isBoundaryVertex(const MeshModel& mesh, std::int32_t vertex);

}  // namespace jovmesh
