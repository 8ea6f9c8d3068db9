/*
 * Builds half-spheres, frusta, cylinders and brims into a TopoModel and checks their counts,
 * extents and closedness. The primitives weld to what the model already holds, which is why two
 * halves can close into a sphere and a repeated call can add nothing. UnmatchedEdges and ZeroArea
 * judge the finished mesh, the first by vertex index and the second by corner position. The last
 * test covers the text form of matrix rows and their log lines.
 */
#include "mesh/MeshPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "SupportTestSupport.h"

namespace JovSupport {
namespace {

// Directed edges that are not matched one to one by the opposite edge.
int UnmatchedEdges(const TopoModel& m) {
    // Direction is kept, so a neighbour wound the wrong way counts as a fault just as a gap does.
    // A lone triangle gives 3, a closed and evenly wound mesh 0.
    std::map<std::pair<int, int>, int> edges;
    for (const TopoTriangle& t : m.triangles)
        for (int k = 0; k < 3; ++k) ++edges[{t.corners[k].index, t.corners[(k + 1) % 3].index}];
    int unmatched = 0;
    for (const auto& [e, n] : edges) {
        const auto reverse = edges.find({e.second, e.first});
        if (n != 1 || reverse == edges.end() || reverse->second != 1) ++unmatched;
    }
    return unmatched;
}

int ZeroArea(const TopoModel& m) {
    int n = 0;
    for (const TopoTriangle& t : m.triangles) {
        const RHVector3 a = t.corners[1].position - t.corners[0].position;
        const RHVector3 b = t.corners[2].position - t.corners[0].position;
        // The length of the cross product is twice the triangle's area.
        if (a.Cross(b).Length() < 1e-12) ++n;
    }
    return n;
}

struct SphereCase {
    int stacks, slices;
    RHVector3 centre;
    double radius;
    std::size_t vertices, triangles;
    int zeroArea;
    bool closed;
};

// The equator, the bottom pole and the seam at angle 0 are placed exactly,
// so every sphere closes wherever it stands.
TEST(MeshPrimitives, SpheresWeldIntoClosedMeshes) {
    // For 12 stacks and 12 slices there are 11 rings of 12 vertices and 2 poles, 134 in all, and 2
    // * 12 cap triangles plus 10 bands of 24, which is 264. For 24 and 48 the same sums give 1106
    // and 2208.
    const SphereCase cases[] = {
        {12, 12, {0, 0, 0}, 1.0, 134, 264, 0, true},
        {12, 12, {10, 20, 3}, 0.5, 134, 264, 0, true},
        {24, 48, {10.000001, 20.000003, 3}, 1.0, 1106, 2208, 0, true},
        {24, 48, {0, 0, 0}, 1.0, 1106, 2208, 0, true},
    };
    for (const SphereCase& c : cases) {
        SCOPED_TRACE(c.centre.ToString());
        TopoModel m;
        AddUpperHemisphere(m, c.stacks, c.slices, c.centre, c.radius);
        // The equator has to be welded: each half alone has 73 vertices at 12 by 12, and 146 less
        // the 12 shared ones is 134.
        AddLowerHemisphere(m, c.stacks, c.slices, c.centre, c.radius);
        EXPECT_EQ(m.vertices.size(), c.vertices);
        // A count of 0 switches this check off, as a negative zeroArea does for the next one.
        if (c.triangles) {
            EXPECT_EQ(m.triangles.size(), c.triangles);
        }
        if (c.zeroArea >= 0) {
            EXPECT_EQ(ZeroArea(m), c.zeroArea);
        }
        EXPECT_EQ(UnmatchedEdges(m) == 0, c.closed);
    }
    TopoModel pole;
    AddUpperHemisphere(pole, 12, 12, {0, 0, 0}, 1.0);
    AddLowerHemisphere(pole, 12, 12, {0, 0, 0}, 1.0);
    EXPECT_EQ(UnmatchedEdges(pole), 0);
}

TEST(MeshPrimitives, UpperHalfAndOddStacks) {
    TopoModel upper;
    AddUpperHemisphere(upper, 12, 12, {1, 2, 3}, 1.0);
    // Half of the 12 stacks: 12 triangles at the pole and 5 bands of 24.
    EXPECT_EQ(upper.triangles.size(), 132u);
    EXPECT_NEAR(upper.boundingBox.minPoint.z, 3.0, 1e-12);  // ends at the equator
    TopoModel odd;
    // Seven even stacks would have no ring at the equator, yet the halves must still meet there
    // without a gap.
    AddUpperHemisphere(odd, 7, 10, {10, 20, 3}, 0.5);
    AddLowerHemisphere(odd, 7, 10, {10, 20, 3}, 0.5);
    EXPECT_EQ(UnmatchedEdges(odd), 0);
    TopoModel none;
    // Too few stacks or no segments must leave the model empty.
    AddUpperHemisphere(none, 1, 12, {}, 1.0);
    AddLowerHemisphere(none, 0, 12, {}, 1.0);
    AddFrustum(none, 0, {}, 1, 1, 1);
    AddCylinder(0, {}, {}, 1, 1, none);
    EXPECT_EQ(none.vertices.size(), 0u);
}

TEST(MeshPrimitives, RepeatedCallsAddNothing) {
    TopoModel m;
    for (int pass = 0; pass < 2; ++pass) {
        AddUpperHemisphere(m, 12, 12, {0, 0, 5}, 0.3);
        AddFrustum(m, 12, {0, 0, 5}, 0.3, 0.35, 1);
        AddCylinder(12, {0, 0, -3}, {0, 0, 0}, 0.5, 0.5, m);
        AddBrim(m, 10, 10, {}, 200, 200, 0);
    }
    // Taken once the shapes are in the model; the half-sphere added next must find its vertices
    // and triangles already there.
    const std::size_t v = m.vertices.size(), t = m.triangles.size();
    AddUpperHemisphere(m, 12, 12, {0, 0, 5}, 0.3);
    EXPECT_EQ(m.vertices.size(), v);
    EXPECT_EQ(m.triangles.size(), t);
}

TEST(MeshPrimitives, FrustaEndAtThePlate) {
    TopoModel capped;
    // The last argument asks for the end disc: 24 side triangles plus 12 make 36. Without it the
    // two open rings of 12 edges stay unmatched, 24 in total.
    AddFrustum(capped, 12, {1, 1, 4}, 0.3, 0.5, 1);
    EXPECT_EQ(capped.triangles.size(), 36u);
    EXPECT_EQ(capped.boundingBox.minPoint.z, 0.0);
    TopoModel open;
    // This one starts below the plate, so z = 0 becomes its upper end.
    AddFrustum(open, 12, {1, 1, -2}, 0.3, 0.5, 0);
    EXPECT_EQ(open.triangles.size(), 24u);
    EXPECT_EQ(open.boundingBox.maxPoint.z, 0.0);
    EXPECT_EQ(UnmatchedEdges(open), 24);

    TopoModel slanted;
    // Kind 13 puts the foot around the origin, so x reaches -0.3; kind 11 puts it under the top at
    // x = 3, so x starts at 3 - 0.3 = 2.7.
    AddMarkFrustum(slanted, 13, {3, 0, 2}, 0.2, 0.3);
    EXPECT_NEAR(slanted.boundingBox.minPoint.x, -0.3, 1e-12);  // foot around (0, 0)
    TopoModel upright;
    AddMarkFrustum(upright, 11, {3, 0, 2}, 0.2, 0.3);
    EXPECT_NEAR(upright.boundingBox.minPoint.x, 2.7, 1e-12);

    TopoModel cyl;
    AddCylinder(12, {0, 0, -3}, {0, 0, 0}, 0.5, 0.5, cyl);
    // Two rings of 12 and two disc centres; the side takes 24 triangles and the discs 12 each.
    EXPECT_EQ(cyl.vertices.size(), 26u);
    EXPECT_EQ(cyl.triangles.size(), 48u);
    EXPECT_EQ(UnmatchedEdges(cyl), 0);
}

TEST(MeshPrimitives, BrimClampsToThePlate) {
    struct Case {
        double width, lowestZ;
        float plate;
        double x0, x1;
    };
    // The margin is 8 per side for a lowest z of 0 and 2.5 for 1. The full width decides: 90 + 16
    // = 106 fits a plate of 110 and stays at -8 to 98, though it starts below 0, while 100 + 16 =
    // 116 and 106 + 5 = 111 do not fit and become 0 to 110.
    const Case cases[] = {
        {100, 0, 110, 0, 110},
        {90, 0, 110, -8, 98},
        {100, 1, 110, -2.5, 102.5},
        {106, 1, 110, 0, 110},
    };
    for (const Case& c : cases) {
        TopoModel m;
        AddBrim(m, c.width, c.width, {}, c.plate, c.plate, c.lowestZ);
        EXPECT_EQ(m.triangles.size(), 12u);
        EXPECT_DOUBLE_EQ(m.boundingBox.minPoint.x, c.x0) << c.width;
        EXPECT_DOUBLE_EQ(m.boundingBox.maxPoint.x, c.x1) << c.width;
        EXPECT_DOUBLE_EQ(m.boundingBox.maxPoint.z, 0.5);
        EXPECT_EQ(UnmatchedEdges(m), 0);
    }
}

TEST(MeshPrimitives, MatrixRows) {
    EXPECT_EQ(MatrixRowToString(1, 0, 0, 0), "1.000000 0.000000 0.000000 0.000000");
    // Must exist before LogMatrixRows runs, since the lines are read from it afterwards: one per
    // row, with the given name in front.
    test::LogCapture log;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    LogMatrixRows(identity, "M");
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0], "[QMT]===> M.Row0(): 1.000000 0.000000 0.000000 0.000000\n");
    EXPECT_EQ(log.lines[1], "[QMT]===> M.Row1(): 0.000000 1.000000 0.000000 0.000000\n");
    EXPECT_EQ(log.lines[3], "[QMT]===> M.Row3(): 0.000000 0.000000 0.000000 1.000000\n");
}

}  // namespace
}  // namespace JovSupport
