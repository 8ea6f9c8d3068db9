#pragma once
// Straight runs of path cubes below a support, and the cross-branches that
// stiffen long runs.
#include <cstdint>
#include <vector>

#include "construction/ConstructionRecords.h"
#include "core/CubeMatrix.h"

namespace JovSupport {

/// The run of path cubes from (x, y, z) down. With merging off the straight
/// column is first marked (or its first blocked cube unmarked). A start
/// outside the grid gives a zero run, stopped.
BodyRun getBodyRun(int x, int y, int z, CubeMatrix& grid, std::uint8_t enableEasyReleaseTab,
                   int baseType);

/// Layers of the column (x, y) below z where cross-branches start, top down.
std::vector<std::int32_t> getBranchLevels(int x, int y, int z, const CubeMatrix& grid);

/// The cube (x, y, level) with its centre ((0, 0, 0) outside the grid).
CellPos getCellPos(int x, int y, int level, const CubeMatrix& grid);

/// Up to two diagonal branches from (x0, y0, z0) down to path cubes within
/// ten rings, left in branchNodes; returns them when there are two. Reads
/// the grid only.
std::vector<PathNode> searchBranch(std::vector<PathNode>& branchNodes, int x0, int y0, int z0,
                                   const CubeMatrix& grid);

/// One branch candidate on ring k; `direction` is the previous branch's.
void tryBranchPath(std::vector<PathNode>& branchNodes, int x, int y, int z, int x0, int y0, int z0,
                   int k, const CubeMatrix& grid, RHVector3& direction);

}  // namespace JovSupport
