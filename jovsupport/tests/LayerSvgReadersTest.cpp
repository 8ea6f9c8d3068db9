/*
 * Tests the readers that turn layered SVG files into polygon, facet and segment records. Small
 * hand-written files in a temporary folder settle which elements are kept, skipped or cut short.
 * The text parsers read the exact form the slicer writes straight from its bytes, and other forms
 * go through a pugi tree. The last test slices a real torus, takes the tree's records as the
 * reference, and checks straight reading at several thread counts and the fallback for altered
 * texts.
 */
#include "autopoints/LayerSvgReaders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <omp.h>

#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/WideChar.h"
#include "testing/GermanLocale.h"
#include "testing/MeshFixtures.h"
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
    // Of the first group's six polygons three stay: the exact styles "fill: white" and "fill:
    // black" count, while a missing blank, a capital letter or no style drops the polygon. The
    // empty group still makes a layer and the rect does not, which gives 3 layers.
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
    // The offsets are added before scaling by 10000: 1 + 10 and 0 - 1 give 110000 and -10000.
    EXPECT_EQ(layers.paths[0][0][1], (ClipperLib::IntPoint{110000, -10000}));
    EXPECT_TRUE(layers.paths[0][2].empty());
    EXPECT_TRUE(layers.paths[1].empty());
}

TEST_F(LayerSvgReaders, MeshKeepsTheLastPolygonOfAFacetAndEveryGroup) {
    // Each group is one facet and a later polygon replaces an earlier one, so the nines vanish.
    // Ten numbers make three corners and one leftover. Commas do not separate numbers here, so
    // "1,7" is one piece and reads as 1.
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
    // A segment needs two pairs and a facet number. The first ignores the word after its 4, the
    // second has no facet and is skipped, and the negative facet -2 is kept. The polygon between
    // them is passed over.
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
    // A number is read as far as it goes, so "1abc" counts as 1, but a lone coordinate, a word,
    // nan or an overflow such as 1e999 rejects the whole polygon. Separators alone are rejected
    // too.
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
    // A facet number as large as 99999999999 is refused, while one with a fraction is accepted;
    // leaving it out or writing a word rejects the segment.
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
    // Empty text is a valid facet without corners, in contrast to the polygon text made of
    // separators alone.
    EXPECT_TRUE(ParseFacetPoints("", corners));
    EXPECT_TRUE(corners.empty());
}

TEST_F(LayerSvgReaders, NumbersReadTheSameUnderADecimalCommaLocale) {
    jov::testing::GermanLocale german;
    // Without the locale the test could not show anything, so it is skipped.
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    double v = 0;
    // Leading blanks are skipped and reading stops at the x. The point must remain the decimal
    // sign although the locale uses a comma.
    ASSERT_TRUE(ReadNumber(" 0.125xyz", v));
    EXPECT_EQ(v, 0.125);
}

