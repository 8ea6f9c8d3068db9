// The support library binding: against a missing library, a library without
// its exports, and the real libjovsupport.so beside the tests.
#include "Controller/Support/SupportWrapper.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BindingTestSupport.h"

namespace {

// Ones at indices 0, 5, 10 and 15. It reads the same by rows and by columns, so the layout does
// not matter where it is used.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A plain callback function cannot capture a test's state, so the reports gather in a global. The
// tests that read it have it cleared first.
std::vector<float> g_reports;
void Record(float percent, char*) {
    g_reports.push_back(percent);
}

// Reads the facet count of a binary STL image, which follows the 80 byte header. The image must
// hold at least 84 bytes; memcpy avoids relying on its alignment.
std::uint32_t FacetCount(const unsigned char* image) {
    std::uint32_t n;
    std::memcpy(&n, image + 80, 4);
    return n;
}

}  // namespace

TEST(SupportWrapper, AMissingLibraryIsReportedAndEveryLookupIsNull) {
    SupportWrapper missing(TestLibraryPath("no_such_support"));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.Resolve<void (*)()>("SP3_Create"), nullptr);
    SupportWrapper empty(NoExportsLibraryPath());
    EXPECT_TRUE(empty.IsLoaded());
    EXPECT_EQ(empty.Resolve<void (*)()>("SP3_Release"), nullptr);
    // The marker is found, so the null above comes from the absent export and not from a failed
    // load.
    EXPECT_NE(empty.Resolve<int (*)()>("jov_test_library_marker"), nullptr);
}

TEST(SupportWrapper, TheProgramsBindingLooksInTheApplicationFolder) {
    SupportWrapper& binding = SupportWrapper::Instance();
    EXPECT_EQ(&binding, &SupportWrapper::Instance());
    // Compared with the file's presence, so the test holds whether or not the library lies beside
    // the program.
    EXPECT_EQ(binding.IsLoaded(), QFile::exists(PathCombine(GetApplicationDirPath(),
                                                            QStringLiteral("libjovsupport.so"))));
}

TEST(SupportWrapper, WithoutTheLibraryOrItsExportsEveryCallAnswersZeroAndWritesNothing) {
    for (const QString& path : {TestLibraryPath("no_such_support"), NoExportsLibraryPath()}) {
        SCOPED_TRACE(path.toStdString());
        SupportWrapper binding(path);
        g_reports.clear();
        const double p[3] = {1, 2, 3}, d[3] = {0, 0, -1};
        const int thresholds[4] = {1, 2, 3, 4};
        // The outputs start at 7 so that any write to the checked ones shows. In m only the first
        // element is 7, the rest are 0, which is why m[0] is the one checked.
        unsigned count = 7;
        int type = 7, size = 7;
        double v = 7, pos[3] = {7, 7, 7}, dir[3] = {7, 7, 7}, radius = 7;
        float m[16] = {7};
        EXPECT_EQ(binding.SP3_Create(1, 0, 1, 0.6f, 1, 0, 0, 200, 120, Record), 0);
        EXPECT_EQ(binding.SP3_SetModelAndTrans(nullptr, kIdentity), 0);
        EXPECT_EQ(binding.SP3_AddSupportPointAuto(1, 0.4, thresholds, "/tmp", "/x.so", "", Record),
                  0);
        EXPECT_EQ(binding.SP3_AddSupportPointManual(p, d, 0.4), 0);
        EXPECT_EQ(binding.SP3_AddSupportSymbolCone(1, p, 2, 3), 0);
        EXPECT_EQ(binding.SP3_AddSupportSymbolTree(1, p, d, 2, 3, 3), 0);
        EXPECT_EQ(binding.SP3_AddSupportDataWOMesh(0, 6, 1, 2, 3, 4, kIdentity), 0);
        EXPECT_EQ(binding.SP3_GenSupportDataWOMesh(&count), 0);
        // One variable stands for all four numbers, so a write through any of them is noticed.
        EXPECT_EQ(binding.SP3_GetSupportDataWOMesh(0, &type, &v, &v, &v, &v, m), 0);
        EXPECT_EQ(binding.SP3_GenSupportDataMesh(0, &size, m), nullptr);
        EXPECT_EQ(binding.SP3_GenBasicMesh(15, &size), nullptr);
        // The answer here is 0, while the real library gives -1 when it has no generator.
        EXPECT_EQ(binding.SP3_GetSupportPointsCount(), 0);
        EXPECT_EQ(binding.SP3_GetSupportPoint(0, pos, dir, &radius), 0);
        EXPECT_EQ(binding.SP3_Release(), 0);
        EXPECT_EQ(count, 7u);
        EXPECT_EQ(type, 7);
        EXPECT_EQ(size, 7);
        EXPECT_EQ(v, 7.0);
        EXPECT_EQ(m[0], 7.0f);
        EXPECT_EQ(pos[0], 7.0);
        EXPECT_EQ(radius, 7.0);
        EXPECT_TRUE(g_reports.empty());
    }
}

