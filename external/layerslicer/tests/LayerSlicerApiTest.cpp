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

std::string StlBytes(const jov::testing::Soup& soup) {
    std::string bytes(80, ' ');
    const std::uint32_t count = static_cast<std::uint32_t>(soup.TriangleCount());
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (std::size_t t = 0; t < soup.TriangleCount(); ++t) {
        std::string facet(50, '\0');
        std::memcpy(&facet[12], &soup.corners[9 * t], 36);
        bytes += facet;
    }
    return bytes;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string piece; in >> piece;) out.push_back(piece);
    return out;
}

class LayerSlicerApi : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Open(jov::platform::ApplicationFolder() /
                                  jov::platform::DynamicLibrary::FileName("layerslicer")))
            << library_.Error();
        slice_ = library_.Function<SliceFunction>("fnLayerslicer");
        ASSERT_NE(slice_, nullptr);
    }
    int Slice(const std::string& path, double thickness = 0.1) {
        const std::u16string wide = jov::Utf8ToUtf16(path);
        return slice_(wide.c_str(), thickness);
    }
    bool AnyLayerFile(const std::string& stem) {
        for (const char* suffix : {"_polygons.svg", "_mesh.svg", "_segments.svg"})
            if (std::filesystem::exists(stem + suffix)) return true;
        return false;
    }
    jov::platform::DynamicLibrary library_;
    SliceFunction slice_ = nullptr;
    jov::testing::TempFolder folder_{"layerslicer"};
};

TEST_F(LayerSlicerApi, WritesThreeFilesWhosePolygonEdgesAllAppearAsSegments) {
    jov::testing::Soup torus = jov::testing::Torus(10, 3, 32, 16);
    torus.Transform(0, 0, 0, 20, 20, 3.32f);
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
    ASSERT_EQ(std::distance(polygonLayers.begin(), polygonLayers.end()), 64);
    ASSERT_EQ(std::distance(segmentLayers.begin(), segmentLayers.end()), 64);
    const auto facets = mesh.child("svg").children("g");
    ASSERT_EQ(std::distance(facets.begin(), facets.end()),
              static_cast<long>(torus.TriangleCount()));
    const std::vector<std::string> corners =
        Split(mesh.child("svg").child("g").child("polygon").attribute("points").value());
    ASSERT_EQ(corners.size(), 9u);
    EXPECT_EQ(std::stof(corners[0]), torus.corners[0]);

    auto s = segmentLayers.begin();
    int layer = 0, holes = 0;
    for (auto p = polygonLayers.begin(); p != polygonLayers.end(); ++p, ++s, ++layer) {
        std::set<std::string> edges;
        for (pugi::xml_node seg : s->children("segment")) {
            const std::vector<std::string> t = Split(seg.attribute("points").value());
            ASSERT_EQ(t.size(), 3u);
            const int facet = std::stoi(t[2]);
            EXPECT_GE(facet, 0);
            EXPECT_LT(facet, static_cast<int>(torus.TriangleCount()));
            edges.insert(t[0] + " " + t[1]);
        }
        std::size_t edgeCount = 0;
        for (pugi::xml_node poly : p->children("polygon")) {
            const std::string style = poly.attribute("style").value();
            ASSERT_TRUE(style == "fill: white" || style == "fill: black") << style;
            holes += style == "fill: black";
            const std::vector<std::string> v = Split(poly.attribute("points").value());
            ASSERT_GE(v.size(), 3u);
            for (std::size_t i = 0; i < v.size(); ++i) {
                EXPECT_TRUE(edges.count(v[i] + " " + v[(i + 1) % v.size()]))
                    << "layer " << layer << " edge " << i;
            }
            edgeCount += v.size();
        }
        EXPECT_EQ(edgeCount, edges.size()) << "layer " << layer;
        // The top layer is cut at 6.35 mm, above the model.
        EXPECT_EQ(p->first_child().empty(), layer < 3 || layer == 63) << "layer " << layer;
    }
    EXPECT_GT(holes, 0);
}

TEST_F(LayerSlicerApi, BadInputLeavesNoLayerFiles) {
    jov::testing::Soup box = jov::testing::Box(0, 0, 0, 1, 1, 1);
    const std::string good = folder_.Write("good.stl", StlBytes(box));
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
        const std::string stem = c.path.substr(0, c.path.rfind('.'));
        EXPECT_FALSE(AnyLayerFile(stem)) << c.name;
    }
    EXPECT_EQ(slice_(nullptr, 0.1), kLayerSlicerBadArgument);
}

TEST_F(LayerSlicerApi, AFailedWriteIsReportedAndLeavesNoLayerFile) {
    const std::string stl = folder_.Write("m.stl", StlBytes(jov::testing::Box(0, 0, 0, 1, 1, 1)));
    // A folder in the place of the mesh file makes its write fail after the
    // polygons file was written.
    std::filesystem::create_directory(folder_.File("m_mesh.svg"));
    EXPECT_EQ(Slice(stl), kLayerSlicerWriteFailed);
    EXPECT_FALSE(std::filesystem::exists(folder_.File("m_polygons.svg")));
    EXPECT_FALSE(std::filesystem::exists(folder_.File("m_segments.svg")));
}

// The library links the debug sink statically: its lock and capture must
// go with the library when it is unloaded after it logged an error.
TEST(LayerSlicerUnload, LeavesNothingBehindAfterALoggedError) {
    jov::testing::TempFolder folder("layerslicer-unload");
    const std::u16string missing = jov::Utf8ToUtf16(folder.File("none.stl"));
    const auto cycle = [&] {
        jov::platform::DynamicLibrary library;
        ASSERT_TRUE(library.Open(jov::platform::ApplicationFolder() /
                                 jov::platform::DynamicLibrary::FileName("layerslicer")));
        const auto slice = library.Function<SliceFunction>("fnLayerslicer");
        ASSERT_NE(slice, nullptr);
        EXPECT_EQ(slice(missing.c_str(), 0.1), kLayerSlicerBadStl);
    };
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
    float stopAt = 1000.0f;
    static void Report(void* context, float percent, char* cancel) {
        auto* log = static_cast<ProgressLog*>(context);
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
    ASSERT_EQ(sliceWithProgress(wide.c_str(), 0.1, nullptr, nullptr), kLayerSlicerOk);

    for (float stopAt : {5.0f, 20.0f, 60.0f, 99.0f}) {
        SCOPED_TRACE(stopAt);
        for (const char* suffix : {"_polygons.svg", "_mesh.svg", "_segments.svg"})
            std::filesystem::remove(stem + suffix);
        ProgressLog log;
        log.stopAt = stopAt;
        EXPECT_EQ(sliceWithProgress(wide.c_str(), 0.1, &ProgressLog::Report, &log),
                  kLayerSlicerCancelled);
        EXPECT_LT(log.percents.back(), stopAt + 2.0f) << "no report after the cancel";
        EXPECT_FALSE(AnyLayerFile(stem));
    }
}