TEST_F(LayerSvgReaders, UnreadableFilesLeaveTheRecordAndReportFalse) {
    // A file that does not exist, one that is not well-formed and one whose root is not svg fail
    // alike in the three readers.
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

std::string ReadText(const std::string& path) {
    // Binary mode keeps the line ends as stored, since straight reading depends on the exact
    // bytes.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The records as the document tree gives them.
template <typename Record, typename Parse>
Record FromTree(const std::string& text, Parse parse) {
    Record record;
    pugi::xml_document doc;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(doc.load_string(text.c_str()));
    parse(record, doc.child("svg"));
    return record;
}

bool Same(const PolygonLayers& a, const PolygonLayers& b) {
    // Sizes are compared before elements so that the indexes below fit both records. Coordinates
    // must match exactly, without a tolerance.
    if (a.layers.size() != b.layers.size()) return false;
    for (std::size_t i = 0; i < a.layers.size(); ++i) {
        const PolygonLayer &p = a.layers[i], &q = b.layers[i];
        if (p.kinds != q.kinds || p.polygons.size() != q.polygons.size()) return false;
        for (std::size_t j = 0; j < p.polygons.size(); ++j) {
            if (p.polygons[j].size() != q.polygons[j].size()) return false;
            for (std::size_t k = 0; k < p.polygons[j].size(); ++k)
                if (p.polygons[j][k].x != q.polygons[j][k].x ||
                    p.polygons[j][k].y != q.polygons[j][k].y)
                    return false;
        }
    }
    return true;
}

bool Same(const SliceMesh& a, const SliceMesh& b) {
    if (a.facets.size() != b.facets.size()) return false;
    for (std::size_t i = 0; i < a.facets.size(); ++i) {
        if (a.facets[i].size() != b.facets[i].size()) return false;
        for (std::size_t k = 0; k < a.facets[i].size(); ++k)
            if (a.facets[i][k].x != b.facets[i][k].x || a.facets[i][k].y != b.facets[i][k].y ||
                a.facets[i][k].z != b.facets[i][k].z)
                return false;
    }
    return true;
}

bool Same(const SegmentLayers& a, const SegmentLayers& b) {
    if (a.layers.size() != b.layers.size()) return false;
    for (std::size_t i = 0; i < a.layers.size(); ++i) {
        if (a.layers[i].size() != b.layers[i].size()) return false;
        for (std::size_t k = 0; k < a.layers[i].size(); ++k) {
            const SliceSegment &s = a.layers[i][k], &t = b.layers[i][k];
            if (s.x1 != t.x1 || s.y1 != t.y1 || s.x2 != t.x2 || s.y2 != t.y2 || s.facet != t.facet)
                return false;
        }
    }
    return true;
}

// Replaces the first occurrence of what in text.
std::string Edited(std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    // Without this check, an edit that no longer finds its text would pass the slicer's own form
    // on unchanged.
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// Every line end made "\r\n".
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A flat torus (its holes give "fill: black" contours) cut by the real slicer.
class SlicerFiles : public LayerSvgReaders {
  protected:
    // Writes the torus as STL, has the slicer library cut it and keeps the three results as text.
    // The results are read from beside the input under its name, so torus.stl gives
    // torus_polygons.svg, torus_mesh.svg and torus_segments.svg. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override {
        jov::testing::Soup torus = jov::testing::Torus(6.0f, 2.0f, 40, 16);
        torus.Transform(0, 0, 0, 3.0f, -2.0f, 2.5f);
        const std::string stl = folder_.File("torus.stl");
        ASSERT_TRUE(jov::testing::WriteBinaryStl(stl, torus));
        jov::platform::DynamicLibrary slicer;
        ASSERT_TRUE(slicer.Open(jov::platform::ApplicationFolder() /
                                jov::platform::DynamicLibrary::FileName("layerslicer")));
        using Slice = int (*)(const jov_wchar*, double);
        const auto slice = slicer.Function<Slice>("fnLayerslicer");
        ASSERT_TRUE(slice);
        ASSERT_EQ(slice(Wide(stl).c_str(), 0.1), 0);
        polygons_ = ReadText(folder_.File("torus_polygons.svg"));
        mesh_ = ReadText(folder_.File("torus_mesh.svg"));
        segments_ = ReadText(folder_.File("torus_segments.svg"));
    }
    std::string polygons_, mesh_, segments_;
};

// The slicer's files read straight from their bytes give the tree's records,
// at any thread count; a file in any other form is left to the tree, which
// reads it as it always did.
TEST_F(SlicerFiles, ReadStraightAsTheTreeReadsThemAndOtherFormsFallBack) {
    const PolygonLayers polygonTree = FromTree<PolygonLayers>(
        polygons_, [](PolygonLayers& r, const pugi::xml_node& n) { ParsePolygonsSvg(r, n); });
    const SliceMesh meshTree = FromTree<SliceMesh>(
        mesh_, [](SliceMesh& r, const pugi::xml_node& n) { ParseMeshSvg(r, n); });
    const SegmentLayers segmentTree = FromTree<SegmentLayers>(
        segments_, [](SegmentLayers& r, const pugi::xml_node& n) { ParseSegmentsSvg(r, n); });
    // Checks on the input: enough layers, at least one hole contour, and 40 x 16 quads of two
    // triangles each, 1280 facets.
    ASSERT_GT(polygonTree.layers.size(), 40u);
    ASSERT_NE(polygons_.find("fill: black"), std::string::npos);
    ASSERT_EQ(meshTree.facets.size(), 40u * 16u * 2u);

    const int previous = omp_get_max_threads();
    for (const int threads : {1, 3, 8}) {
        omp_set_num_threads(threads);
        // Fresh records for each thread count, so that entries from an earlier round cannot hide a
        // missing one.
        PolygonLayers polygons;
        SliceMesh mesh;
        SegmentLayers segments;
        EXPECT_TRUE(ParsePolygonsText(polygons_, polygons));
        EXPECT_TRUE(ParseMeshText(mesh_, mesh));
        EXPECT_TRUE(ParseSegmentsText(segments_, segments));
        EXPECT_TRUE(Same(polygons, polygonTree)) << threads;
        EXPECT_TRUE(Same(mesh, meshTree)) << threads;
        EXPECT_TRUE(Same(segments, segmentTree)) << threads;
    }
    omp_set_num_threads(previous);

    // Forms the tree reads, straight reading refuses. Those marked same mean
    // the same records as the slicer's own text.
    const std::string firstPoint = polygons_.substr(polygons_.find("points=\"") + 8, 1);
    // The flag same tells whether the altered text still means the slicer's records. Swapping the
    // attributes gives a white polygon the style x, which drops it, and the additional group adds
    // an empty layer, so those two differ.
    struct Case {
        const char* what;
        std::string text;
        bool same;
    } cases[] = {
        {"CR LF line ends", WithCrLf(polygons_), true},
        {"an entity", Edited(polygons_, "points=\"" + firstPoint, "points=\"&#x20;" + firstPoint),
         true},
        {"a tab in the points", Edited(polygons_, "points=\"", "points=\"\t"), true},
        {"a comment", Edited(polygons_, "<g", "<!-- <g/> --><g"), true},
        {"another head", Edited(polygons_, " encoding=\"UTF-8\"", ""), true},
        {"no tail line end", polygons_.substr(0, polygons_.size() - 1), true},
        {"attributes swapped",
         Edited(polygons_, "style=\"fill: white\" points=\"",
                "points=\"0,0 1,0 1,1\" style=\"x\" q=\""),
         false},
        {"an extra group", Edited(polygons_, "</svg>", "<g/></svg>"), false},
    };
    for (const Case& c : cases) {
        PolygonLayers straight;
        // Straight reading refuses the text as a whole and leaves the record empty, with no layers
        // from the part before the odd spot.
        EXPECT_FALSE(ParsePolygonsText(c.text, straight)) << c.what;
        EXPECT_TRUE(straight.layers.empty()) << c.what;
        PolygonLayers read;
        // The file reader has to accept the same text and give the tree's records for it.
        ASSERT_TRUE(ReadPolygonsSvg(read, Wide(folder_.Write("case_polygons.svg", c.text))));
        EXPECT_TRUE(Same(
            read,
            FromTree<PolygonLayers>(
                c.text, [](PolygonLayers& r, const pugi::xml_node& n) { ParsePolygonsSvg(r, n); })))
            << c.what;
        EXPECT_EQ(Same(read, polygonTree), c.same) << c.what;
    }
    SliceMesh mesh;
    // One more blank is enough for a refusal, here before the closing slash and below after the
    // element name.
    EXPECT_FALSE(ParseMeshText(Edited(mesh_, "\"/></g>", "\" /></g>"), mesh));
    SegmentLayers segments;
    EXPECT_FALSE(ParseSegmentsText(Edited(segments_, "<segment ", "<segment  "), segments));
    EXPECT_TRUE(mesh.facets.empty());
    EXPECT_TRUE(segments.layers.empty());
}

}  // namespace
}  // namespace JovSupport
