#include "autopoints/PolygonOperations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace JovSupport {
namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

Path Square(ClipperLib::cInt x, ClipperLib::cInt y, ClipperLib::cInt side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

double SignedArea(const Path& p) {
    return ClipperLib::Area(p);
}

TEST(PolygonOperations, IntersectPathTreeTellsWhetherTwoPathsOverlap) {
    const SplitPaths disjoint = IntersectPathTree(Square(0, 0, 100), Square(200, 0, 100),
                                                  ClipperLib::pftEvenOdd, ClipperLib::pftPositive);
    EXPECT_TRUE(disjoint.outers.empty());
    EXPECT_TRUE(disjoint.holes.empty());
    const SplitPaths inside = IntersectPathTree(Square(0, 0, 1000), Square(100, 100, 100),
                                                ClipperLib::pftEvenOdd, ClipperLib::pftPositive);
    ASSERT_EQ(inside.outers.size(), 1u);
    EXPECT_EQ(SignedArea(inside.outers[0]), 10000.0);
    EXPECT_TRUE(inside.holes.empty());
    // Only the top level is visited, last first.
    const SplitPaths two =
        IntersectPathTree(Square(0, 0, 1000), {{0, 0}, {1000, 0}, {1000, 10}, {0, 10}},
                          ClipperLib::pftPositive, ClipperLib::pftPositive);
    EXPECT_EQ(two.outers.size(), 1u);
}

TEST(PolygonOperations, ClipPathTreeSplitsOutersAndHoles) {
    const SplitPaths ring =
        ClipPathTree({Square(0, 0, 1000)}, {Square(400, 400, 200)}, ClipperLib::ctDifference,
                     ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ASSERT_EQ(ring.outers.size(), 1u);
    ASSERT_EQ(ring.holes.size(), 1u);
    EXPECT_EQ(SignedArea(ring.outers[0]), 1e6);
    EXPECT_EQ(SignedArea(ring.holes[0]), -40000.0);
    // An island in the hole comes after its hole, depth first.
    const SplitPaths nested =
        ClipPathTree({Square(0, 0, 1000), Square(400, 400, 200), Square(450, 450, 100)}, {},
                     ClipperLib::ctUnion, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ASSERT_EQ(nested.outers.size(), 2u);
    EXPECT_EQ(SignedArea(nested.outers[1]), 10000.0);
    EXPECT_EQ(nested.holes.size(), 1u);
}

TEST(PolygonOperations, UnionsMergeOverlapsAndKeepEmptiedPathsInPlace) {
    const Paths merged = UnionPaths({Square(0, 0, 100)}, {Square(50, 50, 100)});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(SignedArea(merged[0]), 17500.0);
    const Paths apart = UnionPathWithPaths(Square(0, 0, 100), {Square(500, 0, 100)});
    EXPECT_EQ(apart.size(), 2u);
    // A sliver one unit thick is removed by cleaning but keeps its index.
    const Paths sliver = UnionPaths({{{0, 0}, {1000, 0}, {1000, 1}}}, {});
    ASSERT_EQ(sliver.size(), 1u);
    EXPECT_TRUE(sliver[0].empty());
}

TEST(PolygonOperations, OffsetShrinksGrowsAndDropsTinyPieces) {
    const Path square = Square(0, 0, 100000);
    struct Case {
        int delta;
        std::size_t pieces;
        double area;
    } cases[] = {{-10000, 1, 80000.0 * 80000.0},
                 {-50000, 0, 0},
                 {-60000, 0, 0},
                 {10000, 1, 120000.0 * 120000.0},
                 {-48999, 1, 2002.0 * 2002.0},
                 {-49000, 0, 0}};
    for (const Case& c : cases) {
        const Paths result = OffsetPath(square, c.delta);
        ASSERT_EQ(result.size(), c.pieces) << c.delta;
        if (c.pieces) {
            EXPECT_NEAR(std::fabs(SignedArea(result[0])), c.area, c.area * 1e-6) << c.delta;
        }
    }
    // 2000 x 2000 units is exactly 4,000,000 square units: dropped.
    EXPECT_TRUE(OffsetPath(Square(0, 0, 2000), 0).empty());
    EXPECT_EQ(OffsetPath(Square(0, 0, 2001), 0).size(), 1u);
    EXPECT_TRUE(OffsetPath({}, 100).empty());
}

}  // namespace
}  // namespace JovSupport
