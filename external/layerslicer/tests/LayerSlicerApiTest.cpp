// The exported call, through its public header and dlopen only.
#include "layerslicer/LayerSlicer.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>

#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {

using SliceFunction = int (*)(const jov_wchar*, double);

// Builds a binary STL image: 80 header bytes, a 4-byte count and 50 bytes a facet, so a box of 12
// triangles takes 84 + 600 = 684 bytes. The count is copied in the host's byte order, so the image
// is valid on a little-endian host.
std::string StlBytes(const jov::testing::Soup& soup) {
    std::string bytes(80, ' ');
    const std::uint32_t count = static_cast<std::uint32_t>(soup.TriangleCount());
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (std::size_t t = 0; t < soup.TriangleCount(); ++t) {
        std::string facet(50, '\0');
        // The nine corner floats (36 bytes) follow the 12 bytes of the normal, which stays zero
        // like the two bytes that end the facet. Triangle t starts at float 9 * t of the soup.
        std::memcpy(&facet[12], &soup.corners[9 * t], 36);
        bytes += facet;
    }
    return bytes;
}

// Splits at runs of white space, so a blank text gives no pieces and a point written as "x,y"
// stays one piece.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string piece; in >> piece;) out.push_back(piece);
    return out;
}

// gtest builds a new fixture for each test, so each one opens the library itself and works in a
// folder of its own.
class LayerSlicerApi : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT ends SetUp, and gtest then skips the test body, so the tests can call
        // slice_ without checking it again.
        ASSERT_TRUE(library_.Open(jov::platform::ApplicationFolder() /
                                  jov::platform::DynamicLibrary::FileName("layerslicer")))
            << library_.Error();
        slice_ = library_.Function<SliceFunction>("fnLayerslicer");
        ASSERT_NE(slice_, nullptr);
    }
    int Slice(const std::string& path, double thickness = 0.1) {
        // The UTF-16 text needs a variable of its own so that the pointer passed on stays valid
        // during the call.
        const std::u16string wide = jov::Utf8ToUtf16(path);
        return slice_(wide.c_str(), thickness);
    }
    // Tells whether at least one of the three outputs exists for the stem. A folder with such a
    // name counts as well, because existence is the whole test.
    bool AnyLayerFile(const std::string& stem) {
        for (const char* suffix : {"_polygons.svg", "_mesh.svg", "_segments.svg"})
            if (std::filesystem::exists(stem + suffix)) return true;
        return false;
    }
    jov::platform::DynamicLibrary library_;
    // Points into the loaded library, so it may be called only while library_ is open.
    SliceFunction slice_ = nullptr;
    jov::testing::TempFolder folder_{"layerslicer"};
};

