#pragma once
// Bounded access to the route grid: a cube outside the grid does not exist,
// so it is never free, never on a path and never written.
#include "core/CubeMatrix.h"

namespace JovSupport {

inline bool InGrid(const CubeMatrix& grid, int x, int y, int z) {
    return x >= 0 && y >= 0 && z >= 0 && x < grid.nx && y < grid.ny && z < grid.nz;
}

/// The cube, or null outside the grid.
inline Cube* CubeAt(CubeMatrix& grid, int x, int y, int z) {
    return InGrid(grid, x, y, z) ? &grid.At(x, y, z) : nullptr;
}
inline const Cube* CubeAt(const CubeMatrix& grid, int x, int y, int z) {
    return InGrid(grid, x, y, z) ? &grid.At(x, y, z) : nullptr;
}

inline bool IsFreeAt(const CubeMatrix& grid, int x, int y, int z) {
    const Cube* c = CubeAt(grid, x, y, z);
    return c && c->isFree;
}
inline bool IsOnPathAt(const CubeMatrix& grid, int x, int y, int z) {
    const Cube* c = CubeAt(grid, x, y, z);
    return c && c->onPath;
}
inline bool IsReservedAt(const CubeMatrix& grid, int x, int y, int z) {
    const Cube* c = CubeAt(grid, x, y, z);
    return c && c->columnReserved;
}

/// Centre of a cube, (0, 0, 0) outside the grid.
inline RHVector3 CentreAt(const CubeMatrix& grid, int x, int y, int z) {
    const Cube* c = CubeAt(grid, x, y, z);
    return c ? c->centre : RHVector3();
}

/// Sets columnReserved and onPath on (x, y, from) down to (x, y, to).
inline void MarkColumn(CubeMatrix& grid, int x, int y, int from, int to) {
    for (int z = from; z >= to; --z) {
        if (Cube* c = CubeAt(grid, x, y, z)) {
            c->columnReserved = true;
            c->onPath = true;
        }
    }
}

}  // namespace JovSupport
