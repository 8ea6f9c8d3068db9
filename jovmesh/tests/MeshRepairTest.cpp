/*
 * Checks defect detection and the repair passes on small shapes whose faults are known. Soups are
 * damaged first, by flipping, removing or adding triangles, and then built into meshes. Tests of
 * orientation call splitShells, orientShells and rebuild in that order, then ask checkMesh whether
 * a defect remains. Passes before rebuild keep the facet numbers, so facets can be compared with
 * the input by number.
 */
#include <gtest/gtest.h>

#include "MeshModel.h"
#include "MeshTestSupport.h"

using namespace jovmesh;
using jov::testing::Soup;

namespace {

Soup OneTriangle() {
    Soup s;
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
    s.AddTriangle(a, b, c);
    return s;
}

Soup Reversed(Soup s) {
    // The soup is taken by value, so the caller's copy keeps its facing.
    for (std::size_t t = 0; t < s.TriangleCount(); ++t) test::FlipTriangle(s, t);
    return s;
}

/// A closed box with two fins on one edge: that edge is used by four facets,
/// and the fins' free edges are open.
Soup BoxWithFins() {
    Soup s = jov::testing::Box(0, 0, 0, 1, 1, 1);
    // Both fins stand on the box edge from a to b, which two box facets already use. Each fin adds
    // two edges of its own that no other facet shares.
    const float a[3] = {0, 0, 1}, b[3] = {1, 0, 1}, c[3] = {0.5f, -1, 2};
    const float d[3] = {0.5f, -1, 3};
    s.AddTriangle(a, b, c);
    s.AddTriangle(a, b, d);
    return s;
}

/// A closed, finely divided box split in two by an inner wall at x = 5: every
/// edge of the wall's rim is used by three facets, no edge is open.
Soup BoxWithWall() {
    Soup s = jov::testing::SubdividedBox(10, 10, 10, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // The wall's squares have side 5, like the cells of the box, so the rim vertices
            // coincide with box vertices and are welded. Four squares give eight facets, and edges
            // inside the wall are used by two of them.
            const float y0 = 5.0f * i, y1 = y0 + 5, z0 = 5.0f * j, z1 = z0 + 5;
            const float a[3] = {5, y0, z0}, b[3] = {5, y1, z0}, c[3] = {5, y1, z1},
                        d[3] = {5, y0, z1};
            s.AddTriangle(a, b, c);
            s.AddTriangle(a, c, d);
        }
    return s;
}

// The answers expected from checkMesh, where true means a defect was found. In the table, mode 0
// also reports wrong facing, mode 1 reports open edges and edges used by more than two facets, and
// mode 2 reports open edges alone.
struct CheckCase {
    const char* name;
    Soup soup;
    bool mode0, mode1, mode2;
};

}  // namespace

TEST(MeshCheck, DecidesDefectsPerModeForTheListedShapes) {
    Soup twoCubes = jov::testing::Box(0, 0, 0, 1, 1, 1);
    twoCubes.Append(jov::testing::Box(3, 0, 0, 4, 1, 1));
    Soup holed = jov::testing::Box(0, 0, 0, 1, 1, 1);
    test::RemoveTriangle(holed, 5);
    Soup oneFlipped = jov::testing::Sphere(5, 12, 7);
    test::FlipTriangle(oneFlipped, 20);
    const CheckCase cases[] = {
        {"tetrahedron", jov::testing::Tetrahedron(2), false, false, false},
        {"reversed tetrahedron", Reversed(jov::testing::Tetrahedron(2)), true, false, false},
        {"single triangle", OneTriangle(), true, true, true},
        {"two cubes", twoCubes, false, false, false},
        {"cube with a hole", holed, true, true, true},
        {"sphere with one flipped facet", oneFlipped, true, false, false},
        {"edge of four facets with open fins", BoxWithFins(), true, true, true},
        {"edges of three facets, none open", BoxWithWall(), true, true, false},
    };
    for (const CheckCase& c : cases) {
        const MeshModel mesh = test::Build(c.soup);
        EXPECT_EQ(mesh.checkMesh(0), c.mode0) << c.name;
        EXPECT_EQ(mesh.checkMesh(1), c.mode1) << c.name;
        EXPECT_EQ(mesh.checkMesh(7), c.mode1) << c.name << " (other modes act as 1)";
        EXPECT_EQ(mesh.checkMesh(2), c.mode2) << c.name;
    }
}