TEST_F(LayerSlicerApi, WritesThreeFilesWhosePolygonEdgesAllAppearAsSegments) {
    jov::testing::Soup torus = jov::testing::Torus(10, 3, 32, 16);
    torus.Transform(0, 0, 0, 20, 20, 3.32f);
    // The name holds two dots on purpose: the outputs must be named after "model.v1", with just
    // the last extension taken off, not after "model".
    const std::string stl = folder_.Write("model.v1.stl", StlBytes(torus));
    ASSERT_EQ(Slice(stl), kLayerSlicerOk);
    const std::string stem = folder_.File("model.v1");

    pugi::xml_document polygons, mesh, segments;
    ASSERT_TRUE(polygons.load_file((stem + "_polygons.svg").c_str()));
    ASSERT_TRUE(mesh.load_file((stem + "_mesh.svg").c_str()));
    ASSERT_TRUE(segments.load_file((stem + "_segments.svg").c_str()));

    // 6.32 mm tall: 64 layers, the lowest three below the lifted torus.
    const auto polygonLayers = polygons.child("svg").children("g");
    const auto segmentLayers = segments.child("svg").children("g");
    // Equal layer counts in both files are a precondition of the loop below, which moves the two
    // iterators together and tests the end of one of them.
    ASSERT_EQ(std::distance(polygonLayers.begin(), polygonLayers.end()), 64);
    ASSERT_EQ(std::distance(segmentLayers.begin(), segmentLayers.end()), 64);
    const auto facets = mesh.child("svg").children("g");
    ASSERT_EQ(std::distance(facets.begin(), facets.end()),
              static_cast<long>(torus.TriangleCount()));
    const std::vector<std::string> corners =
        Split(mesh.child("svg").child("g").child("polygon").attribute("points").value());
    // Three corners of three coordinates each, all separated by white space. The first must read
    // back as the very same float, so the file has to carry enough digits.
    ASSERT_EQ(corners.size(), 9u);
    EXPECT_EQ(std::stof(corners[0]), torus.corners[0]);

    auto s = segmentLayers.begin();
    int layer = 0, holes = 0;
    for (auto p = polygonLayers.begin(); p != polygonLayers.end(); ++p, ++s, ++layer) {
        // The edges of a layer as "start end" texts, exactly as the file spells them. Comparing
        // text avoids a tolerance and keeps the direction, so an edge written backwards would not
        // match.
        std::set<std::string> edges;
        for (pugi::xml_node seg : s->children("segment")) {
            const std::vector<std::string> t = Split(seg.attribute("points").value());
            ASSERT_EQ(t.size(), 3u);
            // The third piece of a segment is the number of the facet it was cut from, counted
            // from zero in the order of the STL file.
            const int facet = std::stoi(t[2]);
            EXPECT_GE(facet, 0);
            EXPECT_LT(facet, static_cast<int>(torus.TriangleCount()));
            edges.insert(t[0] + " " + t[1]);
        }
        std::size_t edgeCount = 0;
        for (pugi::xml_node poly : p->children("polygon")) {
            const std::string style = poly.attribute("style").value();
            ASSERT_TRUE(style == "fill: white" || style == "fill: black") << style;
            // Black polygons are the holes and white ones the solid parts; the comparison adds 1
            // for each hole.
            holes += style == "fill: black";
            const std::vector<std::string> v = Split(poly.attribute("points").value());
            ASSERT_GE(v.size(), 3u);
            // The modulo joins the last point to the first: with 4 points, i = 3 looks up the edge
            // from point 3 to point 0.
            for (std::size_t i = 0; i < v.size(); ++i) {
                EXPECT_TRUE(edges.count(v[i] + " " + v[(i + 1) % v.size()]))
                    << "layer " << layer << " edge " << i;
            }
            edgeCount += v.size();
        }
        // The loop above showed that the polygon edges are among the segments. Equal numbers cover
        // the other direction: a segment that belongs to no polygon would make the set larger.
        EXPECT_EQ(edgeCount, edges.size()) << "layer " << layer;
        // The top layer is cut at 6.35 mm, above the model.
        EXPECT_EQ(p->first_child().empty(), layer < 3 || layer == 63) << "layer " << layer;
    }
    // A torus cut across its axis has an inner outline, so a run without any hole would mean that
    // the inner contours were lost or marked as solid.
    EXPECT_GT(holes, 0);
}

TEST_F(LayerSlicerApi, BadInputLeavesNoLayerFiles) {
    jov::testing::Soup box = jov::testing::Box(0, 0, 0, 1, 1, 1);
    const std::string good = folder_.Write("good.stl", StlBytes(box));
    // Keeps the header, the count and 11 of the 12 facets, 634 of 684 bytes, so that the count
    // promises one facet more than the file holds.
    const std::string truncated = folder_.Write("cut.stl", StlBytes(box).substr(0, 84 + 50 * 11));
    struct Case {
        const char* name;
        std::string path;
        double thickness;
        int expected;
    } cases[] = {
        {"truncated", truncated, 0.1, kLayerSlicerBadStl},
        {"missing", folder_.File("none.stl"), 0.1, kLayerSlicerBadStl},
        {"zero thickness", good, 0.0, kLayerSlicerBadArgument},
        {"NaN thickness", good, std::nan(""), kLayerSlicerBadArgument},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Slice(c.path, c.thickness), c.expected) << c.name;
        // Cuts at the last dot, the same rule the library follows for its output names. For the
        // missing file this checks that no output appears although there was no input.
        const std::string stem = c.path.substr(0, c.path.rfind('.'));
        EXPECT_FALSE(AnyLayerFile(stem)) << c.name;
    }
    // Without a path there is no stem to look for, so this case stands outside the table and
    // checks the result alone.
    EXPECT_EQ(slice_(nullptr, 0.1), kLayerSlicerBadArgument);
}

