#pragma once
// The route grid: cubes of one edge length around the transformed model, each
// with the model triangles near it and the flags of the support construction.
#include <string>
#include <utility>
#include <vector>

#include "core/BoundingBox.h"
#include "core/RHVector3.h"
#include "core/TopoModel.h"

namespace JovSupport {

struct Cube {
    RHVector3 corner;  ///< minimum corner
    double size = 0.0;
    int label = -1;
    /// (slot of the triangle's lowest corner, triangle index) per model
    /// triangle whose box overlaps the cube.
    std::vector<std::pair<int, int>> triangleRefs;
    bool plateReachable = false;  ///< a free column leads down to a clear plate cube
    bool isFree = true;           ///< no model surface, no cone reservation
    bool footBlocked = true;
    bool columnReserved = false;  ///< a support runs through it
    RHVector3 centre;
    std::vector<RHVector3> joinPoints;
    bool onPath = false;
};

class CubeMatrix {
  public:
    int state = 0;  ///< 0 empty, 3 built
    int stopRequest = 0;
    std::vector<Cube> cubes;
    int nx = 0, ny = 0, nz = 0;
    RHVector3 minPoint;
    RHVector3 maxPoint;
    double cubeSize = 0.0;

    CubeMatrix() = default;
    /// Counts trunc((max - min) / size) + 1 per axis; corners by repeated
    /// addition. A non-positive or non-finite size, or a negative or
    /// non-finite extent, or more than ten million cubes, gives an empty
    /// grid (logged).
    CubeMatrix(const RHVector3& minP, const RHVector3& maxP, double size);

    bool Contains(int ix, int iy, int iz) const {
        return ix >= 0 && iy >= 0 && iz >= 0 && ix < nx && iy < ny && iz < nz;
    }
    /// Element (iz * nx + ix) * ny + iy; the caller keeps the indices in range.
    Cube& At(int ix, int iy, int iz) { return cubes[Index(ix, iy, iz)]; }
    const Cube& At(int ix, int iy, int iz) const { return cubes[Index(ix, iy, iz)]; }
    /// The cube, or null outside the grid.
    Cube* Find(int ix, int iy, int iz) { return Contains(ix, iy, iz) ? &At(ix, iy, iz) : nullptr; }
    const Cube* Find(int ix, int iy, int iz) const {
        return Contains(ix, iy, iz) ? &At(ix, iy, iz) : nullptr;
    }

    /// Lists every triangle in the cubes its box overlaps (vertices by index).
    void AssignTriangles(const TopoModel& model, const std::vector<RHVector3>& vertices);
    /// Clears isFree and footBlocked of every cube that the surface meets,
    /// and of every cube wholly inside the solid (MarkInsideCubes).
    void MarkModelCubes(const TopoModel& model, const float* trans);
    /// Clears isFree and footBlocked of the cubes without facets whose centre
    /// lies inside the closed surface (winding number along the column's
    /// vertical line); a column along which the surface is open is left.
    void MarkInsideCubes(const TopoModel& model, const float* trans);

    /// "MinPoint: (..) MaxPoint: (..) Count: n (nx ny nz)".
    std::string ToString() const;

  private:
    std::size_t Index(int ix, int iy, int iz) const {
        return (static_cast<std::size_t>(iz) * static_cast<std::size_t>(nx) +
                static_cast<std::size_t>(ix)) *
                   static_cast<std::size_t>(ny) +
               static_cast<std::size_t>(iy);
    }
};

/// Separating-axis test of a triangle against a box; touching counts as overlap.
bool TriangleOverlapsBox(const BoundingBox& box, const TopoTriangle& triangle);

/// Moller-Trumbore with back faces culled. t is in units of direction; a hit
/// behind the origin is still a hit.
bool RayHitsTriangle(const TopoTriangle& triangle, const RHVector3& origin,
                     const RHVector3& direction, double& t, double& u, double& v);

}  // namespace JovSupport
