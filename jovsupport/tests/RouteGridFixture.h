#pragma once
// Small synthetic route grids for the construction tests: cubes of edge 2.0
// from the origin, centres set, every cube free until a test blocks it.
#include "core/CubeMatrix.h"

namespace JovSupport::test {

inline CubeMatrix MakeRouteGrid(int nx, int ny, int nz) {
    CubeMatrix grid(RHVector3(0.0, 0.0, 0.0),
                    RHVector3(2.0 * (nx - 1), 2.0 * (ny - 1), 2.0 * (nz - 1)), 2.0);
    for (Cube& c : grid.cubes) c.centre = c.corner + RHVector3(1.0, 1.0, 1.0);
    return grid;
}

/// The model meets the cube.
inline void Block(CubeMatrix& grid, int x, int y, int z) {
    grid.At(x, y, z).isFree = false;
    grid.At(x, y, z).footBlocked = false;
}

/// A free column from z down to the plate whose plate cube is clear.
inline void MakeReachable(CubeMatrix& grid, int x, int y, int z) {
    for (int k = 0; k <= z; ++k) {
        grid.At(x, y, k).plateReachable = true;
        grid.At(x, y, k).footBlocked = false;
    }
}

inline void Reserve(CubeMatrix& grid, int x, int y, int from, int to) {
    for (int k = from; k >= to; --k) grid.At(x, y, k).columnReserved = true;
}

}  // namespace JovSupport::test