TEST_F(LayerSlicerApi, AFailedWriteIsReportedAndLeavesNoLayerFile) {
    const std::string stl = folder_.Write("m.stl", StlBytes(jov::testing::Box(0, 0, 0, 1, 1, 1)));
    // A folder in the place of the mesh file makes its write fail after the
    // polygons file was written.
    std::filesystem::create_directory(folder_.File("m_mesh.svg"));
    EXPECT_EQ(Slice(stl), kLayerSlicerWriteFailed);
    // The two files are checked one by one because AnyLayerFile would find the folder m_mesh.svg
    // that the test itself made.
    EXPECT_FALSE(std::filesystem::exists(folder_.File("m_polygons.svg")));
    EXPECT_FALSE(std::filesystem::exists(folder_.File("m_segments.svg")));
}

// The library links the debug sink statically: its lock and capture must
// go with the library when it is unloaded after it logged an error.
TEST(LayerSlicerUnload, LeavesNothingBehindAfterALoggedError) {
    jov::testing::TempFolder folder("layerslicer-unload");
    const std::u16string missing = jov::Utf8ToUtf16(folder.File("none.stl"));
    // One load, one failing call and one unload, since the library object goes out of scope at the
    // end. A failed ASSERT inside leaves just the lambda, not the test.
    const auto cycle = [&] {
        jov::platform::DynamicLibrary library;
        ASSERT_TRUE(library.Open(jov::platform::ApplicationFolder() /
                                 jov::platform::DynamicLibrary::FileName("layerslicer")));
        const auto slice = library.Function<SliceFunction>("fnLayerslicer");
        ASSERT_NE(slice, nullptr);
        EXPECT_EQ(slice(missing.c_str(), 0.1), kLayerSlicerBadStl);
    };
    // The first cycles let allocations that happen once, in the loader or the C library, settle
    // before the heap is measured.
    for (int i = 0; i < 20; ++i) cycle();
    const std::size_t before = mallinfo2().uordblks;
    constexpr int kCycles = 200;
    for (int i = 0; i < kCycles; ++i) cycle();
    const std::size_t after = mallinfo2().uordblks;
    // A lock and a callable left on the heap per unload would be about
    // 100 bytes a cycle.
    EXPECT_LT(static_cast<long>(after) - static_cast<long>(before), 20L * kCycles);
}

}  // namespace

namespace {
// Records the reports and sets the cancel byte once stopAt is reached.
struct ProgressLog {
    std::vector<float> percents;
    // Lies above 100 percent, so a log left at its default does not cancel.
    float stopAt = 1000.0f;
    static void Report(void* context, float percent, char* cancel) {
        auto* log = static_cast<ProgressLog*>(context);
        // The report is stored before the cancel test, so the last entry of a cancelled run is the
        // one that set the byte, unless the library went on reporting.
        log->percents.push_back(percent);
        if (percent >= log->stopAt) *cancel = 1;
    }
};
}  // namespace