// Levels outside 0 to 2 fall back to LOW, so 3 and -1 give the same word as 0.
TEST(SupportWrapper, DensityLevelsBecomeTheirWords) {
    const struct {
        int level;
        const char* word;
    } cases[] = {{0, "LOW"}, {1, "MED"}, {2, "HIGH"}, {3, "LOW"}, {-1, "LOW"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SupportWrapper::DensityName(c.level), QString::fromLatin1(c.word)) << c.level;
    }
}

// Each test gets a fresh fixture and so its own binding. A fatal failure in SetUp skips the test
// body, while TearDown still runs and releases the generator even after a test that stopped early.
class SupportWrapperLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(binding.IsLoaded());
        g_reports.clear();
    }
    void TearDown() override { binding.SP3_Release(); }

    SupportWrapper binding{TestLibraryPath("jovsupport")};
};

TEST_F(SupportWrapperLibrary, BasicMeshesOfTheBaseParts) {
    // A size is 84 bytes plus 50 for each facet: 2484 is 48 facets, 1284 is 24 and 3034 is 59.
    // Type 17 has no mesh and gives null with size 0. No SP3_Create is needed for these.
    const struct { int type, size; } cases[] = {{15, 2484}, {16, 1284}, {18, 3034}, {17, 0}};
    for (const auto& c : cases) {
        // Starts at -1, so the 0 expected for type 17 must have been written by the call.
        int size = -1;
        const unsigned char* image = binding.SP3_GenBasicMesh(c.type, &size);
        EXPECT_EQ(size, c.size) << c.type;
        if (c.size == 0) {
            EXPECT_EQ(image, nullptr);
        } else {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(84 + 50 * int(FacetCount(image)), c.size);
        }
    }
}

TEST_F(SupportWrapperLibrary, RecordsAndPointsPassThroughUnchanged) {
    ASSERT_EQ(binding.SP3_Create(1, 0, 1, 0.0f, 1, 0, 0, 200, 120, Record), 0);
    // A quarter turn about z with the offset 5, 6, 7 at indices 3, 7 and 11. It is not symmetric,
    // so a transposed copy would fail the comparison.
    const float transform[16] = {0, 1, 0, 5, -1, 0, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    // The 99 is no read index: as the first record added, this one is read back at index 0.
    ASSERT_EQ(binding.SP3_AddSupportDataWOMesh(99, 6, 0.25, 3.0, 0.5, 0.125, transform), 0);

    int type = 0;
    double v[4] = {};
    float m[16] = {};
    ASSERT_EQ(binding.SP3_GetSupportDataWOMesh(0, &type, &v[0], &v[1], &v[2], &v[3], m), 0);
    EXPECT_EQ(type, 6);
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{0.25, 3.0, 0.5, 0.125}));
    EXPECT_EQ(std::memcmp(m, transform, sizeof m), 0);
    // The library's codes come back as they are.
    EXPECT_EQ(binding.SP3_GetSupportDataWOMesh(1, &type, &v[0], &v[1], &v[2], &v[3], m), -9);

    int size = 0;
    float out[16] = {};
    const unsigned char* image = binding.SP3_GenSupportDataMesh(0, &size, out);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(size, 84 + 50 * int(FacetCount(image)));
    EXPECT_GT(FacetCount(image), 0u);
    EXPECT_EQ(std::memcmp(out, transform, sizeof out), 0);

    const double p[3] = {1, 2, 3}, q[3] = {1, 2, 8}, d[3] = {0, 0, -1};
    ASSERT_EQ(binding.SP3_AddSupportPointManual(p, d, 0.4), 0);
    EXPECT_EQ(binding.SP3_AddSupportSymbolTree(1, p, q, 2, 3, 5), -2);
    EXPECT_EQ(binding.SP3_AddSupportSymbolTree(1, q, p, 2, 3, 4), 0);
    EXPECT_EQ(binding.SP3_AddSupportSymbolCone(1, p, 2, 3), 0);  // kept apart from points
    // The manual point and the accepted tree call make 2; the refused tree call left nothing
    // behind.
    EXPECT_EQ(binding.SP3_GetSupportPointsCount(), 2);
    double pos[3] = {}, dir[3] = {}, radius = 0;
    ASSERT_EQ(binding.SP3_GetSupportPoint(0, pos, dir, &radius), 0);
    EXPECT_EQ(std::vector<double>(pos, pos + 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(std::vector<double>(dir, dir + 3), (std::vector<double>{0, 0, -1}));
    // Compared exactly: 0.4 has no exact binary form, so a detour through float would change it.
    EXPECT_EQ(radius, 0.4);

    // Without a model the automatic search refuses; the texts reach it.
    const int thresholds[4] = {1, 2, 3, 4};
    EXPECT_EQ(binding.SP3_AddSupportPointAuto(2, 0.4, thresholds, QStringLiteral("/tmp"),
                                              QStringLiteral("/nonexistent/liblayerslicer.so"),
                                              QString(), nullptr),
              -2);

    EXPECT_EQ(binding.SP3_Release(), 0);
    EXPECT_EQ(binding.SP3_GetSupportPointsCount(), -1);  // no generator any more
    // Stops the test before front() and back() could be called on an empty vector.
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.front(), 0.0f);
    EXPECT_EQ(g_reports.back(), 100.0f);
}

