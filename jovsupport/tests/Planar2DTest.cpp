#include "base/Planar2D.h"

#include <gtest/gtest.h>

namespace JovSupport {
namespace {

const std::vector<Vector2> kHex = CellOutline(10.0f, 20.0f, 3.47f, 4.0f);

TEST(Planar2D, CellOutlineCorners) {
    const float expected[6][2] = {{10, 18}, {8.265f, 19},  {8.265f, 21},
                                  {10, 22}, {11.735f, 21}, {11.735f, 19}};
    ASSERT_EQ(kHex.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(kHex[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(kHex[i].y, expected[i][1]) << i;
    }
}

TEST(Planar2D, PointInPolygonCodes) {
    struct Case {
        Vector2 p;
        int code;
    };
    const Case cases[] = {
        {{10, 18}, 1},       // a corner
        {{11.735f, 21}, 1},  // the last corners too
        {{10, 20}, 3},       // the centre
        {{20, 20}, 0},       // outside
        {{8.265f, 20}, 0},   // on the left edge: the crossing rule counts two edges
        {{11.735f, 20}, 3},  // on the right edge: one edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygon(c.p, kHex), c.code) << c.p.x << "," << c.p.y;
    EXPECT_EQ(PointInPolygon({0, 0}, {}), 0);
    EXPECT_EQ(PointInPolygon({1, 2}, {{1, 2}}), 1);
    EXPECT_EQ(PointInPolygon({1, 3}, {{1, 2}}), 0);
}

TEST(Planar2D, SegmentsCrossCodes) {
    struct Case {
        Line a, b;
        int code;
    };
    const Case cases[] = {
        {{{0, 0}, {4, 0}}, {{2, -1}, {2, 1}}, 2},    // an X
        {{{0, 0}, {4, 0}}, {{4, 0}, {6, 3}}, 2},     // a shared end point
        {{{0, 0}, {4, 0}}, {{0, 1}, {4, 1}}, 0},     // parallel
        {{{0, 0}, {4, 0}}, {{5, -1}, {5, 1}}, 0},    // crosses the line beyond a's end
        {{{0, 0}, {4, 0}}, {{2, 0.5f}, {2, 1}}, 0},  // both ends on one side
        {{{0, 0}, {4, 0}}, {{2, 0}, {2, 1}}, 0},     // touching from the non-negative side
        {{{0, 0}, {4, 0}}, {{2, 0}, {2, -1}}, 2},    // touching from below counts
        {{{1, 1}, {1, 1}}, {{0, 0}, {2, 2}}, 0},     // zero length
        {{{0, 0}, {4, 4}}, {{3, 3}, {3, 3}}, 0},
        {{{0, 0}, {0, 4}}, {{-1, 2}, {1, 2}}, 2},  // a vertical a
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentsCross(c.a, c.b), c.code)
            << c.b.start.x << "," << c.b.start.y << " " << c.b.end.x << "," << c.b.end.y;
}

TEST(Planar2D, SegmentCrossesPolygonCodes) {
    EXPECT_EQ(SegmentCrossesPolygon({{10, 19.5f}, {10, 20.5f}}, kHex), 3);  // wholly inside
    EXPECT_EQ(SegmentCrossesPolygon({{10, 20}, {10, 30}}, kHex), 2);  // leaves through the top
    EXPECT_EQ(SegmentCrossesPolygon({{0, 0}, {1, 1}}, kHex), 0);      // far away
    EXPECT_EQ(SegmentCrossesPolygon({{10, 20}, {10, 20}}, kHex), 3);  // a point inside
    EXPECT_EQ(SegmentCrossesPolygon({{10, 18}, {10, 18}}, kHex), 1);  // a point at a corner
    EXPECT_EQ(SegmentCrossesPolygon({{10, 20}, {10, 30}}, {}), 0);
}

}  // namespace
}  // namespace JovSupport