// The call with progress reports rising percents up to 100 and writes what
// the plain call writes; a cancel at any stage (after reading, while
// cutting, while writing) ends it there with no layer file left behind.
TEST_F(LayerSlicerApi, ProgressRisesToTheEndAndACancelLeavesNoLayerFile) {
    using ProgressFunction = int (*)(const jov_wchar*, double, LayerSlicerProgress, void*);
    const auto sliceWithProgress = library_.Function<ProgressFunction>("fnLayerslicerProgress");
    ASSERT_NE(sliceWithProgress, nullptr);
    jov::testing::Soup torus = jov::testing::Torus(10, 3, 32, 16);
    torus.Transform(0, 0, 0, 20, 20, 3.32f);
    const std::string stl = folder_.Write("model.stl", StlBytes(torus));
    const std::u16string wide = jov::Utf8ToUtf16(stl);
    const std::string stem = folder_.File("model");

    ProgressLog whole;
    ASSERT_EQ(sliceWithProgress(wide.c_str(), 0.1, &ProgressLog::Report, &whole), kLayerSlicerOk);
    ASSERT_GT(whole.percents.size(), 64u) << "a report per layer";
    EXPECT_TRUE(std::is_sorted(whole.percents.begin(), whole.percents.end()));
    EXPECT_FLOAT_EQ(whole.percents.back(), 100.0f);
    EXPECT_TRUE(AnyLayerFile(stem));
    // The callback is optional: with null in place of both function and context the call must
    // still slice to the end.
    ASSERT_EQ(sliceWithProgress(wide.c_str(), 0.1, nullptr, nullptr), kLayerSlicerOk);

    for (float stopAt : {5.0f, 20.0f, 60.0f, 99.0f}) {
        SCOPED_TRACE(stopAt);
        // The outputs of the uncancelled runs above would otherwise still be there, and the check
        // for leftovers would fail whatever the cancelled call did.
        for (const char* suffix : {"_polygons.svg", "_mesh.svg", "_segments.svg"})
            std::filesystem::remove(stem + suffix);
        ProgressLog log;
        log.stopAt = stopAt;
        EXPECT_EQ(sliceWithProgress(wide.c_str(), 0.1, &ProgressLog::Report, &log),
                  kLayerSlicerCancelled);
        // With stopAt 20 the last report must lie below 22. Reports may step past the limit by a
        // little, but a call that ran on after the cancel would log far higher values.
        EXPECT_LT(log.percents.back(), stopAt + 2.0f) << "no report after the cancel";
        EXPECT_FALSE(AnyLayerFile(stem));
    }
}

namespace {

using MemoryFunction = int (*)(const float*, uint64_t, double, LayerSlicerProgress, void*,
                               LayerSlicerLayers**);
using FreeFunction = void (*)(LayerSlicerLayers*);

// "x,y" as the files write it, read back.
std::pair<double, double> Pair(const std::string& token) {
    // The text must hold a comma with a number on both sides; std::stod throws on a half that
    // holds no number, which fails the test.
    const std::size_t comma = token.find(',');
    return {std::stod(token.substr(0, comma)), std::stod(token.substr(comma + 1))};
}

}  // namespace

