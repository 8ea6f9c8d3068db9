/*
 * Checks the grid of cubes laid over a model, from its size and memory order to the triangles each
 * cube lists, together with the two geometric tests for a triangle against a box and a ray. The
 * grid tests turn a mesh into an STL image, then a TopoModel, then a list of vertex positions,
 * which AssignTriangles spreads over the cubes before MarkModelCubes is called. One test changes
 * the OpenMP thread count of the whole process and puts it back at the end.
 */
#include "core/CubeMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <omp.h>

#include "SupportTestSupport.h"
#include "testing/MeshFixtures.h"

namespace JovSupport {
namespace {

// The identity reads the same by rows and by columns, so its storage order does not matter here.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(CubeMatrix, CountsAndLayout) {
    // The expected counts are the whole cubes in each extent plus one: 10 / 2 + 1 = 6, 3 / 2 + 1 =
    // 2 and 1 / 2 + 1 = 1, which makes 12 cubes.
    const CubeMatrix g({0, 0, 0}, {10, 3, 1}, 2.0);
    EXPECT_EQ(g.state, 3);
    EXPECT_EQ(g.nx, 6);
    EXPECT_EQ(g.ny, 2);
    EXPECT_EQ(g.nz, 1);
    EXPECT_EQ(g.cubes.size(), 12u);
    EXPECT_EQ(&g.At(1, 0, 0), &g.cubes[2]);  // y varies fastest
    EXPECT_TRUE(ExactlyEqual(g.At(5, 1, 0).corner, RHVector3(10, 2, 0)));
    EXPECT_EQ(g.ToString(),
              "MinPoint: (0.000000 0.000000 0.000000) MaxPoint: (10.000000 3.000000 1.000000) "
              "Count: 12 (6 2 1)");
    // The valid x indices are 0 to 5, so 6 is the first one past the end; Find answers null
    // instead of reading outside the grid.
    EXPECT_EQ(g.Find(6, 0, 0), nullptr);
    EXPECT_EQ(g.Find(0, -1, 0), nullptr);

