#pragma once
// The error quadric of the ordered reduction: the plane of each facet plus
// up to three attribute channels (corner colours, or texture u and v).
#include <cstdint>
#include <vector>

#include "MeshGeometry.h"
#include "MeshModel.h"

namespace jovmesh {

/// 23 doubles: A (xx, xy, xz, yy, yz, zz), minus the attribute gradients
/// (-g1x, -g2x, -g3x, -g1y, -g2y, -g3y, -g1z, -g2z, -g3z), the weight w, b
/// (x, y, z), minus the attribute offsets (-d1, -d2, -d3) and c.
struct Quadric {
    double q[23] = {};
};

struct AttributeGradient {
    Vec3d g;
    double d = 0;
};

/// Solves g . p_k + d = s_k (k = 0..2) with g . n = 0 by Cramer's rule; zero
/// when the system is singular or all three values are 0.
AttributeGradient attributeGradients(const Vec3d& p0, const Vec3d& p1, const Vec3d& p2,
                                     const Vec3d& n, const double s[3]);
void addAttributeTerms(Quadric& quadric, const AttributeGradient g[3]);
void addQuadric(Quadric& quadric, const Quadric& other);
/// Mode 1: point (x, y, z, s1, s2, s3); mode 2: (x, y, z, s1, s2); else 0.
double evaluateQuadric(const Quadric& quadric, const double point[6], int mode);
/// The plane and attribute quadric of one facet.
Quadric facetQuadric(const MeshModel& mesh, std::int32_t facet);
/// Sum of the plane and attribute quadrics of the vertex's live facets, in
/// the order of its incidence list.
Quadric buildVertexQuadric(const MeshModel& mesh, std::int32_t vertex);
/// Error of merging first and second at their midpoint (stale quadrics are
/// never updated: the sums of the two original vertex quadrics).
double edgeCost(const MeshModel& mesh, const std::vector<Quadric>& quadrics, std::int32_t first,
                std::int32_t second);

}  // namespace jovmesh
