#include "autopoints/LayerSvgReaders.h"

#include <gtest/gtest.h>

#include "platform/WideChar.h"
#include "testing/GermanLocale.h"
#include "testing/TempFolder.h"

namespace JovSupport {
namespace {

std::u16string Wide(const std::string& path) {
    return jov::Utf8ToUtf16(path);
}

std::string Svg(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

class LayerSvgReaders : public ::testing::Test {
  protected:
    jov::testing::TempFolder folder_{"svgreaders"};
};

TEST_F(LayerSvgReaders, PolygonsKeepOnlyExactStylesAndEveryLayer) {
    const std::string path = folder_.Write(
        "p_polygons.svg",
        Svg("<g><polygon style=\"fill: white\" points=\" 0,0  1,0 1,1 \"/>"
            "<polygon style=\"fill: black\" points=\"0.25,0.25 0.5,0.25 0.5,0.5\"/>"
            "<polygon style=\"fill:white\" points=\"0,0 1,0 1,1\"/>"
            "<polygon style=\"Fill: white\" points=\"0,0 1,0 1,1\"/>"
            "<polygon points=\"0,0 1,0 1,1\"/><text>x</text>"
            "<polygon style=\"fill: white\"/></g>"
            "<g/><rect/><g><polygon style=\"fill: white\" points=\"2,2 3,2 3,3\"/></g>"));
    PolygonLayers layers;
    ASSERT_TRUE(ReadPolygonsSvg(layers, Wide(path)));
    ASSERT_EQ(layers.layers.size(), 3u);
    const PolygonLayer& first = layers.layers[0];
    ASSERT_EQ(first.kinds, (std::vector<std::string>{"W", "B", "W"}));
    ASSERT_EQ(first.polygons[0].size(), 3u);
    EXPECT_EQ(first.polygons[0][1].x, 1.0);
    EXPECT_EQ(first.polygons[1][0].y, 0.25);
    EXPECT_TRUE(first.polygons[2].empty());  // no points text: kept without vertex
    EXPECT_TRUE(layers.layers[1].polygons.empty());

    layers.BuildPaths(10.0, -1.0);
    ASSERT_EQ(layers.paths.size(), 3u);
    ASSERT_EQ(layers.paths[0].size(), 3u);
    EXPECT_EQ(layers.paths[0][0][1], (ClipperLib::IntPoint{110000, -10000}));
    EXPECT_TRUE(layers.paths[0][2].empty());
    EXPECT_TRUE(layers.paths[1].empty());
}

TEST_F(LayerSvgReaders, MeshKeepsTheLastPolygonOfAFacetAndEveryGroup) {
    const std::string path =
        folder_.Write("p_mesh.svg", Svg("<g><polygon points=\"9 9 9 9 9 9 9 9 9\"/>"
                                        "<polygon points=\"0 0 1 1 0 1 0 1 1 5\"/></g>"
                                        "<g/><g><polygon points=\"0 0 0 1,7 0 0 0 1 0\"/></g>"));
    SliceMesh mesh;
    ASSERT_TRUE(ReadMeshSvg(mesh, Wide(path)));
    ASSERT_EQ(mesh.facets.size(), 3u);
    ASSERT_EQ(mesh.facets[0].size(), 3u);  // the incomplete last group is dropped
    EXPECT_EQ(mesh.facets[0][1].x, 1.0);
    EXPECT_EQ(mesh.facets[0][2].z, 1.0);
    EXPECT_TRUE(mesh.facets[1].empty());
    EXPECT_EQ(mesh.facets[2][1].x, 1.0);  // first piece of "1,7"
}

TEST_F(LayerSvgReaders, SegmentsReadTwoEndPointsAndAFacet) {
    const std::string path = folder_.Write(
        "p_segments.svg",
        Svg("<g><segment points=\"0,0 1,0 4 extra\"/><segment points=\"1,0 1,1\"/>"
            "<polygon points=\"0,0 1,0 1\"/><segment points=\"1,1 0,0 -2\"/></g><g/>"));
    SegmentLayers segments;
    ASSERT_TRUE(ReadSegmentsSvg(segments, Wide(path)));
    ASSERT_EQ(segments.layers.size(), 2u);
    ASSERT_EQ(segments.layers[0].size(), 2u);
    EXPECT_EQ(segments.layers[0][0].x2, 1.0);
    EXPECT_EQ(segments.layers[0][0].facet, 4);
    EXPECT_EQ(segments.layers[0][1].facet, -2);
    EXPECT_TRUE(segments.layers[1].empty());
}

TEST_F(LayerSvgReaders, BadTokensSkipTheirItemOnly) {
    struct Case {
        const char* points;
        bool kept;
    } polygonCases[] = {
        {"0,0 1,0 1,1", true},    {"0,0 1 1,1", false},       {"0,0 x,0 1,1", false},
        {"0,0 1,0 1,nan", false}, {"0,0 1e999,0 1,1", false}, {"0,0 1abc,0 1,1", true},
        {"0,0 +1,0 1,1", true},   {",,, ,", false},
    };
    for (const Case& c : polygonCases) {
        std::vector<Point2d> points;
        EXPECT_EQ(ParsePolygonPoints(c.points, points), c.kept) << c.points;
    }
    struct SegmentCase {
        const char* points;
        bool kept;
    } segmentCases[] = {
        {"0,0 1,0 3", true},
        {"0,0 1,0", false},
        {"0,0 1 3", false},
        {"0,0 1,0 x", false},
        {"0,0 1,0 99999999999", false},
        {"0,0 1,0 3.9", true},
        {"0,0 inf,0 3", false},
    };
    for (const SegmentCase& c : segmentCases) {
        SliceSegment s;
        EXPECT_EQ(ParseSegmentPoints(c.points, s), c.kept) << c.points;
    }
    std::vector<Point3d> corners;
    EXPECT_FALSE(ParseFacetPoints("0 0 0 1 q 0 0 1 0", corners));
    EXPECT_TRUE(ParseFacetPoints("", corners));
    EXPECT_TRUE(corners.empty());
}

TEST_F(LayerSvgReaders, NumbersReadTheSameUnderADecimalCommaLocale) {
    jov::testing::GermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    double v = 0;
    ASSERT_TRUE(ReadNumber(" 0.125xyz", v));
    EXPECT_EQ(v, 0.125);
}

TEST_F(LayerSvgReaders, UnreadableFilesLeaveTheRecordAndReportFalse) {
    const std::string cases[] = {
        folder_.File("missing.svg"),
        folder_.Write("broken.svg", "<svg><g><polygon"),
        folder_.Write("other.svg", "<html><g/></html>"),
    };
    for (const std::string& path : cases) {
        PolygonLayers layers;
        SliceMesh mesh;
        SegmentLayers segments;
        EXPECT_FALSE(ReadPolygonsSvg(layers, Wide(path))) << path;
        EXPECT_FALSE(ReadMeshSvg(mesh, Wide(path))) << path;
        EXPECT_FALSE(ReadSegmentsSvg(segments, Wide(path))) << path;
        EXPECT_TRUE(layers.layers.empty());
        EXPECT_TRUE(mesh.facets.empty());
        EXPECT_TRUE(segments.layers.empty());
    }
}

}  // namespace
}  // namespace JovSupport