    // The upper z lies below the lower one, yet one layer of cubes remains: 3 * 3 * 1 = 9.
    const CubeMatrix unset({-3, -3, 0}, {1, 1, -1}, 2.0);
    EXPECT_EQ(unset.nx * unset.ny * unset.nz, 9);
    const CubeMatrix bad({0, 0, 0}, {1, 1, 1}, 0.0);
    EXPECT_TRUE(bad.cubes.empty());
    EXPECT_EQ(bad.state, 0);
    // The capture must exist before the next grid is built, as its constructor writes the message.
    // At 5001 cubes a side that grid would need about 125 billion of them.
    test::LogCapture log;
    const CubeMatrix huge({0, 0, 0}, {1.0e4, 1.0e4, 1.0e4}, 2.0);  // 10 m: refused, not allocated
    EXPECT_TRUE(huge.cubes.empty());
    EXPECT_EQ(huge.nx, 0);
    EXPECT_TRUE(log.Contains("CubeMatrix[ERROR]"));
    const CubeMatrix nan({0, 0, 0}, {std::nan(""), 1, 1}, 2.0);
    EXPECT_TRUE(nan.cubes.empty());
}

TEST(CubeMatrix, TrianglesOnACubeFaceBelongToTheUpperCube) {
    // A triangle in the plane x = 2 lies in the faces of cubes ix 0 and 1;
    // only ix 1 lists it.
    jov::testing::Soup soup;
    const float a[3] = {2, 0.5f, 0.5f}, b[3] = {2, 1.5f, 0.5f}, c[3] = {2, 1, 1.5f};
    soup.AddTriangle(a, b, c);
    const auto image = test::ImageOf(soup);
    TopoModel m;
    StlImageToTopoModel(image.data(), image.size(), m);
    std::vector<RHVector3> world;
    // The vertices are taken over unmoved, which matches the identity matrix given to
    // MarkModelCubes below.
    for (const TopoVertex& v : m.vertices) world.push_back(v.position);
    CubeMatrix g({0, 0, 0}, {6, 6, 6}, 2.0);
    g.AssignTriangles(m, world);
    EXPECT_TRUE(g.At(0, 0, 0).triangleRefs.empty());
    ASSERT_EQ(g.At(1, 0, 0).triangleRefs.size(), 1u);
    EXPECT_EQ(g.At(1, 0, 0).triangleRefs[0].first, 0);  // lowest corner slot
    g.MarkModelCubes(m, kIdentity);
    EXPECT_FALSE(g.At(1, 0, 0).isFree);
    EXPECT_FALSE(g.At(1, 0, 0).footBlocked);
    EXPECT_TRUE(g.At(0, 0, 0).isFree);
    EXPECT_TRUE(g.At(2, 0, 0).isFree);
}

// The triangle lists of a lifted sphere's grid on teams of 1, 3 and 8
// threads: every cube lists the same (corner, triangle) pairs in the same
// order as the walk over the triangles on one thread.
TEST(CubeMatrix, TriangleListsAreTheSameOnEveryTeam) {
    jov::testing::Soup soup = jov::testing::SphereWithTriangles(9.0f, 40000);
    soup.Transform(0, 0, 0, 30.0f, 20.0f, 12.0f);
    const std::vector<std::uint8_t> image = test::ImageOf(soup);
    TopoModel model;
    StlImageToTopoModel(image.data(), image.size(), model);
    std::vector<RHVector3> vertices;
    for (const TopoVertex& v : model.vertices) vertices.push_back(v.position);
    std::vector<std::vector<std::pair<int, int>>> expected;
    // The thread count outlives this test, so it is saved here and restored at the end. The loop
    // uses only EXPECT, so a failed check does not return before the restore.
    const int previous = omp_get_max_threads();
    for (const int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        CubeMatrix grid({19, 9, 0}, {41, 31, 23}, 2.0);
        grid.AssignTriangles(model, vertices);
        std::vector<std::vector<std::pair<int, int>>> lists;
        for (const Cube& c : grid.cubes) lists.push_back(c.triangleRefs);
        // True only in the first round, which runs on one thread; the later teams are compared
        // with the lists stored then.
        if (expected.empty()) {
            // One thread: the walk itself.
            std::size_t refs = 0;
            for (const auto& l : lists) {
                refs += l.size();
                EXPECT_TRUE(std::is_sorted(l.begin(), l.end(), [](const auto& a, const auto& b) {
                    return a.second < b.second;
                }));
            }
            // A triangle may reach into several cubes, so the total can exceed the triangle count
            // but must not fall below it.
            EXPECT_GE(refs, model.triangles.size());
            expected = lists;
        }
        EXPECT_EQ(lists, expected);
    }
    omp_set_num_threads(previous);
}

TEST(TriangleOverlapsBox, SeparatingAxes) {
    BoundingBox box;
    box.Add({0, 0, 0});
    box.Add({1, 1, 1});
    struct Case {
        RHVector3 a, b, c;
        bool overlap;
    };
    // In the fourth case the x and y ranges, 0.6 to 1.6, both overlap the box. Its long edge lies
    // on x + y = 2.2 while the box reaches only 2, so just the diagonal axis separates them. The
    // last case has all its corners outside the box.
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, {3, 0.5, 0.5}, {0.5, 3, 0.5}, true},       // corner inside
        {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}, false},                    // beside in x
        {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, true},                     // touching face
        {{0.6, 1.6, 0.5}, {1.6, 0.6, 0.5}, {1.6, 1.6, 0.5}, false},  // only an edge axis separates
        {{-1, -1, 0.5}, {3, -1, 0.5}, {-1, 3, 0.5}, true},           // big triangle through the box
    };
    for (const Case& c : cases) {
        const TopoTriangle t = TopoTriangle::FromPoints(c.a, c.b, c.c);
        EXPECT_EQ(TriangleOverlapsBox(box, t), c.overlap) << c.a.ToString();
    }
}

TEST(RayHitsTriangle, FrontFacesOnly) {
    const TopoTriangle t = TopoTriangle::FromPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0});  // faces +z
    double tt, u, v;
    EXPECT_TRUE(RayHitsTriangle(t, {0.25, 0.25, 1}, {0, 0, -1}, tt, u, v));
    EXPECT_DOUBLE_EQ(tt, 1.0);
    EXPECT_DOUBLE_EQ(u, 0.25);
    EXPECT_FALSE(RayHitsTriangle(t, {0.25, 0.25, -1}, {0, 0, 1}, tt, u, v));  // back side
    // A miss resets tt, which still held 1.0 from the hit before.
    EXPECT_EQ(tt, 0.0);
    EXPECT_TRUE(RayHitsTriangle(t, {0, 0, 1}, {0, 0, -1}, tt, u, v));      // through a corner
    EXPECT_TRUE(RayHitsTriangle(t, {0.5, 0.5, 1}, {0, 0, -2}, tt, u, v));  // through an edge
    // tt counts in lengths of the direction vector, not in distance: one unit down with a
    // direction of length 2 gives 0.5.
    EXPECT_DOUBLE_EQ(tt, 0.5);
    // A plane behind the origin still counts as a hit, with a negative tt, so a caller that wants
    // only hits ahead must check the sign.
    EXPECT_TRUE(RayHitsTriangle(t, {0.25, 0.25, -1}, {0, 0, -1}, tt, u, v));  // behind the origin
    EXPECT_DOUBLE_EQ(tt, -1.0);
}

}  // namespace
}  // namespace JovSupport
