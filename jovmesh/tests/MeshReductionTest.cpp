/*
 * Checks mesh reduction from the outside: a soup is built into a mesh, the mesh is reduced, and
 * the live facets left over are counted or compared. Reduce chooses between randomReduce and
 * orderedReduce, which several tests also call directly, while the last tests call the loops and
 * the quadric functions on their own. A reduction marks facets as deleted without removing them,
 * so facets.size() keeps the built count until rebuild. Printed output is captured around the
 * reductions, and googletest allows one open stdout capture at a time.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>

#include "MeshReduction.h"
#include "MeshTestSupport.h"
#include "ReductionLoops.h"

using namespace jovmesh;
using jov::testing::Soup;

namespace {

/// A flat n x n grid of unit squares at z = 0, facing up.
Soup FlatGrid(int n) {
    // Cell (i, j) gives facet 2 * (i * n + j) and the one after it, split along the diagonal from
    // a to c, so n = 12 gives 288 facets. Corners are repeated per triangle and become shared
    // vertices only when the mesh is built.
    Soup s;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float a[3] = {float(i), float(j), 0}, b[3] = {float(i + 1), float(j), 0};
            const float c[3] = {float(i + 1), float(j + 1), 0}, d[3] = {float(i), float(j + 1), 0};
            s.AddTriangle(a, b, c);
            s.AddTriangle(a, c, d);
        }
    return s;
}

std::size_t Live(const MeshModel& mesh) {
    return mesh.liveFacetCount();
}

/// Texture coordinates per corner: a function of position (continuous), or
/// one value per facet (every vertex on a seam).
MeshModel TexturedSphere(bool continuous) {
    const Soup sphere = jov::testing::Sphere(10, 32, 17);
    const std::size_t n = sphere.TriangleCount();
    std::vector<float> uv(6 * n);
    for (std::size_t t = 0; t < n; ++t)
        for (int c = 0; c < 3; ++c) {
            const float* p = &sphere.corners[9 * t + 3 * c];
            // Each facet takes six floats, u and v for each corner. Computed from the position,
            // the values agree wherever facets meet; with t / n, facets meeting at a vertex have
            // different u values there.
            uv[6 * t + 2 * c] = continuous ? p[0] * 0.01f + 0.5f : float(t) / n;
            uv[6 * t + 2 * c + 1] = continuous ? p[1] * 0.01f + 0.5f : float(c) / 3;
        }
    std::vector<int> materials(n, 0);
    MeshModel mesh;
    mesh.buildFromSoup(n, sphere.corners.data(), nullptr, uv.data(), materials.data());
    return mesh;
}

std::string ReduceLog(MeshModel& mesh, double ratio) {
    ::testing::internal::CaptureStdout();
    mesh.Reduce(ratio);
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(MeshReduction, RatioOfOneOrMoreLeavesTheMeshAsBuilt) {
    for (double ratio : {1.0, 1.5}) {
        MeshModel mesh = test::Build(jov::testing::Sphere(10, 24, 13));
        const std::size_t before = mesh.facets.size();
        ReduceLog(mesh, ratio);
        EXPECT_EQ(Live(mesh), before) << ratio;
        // Reduce has just been shown to delete nothing, so orderedReduce still starts from the
        // mesh as built.
        orderedReduce(mesh, ratio, 0.05, 0.985);
        EXPECT_EQ(Live(mesh), before) << ratio;
    }
}

TEST(MeshReduction, RatioBelowTheFloorReducesAsTheFloor) {
    const Soup sphere = jov::testing::Sphere(10, 48, 25);
    MeshModel a = test::Build(sphere), b = test::Build(sphere), c = test::Build(sphere);
    ReduceLog(a, 0.0);
    ReduceLog(b, 0.01);
    ReduceLog(c, 0.05);
    EXPECT_EQ(Live(a), Live(c));
    EXPECT_EQ(Live(b), Live(c));
    // Without this check the equalities above would also hold if none of the three calls reduced
    // anything.
    EXPECT_LT(Live(c), sphere.TriangleCount());
}

TEST(MeshReduction, WhiteMeshTakesRandomAndColouredMeshTakesOrderedReduction) {
    MeshModel white = test::Build(jov::testing::Sphere(10, 24, 13));
    std::string log = ReduceLog(white, 0.5);
    EXPECT_NE(log.find("[meshReduceFromData] is_colored\n[meshReduceFromData] random reduce\n"),
              std::string::npos);
    EXPECT_NE(log.find("[meshReduceFromData] random reduce step = "), std::string::npos);
    EXPECT_NE(log.find("[meshReduceFromData] done reduce\n"), std::string::npos);

    MeshModel coloured = test::Build(jov::testing::Sphere(10, 24, 13));
    // The nine bytes are three per corner, so this is the second corner's middle byte. One byte a
    // single step below 255 is enough to make the mesh count as coloured.
    coloured.facets[7].rgb[4] = 254;
    log = ReduceLog(coloured, 0.5);
    EXPECT_NE(log.find("ordered reduce\n"), std::string::npos);

    // With no facets there is no colour to find, so an empty mesh takes the random path and has to
    // come through it without failing.
    MeshModel empty;
    log = ReduceLog(empty, 0.5);
    EXPECT_NE(log.find("random reduce\n"), std::string::npos);
}

TEST(MeshReduction, BothVariantsHalveASphereAndKeepItsShape) {
    for (bool ordered : {false, true}) {
        const Soup sphere = jov::testing::Sphere(10, 64, 33);
        MeshModel mesh = test::Build(sphere);
        const double volume = mesh.volume();
        ::testing::internal::CaptureStdout();
        if (ordered)
            orderedReduce(mesh, 0.5, 0.05, 0.985);
        else
            randomReduce(mesh, 0.5, 0.05, 0.99);
        ::testing::internal::GetCapturedStdout();
        // The bounds leave room on both sides of one half: a soup of 300 triangles may end with
        // 100 to 152 live facets.
        EXPECT_LE(Live(mesh), sphere.TriangleCount() / 2 + 2) << ordered;
        EXPECT_GE(Live(mesh), sphere.TriangleCount() / 3) << ordered;
        // The volume is measured on a mesh rebuilt from the live facets alone; it may differ from
        // the first volume by 3 percent.
        mesh.rebuild();
        EXPECT_NEAR(mesh.volume(), volume, volume * 0.03) << ordered;
    }
}

TEST(MeshReduction, FlatGridKeepsItsBoundary) {
    const Soup grid = FlatGrid(12);
    MeshModel mesh = test::Build(grid);
    ::testing::internal::CaptureStdout();
    randomReduce(mesh, 0.2, 0.05, 0.99);
    ::testing::internal::GetCapturedStdout();
    EXPECT_LT(Live(mesh), grid.TriangleCount());
    // Boundary vertices neither move nor disappear.
    for (const MeshVertex& v : test::Build(grid).vertices) {
        // Skips inner vertices, whose x and y both lie between 1 and 11. The rest are looked up by
        // index, which works because building the same grid again numbers the vertices alike and
        // the reduced mesh has not been rebuilt.
        if (v.x != 0 && v.x != 12 && v.y != 0 && v.y != 12) continue;
        EXPECT_EQ(mesh.vertices[v.index].x, v.x);
        EXPECT_EQ(mesh.vertices[v.index].y, v.y);
        EXPECT_FALSE(mesh.vertices[v.index].incidence.empty());
    }
}

TEST(MeshReduction, TextureSeamsAreNeverCollapsed) {
    MeshModel seams = TexturedSphere(false);
    ::testing::internal::CaptureStdout();
    orderedReduce(seams, 0.5, 0.05, 0.985);
    MeshModel smooth = TexturedSphere(true);
    orderedReduce(smooth, 0.5, 0.05, 0.985);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Live(seams), seams.facets.size());
    // The control case: the same sphere with continuous coordinates does lose facets, so the
    // seams, not the mere presence of texture, held the first mesh back.
    EXPECT_LT(Live(smooth), smooth.facets.size());
}

TEST(MeshReduction, ResultDoesNotDependOnTheThreadCount) {
    Soup soup = jov::testing::Torus(20, 6, 60, 30);
    soup.Append(jov::testing::SubdividedBox(10, 10, 10, 8));
    const auto reduce = [&](int threads, bool ordered) {
        // Set before the build, so that building as well as reducing runs with this thread count.
        omp_set_num_threads(threads);
        MeshModel mesh = test::Build(soup);
        // Colours every seventh facet in the ordered case, which makes Reduce take the ordered
        // path; otherwise the loop ends at once and the mesh stays white.
        for (std::size_t f = 0; ordered && f < mesh.facets.size(); f += 7)
            mesh.facets[f].rgb[0] = 0;
        ::testing::internal::CaptureStdout();
        mesh.Reduce(0.3);
        ::testing::internal::GetCapturedStdout();
        // Corners come out in facet order, so comparing them exactly also catches a different
        // order or a last-bit difference in a coordinate.
        return test::LiveSoup(mesh).corners;
    };
    // Read before the first call of reduce, which overwrites the setting; it is put back at the
    // end so that later tests run with the usual thread count.
    const int defaultThreads = omp_get_max_threads();
    for (bool ordered : {false, true}) {
        const std::vector<float> one = reduce(1, ordered);
        EXPECT_EQ(reduce(3, ordered), one) << ordered;
        EXPECT_EQ(reduce(8, ordered), one) << ordered;
    }
    omp_set_num_threads(defaultThreads);
}

TEST(ReductionLoops, FreezesSharpRingsAndSidesWithoutNeighbourPointAtFacetZero) {
    MeshModel box = test::Build(jov::testing::SubdividedBox(10, 10, 10, 10));
    std::vector<Vec3d> normals, vertexNormals;
    // The order matters: vertex normals are made from the facet normals, and the freezing pass
    // reads the vertex normals.
    FacetNormalLoop(box, normals);
    VertexNormalLoop(box, normals, vertexNormals);
    FacetBits frozen(box.facets.size());
    FeatureFreezeLoop(box, vertexNormals, frozen);
    // Facets in the middle of a face are not frozen; facets at a box edge are.
    int frozenCount = 0;
    for (std::size_t f = 0; f < box.facets.size(); ++f) frozenCount += frozen.Test(f);
    EXPECT_GT(frozenCount, 0);
    EXPECT_LT(frozenCount, int(box.facets.size()));

    MeshModel grid = test::Build(FlatGrid(2));
    std::vector<std::int64_t> neighbours;
    FacetAdjacencyLoop(grid, neighbours);
    // Facet 0's first side lies on the grid's border: no neighbour gives 0.
    EXPECT_EQ(neighbours[0], 0);
    // Entries go by facet and side, three per facet, so entry 2 is facet 0's third side: the cell
    // diagonal it shares with facet 1.
    EXPECT_EQ(neighbours[2], 1);
}

TEST(ReductionQuadric, PlaneQuadricVanishesOnTheFacetPlane) {
    MeshModel mesh = test::Build(FlatGrid(2));
    // The grid has nine vertices, all with facets in the plane z = 0 alone, so the expected values
    // do not depend on which of them is number 4.
    const Quadric q = buildVertexQuadric(mesh, 4);
    const double onPlane[6] = {0.3, 1.7, 0, 1, 1, 1};
    const double above[6] = {0.3, 1.7, 2, 1, 1, 1};
    EXPECT_NEAR(evaluateQuadric(q, onPlane, 1), 0.0, 1e-9);
    EXPECT_GT(evaluateQuadric(q, above, 1), 1.0);
    EXPECT_EQ(evaluateQuadric(q, above, 0), 0.0);
}
