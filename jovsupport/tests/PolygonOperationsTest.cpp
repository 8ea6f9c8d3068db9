/*
 * Checks the clipping, union and offset helpers on integer ClipperLib paths, mostly by the number
 * of pieces and their signed area, where outlines count positive and holes negative. The expected
 * values follow from the side lengths of simple squares. A seeded sweep over regular, jagged and
 * self-crossing contours then compares OffsetHeightBound with the heights OffsetPath really
 * produces, so the two functions must be kept in step.
 */
#include "autopoints/PolygonOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace JovSupport {
namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Runs counter-clockwise with Y up, so the area is positive. The order matters under pftPositive,
// which fills only regions with a winding number above zero.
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
    // The outer area is that of the full outline, 1000², with the hole not subtracted; the hole is
    // listed apart as -(200²).
    EXPECT_EQ(SignedArea(ring.outers[0]), 1e6);
    EXPECT_EQ(SignedArea(ring.holes[0]), -40000.0);
    // An island in the hole comes after its hole, depth first.
    const SplitPaths nested =
        ClipPathTree({Square(0, 0, 1000), Square(400, 400, 200), Square(450, 450, 100)}, {},
                     ClipperLib::ctUnion, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    // Under the even-odd rule the three nested squares alternate: the 1000 square is filled, the
    // 200 one is a hole and the 100 one is filled again.
    ASSERT_EQ(nested.outers.size(), 2u);
    EXPECT_EQ(SignedArea(nested.outers[1]), 10000.0);
    EXPECT_EQ(nested.holes.size(), 1u);
}

TEST(PolygonOperations, UnionsMergeOverlapsAndKeepEmptiedPathsInPlace) {
    const Paths merged = UnionPaths({Square(0, 0, 100)}, {Square(50, 50, 100)});
    ASSERT_EQ(merged.size(), 1u);
    // Two squares of 10000 less the shared 50 x 50 corner: 20000 - 2500 = 17500.
    EXPECT_EQ(SignedArea(merged[0]), 17500.0);
    const Paths apart = UnionPathWithPaths(Square(0, 0, 100), {Square(500, 0, 100)});
    EXPECT_EQ(apart.size(), 2u);
    // A sliver one unit thick is removed by cleaning but keeps its index.
    const Paths sliver = UnionPaths({{{0, 0}, {1000, 0}, {1000, 1}}}, {});
    ASSERT_EQ(sliver.size(), 1u);
    // Callers that walk the result must expect empty paths, since the number of paths does not
    // show how many survived cleaning.
    EXPECT_TRUE(sliver[0].empty());
}

TEST(PolygonOperations, OffsetShrinksGrowsAndDropsTinyPieces) {
    const Path square = Square(0, 0, 100000);
    // A delta moves every side, so the new side is 100000 + 2 * delta. At -48999 it is 2002 and
    // the piece stays; at -49000 it is 2000, exactly on the area limit, and the piece is dropped.
    // At -50000 nothing is left.
    struct Case {
        int delta;
        std::size_t pieces;
        // The grown square is expected at its full 120000², so its corners must stay sharp rather
        // than be rounded off.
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
    // 2001² is 4,004,001, just above the limit; the area filter therefore works even with a delta
    // of 0.
    EXPECT_EQ(OffsetPath(Square(0, 0, 2001), 0).size(), 1u);
    EXPECT_TRUE(OffsetPath({}, 100).empty());
}

// Needs at least one point, because both iterators are dereferenced. Pieces from OffsetPath meet
// this, as they have passed the area limit.
ClipperLib::cInt Height(const Path& p) {
    const auto [low, high] = std::minmax_element(
        p.begin(), p.end(), [](const IntPoint& a, const IntPoint& b) { return a.Y < b.Y; });
    return high->Y - low->Y;
}

// n points around (x, y) at radius r, each radius scaled by 1 + jitter * u
// with u uniform in [-1, 1]; clockwise when reversed.
Path Ring(double x, double y, double r, int n, double jitter, std::mt19937& random,
          bool reversed = false) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Path p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.141592653589793 * i / n;
        // A number is drawn for each point even when jitter is 0, so every ring moves the shared
        // generator on and changes the contours made after it.
        const double q = r * (1 + jitter * u(random));
        p.push_back({static_cast<ClipperLib::cInt>(std::llround(x + q * std::cos(a))),
                     static_cast<ClipperLib::cInt>(std::llround(y + q * std::sin(a)))});
    }
    if (reversed) std::reverse(p.begin(), p.end());
    return p;
}

