/*
 * Exercises hole filling on closed solids from which chosen triangles were taken, so that the
 * expected facet count and volume are known exactly. Most tests go through Fill, which builds,
 * fills and rebuilds in one step; those that look at the traced loops or at single geometric
 * decisions drive a HoleFiller on the mesh themselves. A mesh is rebuilt after filling and before
 * it is checked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HoleFiller.h"
#include "MeshTestSupport.h"

using namespace jovmesh;
using jov::testing::Soup;

namespace {

/// The triangles of a subdivided box whose centroid lies on the top face
/// (z = size) within the given square.
Soup WithoutTopPatch(float size, int n, float lo, float hi, float keepLo = 0, float keepHi = 0) {
    const Soup box = jov::testing::SubdividedBox(size, size, size, n);
    Soup out;
    for (std::size_t t = 0; t < box.TriangleCount(); ++t) {
        const float* c = &box.corners[9 * t];
        const float cx = (c[0] + c[3] + c[6]) / 3, cy = (c[1] + c[4] + c[7]) / 3;
        // Exact comparison: a triangle of a side wall that merely touches the top edge has a
        // corner below size and stays.
        const bool top = c[2] == size && c[5] == size && c[8] == size;
        // With the default bounds of 0 no centroid is both above and below them, so nothing is
        // kept as an island.
        const bool kept = cx > keepLo && cx < keepHi && cy > keepLo && cy < keepHi;
        if (top && cx > lo && cx < hi && cy > lo && cy < hi && !kept) continue;
        out.AddTriangle(c, c + 3, c + 6);
    }
    return out;
}

struct Filled {
    std::size_t added;
    MeshModel mesh;
};

Filled Fill(const Soup& soup) {
    MeshModel mesh = test::Build(soup);
    const std::size_t before = mesh.facets.size();
    mesh.fillHoles();
    // Counted before rebuild, which drops facets marked deleted and would distort the difference.
    Filled f{mesh.facets.size() - before, {}};
    mesh.rebuild();
    f.mesh = std::move(mesh);
    return f;
}

}  // namespace

TEST(HoleFiller, ClosedMeshGetsNothing) {
    EXPECT_EQ(Fill(jov::testing::Sphere(5, 16, 9)).added, 0u);
    EXPECT_EQ(Fill(jov::testing::Box(0, 0, 0, 1, 1, 1)).added, 0u);
}

TEST(HoleFiller, ClosesTriangleAndSquareHolesInTheirNeighboursOrientation) {
    struct Case {
        const char* name;
        Soup soup;
        std::size_t added;
        double volume;
    };
    const Soup sphere = jov::testing::Sphere(10, 24, 13);
    Soup holed = sphere;
    test::RemoveTriangle(holed, 100);
    // The box cells are 2 wide. The patch 4 to 6 is one cell with 4 boundary vertices, closed by 4
    // - 2 = 2 triangles. The patch 4 to 8 is 2 x 2 cells: 8 triangles go, but the 8 boundary
    // vertices need just 6, as the middle vertex is not restored. The volume is 12 cubed, 1728,
    // because the fill lies flat in the face.
    const Case cases[] = {
        {"sphere without one triangle", holed, 1, test::Build(sphere).volume()},
        {"square hole in a fine face", WithoutTopPatch(12, 6, 4, 6), 2, 1728},
        {"hole of 8 boundary vertices", WithoutTopPatch(12, 6, 4, 8), 6, 1728},
    };
    for (const Case& c : cases) {
        const Filled f = Fill(c.soup);
        EXPECT_EQ(f.added, c.added) << c.name;
        EXPECT_FALSE(f.mesh.checkMesh(0)) << c.name;
        EXPECT_NEAR(f.mesh.volume(), c.volume, 1e-3) << c.name;
    }
}

TEST(HoleFiller, MergesAnIslandIntoItsHoleAndFillsAroundIt) {
    // A ring-shaped hole around a kept 2 x 2 patch: 24 outer and 8 island vertices.
    const Soup soup = WithoutTopPatch(12, 12, 3, 9, 5, 7);
    MeshModel mesh = test::Build(soup);
    HoleFiller filler(mesh);
    filler.fillHoles();
    std::size_t merged = 0;
    // The merged loop is recognised by its -1 entry: 24 outer vertices, 8 of the island and the -1
    // itself make 33.
    for (const Loop& loop : filler.loops())
        if (std::find(loop.begin(), loop.end(), -1) != loop.end()) merged = loop.size();
    EXPECT_EQ(merged, 33u);
    mesh.rebuild();
    EXPECT_FALSE(mesh.checkMesh(0));
    EXPECT_NEAR(mesh.volume(), 1728.0, 1e-3);
}

TEST(HoleFiller, LeavesHolesOfMoreThanFiftyEntriesOpen) {
    // A 14 x 14 patch removed from a 16 x 16 face: 56 boundary vertices.
    const Filled f = Fill(WithoutTopPatch(16, 16, 1, 15));
    EXPECT_EQ(f.added, 0u);
    EXPECT_TRUE(f.mesh.checkMesh(1));
}

TEST(HoleFiller, PlaneFitAndRotationBringLoopsIntoXY) {
    // Points on a tilted plane come out flat and counter-clockwise.
    std::vector<VertexPosition> ring;
    for (int i = 0; i < 6; ++i) {
        const float a = float(i * M_PI / 3);
        // The points satisfy z = 0.5 x + 2, and the fourth member is the point's index.
        ring.push_back({std::cos(a), std::sin(a), 0.5f * std::cos(a) + 2, i});
    }
    const PlaneFit fit = fitPlane(ring);
    EXPECT_NEAR(
        fit.normal.x * fit.normal.x + fit.normal.y * fit.normal.y + fit.normal.z * fit.normal.z,
        1.0, 1e-9);
    std::vector<VertexPosition> rotated = ring;
    // The axis (ny, -nx, 0) is the cross product of the normal with the z axis, so turning by
    // acos(nz) brings the normal onto z.
    rotatePoints({fit.normal.y, -fit.normal.x, 0}, float(std::acos(fit.normal.z)), rotated);
    for (const VertexPosition& p : rotated) EXPECT_NEAR(p.z, rotated[0].z, 1e-5);
    EXPECT_TRUE(isCounterClockwise(rotated, 6));
    std::reverse(rotated.begin(), rotated.end());
    EXPECT_FALSE(isCounterClockwise(rotated, 6));
    // These three points span the tilted plane, whose normal has a z part; the 0 shows that no
    // plane is fitted to three points.
    EXPECT_EQ(fitPlane({ring[0], ring[1], ring[2]}).normal.z, 0.0);
}

TEST(HoleFiller, TriangleHoleOnAnAxisAlignedFaceCountsAsIsland) {
    // Three-vertex loops are judged without rotation: on a cube face every
    // neighbour's third corner falls inside the loop's x-y rectangle.
    Soup cube = jov::testing::Box(0, 0, 0, 10, 10, 10);
    test::RemoveTriangle(cube, 1);
    EXPECT_EQ(Fill(cube).added, 0u);
}

TEST(HoleFiller, StraightLoopsAndDanglingTriangles) {
    MeshModel mesh;
    // Welding numbers the corners in order of appearance: 0 is the origin, 1 is (1, 0, 0), 2 is
    // (2, 0.001, 0) and 3 is (0, 5, 0).
    const float soup[] = {0, 0, 0, 1, 0,      0, 2, 0.001f, 0,  // a sliver on one line
                          0, 0, 0, 2, 0.001f, 0, 0, 5,      0};
    mesh.buildFromSoup(2, soup, nullptr, nullptr, nullptr);
    HoleFiller filler(mesh);
    EXPECT_TRUE(filler.isStraightLoop({0, 1, 2}));
    EXPECT_FALSE(filler.isStraightLoop({0, 2, 3}));
    // Vertex 1 has no other facet: the sliver over (0, 1, 2) dangles.
    EXPECT_TRUE(filler.removeDanglingTriangle(0, 1, 2));
    EXPECT_EQ(mesh.facets[0].deleted, 1);
}

TEST(HoleFiller, HolesTouchingAtAVertexAreTracedSeparately) {
    // Two square holes of a fine top face share one corner (6, 6, 12).
    const Soup box = jov::testing::SubdividedBox(12, 12, 12, 6);
    Soup soup;
    for (std::size_t t = 0; t < box.TriangleCount(); ++t) {
        const float* c = &box.corners[9 * t];
        const float cx = (c[0] + c[3] + c[6]) / 3, cy = (c[1] + c[4] + c[7]) / 3;
        const bool top = c[2] == 12 && c[5] == 12 && c[8] == 12;
        const bool first = cx > 4 && cx < 6 && cy > 4 && cy < 6;
        const bool second = cx > 6 && cx < 8 && cy > 6 && cy < 8;
        if (top && (first || second)) continue;
        soup.AddTriangle(c, c + 3, c + 6);
    }
    MeshModel mesh = test::Build(soup);
    HoleFiller filler(mesh);
    filler.fillHoles();
    std::size_t squares = 0;
    // Had the trace run through the shared corner into the other hole, there would be one loop of
    // 8 entries instead of two of 4.
    for (const Loop& loop : filler.loops()) squares += loop.size() == 4;
    EXPECT_EQ(squares, 2u);
    mesh.rebuild();
    EXPECT_EQ(mesh.facets.size(), box.TriangleCount());
    EXPECT_FALSE(mesh.checkMesh(0));
    EXPECT_NEAR(mesh.volume(), 1728.0, 1e-3);
}
