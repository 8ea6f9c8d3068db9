/*
 * Checks the polygon triangulator on small shapes whose result can be worked out by hand: the
 * minimum-weight method, ear clipping, and the bridging that joins an island to its outer polygon
 * before clipping. Outer polygons run counter-clockwise and islands clockwise; the failure cases
 * break that rule on purpose. The methods return 1 or 0 and append to the output list, so a test
 * clears the list or uses a new one where it needs a fresh count.
 */
#include <gtest/gtest.h>

#include "HoleTriangulator.h"

using namespace jovmesh;

namespace {

HolePolygon Polygon(std::initializer_list<Point2d> points, bool hole = false) {
    HolePolygon p;
    p.points = points;
    p.hole = hole;
    return p;
}

bool Same(const Point2d& a, const Point2d& b) {
    return a.x == b.x && a.y == b.y;
}

bool IsInput(const Point2d& p, const PolygonList& in) {
    for (const HolePolygon& poly : in)
        for (const Point2d& q : poly.points)
            if (Same(p, q)) return true;
    return false;
}

}  // namespace

TEST(HoleTriangulator, MinimumWeightTakesTheShorterDiagonal) {
    const HoleTriangulator tri;
    PolygonList out;
    // The diagonal from (4, 0) to (0, 1) is about 4.12 long, the one from (0, 0) to (5, 3) about
    // 5.83, so the first is cut.
    EXPECT_EQ(tri.TriangulateMinimumWeight(Polygon({{0, 0}, {4, 0}, {5, 3}, {0, 1}}), out), 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(Same(out[0].points[0], {0, 0}) && Same(out[0].points[1], {4, 0}) &&
                Same(out[0].points[2], {0, 1}));
    EXPECT_TRUE(Same(out[1].points[0], {4, 0}) && Same(out[1].points[1], {5, 3}) &&
                Same(out[1].points[2], {0, 1}));
    // A square: the closing edge takes apex 1, the lower index.
    out.clear();
    // Both diagonals have the length of the square root of 2, so only the tie rule decides.
    tri.TriangulateMinimumWeight(Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(Same(out[0].points[1], {1, 0}));
}

TEST(HoleTriangulator, SmallPolygons) {
    const HoleTriangulator tri;
    PolygonList out;
    EXPECT_EQ(tri.TriangulateMinimumWeight(Polygon({{0, 0}, {1, 0}}), out), 0);
    EXPECT_EQ(tri.ClipEars(Polygon({{0, 0}, {1, 0}}), out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(tri.TriangulateMinimumWeight(Polygon({{0, 0}, {1, 0}, {0, 1}}), out), 1);
    // The list still holds the triangle of the call before, so this result lands at index 1.
    EXPECT_EQ(tri.ClipEars(Polygon({{0, 0}, {1, 0}, {0, 1}}, true), out), 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[1].hole);  // the three-point input is copied as it is
}

TEST(HoleTriangulator, BridgesAClockwiseIslandIntoTheSquare) {
    const PolygonList in = {Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                            Polygon({{3, 3}, {3, 6}, {6, 6}, {6, 3}}, true)};
    const HoleTriangulator tri;
    PolygonList bridged;
    ASSERT_EQ(tri.BridgeHoles(in, bridged), 1);
    ASSERT_EQ(bridged.size(), 1u);
    // Four outer and four island points, plus the two ends of the bridge, which are passed twice:
    // 10 in all. The bridge runs from (10, 10) to (6, 6).
    ASSERT_EQ(bridged[0].count(), 10);
    EXPECT_TRUE(Same(bridged[0].points[2], {10, 10}));
    EXPECT_TRUE(Same(bridged[0].points[3], {6, 6}));
    PolygonList out;
    EXPECT_EQ(tri.TriangulateWithHoles(in, out), 1);
    // A polygon of 10 points gives 10 - 2 = 8 triangles.
    EXPECT_EQ(out.size(), 8u);
    double area = 0;
    for (const HolePolygon& t : out) {
        for (const Point2d& p : t.points) EXPECT_TRUE(IsInput(p, in));
        // The areas are signed, so a triangle wound the wrong way would lower the sum and not go
        // unnoticed.
        area += SignedArea2(t.points[0], t.points[1], t.points[2]) / 2;
    }
    EXPECT_DOUBLE_EQ(area, 100.0 - 9.0);
}

TEST(HoleTriangulator, FailuresKeepWhatWasCut) {
    const HoleTriangulator tri;
    PolygonList out;
    // Counter-clockwise island: the merged polygon runs out of ears.
    const PolygonList ccw = {Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                             Polygon({{3, 3}, {6, 3}, {6, 6}, {3, 6}}, true)};
    EXPECT_EQ(tri.TriangulateWithHoles(ccw, out), 0);
    // A clockwise convex polygon has no convex corner.
    PolygonList none;
    EXPECT_EQ(tri.ClipEars(Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), none), 0);
    EXPECT_TRUE(none.empty());
    // An island without an outer polygon.
    EXPECT_EQ(tri.TriangulateWithHoles({Polygon({{3, 3}, {3, 6}, {6, 6}}, true)}, none), 0);
    EXPECT_TRUE(none.empty());
    // Lists without holes are copied; an empty list succeeds.
    PolygonList copy;
    EXPECT_EQ(tri.BridgeHoles({Polygon({{0, 0}, {1, 0}, {0, 1}})}, copy), 1);
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_EQ(tri.BridgeHoles({}, copy), 1);
}

TEST(HoleTriangulator, PointOnTheSideBlocksAnEarAndEqualPointsDoNot) {
    HoleTriangulator tri;
    std::vector<HoleTriangulator::EarVertex> v(4);
    const Point2d pts[4] = {{0, 0}, {2, 0}, {1, 1}, {1, 0}};
    // Only the first three vertices are linked into a ring. The fourth is in no ring but is within
    // the count of 4, so it is tested as a point that may block the ear.
    for (int i = 0; i < 3; ++i) {
        v[i].point = pts[i];
        v[i].previous = (i + 2) % 3;
        v[i].next = (i + 1) % 3;
    }
    v[3].point = pts[3];  // on the side from vertex 0 to vertex 1 of vertex 2's corner
    tri.UpdateEarState(v[2], v, 4);
    EXPECT_TRUE(v[2].convex);
    EXPECT_FALSE(v[2].ear);
    // Now the fourth point coincides with a corner of the triangle, as the doubled points of a
    // bridge do; if that blocked an ear, bridged polygons could get stuck.
    v[3].point = pts[0];
    tri.UpdateEarState(v[2], v, 4);
    EXPECT_TRUE(v[2].ear);
}
