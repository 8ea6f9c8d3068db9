/*
 * Pins how the column helpers read and mark a grid of cubes. Each test builds a small grid, puts
 * cubes on the path or blocks them, and checks what a helper makes of it: how far a run goes down,
 * at which levels branches start, and which path cubes they reach. The path flags are the shared
 * state: most tests set them by hand, while getBodyRun with merging off also writes them.
 */
#include "construction/ColumnRuns.h"

#include <gtest/gtest.h>

#include "RouteGridFixture.h"

namespace JovSupport {
namespace {

using test::Block;
using test::MakeRouteGrid;

// Both ends are included and the walk goes down, so from must not be below to; otherwise nothing
// is marked.
void SetPath(CubeMatrix& grid, int x, int y, int from, int to) {
    for (int z = from; z >= to; --z) grid.At(x, y, z).onPath = true;
}

TEST(ColumnRuns, BodyRunOfACubeOffThePathIsEmptyAndStopped) {
    CubeMatrix grid = MakeRouteGrid(4, 4, 6);
    const BodyRun run = getBodyRun(1, 1, 4, grid, 1, 0);
    EXPECT_EQ(run.top, grid.At(1, 1, 4).centre);
    EXPECT_EQ(run.bottom, run.top);
    EXPECT_TRUE(run.stopped);
}

TEST(ColumnRuns, BodyRunFollowsThePathDown) {
    CubeMatrix grid = MakeRouteGrid(4, 4, 8);
    SetPath(grid, 1, 1, 6, 3);
    const BodyRun run = getBodyRun(1, 1, 6, grid, 1, 0);
    EXPECT_EQ(run.bottom, grid.At(1, 1, 3).centre);
    EXPECT_TRUE(run.stopped);
    SetPath(grid, 1, 1, 2, 0);
    const BodyRun toPlate = getBodyRun(1, 1, 6, grid, 1, 0);
    // Layer z has its centre at 2z + 1 in this grid, so 1.0 is layer 0. Reaching it doesn't count
    // as stopped.
    EXPECT_EQ(toPlate.bottom.z, 1.0);
    EXPECT_FALSE(toPlate.stopped);
}

TEST(ColumnRuns, WithMergingOffTheStraightColumnIsMarkedFirst) {
    CubeMatrix grid = MakeRouteGrid(4, 4, 8);
    const BodyRun free = getBodyRun(1, 1, 5, grid, 0, 0);
    for (int z = 0; z <= 5; ++z) EXPECT_TRUE(grid.At(1, 1, z).onPath);
    EXPECT_EQ(free.bottom.z, 1.0);
    EXPECT_FALSE(free.stopped);

    CubeMatrix model = MakeRouteGrid(4, 4, 8);
    SetPath(model, 1, 1, 5, 0);
    Block(model, 1, 1, 2);
    const BodyRun blocked = getBodyRun(1, 1, 5, model, 0, 0);
    // The flag set by hand must not survive in the blocked cube; the run ends one layer above it.
    EXPECT_FALSE(model.At(1, 1, 2).onPath);
    EXPECT_EQ(blocked.bottom, model.At(1, 1, 3).centre);
    EXPECT_TRUE(blocked.stopped);
}

TEST(ColumnRuns, BranchLevelsAreSpreadOverLongRuns) {
    struct Case {
        int run;
        std::vector<int> belowTop;  // top - level
    };
    const Case cases[] = {{3, {}},  {4, {3}},     {6, {3}},         {7, {4}},
                          {9, {4}}, {13, {4, 8}}, {20, {5, 10, 15}}};
    for (const Case& c : cases) {
        CubeMatrix grid = MakeRouteGrid(4, 4, 26);
        const int bottom = 3, top = bottom + c.run - 1;
        // The block under the run ends it at layer 3. A run of 20 then has its top at 22, and the
        // offsets 5, 10 and 15 mean levels 17, 12 and 7.
        Block(grid, 1, 1, bottom - 1);
        SetPath(grid, 1, 1, top, bottom);
        std::vector<int> expected;
        for (int k : c.belowTop) expected.push_back(top - k);
        const auto levels = getBranchLevels(1, 1, top, grid);
        EXPECT_EQ(std::vector<int>(levels.begin(), levels.end()), expected) << "run " << c.run;
    }
}

TEST(ColumnRuns, BranchLevelWalkReachesJustAboveTheLowestObstacle) {
    CubeMatrix grid = MakeRouteGrid(4, 4, 16);
    Block(grid, 1, 1, 8);
    Block(grid, 1, 1, 3);
    SetPath(grid, 1, 1, 14, 9);
    SetPath(grid, 1, 1, 7, 4);
    const auto levels = getBranchLevels(1, 1, 14, grid);
    EXPECT_EQ(std::vector<int>(levels.begin(), levels.end()), (std::vector<int>{11, 6}));
}

TEST(ColumnRuns, BranchesGoToPathCubesInDistinctDirections) {
    CubeMatrix grid = MakeRouteGrid(9, 9, 10);
    grid.At(5, 4, 5).onPath = true;  // +x, ring 1
    grid.At(6, 4, 4).onPath = true;  // +x, ring 2: same direction
    std::vector<PathNode> nodes;
    // With a single direction the returned list is empty, though the node found is still in the
    // output argument.
    EXPECT_TRUE(searchBranch(nodes, 4, 4, 6, grid).empty());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].x, 5);
    EXPECT_EQ(nodes[0].upper, grid.At(4, 4, 6).centre);
    EXPECT_EQ(nodes[0].lower, grid.At(5, 4, 5).centre);

    grid.At(4, 3, 5).onPath = true;  // -y, ring 1
    const auto two = searchBranch(nodes, 4, 4, 6, grid);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].y, 3);  // axis cubes in ring order: +y, -y, +x, -x
    EXPECT_EQ(two[1].x, 5);
}

TEST(ColumnRuns, BranchStartsOnLowLayersFindNothing) {
    CubeMatrix grid = MakeRouteGrid(6, 6, 4);
    // With the whole grid on the path, an empty result can only come from the low start layer.
    for (Cube& c : grid.cubes) c.onPath = true;
    std::vector<PathNode> nodes;
    for (int z : {0, 1}) {
        EXPECT_TRUE(searchBranch(nodes, 2, 2, z, grid).empty());
        EXPECT_TRUE(nodes.empty());
    }
}

TEST(ColumnRuns, CellPosGivesTheCubeCentre) {
    CubeMatrix grid = MakeRouteGrid(3, 3, 3);
    const CellPos c = getCellPos(1, 2, 2, grid);
    EXPECT_EQ(c.center, RHVector3(3.0, 5.0, 5.0));
    EXPECT_EQ(c.z, 2);
    // Layer 7 is outside the three layers, and the centre is then zero.
    EXPECT_EQ(getCellPos(1, 2, 7, grid).center, RHVector3());
}

}  // namespace
}  // namespace JovSupport
