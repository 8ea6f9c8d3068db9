// Whole automatic runs through our slicer, on fixture models written as STL
// images: points, progress, cancel and the temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include <omp.h>

#include "autopoints/LayerSvgReaders.h"
#include "autopoints/MemoryLayers.h"
#include "autopoints/SupportPointsList.h"
#include "platform/DebugOutput.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/WideChar.h"
#include "testing/MeshFixtures.h"
#include "testing/SupportFixtures.h"
#include "testing/TempFolder.h"

namespace JovSupport {
namespace {

std::vector<std::uint8_t> Image(const jov::testing::Soup& soup) {
    const std::uint32_t n = static_cast<std::uint32_t>(soup.TriangleCount());
    std::vector<std::uint8_t> out(84 + 50 * static_cast<std::size_t>(n), 0);
    std::memcpy(out.data() + 80, &n, 4);
    for (std::uint32_t i = 0; i < n; ++i)
        std::memcpy(out.data() + 84 + 50 * static_cast<std::size_t>(i) + 12, &soup.corners[9 * i],
                    36);
    return out;
}

// A 4 x 4 mm stem 5 mm tall under a 20 x 4 x 1 mm slab: the slab's arms overhang.
jov::testing::Soup TShape() {
    jov::testing::Soup t = jov::testing::Box(8, 0, 0, 12, 4, 5);
    t.Append(jov::testing::Box(0, 0, 5, 20, 4, 6));
    return t;
}

// The model moved by (x, y) with its lowest point lift above the plate.
jov::testing::Soup Lifted(jov::testing::Soup soup, float x, float y, float lift) {
    float lowest = std::numeric_limits<float>::max();
    for (std::size_t i = 2; i < soup.corners.size(); i += 3)
        lowest = std::min(lowest, soup.corners[i]);
    soup.Transform(0, 0, 0, x, y, lift - lowest);
    return soup;
}

jov::testing::Soup NutOnItsSide() {
    jov::testing::Soup nut = jov::testing::HexNut(10, 5, 2.5f, 12);
    nut.Transform(1.5707964f, 0, 0, 0, 0, 0);
    return nut;
}

std::u16string SlicerPath(const std::string& base = "layerslicer") {
    return jov::Utf8ToUtf16(
        (jov::platform::ApplicationFolder() / jov::platform::DynamicLibrary::FileName(base))
            .string());
}

const std::vector<int> kThresholds = {40000, 50000, 30000, 25000};

struct ProgressLog {
    std::vector<float> perCall, generator;
    char cancelAt = 0;  // per-call percent at which to write cancelValue
    char cancelValue = 1;
    float generatorCancelFrom = 1000.0f;  // generator percent from which to cancel
};
ProgressLog* g_progress = nullptr;

void PerCall(float percent, char* cancel) {
    g_progress->perCall.push_back(percent);
    if (g_progress->cancelAt && percent == g_progress->cancelAt) *cancel = g_progress->cancelValue;
}
void Generator(float percent, char* cancel) {
    g_progress->generator.push_back(percent);
    if (percent >= g_progress->generatorCancelFrom) *cancel = 1;
}

// The generator's reports of the slicing: those before the search's 20.
std::size_t SlicingReports(const std::vector<float>& generator) {
    return std::find(generator.begin(), generator.end(), 20.0f) - generator.begin();
}

class AutomaticRun : public ::testing::Test {
  protected:
    void SetUp() override { g_progress = &log_; }
    void TearDown() override {
        g_progress = nullptr;
        jov::platform::SetDebugCapture({});
    }
    std::vector<SupportPoint> Run(const jov::testing::Soup& model,
                                  const std::u16string& density = u"MED",
                                  const std::u16string& slicer = SlicerPath(),
                                  SupportProgressCallback perCall = &PerCall) {
        SupportPointsList list;
        list.progress = &Generator;
        auto points = list.GenerateAuto(density, 0.3, kThresholds, Image(model), WorkFolder(),
                                        slicer, u"", perCall);
        status_ = list.status;
        return points;
    }
    std::u16string WorkFolder() const { return jov::Utf8ToUtf16(folder_.Path()); }
    bool WorkFolderEmpty() const { return std::filesystem::is_empty(folder_.Path()); }
    void CaptureLog() {
        jov::platform::SetDebugCapture([this](const std::string& l) { lines_.push_back(l); });
    }
    bool Logged(const std::string& text) const {
        for (const std::string& l : lines_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    jov::testing::TempFolder folder_{"autopoints"};
    ProgressLog log_;
    int status_ = -1;
    std::vector<std::string> lines_;
};

TEST_F(AutomaticRun, FloatingSlabIsCoveredFromBelowAtItsFirstLayer) {
    const auto points = Run(jov::testing::Box(0, 0, 2, 10, 8, 3));
    ASSERT_GT(points.size(), 5u);
    EXPECT_EQ(status_, 2);
    for (const SupportPoint& p : points) {
        EXPECT_EQ(p.position.z, 2.05);
        EXPECT_EQ(p.direction.z, -1.0);
        EXPECT_EQ(p.radius, 0.3);
        // Inside the footprint by the contact radius.
        EXPECT_GT(p.position.x, 0.3);
        EXPECT_LT(p.position.x, 9.7);
        EXPECT_GT(p.position.y, 0.3);
        EXPECT_LT(p.position.y, 7.7);
    }
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(AutomaticRun, ArmsOverNothingSupportedAreFilledAtTheirFirstLayer) {
    // No point acts on the stem, so each arm is filled with points at 5.05 mm.
    const auto points = Run(TShape());
    ASSERT_FALSE(points.empty());
    bool left = false, right = false;
    for (const SupportPoint& p : points) {
        EXPECT_EQ(p.position.z, 5.05);
        EXPECT_EQ(p.direction.z, -1.0);
        EXPECT_TRUE(p.position.x < 8.0 || p.position.x > 12.0) << p.position.x;
        left |= p.position.x < 8.0;
        right |= p.position.x > 12.0;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(AutomaticRun, OverhangBeyondSupportedMaterialGetsPointsOnTheMesh) {
    // A floating 10 x 10 slab under a 20 x 10 one: the slab's points carry
    // upward, and the wider slab's overhang gets points moved onto its flat
    // underside (z 3), facing down.
    jov::testing::Soup step = jov::testing::Box(5, 0, 2, 15, 10, 3);
    step.Append(jov::testing::Box(0, 0, 3, 20, 10, 4));
    const auto points = Run(step);
    int onMesh = 0;
    for (const SupportPoint& p : points) {
        if (p.position.z == 2.05) continue;  // under the lower slab
        ++onMesh;
        EXPECT_EQ(p.position.z, 3.0);
        EXPECT_EQ(p.direction.z, -1.0);
        EXPECT_TRUE(p.position.x < 5.0 || p.position.x > 15.0) << p.position.x;
    }
    EXPECT_GE(onMesh, 2);
}

TEST_F(AutomaticRun, HexagonsThatCoverNothingStillLetTheSearchEnd) {
    // Points of small regions get hexagons of radius 30000; overhang points
    // under the flat underside get 15000 - 15000 = 0, a hexagon that covers
    // nothing, so the part they were placed for would come back unchanged.
    jov::testing::Soup step = jov::testing::Box(5, 0, 2, 15, 10, 3);
    step.Append(jov::testing::Box(0, 0, 3, 20, 10, 4));
    SupportPointsList list;
    const auto points = list.GenerateAuto(u"MED", 0.3, {15000, 50000, 30000, -15000}, Image(step),
                                          WorkFolder(), SlicerPath(), u"", nullptr);
    int overhang = 0;
    for (const SupportPoint& p : points) overhang += p.position.z == 3.0;
    EXPECT_GE(overhang, 1);
    EXPECT_LT(points.size(), 100u);
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(AutomaticRun, BoxOnThePlateNeedsNoPoint) {
    const auto points = Run(jov::testing::Box(0, 0, 0, 10, 10, 4));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(status_, 3);
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(AutomaticRun, RingsAndFramesGetNoPointInTheirHole) {
    // A torus lifted to 2 mm: a ring with a hole in every layer.
    jov::testing::Soup ring = jov::testing::Torus(8, 2, 48, 24);
    ring.Transform(0, 0, 0, 20, 20, 4);
    const auto ringPoints = Run(ring);
    ASSERT_FALSE(ringPoints.empty());
    for (const SupportPoint& p : ringPoints) {
        const double r = std::hypot(p.position.x - 20, p.position.y - 20);
        EXPECT_GT(r, 5.5) << p.position.x << " " << p.position.y;
        EXPECT_LT(r, 10.5);
    }
    // A floating 20 x 20 frame with an 8 x 8 hole, made of four touching
    // boxes: their contours merge into one region with a hole.
    jov::testing::Soup frame = jov::testing::Box(0, 0, 2, 6, 20, 3);
    frame.Append(jov::testing::Box(14, 0, 2, 20, 20, 3));
    frame.Append(jov::testing::Box(6, 0, 2, 14, 6, 3));
    frame.Append(jov::testing::Box(6, 14, 2, 14, 20, 3));
    const auto framePoints = Run(frame);
    ASSERT_GT(framePoints.size(), 8u);
    for (const SupportPoint& p : framePoints) {
        const bool inHole =
            p.position.x > 6 && p.position.x < 14 && p.position.y > 6 && p.position.y < 14;
        EXPECT_FALSE(inHole) << p.position.x << " " << p.position.y;
    }
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(AutomaticRun, SameModelSamePointsWhateverTheDensityText) {
    const auto first = Run(TShape(), u"LOW");
    const auto second = Run(TShape(), u"HIGH");
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_TRUE(ExactlyEqual(first[i].position, second[i].position));
        EXPECT_TRUE(ExactlyEqual(first[i].direction, second[i].direction));
    }
}

// The generator hears the slicing from 5 up to 19, then the search from 20;
// the per-call callback the search from 50.
TEST_F(AutomaticRun, ProgressRunsFrom50And20UpwardAndIsNeverNaN) {
    Run(TShape());
    const std::size_t slicing = SlicingReports(log_.generator);
    ASSERT_GE(slicing, 2u);
    for (std::size_t i = 0; i < slicing; ++i) {
        EXPECT_GE(log_.generator[i], 5.0f);
        EXPECT_LE(log_.generator[i], 19.0f);
        if (i) {
            EXPECT_GE(log_.generator[i], log_.generator[i - 1]);
        }
    }
    const std::vector<float> search(log_.generator.begin() + slicing, log_.generator.end());
    ASSERT_GE(log_.perCall.size(), 2u);
    ASSERT_EQ(log_.perCall.size(), search.size());
    EXPECT_EQ(log_.perCall.front(), 50.0f);
    EXPECT_EQ(log_.perCall.back(), 100.0f);
    EXPECT_EQ(search.back(), 50.0f);
    for (std::size_t i = 1; i < log_.perCall.size(); ++i) {
        EXPECT_FALSE(std::isnan(log_.perCall[i]));
        EXPECT_GT(log_.perCall[i], log_.perCall[i - 1]);
        EXPECT_GT(search[i], search[i - 1]);
    }
}

// A cancel through the generator's callback while the model is sliced or its
// layer files are read ends the run there: no search, no point, no file.
TEST_F(AutomaticRun, CancelWhileSlicingEndsTheRunBeforeTheSearch) {
    for (float from : {5.0f, 10.0f, 19.0f}) {
        SCOPED_TRACE(from);
        log_ = ProgressLog{};
        log_.generatorCancelFrom = from;
        EXPECT_TRUE(Run(TShape()).empty());
        ASSERT_FALSE(log_.generator.empty());
        EXPECT_LT(log_.generator.back(), 20.0f);
        EXPECT_EQ(SlicingReports(log_.generator), log_.generator.size());
        EXPECT_TRUE(log_.perCall.empty());
        EXPECT_TRUE(WorkFolderEmpty());
    }
}

// The mesh layer and its normals are made beside the slicer: a stop while
// slicing takes them back, a stop right after leaves the layers without
// normals, and a whole slice has the normals that the records give.
TEST_F(AutomaticRun, SlicingInMemoryLeavesTheRecordsOfTheRouteItTook) {
    const std::vector<std::uint8_t> image = Image(TShape());
    for (float from : {5.0f, 12.0f, 19.0f, 1000.0f}) {
        SCOPED_TRACE(from);
        log_ = ProgressLog{};
        log_.generatorCancelFrom = from;
        SupportPointsList list;
        list.progress = &Generator;
        const auto route = list.SliceInMemory(image, SlicerPath());
        const SliceMesh& mesh = list.sliceMesh;
        if (from > 100.0f) {
            ASSERT_EQ(route, SupportPointsList::SliceRoute::kSliced);
            ASSERT_EQ(mesh.facets.size(), TShape().TriangleCount());
            SliceMesh again;
            again.facets = mesh.facets;
            again.ComputeNormals();
            ASSERT_EQ(mesh.normals.size(), again.normals.size());
            EXPECT_EQ(std::memcmp(mesh.normals.data(), again.normals.data(),
                                  mesh.normals.size() * sizeof(Point3d)),
                      0);
            EXPECT_EQ(mesh.downFacingHeights, again.downFacingHeights);
            EXPECT_FALSE(mesh.downFacingHeights.empty());
            continue;
        }
        EXPECT_EQ(route, SupportPointsList::SliceRoute::kFailed);
        EXPECT_TRUE(mesh.normals.empty());
        EXPECT_TRUE(mesh.downFacingHeights.empty());
        EXPECT_EQ(mesh.facets.empty(), list.polygonLayers.layers.empty());
    }
}

TEST_F(AutomaticRun, CancelAfterSlicingEndsTheRunAndRemovesItsFiles) {
    struct Case {
        char value;
        bool cancels;
    } cases[] = {{1, true}, {2, false}};
    for (const Case& c : cases) {
        log_ = ProgressLog{};
        log_.cancelAt = 50;
        log_.cancelValue = c.value;
        const auto points = Run(TShape());
        EXPECT_EQ(points.empty(), c.cancels) << int(c.value);
        // The generator's callback still hears 20 after the per-call one set the byte.
        ASSERT_LT(SlicingReports(log_.generator), log_.generator.size());
        EXPECT_EQ(log_.perCall.size() == 1, c.cancels);
        EXPECT_TRUE(WorkFolderEmpty());
    }
}

const std::string* g_workFolder = nullptr;
std::vector<std::string> g_seen;

void LookIntoWorkFolder(float percent, char*) {
    if (percent != 50.0f) return;
    namespace fs = std::filesystem;
    for (const fs::directory_entry& e : fs::directory_iterator(*g_workFolder)) {
        g_seen.push_back(e.path().filename().string());
        g_seen.push_back(e.is_directory() &&
                                 (e.status().permissions() & fs::perms::all) == fs::perms::owner_all
                             ? "private folder"
                             : "other");
        for (const fs::directory_entry& f : fs::directory_iterator(e.path()))
            g_seen.push_back(f.path().filename().string());
    }
}

TEST_F(AutomaticRun, FilesLiveInAPrivateFolderOfTheirOwnWhileTheRunLasts) {
    g_workFolder = &folder_.Path();
    g_seen.clear();
    Run(TShape(), u"MED", SlicerPath("layerslicer_fileonly"), &LookIntoWorkFolder);
    ASSERT_EQ(g_seen.size(), 6u);
    EXPECT_EQ(g_seen[0].rfind("pictureCpp-", 0), 0u);
    EXPECT_EQ(g_seen[0].size(), 17u);
    EXPECT_EQ(g_seen[1], "private folder");
    std::vector<std::string> files(g_seen.begin() + 2, g_seen.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (std::vector<std::string>{"pictureCpp.stl", "pictureCpp_mesh.svg",
                                        "pictureCpp_polygons.svg", "pictureCpp_segments.svg"}));
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(AutomaticRun, StaleLayerFilesAreNeverReadForANewModel) {
    // Layer files of an earlier model beside an STL that the slicer refuses.
    const std::string stale =
        "<svg><g><polygon style=\"fill: white\" points=\"0,0 9,0 9,9\"/></g></svg>";
    folder_.Write("m_polygons.svg", stale);
    folder_.Write("m_mesh.svg", "<svg><g><polygon points=\"0 0 1 1 0 1 0 1 1\"/></g></svg>");
    folder_.Write("m_segments.svg", "<svg><g><segment points=\"0,0 9,0 0\"/></g></svg>");
    std::string truncated(90, '\0');
    truncated[80] = 5;  // five facets announced, none there
    const std::string stl = folder_.Write("m.stl", truncated);
    SupportPointsList list;
    EXPECT_TRUE(list.GetSliceInfo(jov::Utf8ToUtf16(stl), SlicerPath(), {0, 0}));
    EXPECT_TRUE(list.polygonLayers.layers.empty());
    EXPECT_TRUE(list.sliceMesh.facets.empty());
    EXPECT_TRUE(list.segmentLayers.layers.empty());
    EXPECT_FALSE(std::filesystem::exists(folder_.File("m_polygons.svg")));
}

TEST_F(AutomaticRun, NullPerCallProgressStillReportsToTheGenerator) {
    const auto points = Run(TShape(), u"MED", SlicerPath(), nullptr);
    EXPECT_FALSE(points.empty());
    EXPECT_TRUE(log_.perCall.empty());
    ASSERT_FALSE(log_.generator.empty());
    EXPECT_LT(SlicingReports(log_.generator), log_.generator.size()) << "the search's 20";
}

TEST_F(AutomaticRun, SlicerOnlyByAbsolutePathFromTheApplicationFolder) {
    jov::testing::TempFolder elsewhere("autopoints-lib");
    const std::string copy = elsewhere.File(jov::platform::DynamicLibrary::FileName("layerslicer"));
    std::filesystem::copy_file(jov::Utf16ToUtf8(SlicerPath()), copy);
    const std::u16string refused[] = {
        jov::Utf8ToUtf16(copy),
        jov::Utf8ToUtf16(jov::platform::DynamicLibrary::FileName("layerslicer")),
        SlicerPath("layerslicer_missing"),
    };
    for (const std::u16string& path : refused) {
        CaptureLog();
        EXPECT_TRUE(Run(TShape(), u"MED", path).empty());
        EXPECT_TRUE(
            Logged("[QMT]JovSupport::SupportPointsList::GetSliceInfo===> Error: Unable to find "
                   "layerslicer.dll (C++)."));
        EXPECT_EQ(status_, 1);
        EXPECT_TRUE(WorkFolderEmpty());
    }
    CaptureLog();
    EXPECT_TRUE(Run(TShape(), u"MED", SlicerPath("layerslicer_noentry")).empty());
    EXPECT_TRUE(Logged("GetSliceInfo===>  Error: Not Found fnLayerslicer function"));
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST_F(AutomaticRun, AModelFileThatCannotBeWrittenAbortsTheRun) {
    SupportPointsList list;
    CaptureLog();
    const std::u16string fileRoute = SlicerPath("layerslicer_fileonly");
    // A work folder that does not exist.
    auto points =
        list.GenerateAuto(u"MED", 0.3, kThresholds, Image(TShape()),
                          jov::Utf8ToUtf16(folder_.File("missing")), fileRoute, u"", nullptr);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(Logged("Error: cannot make a temporary folder"));
    // An image shorter than its facet count.
    std::vector<std::uint8_t> cut = Image(TShape());
    cut.resize(cut.size() - 10);
    SupportPointsList second;
    points =
        second.GenerateAuto(u"MED", 0.3, kThresholds, cut, WorkFolder(), fileRoute, u"", nullptr);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(Logged("Error: cannot write"));
    EXPECT_TRUE(WorkFolderEmpty());
}

// In memory no file is written: the work folder is not needed, and an image
// shorter than its facet count is refused before the slicer sees it.
TEST_F(AutomaticRun, InMemoryNothingIsWrittenAndAShortImageIsRefused) {
    g_workFolder = &folder_.Path();
    g_seen.clear();
    EXPECT_FALSE(Run(TShape(), u"MED", SlicerPath(), &LookIntoWorkFolder).empty());
    EXPECT_TRUE(g_seen.empty());
    SupportPointsList list;
    EXPECT_FALSE(list.GenerateAuto(u"MED", 0.3, kThresholds, Image(TShape()),
                                   jov::Utf8ToUtf16(folder_.File("missing")), SlicerPath(), u"",
                                   nullptr)
                     .empty());
    CaptureLog();
    std::vector<std::uint8_t> cut = Image(TShape());
    cut.resize(cut.size() - 10);
    SupportPointsList second;
    EXPECT_TRUE(
        second.GenerateAuto(u"MED", 0.3, kThresholds, cut, WorkFolder(), SlicerPath(), u"", nullptr)
            .empty());
    EXPECT_EQ(second.status, 1);
    EXPECT_TRUE(Logged("Error: the model image is shorter than its facet count"));
    EXPECT_TRUE(WorkFolderEmpty());
}

// The layers in memory and through the files are the same records, and the
// same points to the last bit, on the fixture models; corners that the
// mesh file's reader refuses (NaN, infinite) and float texts that read back
// as other doubles (0.1f) included.
TEST_F(AutomaticRun, MemoryAndFileRoutesGiveTheSamePointsBitForBit) {
    std::vector<jov::testing::NamedSoup> models = jov::testing::SupportFixtureModels();
    // A 25 mm bunny standing 1 mm over the plate.
    jov::testing::Soup bunny = jov::testing::Bunny(12.0f, 64, 48);
    float lowest = 0;
    for (std::size_t i = 2; i < bunny.corners.size(); i += 3)
        lowest = std::min(lowest, bunny.corners[i]);
    bunny.Transform(0, 0, 0, 30.0f, 30.0f, 1.0f - lowest);
    models.push_back({"bunny", bunny});
    jov::testing::Soup sphere = jov::testing::SphereWithTriangles(8.0f, 20000);
    sphere.Transform(0, 0, 0, 10.1f, 10.1f, 3.1f);
    models.push_back({"lifted sphere", sphere});
    models.push_back({"T shape", TShape()});
    jov::testing::Soup odd = jov::testing::Box(0.1f, 0.1f, 0.1f, 3.3f, 2.7f, 1.9f);
    odd.Append(jov::testing::Box(0.7f, 0.3f, 2.3f, 4.1f, 3.3f, 2.9f));
    odd.corners[0] = std::nanf("");
    odd.corners[10] = std::numeric_limits<float>::infinity();
    models.push_back({"odd corners", odd});
    std::size_t compared = 0;
    for (const jov::testing::NamedSoup& m : models) {
        SCOPED_TRACE(m.name);
        const std::vector<std::uint8_t> image = Image(m.soup);
        SupportPointsList memory, files;
        memory.progress = files.progress = &Generator;
        const auto a = memory.GenerateAuto(u"MED", 0.3, kThresholds, image, WorkFolder(),
                                           SlicerPath(), u"", nullptr);
        const auto b = files.GenerateAuto(u"MED", 0.3, kThresholds, image, WorkFolder(),
                                          SlicerPath("layerslicer_fileonly"), u"", nullptr);
        EXPECT_EQ(memory.status, files.status);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            const double pa[7] = {a[i].position.x,  a[i].position.y,  a[i].position.z,
                                  a[i].direction.x, a[i].direction.y, a[i].direction.z,
                                  a[i].radius};
            const double pb[7] = {b[i].position.x,  b[i].position.y,  b[i].position.z,
                                  b[i].direction.x, b[i].direction.y, b[i].direction.z,
                                  b[i].radius};
            EXPECT_EQ(std::memcmp(pa, pb, sizeof pa), 0) << "point " << i;
        }
        compared += a.size();
        // The records behind them.
        ASSERT_EQ(memory.sliceMesh.facets.size(), files.sliceMesh.facets.size());
        for (std::size_t f = 0; f < files.sliceMesh.facets.size(); ++f) {
            const auto& x = memory.sliceMesh.facets[f];
            const auto& y = files.sliceMesh.facets[f];
            ASSERT_EQ(x.size(), y.size()) << "facet " << f;
            // memcmp takes no null pointer, not even for 0 bytes.
            EXPECT_TRUE(x.empty() ||
                        std::memcmp(x.data(), y.data(), x.size() * sizeof(Point3d)) == 0)
                << "facet " << f;
        }
        EXPECT_EQ(memory.polygonLayers.paths, files.polygonLayers.paths);
        EXPECT_EQ(memory.polygonLayers.layers.size(), files.polygonLayers.layers.size());
        ASSERT_EQ(memory.segmentLayers.layers.size(), files.segmentLayers.layers.size());
        for (std::size_t l = 0; l < files.segmentLayers.layers.size(); ++l) {
            const auto& x = memory.segmentLayers.layers[l];
            const auto& y = files.segmentLayers.layers[l];
            ASSERT_EQ(x.size(), y.size()) << "layer " << l;
            for (std::size_t k = 0; k < x.size(); ++k) {
                EXPECT_TRUE(x[k].x1 == y[k].x1 && x[k].y1 == y[k].y1 && x[k].x2 == y[k].x2 &&
                            x[k].y2 == y[k].y2 && x[k].facet == y[k].facet)
                    << "layer " << l << " segment " << k;
            }
        }
    }
    EXPECT_GT(compared, 300u);
    EXPECT_TRUE(WorkFolderEmpty());
}

TEST(MeshFileValue, IsTheFloatsTextReadAsADouble) {
    double v = 0;
    ASSERT_TRUE(MeshFileValue(0.1f, v));
    EXPECT_EQ(v, 0.1);
    EXPECT_NE(v, static_cast<double>(0.1f));
    ASSERT_TRUE(MeshFileValue(-0.0f, v));
    EXPECT_TRUE(std::signbit(v));
    ASSERT_TRUE(MeshFileValue(3.4028235e38f, v));
    EXPECT_EQ(v, 3.4028235e38);
    EXPECT_FALSE(MeshFileValue(std::nanf(""), v));
    EXPECT_FALSE(MeshFileValue(-std::numeric_limits<float>::infinity(), v));
}

// The float's text read by the file reader, for floats spread over every
// exponent and sign, and the texts' edges: whole numbers, the largest powers
// of ten taken without the reader, subnormals.
TEST(MeshFileValue, GivesTheReadersValueForEveryKindOfFloat) {
    std::vector<float> floats = {1e22f,
                                 1e23f,
                                 1e-22f,
                                 1e-23f,
                                 123456790000.0f,
                                 16777216.0f,
                                 9007199254740992.0f,
                                 1.17549435e-38f,
                                 1.4e-45f,
                                 0.0f,
                                 -0.0f};
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 4093) {
        float f;
        const std::uint32_t b = static_cast<std::uint32_t>(bits);
        std::memcpy(&f, &b, sizeof f);
        floats.push_back(f);
    }
    std::size_t read = 0;
    for (const float f : floats) {
        char text[32];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, f);
        ASSERT_EQ(ec, std::errc());
        double expected = 0, value = 0;
        const bool readable = ReadNumber(std::string_view(text, end - text), expected);
        ASSERT_EQ(MeshFileValue(f, value), readable) << text;
        if (!readable) continue;
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
        ++read;
    }
    EXPECT_GT(read, 1000000u);
}

// The layer walk tests hexagons and overlapping regions on every thread the
// runtime gives; the points are the same at any count. Sixteen spheres off the
// plate give several regions a layer and many hexagons carried up.
TEST_F(AutomaticRun, SamePointsAtAnyThreadCount) {
    jov::testing::Soup sphere = jov::testing::SphereWithTriangles(4.0f, 2000);
    sphere.Transform(0, 0, 0, 5.0f, 5.0f, 6.0f);
    const jov::testing::Soup model = jov::testing::Plate(sphere, 4, 4, 9.5f);
    const int previous = omp_get_max_threads();
    const bool dynamic = omp_get_dynamic();
    omp_set_dynamic(0);
    std::vector<std::vector<SupportPoint>> runs;
    for (const int threads : {1, 3, 8}) {
        omp_set_num_threads(threads);
        runs.push_back(Run(model));
    }
    omp_set_num_threads(previous);
    omp_set_dynamic(dynamic);
    ASSERT_GT(runs[0].size(), 50u);
    for (std::size_t r = 1; r < runs.size(); ++r) {
        ASSERT_EQ(runs[r].size(), runs[0].size()) << r;
        for (std::size_t i = 0; i < runs[0].size(); ++i) {
            EXPECT_EQ(runs[r][i].position, runs[0][i].position) << r << " " << i;
            EXPECT_EQ(runs[r][i].direction, runs[0][i].direction) << r << " " << i;
        }
    }
}

// The walk plans its hexagon tests and unsupported parts ahead on a team,
// over more layers while no point comes; on one thread it plans each layer
// alone. Models off the plate whose layers gain points now and then, one
// region or several a layer, give the same points bit for bit on any team.
TEST_F(AutomaticRun, PlannedLayersGiveTheSamePointsOnEveryTeam) {
    const auto lifted = [](jov::testing::Soup soup, float x, float y, float lift) {
        return Lifted(std::move(soup), x, y, lift);
    };
    const jov::testing::Soup nut = NutOnItsSide();
    const struct {
        const char* name;
        jov::testing::Soup model;
    } cases[] = {
        {"sphere", lifted(jov::testing::SphereWithTriangles(10, 20000), 30, 30, 4)},
        {"bunny", lifted(jov::testing::Bunny(12.0f, 64, 48), 30, 30, 3)},
        {"torus", lifted(jov::testing::Torus(8, 2, 48, 24), 30, 30, 5)},
        {"nut on its side", lifted(nut, 30, 30, 2)},
    };
    const int previous = omp_get_max_threads();
    const bool dynamic = omp_get_dynamic();
    omp_set_dynamic(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Twice on eight threads: the team's threads take the parts made
        // beside the walk in another order every run.
        std::vector<std::vector<SupportPoint>> runs;
        for (const int threads : {1, 2, 3, 8, 8}) {
            omp_set_num_threads(threads);
            runs.push_back(Run(c.model));
        }
        EXPECT_GT(runs[0].size(), 3u);
        for (std::size_t r = 1; r < runs.size(); ++r) {
            ASSERT_EQ(runs[r].size(), runs[0].size()) << r;
            for (std::size_t i = 0; i < runs[0].size(); ++i) {
                EXPECT_EQ(std::memcmp(&runs[r][i].position, &runs[0][i].position,
                                      sizeof(runs[0][i].position)),
                          0)
                    << r << " " << i;
                EXPECT_EQ(std::memcmp(&runs[r][i].direction, &runs[0][i].direction,
                                      sizeof(runs[0][i].direction)),
                          0)
                    << r << " " << i;
            }
        }
    }
    omp_set_num_threads(previous);
    omp_set_dynamic(dynamic);
}

// A region's lattice is left out where the bound on its inset's height says
// that no lattice point can lie inside: true of the real lowest layers of
// the fixtures, the 1 M-triangle sphere's bottom among them (2,004 edges a
// few units long), whose insets are made here to compare.
TEST(OffsetHeightBound, LeavesOutOnlyLatticesWithoutPointsOnRealLowestLayers) {
    const auto lifted = [](jov::testing::Soup soup, float lift) {
        return Lifted(std::move(soup), 100, 60, lift);
    };
    const jov::testing::Soup nut = NutOnItsSide();
    const struct {
        const char* name;
        jov::testing::Soup model;
        int leftOut;  // regions of the lowest layer whose lattice is left out at 3 mm
    } cases[] = {
        {"sphere 1 M", lifted(jov::testing::SphereWithTriangles(15, 1000000), 5), 1},
        {"bunny", lifted(jov::testing::Bunny(12.0f, 64, 48), 3), 1},
        {"screw", lifted(jov::testing::Screw(6, 20, 1.5f, 0.6f, 10, 3, 48), 2), 0},
        {"nut on its side", lifted(nut, 2), 0},
        {"torus", lifted(jov::testing::Torus(8, 2, 48, 24), 5), 0},
        {"cone", lifted(jov::testing::Cone(6, 8, 64), 4), 0},
    };
    const double s = std::sqrt(3.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SupportPointsList list;
        ASSERT_EQ(list.SliceInMemory(Image(c.model), SlicerPath()),
                  SupportPointsList::SliceRoute::kSliced);
        const int n = static_cast<int>(list.polygonLayers.paths.size());
        int f = 0;
        while (f < n && list.polygonLayers.paths[f].empty()) ++f;
        ASSERT_LT(f, n);
        for (int k = f; k < std::min(n, f + 4); ++k) {
            ClipperLib::Paths outers;
            std::vector<ClipperLib::Paths> holes;
            list.ReadLayerRegions(outers, holes, k);
            list.MergeLayerRegions(outers, holes);
            int leftOut = 0;
            for (const ClipperLib::Path& outer : outers) {
                const ClipperLib::cInt bound = OffsetHeightBound(outer, -10000);
                const ClipperLib::Paths inset = OffsetPath(outer, -10000);
                for (const ClipperLib::Path& p : inset) {
                    const auto [low, high] = std::minmax_element(
                        p.begin(), p.end(), [](auto& a, auto& b) { return a.Y < b.Y; });
                    EXPECT_LE(high->Y - low->Y, bound) << k;
                }
                for (const ClipperLib::cInt T : {15000, 22000, 30000, 45000, 65000}) {
                    if (!(static_cast<double>(bound) + 2.0 < static_cast<double>(T / 2) * s))
                        continue;
                    if (k == f && T == 30000) ++leftOut;
                    // The lattice of the sampling: no point strictly inside.
                    for (const ClipperLib::Path& p : inset) {
                        ClipperLib::cInt minX = p[0].X, minY = p[0].Y, maxX = minX, maxY = minY;
                        for (const ClipperLib::IntPoint& q : p) {
                            minX = std::min(minX, q.X), maxX = std::max(maxX, q.X);
                            minY = std::min(minY, q.Y), maxY = std::max(maxY, q.Y);
                        }
                        const auto none = [&](ClipperLib::cInt x0, ClipperLib::cInt y0) {
                            const auto rows = static_cast<ClipperLib::cInt>(
                                std::trunc(static_cast<double>(maxY - y0) / (T * s)));
                            for (ClipperLib::cInt i = 0; i <= (maxX - x0) / T; ++i)
                                for (ClipperLib::cInt j = 0; j <= rows; ++j) {
                                    const ClipperLib::IntPoint q{
                                        x0 + T * i, static_cast<ClipperLib::cInt>(std::trunc(
                                                        T * (j * s) + static_cast<double>(y0)))};
                                    EXPECT_NE(ClipperLib::PointInPolygon(q, p), 1) << k << " " << T;
                                }
                        };
                        none(minX, minY);
                        none(minX + T / 2,
                             static_cast<ClipperLib::cInt>(std::trunc(
                                 static_cast<double>(T / 2) * s + static_cast<double>(minY))));
                    }
                }
            }
            if (k == f) {
                EXPECT_EQ(leftOut, c.leftOut);
            }
        }
    }
}

TEST(WriteModelStlFile, WritesTheImageAndGivesTheCornerMinima) {
    jov::testing::TempFolder folder("stlfile");
    jov::testing::Soup box = jov::testing::Box(-2, 3, 0, 5, 6, 1);
    std::vector<std::uint8_t> image = Image(box);
    image.resize(image.size() + 7, 0xAB);  // trailing bytes are not part of the image
    PlaneMinima minima;
    const std::string path = folder.File("m.stl");
    ASSERT_TRUE(WriteModelStlFile(image, path, minima));
    EXPECT_EQ(minima.first, -2.0);
    EXPECT_EQ(minima.second, 3.0);
    EXPECT_EQ(std::filesystem::file_size(path), 84u + 50u * 12u);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // No facets: both minima stay at the largest double.
    ASSERT_TRUE(WriteModelStlFile(Image({}), folder.File("empty.stl"), minima));
    EXPECT_EQ(minima.first, 1.7976931348623157e308);
    EXPECT_EQ(minima.second, 1.7976931348623157e308);
    EXPECT_FALSE(
        WriteModelStlFile(std::vector<std::uint8_t>(83, 0), folder.File("short.stl"), minima));
    EXPECT_FALSE(std::filesystem::exists(folder.File("short.stl")));
}

}  // namespace
}  // namespace JovSupport