// The bound holds for every contour the offset gives: circles of edges a few
// units long, jagged and self-crossing contours, sharp zigzags, long nearly
// straight runs, repeated and closing points, either turn.
TEST(PolygonOperations, OffsetHeightBoundHoldsForEveryContourOfTheOffset) {
    // The fixed seed repeats the same contours on every run, so the index printed on failure can
    // be traced back. Adding a ring in the middle changes the later random ones.
    std::mt19937 random(7);
    std::vector<Path> contours = {
        Ring(0, 0, 12200, 2004, 0, random),
        Ring(0, 0, 12200, 2004, 0, random, true),
        Ring(5000, -3000, 25000, 3000, 0.0002, random),
        Ring(0, 0, 400000, 4000, 0, random),
        Square(0, 0, 100000),
        {{0, 0}, {100000, 0}, {100000, 3000}, {0, 3000}},
        {{0, 0}, {40000, 0}, {40000, 40000}, {39000, 1000}, {1000, 1000}, {0, 40000}},
        {{0, 0}, {0, 0}, {30000, 0}, {30000, 30000}, {30000, 30000}, {0, 30000}, {0, 0}},
        {{0, 0}, {5000, 0}},
        {},
    };
    Path zigzag;
    // Spikes 30000 high and only 2000 apart; the two points added below close the shape under
    // them.
    for (int i = 0; i <= 20; ++i) zigzag.push_back({i * 2000, i % 2 ? 30000 : 0});
    zigzag.push_back({40000, -5000});
    zigzag.push_back({0, -5000});
    contours.push_back(zigzag);
    for (int k = 0; k < 60; ++k) {
        std::uniform_int_distribution<int> count(3, 200);
        std::uniform_real_distribution<double> jitter(0.0, 0.9);
        // Odd k reverses the ring, so both turns are covered at radii from 5000 to 64000.
        contours.push_back(
            Ring(0, 0, 5000 + 1000 * k, count(random), jitter(random), random, k % 2));
    }
    std::uniform_int_distribution<ClipperLib::cInt> coordinate(-30000, 30000);
    for (int k = 0; k < 40; ++k) {
        Path crossing;
        for (int i = 0; i < 3 + k; ++i)
            crossing.push_back({coordinate(random), coordinate(random)});
        contours.push_back(crossing);
    }
    for (std::size_t c = 0; c < contours.size(); ++c) {
        for (const int delta : {-10000, -5000, -1, 5000}) {
            // One bound must cover every piece the offset splits into. Where the offset leaves
            // nothing, the inner loop checks nothing.
            const ClipperLib::cInt bound = OffsetHeightBound(contours[c], delta);
            for (const Path& p : OffsetPath(contours[c], delta))
                EXPECT_LE(Height(p), bound) << c << " " << delta;
        }
    }
    // Tight enough that a bottom contour 2.44 mm across is lower than 2.6 mm
    // once inset by 1 mm, and far off the grid there is no bound.
    EXPECT_LT(OffsetHeightBound(contours[0], -10000), 24500);
    // The shift is done in cInt because 41 places would overflow a plain int.
    EXPECT_EQ(OffsetHeightBound({{0, 0}, {ClipperLib::cInt{1} << 41, 0}, {0, 1000}}, -10000),
              std::numeric_limits<ClipperLib::cInt>::max());
}

}  // namespace
}  // namespace JovSupport
