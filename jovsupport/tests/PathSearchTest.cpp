/*
 * Routes single points through small synthetic grids and checks how support columns merge, step
 * sideways, stop on the model or go down to the plate. A typical test blocks, reserves or opens
 * cubes, runs genSupPath once, then reads three results together: the returned segments, the
 * records in RouteLists and the flags left on the cubes. Routing writes to both the grid and the
 * lists, so the set-up must come before the call, and loops over routed cases build both afresh.
 * The remaining tests check RingOffsets and FreeLine directly.
 */
#include "construction/PathSearch.h"

#include <gtest/gtest.h>

#include <set>

#include "RouteGridFixture.h"

namespace JovSupport {
namespace {

using test::Block;
using test::MakeReachable;
using test::MakeRouteGrid;
using test::Reserve;

// Lets a route merge into reserved columns nearby; 0 in its place turns merging off.
constexpr std::uint8_t kTabsOn = 1;

// Starts at the centre of cube (x, y, z), which must lie inside the grid because it is read before
// the search runs. The fixed 0.4 comes back as the radius of a support seed.
std::vector<SubBodyStartEnd> Route(RouteLists& lists, CubeMatrix& grid, int x, int y, int z,
                                   std::uint8_t tabs = kTabsOn) {
    return genSupPath(lists, x, y, z, grid.At(x, y, z).centre, grid, tabs, 0, 0.4);
}

TEST(PathSearch, RingsVisitEveryCubeOnceAxisCubesFirst) {
    for (int k = 1; k <= 4; ++k) {
        const auto ring = RingOffsets(k);
        // Ring k is the border of a square of 2k + 1 cubes a side: (2k + 1)² - (2k - 1)² = 8k, so
        // 16 offsets for k = 2.
        ASSERT_EQ(ring.size(), static_cast<std::size_t>(8 * k));
        std::set<std::pair<int, int>> unique(ring.begin(), ring.end());
        EXPECT_EQ(unique.size(), ring.size());
        for (const auto& [dx, dy] : ring) EXPECT_EQ(std::max(std::abs(dx), std::abs(dy)), k);
        EXPECT_EQ(ring[0], std::make_pair(0, k));
        EXPECT_EQ(ring.back(), std::make_pair(-k, -k));
    }
    // The four axis cubes fill indexes 0 to 3, so index 4 holds the first cube off the axes.
    EXPECT_EQ(RingOffsets(2)[4], std::make_pair(1, 2));
}

TEST(PathSearch, ContinuesAlongPathBelowWithoutRecords) {
    CubeMatrix grid = MakeRouteGrid(5, 5, 8);
    // The route comes down from layer 6 and stops at this cube: layers 3 to 6 end up marked, layer
    // 2 does not, and no column is reserved.
    grid.At(2, 2, 3).onPath = true;
    RouteLists lists;
    EXPECT_TRUE(Route(lists, grid, 2, 2, 6).empty());
    for (int z = 3; z <= 6; ++z) EXPECT_TRUE(grid.At(2, 2, z).onPath) << z;
    EXPECT_FALSE(grid.At(2, 2, 2).onPath);
    EXPECT_FALSE(grid.At(2, 2, 5).columnReserved);
}

TEST(PathSearch, MergingOffReturnsNothingButMarksTheColumn) {
    CubeMatrix grid = MakeRouteGrid(5, 5, 6);
    MakeReachable(grid, 2, 2, 4);
    Reserve(grid, 3, 2, 3, 1);  // a merge target that must be ignored
    RouteLists lists;
    EXPECT_TRUE(Route(lists, grid, 2, 2, 4, 0).empty());
    for (int z = 0; z <= 4; ++z) {
        EXPECT_TRUE(grid.At(2, 2, z).columnReserved);
        EXPECT_TRUE(grid.At(2, 2, z).onPath);
    }
    // The direct column to the plate still leaves one finished node, although no segment is
    // returned.
    ASSERT_EQ(lists.pathNodes.size(), 1u);
    EXPECT_TRUE(lists.pathNodes[0].done);
    EXPECT_TRUE(lists.JoinPointList.empty());
}

TEST(PathSearch, TwoMergesInDifferentDirectionsReleaseTheOwnColumn) {
    CubeMatrix grid = MakeRouteGrid(9, 9, 8);
    // Reserve counts down from the first layer to the second, so the higher layer has to come
    // first.
    Reserve(grid, 4, 5, 4, 1);
    Reserve(grid, 4, 3, 4, 1);
    Reserve(grid, 4, 4, 4, 1);
    // Block leaves columnReserved as it is, so this cube is both reserved and not free when the
    // release reaches it.
    Block(grid, 4, 4, 2);
    RouteLists lists;
    const auto segments = Route(lists, grid, 4, 4, 5);
    ASSERT_EQ(segments.size(), 2u);
    // Each merge ends one cube sideways and one layer down from the start at (4, 4, 5).
    EXPECT_EQ(segments[0].lower, grid.At(4, 5, 4).centre);
    EXPECT_EQ(segments[1].lower, grid.At(4, 3, 4).centre);
    for (const auto& s : segments) {
        EXPECT_EQ(s.upper, RHVector3());
        EXPECT_EQ(s.point, grid.At(4, 4, 5).centre);
    }
    ASSERT_EQ(lists.pathNodes.size(), 2u);
    // A merge node stays unfinished, while a column that reaches the plate is done.
    EXPECT_FALSE(lists.pathNodes[1].done);
    ASSERT_EQ(lists.JoinPointList.size(), 2u);
    EXPECT_EQ(grid.At(4, 5, 4).joinPoints.size(), 1u);
    EXPECT_TRUE(grid.At(4, 5, 4).onPath);
    // Released down to and including the first cube that is not free.
    EXPECT_FALSE(grid.At(4, 4, 4).columnReserved);
    EXPECT_FALSE(grid.At(4, 4, 3).columnReserved);
    EXPECT_FALSE(grid.At(4, 4, 2).columnReserved);
    // The release passes layers 4 and 3, clears the blocked layer 2 and stops there, so layer 1
    // keeps its reservation.
    EXPECT_TRUE(grid.At(4, 4, 1).columnReserved);
}

TEST(PathSearch, SecondTargetInTheSameDirectionIsSkipped) {
    for (bool alreadyOnPath : {false, true}) {
        CubeMatrix grid = MakeRouteGrid(9, 9, 8);
        Reserve(grid, 5, 4, 4, 1);
        // Two across and two down, on the same slope as the target at (5, 4, 4), which is one
        // across and one down.
        Reserve(grid, 6, 4, 3, 1);
        grid.At(5, 4, 4).onPath = alreadyOnPath;
        MakeReachable(grid, 4, 4, 5);
        RouteLists lists;
        const auto segments = Route(lists, grid, 4, 4, 5);
        ASSERT_EQ(lists.pathNodes.size(), 2u);
        EXPECT_EQ(lists.pathNodes[0].x, 5);
        EXPECT_FALSE(lists.pathNodes[0].done);
        EXPECT_TRUE(lists.pathNodes[1].done);  // its own column as well
        EXPECT_EQ(segments.size(), 2u);
        // A target already on a path is not queued again but still joined.
        EXPECT_EQ(lists.JoinPointList.size(), alreadyOnPath ? 0u : 1u);
        EXPECT_EQ(grid.At(5, 4, 4).joinPoints.size(), 1u);
        // With a single merge the start keeps its own column down to the plate, unlike the case
        // with two merges.
        EXPECT_TRUE(grid.At(4, 4, 0).columnReserved);
    }
}

TEST(PathSearch, PointOnLayerOneTriesNoMerge) {
    CubeMatrix grid = MakeRouteGrid(5, 5, 4);
    // One across and one down from the start, where a merge target would lie for a higher point.
    Reserve(grid, 3, 2, 0, 0);
    MakeReachable(grid, 2, 2, 1);
    RouteLists lists;
    Route(lists, grid, 2, 2, 1);
    ASSERT_EQ(lists.pathNodes.size(), 1u);
    EXPECT_TRUE(lists.pathNodes[0].done);
    EXPECT_TRUE(lists.JoinPointList.empty());
}

TEST(PathSearch, SideStepLandsOnAClearPlateColumn) {
    struct Case {
        int x, y;
        bool landingCubeMarked;  // only on the +x side
    };
    for (const Case& c : {Case{5, 4, true}, Case{4, 5, false}, Case{3, 4, false}}) {
        CubeMatrix grid = MakeRouteGrid(9, 9, 6);
        // The column under the start ends on a blocked plate cube, which forces the side step.
        // Only one neighbouring column is made reachable, so each case has a single landing place.
        Block(grid, 4, 4, 0);
        Reserve(grid, 4, 4, 4, 1);
        MakeReachable(grid, c.x, c.y, 3);
        RouteLists lists;
        Route(lists, grid, 4, 4, 4);
        ASSERT_EQ(lists.pathNodes.size(), 1u);
        const PathNode& n = lists.pathNodes[0];
        EXPECT_TRUE(n.done);
        EXPECT_EQ(n.x, c.x);
        EXPECT_EQ(n.y, c.y);
        EXPECT_EQ(n.z, 3);
        EXPECT_EQ(n.upper, grid.At(c.x, c.y, 3).centre);
        EXPECT_EQ(n.lower, grid.At(c.x, c.y, 0).centre);
        EXPECT_EQ(grid.At(c.x, c.y, 3).columnReserved, c.landingCubeMarked);
        for (int z = 0; z <= 2; ++z) EXPECT_TRUE(grid.At(c.x, c.y, z).onPath);
        // Layers 4 to 1 were reserved beforehand, so this shows that the side step gives up the
        // old column.
        for (int z = 0; z <= 4; ++z) EXPECT_FALSE(grid.At(4, 4, z).columnReserved);
        ASSERT_EQ(lists.ThinBodyList.size(), 1u);
        EXPECT_EQ(lists.ThinBodyList[0].center, n.upper);
        ASSERT_EQ(lists.HaveTopGenTailList.size(), 1u);
        EXPECT_EQ(lists.HaveTopGenTailList[0].point, n.lower);
        EXPECT_EQ(lists.HaveTopGenTailList[0].radius, 0.0);
    }
}

TEST(PathSearch, FailedSideStepGoesStraightDown) {
    CubeMatrix grid = MakeRouteGrid(9, 9, 6);
    Block(grid, 4, 4, 0);
    RouteLists lists;
    Route(lists, grid, 4, 4, 4);
    ASSERT_EQ(lists.pathNodes.size(), 1u);
    EXPECT_TRUE(lists.pathNodes[0].done);
    // No column was made reachable, so the node keeps a default upper point and the start's column
    // is reserved down to layer 0, blocked plate cube included.
    EXPECT_EQ(lists.pathNodes[0].upper, RHVector3());
    EXPECT_TRUE(lists.ThinBodyList.empty());
    for (int z = 0; z <= 4; ++z) EXPECT_TRUE(grid.At(4, 4, z).columnReserved);
}

TEST(PathSearch, ColumnOverTheModelSeedsTheLowestFreeCube) {
    struct Case {
        int blockedLayer;
        int seedLayer;
        bool longColumn;
    };
    for (const Case& c : {Case{2, 3, true}, Case{4, 5, false}}) {
        CubeMatrix grid = MakeRouteGrid(7, 7, 8);
        // With footBlocked cleared along the column, the blocked layer differs from the others
        // only in isFree.
        for (int z = 0; z <= 5; ++z) grid.At(3, 3, z).footBlocked = false;
        Block(grid, 3, 3, c.blockedLayer);
        RouteLists lists;
        Route(lists, grid, 3, 3, 5);
        ASSERT_EQ(lists.HaveTopGenInnerSupportList.size(), 1u);
        const SupportSeed& s = lists.HaveTopGenInnerSupportList[0];
        EXPECT_EQ(s.z, c.seedLayer);
        EXPECT_EQ(s.center, grid.At(3, 3, c.seedLayer).centre);
        // From layer 5 down to a seed at layer 3 counts as long; a seed at the start layer itself
        // does not.
        EXPECT_EQ(s.longColumn, c.longColumn);
        EXPECT_EQ(s.radius, 0.4);
        EXPECT_TRUE(grid.At(3, 3, c.seedLayer).onPath);
        EXPECT_FALSE(grid.At(3, 3, c.seedLayer - 1).onPath);
    }
}

TEST(PathSearch, StartsOutsideTheGridDoNothing) {
    CubeMatrix grid = MakeRouteGrid(4, 4, 4);
    RouteLists lists;
    // Valid indexes run from 0 to 3, so the starts miss by one below or above. They share one
    // grid, and the check after the loop covers them all.
    for (const auto& [x, y, z] : {std::tuple{-1, 1, 2}, {1, 4, 2}, {1, 1, 4}, {1, 1, -1}}) {
        EXPECT_TRUE(genSupPath(lists, x, y, z, RHVector3(), grid, kTabsOn, 0, 0.4).empty());
        EXPECT_TRUE(lists.pathNodes.empty());
    }
    for (const Cube& c : grid.cubes) EXPECT_FALSE(c.onPath || c.columnReserved);
}

TEST(PathSearch, FreeLineIsBlockedByTheModelAndByTheGridBorder) {
    CubeMatrix grid = MakeRouteGrid(9, 9, 6);
    EXPECT_TRUE(FreeLine(grid, 4, 4, 4, 6, 4, 4, FreeLineForm::Merge));
    // One across and one down from the start, this cube alone turns the clear merge line into a
    // blocked one.
    Block(grid, 5, 4, 3);
    EXPECT_FALSE(FreeLine(grid, 4, 4, 4, 6, 4, 4, FreeLineForm::Merge));
    // The branch form reads the layer above: from the top layer that is outside.
    EXPECT_FALSE(FreeLine(grid, 2, 2, 5, 3, 2, 2, FreeLineForm::Branch));
    EXPECT_TRUE(FreeLine(grid, 2, 2, 4, 3, 2, 2, FreeLineForm::Branch));
    // One side-step ring has no step to test.
    EXPECT_TRUE(FreeLine(grid, 5, 4, 4, 6, 4, 1, FreeLineForm::SideStep));
}

}  // namespace
}  // namespace JovSupport
