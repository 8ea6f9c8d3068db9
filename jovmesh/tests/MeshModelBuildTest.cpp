/*
 * Checks how a mesh is built from float, double and byte soups and what rebuilding it changes:
 * which corners are welded, which facets are dropped, and how colours, texture coordinates and
 * materials are stored. The float and double builders differ in places, so several tests feed the
 * same soup to both. Deleting a facet only sets a flag; rebuild then removes it and renumbers the
 * vertices. The last test covers the small vector helpers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "MeshGeometry.h"
#include "MeshModel.h"
#include "MeshTestSupport.h"

using namespace jovmesh;
using jov::testing::Soup;

namespace {

// Steps offset representable values away from f by adding to its bit pattern. A negative offset
// wraps in unsigned arithmetic and so subtracts; memcpy avoids reading the float through a pointer
// of another type.
float WithBitOffset(float f, int offset) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    bits += offset;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Each incidence entry must lead back to its own vertex. That alone would pass with entries
// missing, so the total must also be three per facet.
bool IncidenceConsistent(const MeshModel& mesh) {
    std::size_t entries = 0;
    for (const MeshVertex& v : mesh.vertices) {
        for (const FacetCorner& inc : v.incidence) {
            if (mesh.facets[inc.facet].v[inc.corner] != v.index) return false;
            ++entries;
        }
    }
    return entries == 3 * mesh.facets.size();
}

}  // namespace

TEST(MeshModelBuild, EmptySoupGivesEmptyMeshAndRebuildKeepsIt) {
    MeshModel mesh;
    // With a count of 0 the null arrays are never to be read.
    mesh.buildFromSoup(0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(mesh.facets.empty());
    EXPECT_TRUE(mesh.vertices.empty());
    mesh.rebuild();
    EXPECT_TRUE(mesh.facets.empty());
}

TEST(MeshModelBuild, WeldsCubeCornersInOrderOfFirstAppearance) {
    const Soup box = jov::testing::Box(0, 0, 0, 1, 1, 1);
    MeshModel mesh = test::Build(box);
    EXPECT_EQ(mesh.facets.size(), 12u);
    EXPECT_EQ(mesh.vertices.size(), 8u);
    EXPECT_TRUE(IncidenceConsistent(mesh));
    EXPECT_EQ(mesh.vertices[0].x, box.corners[0]);
    EXPECT_EQ(mesh.facets[0].v[0], 0);
    EXPECT_EQ(mesh.facets[0].v[1], 1);
    for (const MeshVertex& v : mesh.vertices) EXPECT_EQ(v.incidence.size() % 1, 0u);
}

TEST(MeshModelBuild, DropsDegenerateTriangleButKeepsItsVertices) {
    const float soup[] = {0, 0, 0, 1, 0, 0, 0, 1, 0,   // kept
                          5, 5, 5, 5, 5, 5, 6, 6, 6};  // two corners at one position
    MeshModel mesh;
    mesh.buildFromSoup(2, soup, nullptr, nullptr, nullptr);
    EXPECT_EQ(mesh.facets.size(), 1u);
    // Three vertices of the kept triangle, plus (5, 5, 5) and (6, 6, 6), which belong to no facet.
    ASSERT_EQ(mesh.vertices.size(), 5u);
    EXPECT_TRUE(mesh.vertices[3].incidence.empty());

    const double dsoup[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 5, 5, 5, 6, 6, 6};
    // Building again replaces the earlier content. The double builder keeps the degenerate facet,
    // with one vertex index used twice.
    mesh.buildFromDoubleSoup(2, dsoup, nullptr, nullptr, nullptr);
    EXPECT_EQ(mesh.facets.size(), 2u);
    EXPECT_EQ(mesh.facets[1].v[0], mesh.facets[1].v[1]);
}

TEST(MeshModelBuild, NegativeZeroIsAnotherVertexOnlyForTheFloatBuilders) {
    const float soup[] = {0.0f, 0, 0, 1, 0, 0, 0, 1, 0, -0.0f, 0, 0, 0, 1, 0, 0, 0, 1};
    MeshModel mesh;
    mesh.buildFromSoup(2, soup, nullptr, nullptr, nullptr);
    // The soup has four positions by value. The float builder takes -0.0 for a position of its
    // own, which makes five; the conversion to double keeps the sign, yet that builder welds it.
    EXPECT_EQ(mesh.vertices.size(), 5u);
    double dsoup[18];
    for (int i = 0; i < 18; ++i) dsoup[i] = soup[i];
    mesh.buildFromDoubleSoup(2, dsoup, nullptr, nullptr, nullptr);
    EXPECT_EQ(mesh.vertices.size(), 4u);
}

TEST(MeshModelBuild, EqualKeysInOneCellWeldDifferentPositions) {
    // bits(x) + 110881 and bits(y) - 108881 leave the key unchanged.
    const float x = 1.0f, y = 1.0f;
    // The two offsets move the point to about (1.0132, 0.9935), clearly another position, but it
    // is still welded to vertex 0.
    const float x2 = WithBitOffset(x, 110881), y2 = WithBitOffset(y, -108881);
    ASSERT_NE(x, x2);
    const float soup[] = {x, y, 0, 3, 0, 0, 3, 3, 0, x2, y2, 0, 3, 3, 0, 0, 3, 0};
    MeshModel mesh;
    mesh.buildFromSoup(2, soup, nullptr, nullptr, nullptr);
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.facets[1].v[0], 0);
}

TEST(MeshModelBuild, ColourBytesTruncateAndWrapMaterialsKeepLow16Bits) {
    const float soup[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
    const float colours[] = {1.0f, 0.5f, 1.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const float uv[12] = {0.25f, 0.5f, 0, 0, 0, 0, 0.1f, 0.2f, 0, 0, 0, 0};
    // The low 16 bits of 65535 read as a signed number are -1, which means no material.
    const int materials[] = {65535, 3};
    MeshModel mesh;
    mesh.buildFromSoup(2, soup, colours, uv, materials);
    ASSERT_EQ(mesh.facets.size(), 2u);
    // 1.0 gives 255; 0.5 gives 127.5, cut to 127; 1.5 gives 382.5, cut to 382, whose low byte is
    // 382 - 256 = 126.
    EXPECT_EQ(mesh.facets[0].rgb[0], 255);
    EXPECT_EQ(mesh.facets[0].rgb[1], 127);
    EXPECT_EQ(mesh.facets[0].rgb[2], 126);  // 382 stored as its low byte
    EXPECT_EQ(mesh.facets[0].material, -1);
    EXPECT_EQ(mesh.facets[0].uv[0], -1);  // no material: no texture coordinates
    EXPECT_EQ(mesh.facets[1].material, 3);
    // Only the second facet has a material, so the list starts with its coordinates, the values
    // from index 6 of the input.
    ASSERT_EQ(mesh.uvs.size(), 3u);
    EXPECT_EQ(mesh.facets[1].uv[0], 0);
    EXPECT_DOUBLE_EQ(mesh.uvs[0].u, double(0.1f));
}

TEST(MeshModelBuild, RebuildDropsDeletedFacetsAndUnusedVertices) {
    Soup two = jov::testing::Box(0, 0, 0, 1, 1, 1);
    two.Append(jov::testing::Box(5, 0, 0, 6, 1, 1));
    MeshModel mesh = test::Build(two);
    // The first box supplies facets 0 to 11, so what remains is the second box, renumbered from 0.
    for (int f = 0; f < 12; ++f) mesh.facets[f].deleted = 1;
    mesh.rebuild();
    EXPECT_EQ(mesh.facets.size(), 12u);
    EXPECT_EQ(mesh.vertices.size(), 8u);
    EXPECT_EQ(mesh.vertices[0].x, 5.0f);
    EXPECT_TRUE(IncidenceConsistent(mesh));
}

TEST(MeshModelBuild, RebuildRoundsTextureCoordinatesToFloat) {
    const double soup[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1};
    const double uv[12] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2};
    const int materials[] = {0, -1};
    MeshModel mesh;
    mesh.buildFromDoubleSoup(2, soup, nullptr, uv, materials);
    // The double builder stores the full double; 0.1 differs from 0.1f, so the rounding by rebuild
    // is visible below.
    EXPECT_EQ(mesh.uvs[0].u, 0.1);
    mesh.rebuild();
    ASSERT_EQ(mesh.uvs.size(), 3u);  // the facet without material has none
    EXPECT_EQ(mesh.uvs[0].u, double(0.1f));
    EXPECT_EQ(mesh.facets[1].uv[0], -1);
}

TEST(MeshModelBuild, SplitShellsOrdersByLowestFacetAndJoinsOnlyAcrossEdges) {
    Soup soup = jov::testing::Box(0, 0, 0, 1, 1, 1);
    soup.Append(jov::testing::Box(1, 1, 1, 2, 2, 2));  // touches the first at one corner
    Soup tetra = jov::testing::Tetrahedron(1);
    tetra.Transform(0, 0, 0, 10, 0, 0);
    soup.Append(tetra);
    MeshModel mesh = test::Build(soup);
    // The deleted facet keeps its place in the array: the first shell shrinks to 11 facets, but
    // the second still starts at 12.
    mesh.facets[3].deleted = 1;
    mesh.splitShells();
    ASSERT_EQ(mesh.shells.size(), 3u);
    EXPECT_EQ(mesh.shells[0].size(), 11u);
    EXPECT_EQ(mesh.shells[0].front(), 0);
    EXPECT_TRUE(std::is_sorted(mesh.shells[0].begin(), mesh.shells[0].end()));
    EXPECT_EQ(mesh.shells[1].front(), 12);
    EXPECT_EQ(mesh.shells[2].size(), 4u);
}

TEST(MeshModelBuild, ByteBuilderGridScalesWithTriangleCount) {
    // A large soup builds on a finer grid and still welds every shared corner.
    const Soup sphere = jov::testing::Sphere(10, 200, 101);
    ASSERT_GT(sphere.TriangleCount(), 20000u);
    std::vector<std::uint8_t> colours(9 * sphere.TriangleCount(), 255);
    MeshModel mesh;
    mesh.buildFromByteSoup(sphere.TriangleCount(), sphere.corners.data(), colours.data(), nullptr,
                           nullptr);
    // 100 rings of 200 vertices and two poles. A shared corner missed at a grid cell border would
    // raise the number.
    EXPECT_EQ(mesh.vertices.size(), 200u * 100 + 2);
    EXPECT_FALSE(mesh.checkMesh(0));
}

TEST(MeshGeometry, HelpersFollowTheirSnappingRules) {
    // Small components snap to zero, so this short vector becomes the zero vector and not (1, 0,
    // 0).
    EXPECT_EQ(normalize({0.0005, 0, 0}).x, 0.0);
    const Vec3d n = normalize({1, 0.0005, 0});
    EXPECT_EQ(n.y, 0.0);
    EXPECT_NEAR(n.x, 1.0, 1e-6);
    MeshVertex a, b, c;
    b.x = 1;
    c.y = 1;
    EXPECT_EQ(facetNormal(a, b, c).z, 1.0);
    // A repeated vertex spans no area and yields a zero normal, not a division by zero.
    EXPECT_EQ(facetNormal(a, a, c).z, 0.0);
    // With no vertices the start values remain, min above max, which is how an empty box can be
    // told.
    const VertexBox box = boundingBox({});
    EXPECT_EQ(box.min.x, 1000000.0f);
    EXPECT_EQ(box.max.z, -1000000.0f);
}