TEST_F(SupportWrapperLibrary, AManualRunGivesRecordsToReadBack) {
    // A 10 mm cube standing 5 mm above the plate, one point under its floor.
    std::vector<char> image(84 + 50 * 12, 0);
    const float c[8][3] = {{0, 0, 5},  {10, 0, 5},  {10, 10, 5},  {0, 10, 5},
                           {0, 0, 15}, {10, 0, 15}, {10, 10, 15}, {0, 10, 15}};
    // Two triangles a side, wound so that their normals point outwards: {0, 2, 1} on the floor
    // gives (0, 0, -100), straight down.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    const std::uint32_t n = 12;
    std::memcpy(image.data() + 80, &n, 4);
    for (int f = 0; f < 12; ++f) {
        for (int k = 0; k < 3; ++k) {
            // Skips the header, the earlier facets, this facet's 12 byte normal and its earlier
            // corners. For f = 1, k = 2 that is 84 + 50 + 12 + 24 = 170; the last corner ends at
            // 682, two attribute bytes before the end.
            std::memcpy(image.data() + 84 + 50 * f + 12 + 12 * k, c[faces[f][k]], 12);
        }
    }
    // The order matters: the generator has to exist before it takes a model and a point, and both
    // must be in before the records are generated.
    ASSERT_EQ(binding.SP3_Create(2, 0, 1, 0.6f, 1, 0, 0, 200, 120, Record), 0);
    ASSERT_EQ(binding.SP3_SetModelAndTrans(image.data(), kIdentity), 0);
    // The middle of the cube's floor, pointing down at the plate.
    const double p[3] = {5, 5, 5}, d[3] = {0, 0, -1};
    ASSERT_EQ(binding.SP3_AddSupportPointManual(p, d, 0.4), 0);
    unsigned count = 0;
    ASSERT_EQ(binding.SP3_GenSupportDataWOMesh(&count), 0);
    ASSERT_GT(count, 0u);
    for (unsigned i = 0; i < count; ++i) {
        // Starts at -1, so the check below fails if the call leaves the type unwritten.
        int type = -1;
        double v[4];
        float m[16];
        EXPECT_EQ(binding.SP3_GetSupportDataWOMesh(int(i), &type, &v[0], &v[1], &v[2], &v[3], m),
                  0);
        EXPECT_GT(type, 0) << i;
    }
    EXPECT_EQ(binding.SP3_Release(), 0);
    EXPECT_EQ(g_reports.back(), 100.0f);
}
