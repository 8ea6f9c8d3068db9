/*
 * Decides how a support gets from its start cube down to the plate, the model or a neighbouring
 * support, and records the choice in the shared grid and in RouteLists. genSupPath is the entry:
 * it first looks for a path already running in the same column, then calls searchSupPath, which
 * tries merges on rings 1 to 4 and, if those do not end the search, settles what the start's own
 * column does. Decisions set onPath and columnReserved on cubes that later searches read, so the
 * outcome depends on the order in which starts are routed.
 */
#include "construction/PathSearch.h"

#include <cmath>

#include "construction/GridAccess.h"

namespace JovSupport {

// Gives 4 + 8(k - 1) + 4 = 8k offsets, the reserved size; k = 2 gives 16. The order sets priority:
// searchSupPath stops after two merges, so axis cubes win over the corners of the same ring.
std::vector<std::pair<int, int>> RingOffsets(int k) {
    std::vector<std::pair<int, int>> out;
    out.reserve(static_cast<std::size_t>(8 * k));
    out.insert(out.end(), {{0, k}, {0, -k}, {k, 0}, {-k, 0}});
    for (int s = 1; s <= k - 1; ++s) {
        out.insert(out.end(),
                   {{s, k}, {-s, -k}, {k, -s}, {-k, s}, {-s, k}, {s, -k}, {k, s}, {-k, -s}});
    }
    out.insert(out.end(), {{-k, k}, {k, -k}, {k, k}, {-k, -k}});
    return out;
}

bool FreeLine(const CubeMatrix& grid, int x0, int y0, int z0, int tx, int ty, int steps,
              FreeLineForm form) {
    // Must come before the divisions by steps below.
    if (steps <= 0) return true;
    const double dx = static_cast<double>(tx - x0) / steps;
    const double dy = static_cast<double>(ty - y0) / steps;
    // Rounds down instead of truncating, so a position of -0.5 becomes cube -1, outside the grid,
    // and not cube 0.
    const auto sampleX = [&](int s) { return static_cast<int>(std::floor(s * dx + x0)); };
    const auto sampleY = [&](int s) { return static_cast<int>(std::floor(s * dy + y0)); };
    // A side step leaves out the last sample, because searchSideStep has already tested the target
    // cube itself. With steps = 1 nothing is sampled and the line counts as free.
    const int last = form == FreeLineForm::SideStep ? steps - 1 : steps;
    for (int s = 1; s <= last; ++s) {
        int layerA = 0, layerB = 0;
        switch (form) {
            case FreeLineForm::Merge:
                // Two samples per layer, so the 2k samples of a merge end on layer z0 - k. For k =
                // 2, s = 1..4 gives z0, z0 - 1, z0 - 1, z0 - 2, each checked together with the
                // layer beneath.
                layerA = z0 - s / 2;
                layerB = layerA - 1;
                break;
            case FreeLineForm::Branch:
                layerA = z0 - s / 2;
                layerB = layerA + 1;
                break;
            case FreeLineForm::SideStep:
                layerA = z0 - s;
                layerB = layerA + 1;
                break;
        }
        const int xa = sampleX(s), ya = sampleY(s);
        int xb = sampleX(s + 1), yb = sampleY(s + 1);
        // At the last sample of a merge or branch, s + 1 lies beyond the target. Past the upper
        // grid edge it falls back to the current cube, so a target in the outermost column is not
        // refused for a cube that does not exist.
        if (xb >= grid.nx) xb = xa;
        if (yb >= grid.ny) yb = ya;
        if (xa == xb && ya == yb) continue;
        // Tests all four cubes of the rectangle between the two samples, so a diagonal step cannot
        // slip between two blocked corner cubes.
        for (int layer : {layerA, layerB}) {
            if (!IsFreeAt(grid, xa, ya, layer) || !IsFreeAt(grid, xa, yb, layer) ||
                !IsFreeAt(grid, xb, ya, layer) || !IsFreeAt(grid, xb, yb, layer))
                return false;
        }
    }
    return true;
}

void tryMergeColumn(RouteLists& lists, int x, int y, int z, int x0, int y0, int z0, int k,
                    CubeMatrix& grid, RHVector3& direction, double radius) {
    if (!(x > 0 && x < grid.nx && y > 0 && y < grid.ny && z > 0)) return;
    Cube* target = CubeAt(grid, x, y, z);
    if (!target || !target->columnReserved) return;
    const bool free = FreeLine(grid, x0, y0, z0, x, y, 2 * k, FreeLineForm::Merge);
    RHVector3 d = target->centre - CentreAt(grid, x0, y0, z0);
    d.Normalize();
    // Both vectors have unit length, so a distance of 0.01 or less means nearly the same
    // direction. The second merge has to leave at another angle; the first is exempt because
    // pathNodes is still empty.
    if (!lists.pathNodes.empty() && (direction - d).Length() <= 0.01) return;
    if (!free) return;
    // A cube is queued as a join point only the first time a path reaches it. Later merges into it
    // reuse the path already routed from there.
    if (!target->onPath) {
        lists.JoinPointList.push_back({target->centre, x, y, z, false, radius});
    }
    target->onPath = true;
    target->joinPoints.push_back(target->centre);
    // A zero upper point marks a piece without a bend, and done = false marks a merge; genSupPath
    // and GenSubBodies rely on these two values.
    lists.pathNodes.push_back({RHVector3(), target->centre, x, y, z, false});
    direction = d;
}

// Goes outward ring by ring and down one layer per ring, so the first hit is also the nearest
// ring. Each of the four sides walks 2g cubes starting at its own corner, which visits the 8g
// cubes of the ring once each.
PathNode searchSideStep(int x0, int y0, int z0, CubeMatrix& grid) {
    const int nx = grid.nx, ny = grid.ny;
    for (int g = 1; g <= 4; ++g) {
        const int zc = z0 - g;
        if (zc < 1) break;
        for (int j = 0; j <= 2 * g - 1; ++j) {
            struct Candidate {
                int x, y;
                bool allowed;
                bool rightSide;
            };
            const int topX = x0 + j - g, topY = y0 + g;
            const int botX = x0 + g - j, botY = y0 - g;
            const int rightX = x0 + g, rightY = y0 + g - j;
            const int leftX = x0 - g, leftY = y0 + j - g;
            // Each side tests only the bounds it can cross; the top side, for example, lies above
            // y0 and needs no lower check on y.
            const Candidate candidates[4] = {
                {topX, topY, topX > 0 && topX < nx && topY < ny, false},
                {botX, botY, botX > 0 && botX < nx && botY > 0, false},
                {rightX, rightY, rightX < nx && rightY > 0 && rightY < ny, true},
                {leftX, leftY, leftX > 0 && leftY > 0 && leftY < ny, false},
            };
            for (const Candidate& c : candidates) {
                if (!c.allowed) continue;
                Cube* t = CubeAt(grid, c.x, c.y, zc);
                if (!t || !t->isFree || !t->plateReachable) continue;
                if (!FreeLine(grid, x0, y0, z0, c.x, c.y, g, FreeLineForm::SideStep)) continue;
                MarkColumn(grid, c.x, c.y, c.rightSide ? zc : zc - 1, 0);
                // The support leaves its own column here, so the reservation is dropped from layer
                // 0 up to the start. Otherwise tryMergeColumn would still accept these cubes as
                // targets.
                for (int z = 0; z <= z0; ++z) {
                    if (Cube* own = CubeAt(grid, x0, y0, z)) own->columnReserved = false;
                }
                return {t->centre, CentreAt(grid, c.x, c.y, 0), c.x, c.y, zc, true};
            }
        }
    }
    return {};
}

PathNode searchSupPath(RouteLists& lists, int x0, int y0, int z0, CubeMatrix& grid, bool merging,
                       double radius) {
    PathNode result;
    RHVector3 direction;
    lists.pathNodes.clear();
    if (!InGrid(grid, x0, y0, z0)) return result;
    if (merging) {
        for (int k = 1; k <= 4; ++k) {
            for (const auto& [ox, oy] : RingOffsets(k)) {
                // Checked before each offset, so after two merges the next turn returns a blank
                // node and the start's own column is left undecided.
                if (lists.pathNodes.size() >= 2) return result;
                tryMergeColumn(lists, x0 + ox, y0 + oy, z0 - k, x0, y0, z0, k, grid, direction,
                               radius);
            }
        }
    }
    const Cube& start = grid.At(x0, y0, z0);
    if (start.plateReachable) {
        MarkColumn(grid, x0, y0, z0, 0);
        result = PathNode{};
        result.done = true;
    } else if (start.footBlocked) {
        result = searchSideStep(x0, y0, z0, grid);
        if (result.done) {
            lists.ThinBodyList.push_back({result.upper, result.x, result.y, result.z});
            if (result.lower.z > 0.0 && result.lower.z <= 1.0 && merging)
                lists.HaveTopGenTailList.push_back({result.lower, 0.0});
        } else {
            // No side step was accepted, so the support goes straight down its own column after
            // all.
            MarkColumn(grid, x0, y0, z0, 0);
            result = PathNode{};
            result.done = true;
        }
    } else {
        int n = z0 - 1;
        while (n >= 0 && IsFreeAt(grid, x0, y0, n)) --n;
        // n is the first blocked layer below the start, or -1 when the column is free down to
        // layer 0. With z0 = 10 and a blocked cube at 6, the seed stands on m = 7 and 10 - 6 >= 2
        // sets the long-column flag; a block at 9 gives m = 10 and clears it.
        if (n >= 0) {
            const int m = n + 1;
            lists.HaveTopGenInnerSupportList.push_back(
                {CentreAt(grid, x0, y0, m), x0, y0, m, z0 - n >= 2, radius});
            MarkColumn(grid, x0, y0, z0, m);
        } else {
            MarkColumn(grid, x0, y0, z0, 0);
        }
        result = PathNode{};
        result.done = true;
    }
    lists.pathNodes.push_back(result);
    return result;
}

std::vector<SubBodyStartEnd> genSupPath(RouteLists& lists, int x0, int y0, int z0,
                                        const RHVector3& point, CubeMatrix& grid,
                                        std::uint8_t enableEasyReleaseTab, int baseType,
                                        double radius) {
    std::vector<SubBodyStartEnd> segments;
    if (!InGrid(grid, x0, y0, z0)) {
        lists.pathNodes.clear();
        return segments;
    }
    const bool merging = MergingOn(enableEasyReleaseTab, baseType);

    // A path already running below: the support continues along it.
    if (z0 - 1 > 0) {
        int lowestPath = -1;
        // Keeps going past the first path cube to find the lowest one, and stops at a blocked cube
        // that is not on a path. With z0 = 9, paths at 6 and 5 and a block at 3, lowestPath is 5
        // and layers 9 to 5 become onPath.
        for (int z = z0 - 1; z >= 1; --z) {
            const Cube& c = grid.At(x0, y0, z);
            if (c.onPath) {
                lowestPath = z;
            } else if (!c.isFree) {
                break;
            }
        }
        if (lowestPath >= 0) {
            for (int z = z0; z >= lowestPath; --z) grid.At(x0, y0, z).onPath = true;
            lists.pathNodes.clear();
            return segments;
        }
    }

    searchSupPath(lists, x0, y0, z0, grid, merging, radius);
    if (merging) {
        for (const PathNode& n : lists.pathNodes)
            segments.push_back({point, n.upper, n.lower, n.x, n.y, n.z});
    }

    // Carried by two merges: the point's own column below is not needed.
    if (lists.pathNodes.size() >= 2 && !lists.pathNodes[1].done && z0 - 1 > 0) {
        for (int j = z0 - 1; j > 0; --j) {
            Cube& c = grid.At(x0, y0, j);
            c.columnReserved = false;
            if (!c.isFree) break;
        }
    }
    return segments;
}

}  // namespace JovSupport
