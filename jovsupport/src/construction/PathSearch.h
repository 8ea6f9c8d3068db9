#pragma once
// Routing of supports through the free cubes of the route grid: join a path
// below, merge into up to two reserved neighbour columns, go straight down,
// step sideways to a clear part of the plate, or stand on the model.
#include <cstdint>
#include <utility>
#include <vector>

#include "construction/ConstructionRecords.h"
#include "core/CubeMatrix.h"

namespace JovSupport {

/// Merging (and the returned path segments) is on with easy-release tabs or a base.
inline bool MergingOn(std::uint8_t enableEasyReleaseTab, int baseType) {
    return enableEasyReleaseTab != 0 || baseType > 0;
}

/// The lists the path search writes; the construction owns them for one run.
struct RouteLists {
    std::vector<PathNode> pathNodes;  ///< nodes of the current search
    std::vector<CellPos> ThinBodyList;
    std::vector<TailEntry> HaveTopGenTailList;
    std::vector<SupportSeed> HaveTopGenInnerSupportList;
    std::vector<SupportSeed> JoinPointList;
};

/// Cubes of the square ring of Chebyshev radius k, as (dx, dy) offsets: the
/// four axis cubes, then eight per step s = 1 .. k-1, then the four corners.
std::vector<std::pair<int, int>> RingOffsets(int k);

enum class FreeLineForm { Merge, Branch, SideStep };

/// Whether the sampled line from column (x0, y0) at layer z0 to column
/// (tx, ty) over `steps` samples stays in free cubes on the layer pairs of
/// the form. A cube outside the grid blocks the line.
bool FreeLine(const CubeMatrix& grid, int x0, int y0, int z0, int tx, int ty, int steps,
              FreeLineForm form);

/// Decides how the support below cube (x0, y0, z0) continues and writes the
/// decision into the grid and the lists. `point` is where the support's body
/// starts; `radius` is only copied into the seeds. Returns the segments when
/// merging is on. A start outside the grid does nothing.
std::vector<SubBodyStartEnd> genSupPath(RouteLists& lists, int x0, int y0, int z0,
                                        const RHVector3& point, CubeMatrix& grid,
                                        std::uint8_t enableEasyReleaseTab, int baseType,
                                        double radius);

/// Fills lists.pathNodes (merges, then the column decision) and returns the
/// last node decided.
PathNode searchSupPath(RouteLists& lists, int x0, int y0, int z0, CubeMatrix& grid, bool merging,
                       double radius);

/// One merge candidate: target (x, y, z) on ring k below (x0, y0, z0).
/// `direction` is the previous merge direction, updated on success.
void tryMergeColumn(RouteLists& lists, int x, int y, int z, int x0, int y0, int z0, int k,
                    CubeMatrix& grid, RHVector3& direction, double radius);

/// Looks for a clear plate column within four rings; all zero (done false)
/// when none is accepted.
PathNode searchSideStep(int x0, int y0, int z0, CubeMatrix& grid);

}  // namespace JovSupport
