#pragma once
// The triangle-triangle intersection test with orientation predicates, in the
// variant that also constructs the intersection segment (double precision).
#include "MeshGeometry.h"

namespace jovmesh {

/// 1 when triangles (p1, q1, r1) and (p2, q2, r2) intersect (touching
/// included), else 0. Coplanar triangles set coplanar = 1 and leave source and
/// target untouched; so does a miss.
int triTriIntersect(const Vec3d& p1, const Vec3d& q1, const Vec3d& r1, const Vec3d& p2,
                    const Vec3d& q2, const Vec3d& r2, int* coplanar, Vec3d* source, Vec3d* target);

/// Overlap of two coplanar triangles, projected along the largest component of
/// the first triangle's normal n1.
int coplanarTriTri(const Vec3d& p1, const Vec3d& q1, const Vec3d& r1, const Vec3d& p2,
                   const Vec3d& q2, const Vec3d& r2, const Vec3d& n1);

}  // namespace jovmesh