// The layers in memory are exactly those of the three files: the same
// contours with the same numbers, the same segments and facets.
TEST_F(LayerSlicerApi, MemoryLayersAreTheFilesLayers) {
    const auto sliceInMemory = library_.Function<MemoryFunction>("fnLayerslicerMemory");
    const auto freeLayers = library_.Function<FreeFunction>("fnLayerslicerFreeLayers");
    ASSERT_NE(sliceInMemory, nullptr);
    ASSERT_NE(freeLayers, nullptr);
    jov::testing::Soup model = jov::testing::Torus(10, 3, 32, 16);
    model.Transform(0, 0, 0, 20, 20, 3.32f);
    // The box makes both minima: the torus has an outer radius of 13 around (20, 20) and so begins
    // at 7, while the box begins at x = -3.1 and y = 2.2.
    model.Append(jov::testing::Box(-3.1f, 2.2f, 0, 5.3f, 4.7f, 1.9f));
    const std::string stl = folder_.Write("model.stl", StlBytes(model));
    ASSERT_EQ(Slice(stl), kLayerSlicerOk);
    const std::string stem = folder_.File("model");
    pugi::xml_document polygons, mesh, segments;
    ASSERT_TRUE(polygons.load_file((stem + "_polygons.svg").c_str()));
    ASSERT_TRUE(mesh.load_file((stem + "_mesh.svg").c_str()));
    ASSERT_TRUE(segments.load_file((stem + "_segments.svg").c_str()));

    LayerSlicerLayers* layers = nullptr;
    ASSERT_EQ(
        sliceInMemory(model.corners.data(), model.TriangleCount(), 0.1, nullptr, nullptr, &layers),
        kLayerSlicerOk);
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->minX, -3.1f);
    EXPECT_EQ(layers->minY, 2.2f);

    // Polygons and segments, layer by layer.
    const auto polygonLayers = polygons.child("svg").children("g");
    ASSERT_EQ(static_cast<uint64_t>(std::distance(polygonLayers.begin(), polygonLayers.end())),
              layers->layerCount);
    auto segmentLayer = segments.child("svg").children("g").begin();
    // contour and edges run on over all layers, because the arrays in memory are flat:
    // layerContours gives the first contour of a layer and contourPoints the first point of a
    // contour.
    uint64_t layer = 0, contour = 0, edges = 0;
    for (pugi::xml_node g : polygonLayers) {
        SCOPED_TRACE(layer);
        ASSERT_EQ(layers->layerContours[layer], contour);
        auto segment = segmentLayer->children("segment").begin();
        for (pugi::xml_node polygon : g.children("polygon")) {
            EXPECT_EQ(layers->contourSolid[contour],
                      std::string(polygon.attribute("style").value()) == "fill: white");
            const std::vector<std::string> points = Split(polygon.attribute("points").value());
            // The start of the next contour ends this one, so the difference is the number of
            // points. The last contour needs one extra entry at the end of the array for this.
            const uint64_t first = layers->contourPoints[contour];
            ASSERT_EQ(layers->contourPoints[contour + 1] - first, points.size());
            for (std::size_t k = 0; k < points.size(); ++k, ++segment) {
                const auto [x, y] = Pair(points[k]);
                // Coordinates are stored as x, y pairs, so point n sits at 2 * n and 2 * n + 1.
                // They are compared exactly, as the numbers in the file must read back as the same
                // doubles.
                EXPECT_EQ(layers->points[2 * (first + k)], x);
                EXPECT_EQ(layers->points[2 * (first + k) + 1], y);
                const std::vector<std::string> t = Split(segment->attribute("points").value());
                // Segments come in the order of the contour points: segment k of a contour starts
                // at its point k, and edgeFacets uses the index of that same start point.
                EXPECT_EQ(t[0], points[k]);
                EXPECT_EQ(layers->edgeFacets[first + k], std::stoi(t[2]));
                ++edges;
            }
            ++contour;
        }
        // Each segment of the layer must have been used up by its contours.
        EXPECT_EQ(segment, segmentLayer->children("segment").end());
        ++segmentLayer;
        ++layer;
    }
    // After the loop, layer equals layerCount, so this reads the closing entry, which must be the
    // total number of contours.
    EXPECT_EQ(layers->layerContours[layer], contour);
    EXPECT_EQ(layers->contourCount, contour);
    EXPECT_EQ(layers->contourPoints[contour], edges);
    EXPECT_GT(edges, 1000u);

    // The mesh: the given corners, facet by facet.
    ASSERT_EQ(layers->facetCount, model.TriangleCount());
    std::size_t f = 0;
    for (pugi::xml_node g : mesh.child("svg").children("g")) {
        const std::vector<std::string> corners =
            Split(g.child("polygon").attribute("points").value());
        ASSERT_EQ(corners.size(), 9u);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(layers->corners[9 * f + k], std::stof(corners[k]));
        ++f;
    }
    // The comparison by bytes is stricter than the one by value above: it also tells 0 from -0.
    EXPECT_EQ(std::memcmp(layers->corners, model.corners.data(), model.corners.size() * 4), 0);
    freeLayers(layers);
    // Freeing null must be accepted and do nothing harmful.
    freeLayers(nullptr);
}

