#pragma once
// Ray casts against the model through the route grid: only the triangles
// listed in the cubes a cast visits are tested.
#include <vector>

#include "construction/ConstructionRecords.h"
#include "core/CubeMatrix.h"
#include "core/Matrix4.h"
#include "core/TopoModel.h"

namespace JovSupport {

/// Whether a triangle with normal n passes the facing filter f: f > 0 keeps
/// upward faces with n.z >= f, f < 0 downward ones with n.z <= f, 0 keeps all.
inline bool PassesFacingFilter(const RHVector3& n, double f) {
    return !((f > 0.0 && n.z < f) || (f < 0.0 && n.z > f));
}

/// Slab test of a ray against a box; makes direction unit in place.
bool rayHitsBox(const RHVector3& minPoint, const RHVector3& maxPoint, const RHVector3& origin,
                RHVector3& direction);

/// Sorts hits by distance, then by normal (equal under RHVector3 ==, else x, y, z).
void SortHits(std::vector<RayHit>& hits);

/// Casts for one construction run. Holds the model's triangles in world
/// coordinates (as getTriWorByMesh gives them) and the cubes that list any.
/// The grid and model must outlive the caster and keep their triangles.
class GridRayCaster {
  public:
    GridRayCaster(const CubeMatrix& grid, const TopoModel& model, const Matrix4& trans);
    /// The same with the world triangles made already (WorldTriangles).
    GridRayCaster(const CubeMatrix& grid, TriangleBlock world);

    /// Nearest hit over every cube of the grid. On a hit, direction becomes
    /// the hit vector (hit - origin), hit and normal are set; else all stay
    /// (0, 0, 0) and direction is unchanged.
    bool rayCastGrid(const RHVector3& origin, RHVector3& direction, double filter, RHVector3& hit,
                     RHVector3& normal) const;

    /// Hits of the first cube, among the 3 x 3 around (x0, y0) on layers z0,
    /// z0 - 1 and z0 - 2, that has any; sorted. direction is made unit once a
    /// cube with triangles is tested.
    bool rayCastAround(const RHVector3& origin, RHVector3& direction, double filter, int x0, int y0,
                       int z0, std::vector<RayHit>& hits) const;

    /// First hit among the 3 x 3 cubes around (x0, y0) on layers z0 and
    /// z0 - 1, every triangle of a cube counted (the filter applies only
    /// without cubes). On a hit the unit direction is scaled to the distance.
    bool rayCastNear(const RHVector3& origin, RHVector3& direction, double filter, int x0, int y0,
                     int z0, RHVector3& hit, RHVector3& normal) const;

    /// Nearest surface from origin along the unit direction within limit,
    /// front and back faces alike (the cubes the segment's box meets, or
    /// every triangle without cubes): its distance and the triangle's normal.
    bool nearestSurface(const RHVector3& origin, const RHVector3& unit, double limit,
                        double& distance, RHVector3& normal) const;
    const TopoTriangle& WorldTriangle(int index) const;

  private:
    struct CellResult {
        double distance;
        RHVector3 normal;
        bool hit;
    };
    CellResult rayCastCell(const Cube& cube, const RHVector3& origin, RHVector3& direction,
                           double filter, bool filterOff) const;
    bool rayCastAt(bool filterOff, int x, int y, int z, const RHVector3& origin,
                   RHVector3& direction, double filter, std::vector<RayHit>& hits) const;
    bool castAllTriangles(const RHVector3& origin, const RHVector3& direction, double filter,
                          std::vector<RayHit>& hits) const;

    const CubeMatrix& grid_;
    TriangleBlock world_;
    std::vector<int> occupied_;  ///< indices of cubes with triangles, in order
    TopoTriangle zero_;
};

}  // namespace JovSupport