TEST(MeshRepair, RemoveDuplicatesKeepsTheLowestCopy) {
    Soup soup = OneTriangle();
    soup.Append(Reversed(OneTriangle()));
    soup.Append(OneTriangle());
    soup.Append(Reversed(OneTriangle()));
    MeshModel mesh = test::Build(soup);
    mesh.removeDuplicateFacets();
    // Duplicates are marked and stay in the list, so the size is still 4. Copies count as equal
    // whichever way they face: facets 1 and 3 are reversed, facet 2 is not.
    ASSERT_EQ(mesh.facets.size(), 4u);
    EXPECT_EQ(mesh.facets[0].deleted, 0);
    for (int f = 1; f < 4; ++f) EXPECT_EQ(mesh.facets[f].deleted, 1) << f;
}

TEST(MeshRepair, OrientShellsTurnsReversedSphereOutward) {
    const Soup sphere = jov::testing::Sphere(5, 16, 9);
    MeshModel mesh = test::Build(Reversed(sphere));
    ASSERT_TRUE(mesh.checkMesh(0));
    mesh.splitShells();
    mesh.orientShells();
    // Copied before rebuild, to compare the outcome of orientShells itself. Swapping corners 0 and
    // 1 a second time restores the exact corner order, so the comparison needs no tolerance.
    const MeshModel oriented = mesh;
    mesh.rebuild();
    EXPECT_FALSE(mesh.checkMesh(0));
    // Every facet was turned back: the corners are the original soup's.
    EXPECT_EQ(test::LiveSoup(oriented).corners, sphere.corners);
}

TEST(MeshRepair, OrientShellsFlipsOnlyTheReversedFacets) {
    Soup soup = jov::testing::Sphere(5, 16, 9);
    const std::size_t flipped[] = {3, 40, 41, 150};
    for (std::size_t t : flipped) test::FlipTriangle(soup, t);
    MeshModel mesh = test::Build(soup);
    const MeshModel before = mesh;
    mesh.splitShells();
    mesh.orientShells();
    int changed = 0;
    // A flip swaps the first two corners, so a changed v[0] marks a turned facet. The count of 4
    // rules out turning the correct majority instead.
    for (std::size_t f = 0; f < mesh.facets.size(); ++f)
        changed += mesh.facets[f].v[0] != before.facets[f].v[0];
    EXPECT_EQ(changed, 4);
    mesh.rebuild();
    EXPECT_FALSE(mesh.checkMesh(0));
}

TEST(MeshRepair, OrientsEveryShellOfSeveral) {
    Soup soup = Reversed(jov::testing::Box(0, 0, 0, 1, 1, 1));
    soup.Append(jov::testing::Box(3, 0, 0, 4, 1, 1));
    soup.Append(Reversed(jov::testing::Torus(10, 2, 16, 8)));
    MeshModel mesh = test::Build(soup);
    mesh.splitShells();
    // Two of the three pieces are reversed and one is not, so each shell needs its own decision;
    // one answer for the whole mesh would fail.
    ASSERT_EQ(mesh.shells.size(), 3u);
    mesh.orientShells();
    mesh.rebuild();
    EXPECT_FALSE(mesh.checkMesh(0));
}

TEST(MeshRepair, FlipFacetSwapsCornerColoursAndTextureOfTexturedFacets) {
    MeshModel mesh = test::Build(OneTriangle());
    mesh.facets[0].rgb[0] = 10;
    // The material marks the facet as textured. The uv entries are numbers of texture coordinates,
    // and the flip exchanges the numbers between corners.
    mesh.facets[0].material = 2;
    mesh.facets[0].uv[0] = 7;
    mesh.facets[0].uv[1] = 8;
    const std::int32_t v0 = mesh.facets[0].v[0];
    mesh.flipFacet(0);
    EXPECT_EQ(mesh.facets[0].v[1], v0);
    EXPECT_EQ(mesh.facets[0].rgb[3], 10);
    EXPECT_EQ(mesh.facets[0].uv[0], 8);
}