TEST_F(LayerSlicerApi, MemoryBadArgumentsCancelAndNoFacets) {
    const auto sliceInMemory = library_.Function<MemoryFunction>("fnLayerslicerMemory");
    const auto freeLayers = library_.Function<FreeFunction>("fnLayerslicerFreeLayers");
    ASSERT_NE(sliceInMemory, nullptr);
    const jov::testing::Soup box = jov::testing::Box(0, 0, 0, 1, 1, 1);
    const float* corners = box.corners.data();
    struct Case {
        const char* name;
        const float* corners;
        uint64_t count;
        double thickness;
        int expected;
    } cases[] = {
        {"null corners", nullptr, 12, 0.1, kLayerSlicerBadArgument},
        {"zero thickness", corners, 12, 0.0, kLayerSlicerBadArgument},
        {"NaN thickness", corners, 12, std::nan(""), kLayerSlicerBadArgument},
        {"too many facets", corners, uint64_t{1} << 31, 0.1, kLayerSlicerBadArgument},
        {"too many layers", corners, 12, 1e-7, kLayerSlicerTooManyLayers},
    };
    for (const Case& c : cases) {
        LayerSlicerLayers dummy{};
        // The pointer starts out non-null so that the null check after the call proves that a
        // failing call clears it.
        LayerSlicerLayers* layers = &dummy;
        EXPECT_EQ(sliceInMemory(c.corners, c.count, c.thickness, nullptr, nullptr, &layers),
                  c.expected)
            << c.name;
        EXPECT_EQ(layers, nullptr) << c.name;
    }
    // With no place to hand the layers out, the call must report a bad argument rather than write
    // through null.
    EXPECT_EQ(sliceInMemory(corners, 12, 0.1, nullptr, nullptr, nullptr), kLayerSlicerBadArgument);

    // No facets: no layers, and nothing to read.
    LayerSlicerLayers* none = nullptr;
    // Null corners are allowed when the count is zero, unlike the case in the table that announces
    // 12 facets. The result is still an object that has to be freed.
    ASSERT_EQ(sliceInMemory(nullptr, 0, 0.1, nullptr, nullptr, &none), kLayerSlicerOk);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->facetCount, 0u);
    EXPECT_EQ(none->contourCount, 0u);
    freeLayers(none);

    // A cancel while cutting ends the call with nothing handed out.
    for (float stopAt : {0.0f, 50.0f, 100.0f}) {
        ProgressLog log;
        // At 100 the cancel comes with the final report, and even then the call must return the
        // cancelled result and hand out nothing.
        log.stopAt = stopAt;
        LayerSlicerLayers* layers = nullptr;
        EXPECT_EQ(sliceInMemory(corners, 12, 0.01, &ProgressLog::Report, &log, &layers),
                  kLayerSlicerCancelled)
            << stopAt;
        EXPECT_EQ(layers, nullptr);
        EXPECT_LT(log.percents.back(), stopAt + 2.0f) << "no report after the cancel";
    }
    ProgressLog whole;
    LayerSlicerLayers* layers = nullptr;
    ASSERT_EQ(sliceInMemory(corners, 12, 0.01, &ProgressLog::Report, &whole, &layers),
              kLayerSlicerOk);
    EXPECT_TRUE(std::is_sorted(whole.percents.begin(), whole.percents.end()));
    EXPECT_FLOAT_EQ(whole.percents.back(), 100.0f);
    // A box of height 1 cut at 0.01 gives 100 layers.
    EXPECT_EQ(layers->layerCount, 100u);
    freeLayers(layers);
}
