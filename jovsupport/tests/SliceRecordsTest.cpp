/*
 * Checks the records derived from sliced data: facet normals with heights for downward facets, the
 * facet chosen for each edge of a layer, and integer paths made from polygon coordinates. In each
 * case the raw lists are filled first, one build call derives the records, and lookups follow. Bad
 * input keeps its place in the lists, so indexes still match.
 */
#include "autopoints/SliceRecords.h"

#include <gtest/gtest.h>

#include <cmath>

namespace JovSupport {
namespace {

// A flat facet at height z facing down (clockwise seen from above).
std::vector<Point3d> DownFacet(double z) {
    return {{0, 0, z}, {0, 1, z}, {1, 0, z}};
}

TEST(SliceMesh, NormalsAndHeightsOfFlatDownwardFacets) {
    // Recorded heights are middles of layers 0.1 thick: 0.12 lies between 0.1 and 0.2 and gives
    // 0.15. For 0.7 the result is 0.65, because 0.7 / 0.1 comes out just under 7 in doubles.
    // Facets below 0.1 get no height.
    struct Case {
        double z;
        bool recorded;
        double height;
    } cases[] = {{0.04, false, 0},   {0.0999, false, 0}, {0.1, true, 0.15},
                 {0.12, true, 0.15}, {0.7, true, 0.65},  {1.0, true, 1.05}};
    SliceMesh mesh;
    for (const Case& c : cases) mesh.facets.push_back(DownFacet(c.z));
    mesh.facets.push_back({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});  // facing up
    mesh.facets.push_back({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});  // degenerate
    mesh.facets.push_back({{0, 0, 0}, {1, 1, 1}});             // two corners
    mesh.ComputeNormals();
    ASSERT_EQ(mesh.normals.size(), mesh.facets.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(mesh.normals[i].z, -1.0);
        const auto found = mesh.downFacingHeights.find(static_cast<int>(i));
        ASSERT_EQ(found != mesh.downFacingHeights.end(), cases[i].recorded) << cases[i].z;
        if (cases[i].recorded) {
            EXPECT_EQ(found->second, cases[i].height) << cases[i].z;
        }
    }
    EXPECT_EQ(mesh.normals[6].z, 1.0);
    // Facets without a usable plane get a zero normal, not a gap, so normals and facets share
    // their indexes.
    for (int i : {7, 8}) {
        EXPECT_EQ(mesh.normals[i].x, 0.0);
        EXPECT_EQ(mesh.normals[i].z, 0.0);
    }
    EXPECT_EQ(mesh.downFacingHeights.size(), 4u);
    // An index outside the list gives NaN, which sets it apart from the zero normal of a
    // degenerate facet.
    EXPECT_TRUE(std::isnan(mesh.NormalOf(9).z));
    EXPECT_TRUE(std::isnan(mesh.NormalOf(-1).z));
}

TEST(SegmentLayers, EdgesMapToTheFacetOfLowestNormalZInBothDirections) {
    const std::vector<Point3d> normals = {{0, 0, 0}, {0, -0.5, -0.5}, {1, 0, 0}, {0, 1, 0}};
    SegmentLayers segments;
    segments.layers = {{
        {0, 0, 1, 0, 2},  // vertical facet first
        {1, 0, 0, 0, 1},  // same edge reversed, lower normal z: wins
        {1, 0, 1, 1, 2},
        {1, 1, 1, 0, 3},  // same z as facet 2: the first stays
        {5, 5, 5, 5, 2},  // zero length
        {2, 2, 3, 3, 4},  // facet outside the list
        {3, 3, 4, 4, -1},
    }};
    segments.BuildEdgeFacets(normals);
    ASSERT_EQ(segments.MappedLayers(), 1u);
    // Two distinct edges, each stored in both directions. The zero-length segment and the facets 4
    // and -1, outside the four normals, add nothing.
    EXPECT_EQ(segments.EdgeFacets(0).size(), 4u);
    EXPECT_EQ(segments.EdgeFacet(0, {0, 0, 1, 0}), 1);
    EXPECT_EQ(segments.EdgeFacet(0, {1, 0, 0, 0}), 1);
    EXPECT_EQ(segments.EdgeFacet(0, {1, 1, 1, 0}), 2);
    EXPECT_EQ(segments.EdgeFacet(0, {1, 0, 1, 1}), 2);
    // An edge without an entry and a layer that was not mapped both give 0, the same value as
    // facet 0.
    EXPECT_EQ(segments.EdgeFacet(0, {2, 2, 3, 3}), 0);
    EXPECT_EQ(segments.EdgeFacet(3, {0, 0, 1, 0}), 0);
}

TEST(PolygonLayers, CoordinatesNoClipperUnitCanHoldGiveAnEmptyPath) {
    PolygonLayers layers;
    // One huge coordinate empties its whole path, while the second path keeps index 1. At 10000
    // units to one, its first point becomes -0.5 and 1.9, which truncate to 0 and 1.
    layers.layers.push_back(
        {{{{0, 0}, {1e13, 0}, {1, 1}}, {{-0.00005, 0.00019}, {1, 0}}}, {"W", "W"}});
    layers.BuildPaths(0, 0);
    ASSERT_EQ(layers.paths[0].size(), 2u);
    EXPECT_TRUE(layers.paths[0][0].empty());
    // Truncation toward zero on both sides.
    EXPECT_EQ(layers.paths[0][1][0], (ClipperLib::IntPoint{0, 1}));
    PolygonLayers unset;
    unset.layers.push_back({{{{0, 0}, {1, 0}, {1, 1}}}, {"W"}});
    // The largest finite double as both offsets pushes even small coordinates out of range.
    unset.BuildPaths(1.7976931348623157e308, 1.7976931348623157e308);
    EXPECT_TRUE(unset.paths[0][0].empty());
}

}  // namespace
}  // namespace JovSupport
