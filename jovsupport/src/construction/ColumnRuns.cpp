/*
 * Follows single columns of the cube grid downwards to find how far a support can run straight,
 * and picks the layers and targets for branches that leave a long run. getBodyRun can change the
 * onPath flags; the other functions read them, so a column has to be marked before its levels and
 * branches are looked up. searchBranch drives tryBranchPath ring by ring, handing on the list and
 * the last accepted direction so that a second branch can be compared with the first.
 */
#include "construction/ColumnRuns.h"

#include <cmath>

#include "construction/GridAccess.h"
#include "construction/PathSearch.h"

namespace JovSupport {

BodyRun getBodyRun(int x, int y, int z, CubeMatrix& grid, std::uint8_t enableEasyReleaseTab,
                   int baseType) {
    BodyRun run;
    if (!InGrid(grid, x, y, z)) {
        run.stopped = true;
        return run;
    }
    // With merging on, the path flags are used as they stand.
    if (!MergingOn(enableEasyReleaseTab, baseType)) {
        bool allFree = true;
        for (int n = z; n >= 0; --n) {
            Cube& c = grid.At(x, y, n);
            if (!c.isFree) {
                // Clearing this flag makes the walk below stop above the blocked cube.
                c.onPath = false;
                allFree = false;
                break;
            }
        }
        // Cubes are marked once the whole column down to layer 0 is known to be free; a blocked
        // column gets no new marks.
        if (allFree) {
            for (int n = z; n >= 0; --n) grid.At(x, y, n).onPath = true;
        }
    }
    int bottom = z;
    for (int n = z; n >= 0; --n) {
        const Cube& c = grid.At(x, y, n);
        // With cubes 5 to 2 on the path and 1 off it, bottom stays at 2 and the run counts as
        // stopped.
        if (!c.onPath) {
            run.stopped = true;
            break;
        }
        bottom = n;
        // A blocked cube on the path still belongs to the run and ends it without setting stopped.
        // This needs merging on, because otherwise its flag was cleared above.
        if (!c.isFree) break;
    }
    run.top = grid.At(x, y, z).centre;
    run.bottom = grid.At(x, y, bottom).centre;
    return run;
}

std::vector<std::int32_t> getBranchLevels(int x, int y, int z, const CubeMatrix& grid) {
    std::vector<std::int32_t> levels;
    if (!InGrid(grid, x, y, z)) return levels;
    int b = 0;
    for (int n = 0; n < z; ++n) {
        if (!grid.At(x, y, n).isFree) {
            b = n + 1;
            break;
        }
    }
    int top = z;
    int count = 0;
    for (int a = z; a >= b; --a) {
        const Cube& c = grid.At(x, y, a);
        // Layers 0 and 1 count towards a run even when they are not on the path.
        if (!(c.onPath || a <= 1)) continue;
        ++count;
        // A run also ends at a cube with join points, so each stretch between joins is divided on
        // its own.
        const bool endsRun = !c.joinPoints.empty() || a <= 1 || !IsFreeAt(grid, x, y, a - 1);
        if (!endsRun) continue;
        if (count > 3 && count <= 6) {
            levels.push_back(top - 3);
        } else if (count > 6) {
            // Rounds up to pieces of at most six layers. A clear run from 20 down to 1 counts 20
            // cubes, giving 25 / 6 = 4 pieces, spacing 5 and levels 15, 10 and 5; level 0 fails
            // the test against a.
            const int pieces = (count + 5) / 6;
            const int spacing =
                static_cast<int>(std::nearbyint(static_cast<double>(count) / pieces));
            for (int k = 1; spacing > 0 && k * spacing <= count; ++k) {
                const int level = top - k * spacing;
                if (level > a) levels.push_back(level);
            }
        }
        top = a;
        count = 0;
    }
    return levels;
}

CellPos getCellPos(int x, int y, int level, const CubeMatrix& grid) {
    return {CentreAt(grid, x, y, level), x, y, level};
}

void tryBranchPath(std::vector<PathNode>& branchNodes, int x, int y, int z, int x0, int y0, int z0,
                   int k, const CubeMatrix& grid, RHVector3& direction) {
    // Leaves out row 0, column 0 and layer 0 as targets, although the grid contains them.
    if (!(x > 0 && x < grid.nx && y > 0 && y < grid.ny && z > 0)) return;
    if (!IsOnPathAt(grid, x, y, z)) return;
    const bool free = FreeLine(grid, x0, y0, z0, x, y, 2 * k, FreeLineForm::Branch);
    const RHVector3 start = CentreAt(grid, x0, y0, z0);
    const RHVector3 target = grid.At(x, y, z).centre;
    RHVector3 d = target - start;
    d.Normalize();
    // Both vectors are compared as unit directions, so a second branch almost parallel to the
    // first is refused. The first one has nothing to compare with.
    if (!branchNodes.empty() && (direction - d).Length() <= 0.01) return;
    if (!free) return;
    direction = d;
    branchNodes.push_back({start, target, x, y, z, false});
}

std::vector<PathNode> searchBranch(std::vector<PathNode>& branchNodes, int x0, int y0, int z0,
                                   const CubeMatrix& grid) {
    branchNodes.clear();
    RHVector3 direction;
    for (int k = 1; k <= 10; ++k) {
        for (const auto& [ox, oy] : RingOffsets(k)) {
            if (branchNodes.size() >= 2) return branchNodes;
            // Ring k is paired with the layer k below the start, so the targets get lower as the
            // rings widen.
            tryBranchPath(branchNodes, x0 + ox, y0 + oy, z0 - k, x0, y0, z0, k, grid, direction);
        }
    }
    // A single branch stays in branchNodes but is not returned.
    return {};
}

}  // namespace JovSupport
