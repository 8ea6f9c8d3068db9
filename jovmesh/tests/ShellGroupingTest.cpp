/*
 * Checks the steps that lead from a triangle soup to separate parts, from the geometric tests up
 * to the finished split. The overlap tests for triangles in the plane and in space come first,
 * then the box search tree, then the grouping of shells that cut each other, and last the volume
 * and the parts. The inputs are mostly axis-aligned boxes of 12 triangles, so the expected counts
 * and groups can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "MeshTestSupport.h"
#include "RTree.h"
#include "ShellGrouping.h"
#include "TriTriIntersect.h"
#include "TriangleOverlap2D.h"

using namespace jovmesh;
using jov::testing::Box;
using jov::testing::Soup;

namespace {

// The shells have to be split before they can be grouped; the numbers in the result are shell
// indices.
std::vector<ShellGroup> Groups(const Soup& soup) {
    MeshModel mesh = test::Build(soup);
    mesh.splitShells();
    return groupOverlappingShells(mesh);
}

// Boxes are appended in the order given, and the expected groups number the shells in that order.
Soup Cubes(std::initializer_list<std::array<float, 6>> boxes) {
    Soup s;
    for (const auto& b : boxes) s.Append(Box(b[0], b[1], b[2], b[3], b[4], b[5]));
    return s;
}

}  // namespace

// Contact counts as overlap, even in a single corner. The fourth case lies about 1e-9 beyond the
// long edge and must already be a miss, so there is no room for a tolerance of that size.
TEST(TriangleOverlap2D, DecidesTheListedCases) {
    const Point2d p1{0, 0}, q1{1, 0}, r1{0, 1};
    struct Case {
        Point2d p2, q2, r2;
        int expected;
    } cases[] = {
        {{1, 0}, {2, 0}, {1, 1}, 1},                        // one shared corner
        {{1, 0}, {1, 1}, {0, 1}, 1},                        // shared edge from the other side
        {{0.5, 0.5}, {1, 1}, {0.5, 1.5}, 1},                // corner on the long edge
        {{0.5 + 1e-9, 0.5 + 1e-9}, {1, 1}, {0.5, 1.5}, 0},  // just off it
        {{0.1, 0.1}, {0.3, 0.1}, {0.1, 0.3}, 1},            // inside
        {{-1, -1}, {3, -1}, {-1, 3}, 1},                    // around
        {{0, 0}, {1, 0}, {0, 1}, 1},                        // identical
        {{2, 2}, {3, 2}, {2, 3}, 0},                        // apart
        {{5, 5}, {5, 5}, {5, 5}, 1},                        // a point triangle anywhere
    };
    for (const Case& c : cases)
        EXPECT_EQ(TriangleOverlap2D(p1, q1, r1, c.p2, c.q2, c.r2), c.expected)
            << c.p2.x << "," << c.p2.y;
    const Point2d point{0.2, 0.2}, outside{3, 3};
    // With the point triangle passed first the answer follows its position, while the listed case
    // passes it second and gets 1 far away. The order of the arguments matters.
    EXPECT_EQ(TriangleOverlap2D(point, point, point, p1, q1, r1), 1);
    EXPECT_EQ(TriangleOverlap2D(outside, outside, outside, p1, q1, r1), 0);
}

TEST(TriTriIntersect, CrossingTouchingCoplanarAndApart) {
    const Vec3d a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
    int coplanar = 0;
    Vec3d source{9, 9, 9}, target{9, 9, 9};
    // A vertical triangle piercing the first one along x = 0.5.
    EXPECT_EQ(triTriIntersect(a, b, c, {0.5, 0.5, -1}, {0.5, 0.5, 1}, {0.5, -5, 0}, &coplanar,
                              &source, &target),
              1);
    EXPECT_EQ(coplanar, 0);
    // The common segment runs from (0.5, 0, 0) to (0.5, 0.5, 0). Its y values are left unchecked,
    // so the test does not depend on which end is reported as source.
    EXPECT_NEAR(source.x, 0.5, 1e-12);
    EXPECT_NEAR(source.z, 0.0, 1e-12);
    EXPECT_NEAR(target.z, 0.0, 1e-12);
    // Above the plane: a miss leaves source and target untouched.
    source = {9, 9, 9};
    EXPECT_EQ(
        triTriIntersect(a, b, c, {0, 0, 1}, {1, 0, 2}, {0, 1, 2}, &coplanar, &source, &target), 0);
    EXPECT_EQ(source.x, 9);
    // Touching at one corner counts.
    EXPECT_EQ(
        triTriIntersect(a, b, c, {2, 0, 0}, {3, 0, 1}, {3, 1, 0}, &coplanar, &source, &target), 1);
    // Coplanar and overlapping: flag set, points untouched.
    coplanar = 0;
    // Set again because the touching call before may have written the points.
    source = {9, 9, 9};
    EXPECT_EQ(triTriIntersect(a, b, c, {0.5, 0.5, 0}, {3, 0.5, 0}, {0.5, 3, 0}, &coplanar, &source,
                              &target),
              1);
    EXPECT_EQ(coplanar, 1);
    EXPECT_EQ(source.x, 9);
    EXPECT_EQ(
        triTriIntersect(a, b, c, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}, &coplanar, &source, &target), 0);
}

TEST(RTree, FindsEveryIntersectingBoxWithClosedSides) {
    RTree tree;
    for (int i = 0; i < 100; ++i) tree.Insert({double(i), 0, 0, double(i) + 1, 1, 1}, i);
    std::vector<int> hits;
    // Box i covers x from i to i + 1. The query from 10 to 12 therefore also hits box 9, which
    // ends at 10, and box 12, which starts at 12. The hits are sorted because their order is not
    // part of the check.
    const int n = tree.Search({10, 0.5, 0.5, 12, 0.5, 0.5}, [&](int d) {
        hits.push_back(d);
        return true;
    });
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(n, 4);
    EXPECT_EQ(hits, (std::vector<int>{9, 10, 11, 12}));
    EXPECT_EQ(tree.Search({200, 0, 0, 201, 1, 1}, [](int) { return true; }), 0);
    // Returning false stops the search, and the hit that stopped it is still counted.
    EXPECT_EQ(tree.Search({0, 0, 0, 100, 1, 1}, [](int) { return false; }), 1);
}

TEST(ShellGrouping, GroupsOverlappingShellsTransitively) {
    struct Case {
        const char* name;
        Soup soup;
        std::vector<ShellGroup> groups;
    };
    Soup nested = Box(0, 0, 0, 10, 10, 10);
    nested.Append(Box(3, 3, 3, 6, 6, 6));
    // Shells are joined when their surfaces cut each other. A box inside another stays separate,
    // and so does one that merely rests against a face. In the chain, A ends at 2 and C starts at
    // 2.5, so they are joined only through B.
    const Case cases[] = {
        {"one shell", Box(0, 0, 0, 1, 1, 1), {{0}}},
        {"touching faces", Cubes({{0, 0, 0, 1, 1, 1}, {1, 0.2f, 0.2f, 2, 0.8f, 0.8f}}), {{0}, {1}}},
        {"interpenetrating", Cubes({{0, 0, 0, 10, 10, 10}, {5, 5, 5, 15, 15, 15}}), {{0, 1}}},
        {"nested without touching", nested, {{0}, {1}}},
        {"chain A-B, B-C",
         Cubes({{0, 0, 0, 2, 2, 2}, {1, 1, 1, 3, 3, 3}, {2.5f, 2.5f, 2.5f, 4, 4, 4}}),
         {{0, 1, 2}}},
        {"apart", Cubes({{0, 0, 0, 1, 1, 1}, {5, 5, 5, 6, 6, 6}}), {{0}, {1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Groups(c.soup), c.groups) << c.name;
}

TEST(ShellGrouping, LargeShellsAreSampled) {
    MeshModel mesh;
    Shell shell(25000);
    // The modulo keeps the entries within the 12 facets of the box.
    for (int i = 0; i < 25000; ++i) shell[i] = i % 12;
    MeshModel box = test::Build(Box(0, 0, 0, 1, 1, 1));
    // 25000 / 3 rounds down to 8333, whereas the shell of 9999 below is kept whole.
    EXPECT_EQ(sampleShell(box, shell).facets.size(), 8333u);
    Shell small(9999, 0);
    EXPECT_EQ(sampleShell(box, small).facets.size(), 9999u);
}

TEST(MeshVolume, OutwardCubeHasItsVolumeAndInsideOutNone) {
    MeshModel cube = test::Build(Box(0, 0, 5, 1, 1, 6));
    EXPECT_NEAR(cube.volume(), 1.0, 1e-12);
    for (std::size_t f = 0; f < cube.facets.size(); ++f) cube.flipFacet(std::int32_t(f));
    // Inside out, the volume is reported as 0 and not as -1.
    EXPECT_EQ(cube.volume(), 0.0);
}

TEST(SeparateParts, OnePartPerGroupAndSmallPartsDropped) {
    struct Case {
        const char* name;
        Soup soup;
        std::vector<std::size_t> partSizes;
    };
    Soup inward = Box(0, 0, 0, 10, 10, 10);
    for (std::size_t t = 0; t < inward.TriangleCount(); ++t) test::FlipTriangle(inward, t);
    Soup sheet;
    const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
    sheet.AddTriangle(a, b, c);
    // Two cubes that cut each other form one part of 2 * 12 = 24 facets. The small cube has a
    // volume of about 0.73 against 1000 and is dropped. The inward cube and the sheet leave no
    // part at all.
    const Case cases[] = {
        {"interpenetrating cubes", Cubes({{0, 0, 0, 10, 10, 10}, {5, 5, 5, 15, 15, 15}}), {24}},
        {"touching cubes", Cubes({{0, 0, 0, 10, 10, 10}, {10, 2, 2, 20, 8, 8}}), {12, 12}},
        {"separate cubes", Cubes({{0, 0, 0, 10, 10, 10}, {20, 0, 0, 30, 10, 10}}), {12, 12}},
        {"small cube dropped", Cubes({{0, 0, 0, 10, 10, 10}, {20, 0, 0, 20.9f, 0.9f, 0.9f}}), {12}},
        {"inward cube dropped", inward, {}},
        {"flat sheet dropped", sheet, {}},
    };
    for (const Case& c : cases) {
        MeshModel mesh = test::Build(c.soup);
        // Works directly on the freshly built mesh, without a call to splitShells before it. The
        // parts go to mesh.parts, and the facet count of the source must stay the same.
        mesh.SeparateParts();
        std::vector<std::size_t> sizes;
        for (const MeshModel& part : mesh.parts) sizes.push_back(part.facets.size());
        EXPECT_EQ(sizes, c.partSizes) << c.name;
        EXPECT_EQ(mesh.facets.size(), c.soup.TriangleCount()) << c.name << " input unchanged";
    }
}
