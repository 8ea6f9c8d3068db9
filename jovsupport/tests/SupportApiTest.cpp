// The exported interface through dlopen and the public header only.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jovsupport/JovSupport.h"
#include "platform/WideChar.h"
#include "testing/MeshFixtures.h"

namespace {

// The SP3 exports as typed pointers, plus the SUP name of the point count to check that both names
// see the same generator. There is no summary flag: SetUp tests the pointers themselves.
struct Api {
    void* handle = nullptr;
    decltype(&SP3_Create) create = nullptr;
    decltype(&SP3_SetModelAndTrans) setModel = nullptr;
    decltype(&SP3_AddSupportPointAuto) addAuto = nullptr;
    decltype(&SP3_AddSupportPointManual) addManual = nullptr;
    decltype(&SP3_AddSupportSymbolCone) addCone = nullptr;
    decltype(&SP3_AddSupportPointTree) addTreePoint = nullptr;
    decltype(&SP3_AddSupportSymbolTree) addTree = nullptr;
    decltype(&SP3_GenSupportDataWOMesh) generate = nullptr;
    decltype(&SP3_AddSupportDataWOMesh) restore = nullptr;
    decltype(&SP3_GetSupportDataWOMesh) getData = nullptr;
    decltype(&SP3_GenSupportDataMesh) mesh = nullptr;
    decltype(&SP3_GenSupportDataMeshes) meshes = nullptr;
    decltype(&SP3_GetSupportPointsCount) pointCount = nullptr;
    decltype(&SUP_GetSupportPointsCount) pointCountAlias = nullptr;
    decltype(&SP3_GetSupportPoint) getPoint = nullptr;
    decltype(&SP3_Release) release = nullptr;
    decltype(&SP3_GenBasicMesh) basicMesh = nullptr;
};

// Shared by the loading of the library and by the slicer path of the automatic runs. The link is
// resolved, so the working directory does not matter.
std::filesystem::path ExecutableFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

const Api& Library() {
    static Api api = [] {
        Api a;
        const std::string path = (ExecutableFolder() / "libjovsupport.so").string();
        a.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // After a failed load the other pointers stay null, and SetUp stops on the handle before
        // it copies the table.
        if (!a.handle) return a;
        const auto sym = [&](auto& fn, const char* name) {
            // A name that is not found leaves a null pointer and no error here; the long assertion
            // in SetUp catches it.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(a.handle, name));
        };
        sym(a.create, "SP3_Create");
        sym(a.setModel, "SP3_SetModelAndTrans");
        sym(a.addAuto, "SP3_AddSupportPointAuto");
        sym(a.addManual, "SP3_AddSupportPointManual");
        sym(a.addCone, "SP3_AddSupportSymbolCone");
        sym(a.addTreePoint, "SP3_AddSupportPointTree");
        sym(a.addTree, "SP3_AddSupportSymbolTree");
        sym(a.generate, "SP3_GenSupportDataWOMesh");
        sym(a.restore, "SP3_AddSupportDataWOMesh");
        sym(a.getData, "SP3_GetSupportDataWOMesh");
        sym(a.mesh, "SP3_GenSupportDataMesh");
        sym(a.meshes, "SP3_GenSupportDataMeshes");
        sym(a.pointCount, "SP3_GetSupportPointsCount");
        sym(a.pointCountAlias, "SUP_GetSupportPointsCount");
        sym(a.getPoint, "SP3_GetSupportPoint");
        sym(a.release, "SP3_Release");
        sym(a.basicMesh, "SP3_GenBasicMesh");
        return a;
    }();
    return api;
}

// Every report of the stored callback, and a cancel request at one value.
std::vector<float> g_reports;
// A negative value means no cancel. Otherwise the first report at or above the value sets the
// flag.
float g_cancelAt = -1.0f;
// The callback type has no context argument, so its reports and the cancel limit have to live in
// globals. The fixture resets both before a test.
void Record(float percent, char* cancel) {
    g_reports.push_back(percent);
    if (g_cancelAt >= 0.0f && percent >= g_cancelAt) *cancel = 1;
}

// Writes a soup as a binary STL image. A triangle is nine packed floats, so its 36 bytes are
// copied at once; triangle 2 starts at 84 + 100 and its corners at 196. Normals stay zero.
std::vector<unsigned char> ImageOf(const jov::testing::Soup& soup) {
    const std::uint32_t n = static_cast<std::uint32_t>(soup.TriangleCount());
    std::vector<unsigned char> out(84 + 50 * static_cast<std::size_t>(n), 0);
    std::memcpy(out.data() + 80, &n, 4);
    for (std::uint32_t i = 0; i < n; ++i)
        std::memcpy(out.data() + 84 + 50 * static_cast<std::size_t>(i) + 12,
                    soup.corners.data() + 9 * i, 36);
    return out;
}

std::uint32_t FacetCount(const unsigned char* image) {
    std::uint32_t n;
    std::memcpy(&n, image + 80, 4);
    return n;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The library's debug lines, written to standard error while it runs.
class StderrCapture {
  public:
    // The order matters: the flush sends text already buffered to the real standard error, and
    // descriptor 2 is saved before it is replaced. The environment variable turns the library's
    // debug lines on.
    StderrCapture() {
        setenv("JOV_DEBUG_OUTPUT", "1", 1);
        std::fflush(stderr);
        saved_ = dup(2);
        file_ = std::tmpfile();
        dup2(fileno(file_), 2);
    }
    // Ends the capture as well as returning it, so call it exactly once per object: it restores
    // descriptor 2, closes both files and clears the variable.
    std::string Text() {
        // Flushed while descriptor 2 still leads to the temporary file; after the restore the
        // buffered text would go to the terminal.
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        unsetenv("JOV_DEBUG_OUTPUT");
        // Writing through descriptor 2 moved the shared file offset to the end, so reading has to
        // go back to the start first.
        std::rewind(file_);
        std::string text;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
        std::fclose(file_);
        return text;
    }

  private:
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

class SupportApi : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(Library().handle, nullptr) << dlerror();
        api = Library();
        // One combined check: if a symbol is not found, the test body does not run, so the tests
        // can call the pointers directly.
        ASSERT_TRUE(api.create && api.setModel && api.addAuto && api.addManual && api.addCone &&
                    api.addTreePoint && api.addTree && api.generate && api.restore && api.getData &&
                    api.mesh && api.meshes && api.pointCount && api.pointCountAlias &&
                    api.getPoint && api.release && api.basicMesh);
        // These globals outlive a test, so a cancel limit or reports from an earlier one would
        // otherwise leak into this one.
        g_reports.clear();
        g_cancelAt = -1.0f;
    }
    void TearDown() override { api.release(); }

    // Mode 1 with type code 0 is the cylinder generator. Record is registered here, so later calls
    // on this generator append to g_reports.
    int CreateCylinder(float baseScale = 0.0f) {
        return api.create(1, 0, 0, baseScale, 0, 0, 0, 200.0f, 120.0f, Record);
    }

    Api api;
};

TEST_F(SupportApi, BasicMeshesNeedNoGenerator) {
    struct Case {
        int kind, size;
        std::uint32_t facets;
    };
    // Size and facets are tied by 84 + 50 per facet: 48 facets give 2484 bytes, 24 give 1284 and
    // 59 give 3034. Kinds 17 and 0 have no basic mesh.
    const Case cases[] = {{15, 2484, 48}, {16, 1284, 24}, {18, 3034, 59}, {17, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        int size = -1;
        const unsigned char* image = api.basicMesh(c.kind, &size);
        // The size is written in the failing case too: it changes from -1 to 0 while the returned
        // pointer is null.
        EXPECT_EQ(size, c.size) << c.kind;
        if (c.size == 0) {
            EXPECT_EQ(image, nullptr);
        } else {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(FacetCount(image), c.facets);
        }
    }
}

TEST_F(SupportApi, CodesWithoutAGenerator) {
    const double p[3] = {1, 2, 3}, d[3] = {0, 0, -1};
    const int thresholds[4] = {1, 2, 3, 4};
    // The 7 shows that a refused run does not touch the count. BoxOnThePlateNeedsNoSupport shows
    // the other case, where a run with no records writes 0.
    unsigned count = 7;
    int type = 0, size = 0;
    float m[16];
    double v = 0;
    EXPECT_EQ(api.pointCount(), -1);
    EXPECT_EQ(api.pointCountAlias(), -1);
    // This export answers -4 without a generator, unlike the -1 of the calls around it. With a
    // generator a null model gives -2, see BadIndexesGiveTheirCodes.
    EXPECT_EQ(api.setModel(nullptr, kIdentity), -4);
    EXPECT_EQ(api.addAuto(u"LOW", 0.4, thresholds, u"/tmp", u"/nonexistent.so", u"", nullptr), -1);
    EXPECT_EQ(api.addManual(p, d, 0.4), -1);
    EXPECT_EQ(api.addCone(1, p, 2, 3), -1);
    EXPECT_EQ(api.addTreePoint(p), -1);
    EXPECT_EQ(api.addTree(1, p, d, 2, 3, 3), -1);
    EXPECT_EQ(api.generate(&count), -1);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(api.restore(0, 6, 0.5, 1, 1, 0, kIdentity), -1);
    EXPECT_EQ(api.getData(0, &type, &v, &v, &v, &v, m), -1);
    EXPECT_EQ(api.mesh(0, &size, m), nullptr);
    EXPECT_EQ(api.getPoint(0, nullptr, nullptr, nullptr), -1);
    // The callback is handed over on creation, so with no generator there is nothing to report to.
    EXPECT_TRUE(g_reports.empty());

    // Started just before the release, so debug lines of the calls above cannot enter the text.
    StderrCapture capture;
    EXPECT_EQ(api.release(), 0);
    // The debug text carries the SUP name although the SP3 export was called, and it appears even
    // with no generator to delete.
    EXPECT_EQ(capture.Text(), "[QMT]SUP_Release[IN]\n[QMT]SUP_Release[OUT]\n");
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(SupportApi, CreateAcceptsOnlyKnownKinds) {
    EXPECT_EQ(CreateCylinder(), 0);
    // Mode 1 is known, so the refusal comes from type code 2. The next refusal is the reverse: a
    // known type code with mode 5.
    EXPECT_EQ(api.create(1, 2, 0, 0, 0, 0, 0, 200, 120, Record), -4);
    EXPECT_EQ(api.pointCount(), -1);  // the earlier generator is gone too
    EXPECT_EQ(api.create(5, 0, 0, 0, 0, 0, 0, 200, 120, Record), -4);
    for (int mode : {1, 2, 3, 4, 7, 8})
        EXPECT_EQ(api.create(mode, 0, 0, 0, 0, 0, 0, 200, 120, nullptr), 0) << mode;
    EXPECT_EQ(api.create(9, 1, 0, 0, 0, 0, 0, 200, 120, nullptr), 0);  // marks take any mode
}

TEST_F(SupportApi, ProgressSequence) {
    ASSERT_EQ(CreateCylinder(), 0);
    // A model is set because its report belongs to the expected sequence; the meshes come from the
    // restored records.
    const auto image = ImageOf(jov::testing::Box(0, 0, 0, 10, 10, 10));
    ASSERT_EQ(api.setModel(image.data(), kIdentity), 0);
    // Four records make the later percentages easy to follow: the mesh reports fit 95 + 5 * index
    // / 4.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(api.restore(0, 6, 0.5, 1 + i, 0.5, 0, kIdentity), 0);
    int size = 0;
    float m[16];
    // Asked out of order on purpose: index 2 gives 97.5 and index 0 then gives 95, so the reports
    // follow the index and may step back.
    ASSERT_NE(api.mesh(2, &size, m), nullptr);
    ASSERT_NE(api.mesh(0, &size, m), nullptr);
    // Released inside the test, because the final 100 has to be in the list before the comparison.
    // TearDown releases once more without a generator.
    api.release();
    const std::vector<float> expected = {0.0f, 5.0f, 97.5f, 95.0f, 100.0f};
    EXPECT_EQ(g_reports, expected);
    // A null callback reports to the generator's own, which does nothing.
    g_reports.clear();
    EXPECT_EQ(api.create(1, 0, 0, 0, 0, 0, 0, 200, 120, nullptr), 0);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(SupportApi, RestoreAndReadOut) {
    ASSERT_EQ(CreateCylinder(), 0);
    // A quarter turn with the translation (5, 6, 7). It is not symmetric, so a transposed or
    // partly copied matrix would not compare equal.
    const float transform[16] = {0, 1, 0, 5, -1, 0, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    // The leading 99 does not place the record: it is read back at index 0, in the order of
    // restoring. The four values are exact in binary, so they can be compared for equality.
    ASSERT_EQ(api.restore(99, 6, 0.25, 3.0, 0.5, 0.125, transform), 0);
    ASSERT_EQ(api.restore(0, 15, 0.5, 0, 0, 0, kIdentity), 0);
    ASSERT_EQ(api.restore(0, 17, 0.5, 0, 0, 0, kIdentity), 0);
    int type = 0;
    double v[4] = {};
    float m[16] = {};
    ASSERT_EQ(api.getData(0, &type, &v[0], &v[1], &v[2], &v[3], m), 0);
    EXPECT_EQ(type, 6);
    EXPECT_EQ(v[0], 0.25);
    EXPECT_EQ(v[1], 3.0);
    EXPECT_EQ(v[2], 0.5);
    EXPECT_EQ(v[3], 0.125);
    EXPECT_EQ(std::memcmp(m, transform, sizeof m), 0);

    int size = 0;
    float out[16] = {};
    const unsigned char* cylinder = api.mesh(0, &size, out);
    ASSERT_NE(cylinder, nullptr);
    // Kind 6 is built from 48 facets, and the size follows as 84 + 50 * 48 = 2484.
    EXPECT_EQ(FacetCount(cylinder), 48u);
    EXPECT_EQ(size, 84 + 50 * 48);
    // The image holds untransformed corners; the record's matrix is handed out beside it for the
    // caller to apply, as RecordMeshes does.
    EXPECT_EQ(std::memcmp(out, transform, sizeof out), 0);
    const unsigned char* again = api.mesh(0, &size, out);
    EXPECT_EQ(again, cylinder);  // cached, owned by the generator
    const unsigned char* cell = api.mesh(1, &size, out);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(FacetCount(cell), 48u);
    // A base anchor has no mesh: an image with no facet.
    const unsigned char* anchor = api.mesh(2, &size, out);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(size, 84);
    EXPECT_EQ(FacetCount(anchor), 0u);
}

// The images made together for a range of records are, byte for byte, those
// made one at a time; they are handed out as made and report no progress.
TEST_F(SupportApi, MeshesMadeTogetherAreThoseMadeOneAtATime) {
    // No generator exists yet, so the range is not looked at.
    EXPECT_EQ(api.meshes(0, 10), -1);
    struct Restored {
        int kind;
        double values[4];
    };
    // Twelve records over the kinds 2 to 6 and 15 to 19, with two kinds repeated at other sizes,
    // so differing meshes are made side by side.
    const Restored records[] = {
        {2, {0.1, 0, 0.4, 0}},   {3, {0, 0, 0.3, 0}},   {4, {0, 3, 0.4, 0.8}},
        {5, {0, 2.5, 0.3, 0.5}}, {6, {0.2, 4, 0.6, 0}}, {15, {0.5, 0, 0, 0}},
        {16, {0.5, 0, 0, 0}},    {17, {0.5, 0, 0, 0}},  {18, {0.5, 0, 0, 0}},
        {19, {0, 1.5, 20, 30}},  {4, {0, 7, 0.5, 1.2}}, {6, {0, 0.5, 0.2, 0}}};
    const float transform[16] = {0, 1, 0, 5, -1, 0, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    // Creating replaces the generator and its cached images, so a second call gives equal records
    // with nothing built yet.
    const auto fill = [&](int editMode, int typeCode) {
        ASSERT_EQ(api.create(editMode, typeCode, 1, 0.6f, 1, 0, 1, 200, 120, Record), 0);
        // Three copies of the table: more records than one thread's share.
        for (int copy = 0; copy < 3; ++copy)
            for (const Restored& r : records)
                ASSERT_EQ(api.restore(0, r.kind, r.values[0], r.values[1] + copy, r.values[2],
                                      r.values[3], transform),
                          0);
    };
    // Three copies of twelve records: 36. The second value grows by the copy number, so copies of
    // one row are not identical records.
    const int count = 3 * int(std::size(records));
    for (const int typeCode : {0, 1}) {
        SCOPED_TRACE(typeCode);
        fill(1, typeCode);
        // The reference pass: images are made one at a time and copied, as the next fill deletes
        // the generator that owns them.
        std::vector<std::vector<unsigned char>> single;
        std::vector<std::array<float, 16>> singleTransforms;
        for (int i = 0; i < count; ++i) {
            int size = 0;
            std::array<float, 16> m{};
            const unsigned char* image = api.mesh(i, &size, m.data());
            ASSERT_NE(image, nullptr);
            single.emplace_back(image, image + size);
            singleTransforms.push_back(m);
        }
        fill(1, typeCode);
        // Creating has already reported through the callback. Clearing here leaves just what
        // meshes itself might report.
        g_reports.clear();
        // The range is cut to the records there are.
        EXPECT_EQ(api.meshes(-5, count + 10), 0);
        // A range that begins past the last record is empty and counts as success, not as a bad
        // index.
        EXPECT_EQ(api.meshes(count, 4), 0);
        EXPECT_TRUE(g_reports.empty());
        for (int i = 0; i < count; ++i) {
            int size = 0;
            std::array<float, 16> m{};
            const unsigned char* image = api.mesh(i, &size, m.data());
            ASSERT_NE(image, nullptr);
            // Compared as whole vectors, so a differing size fails as well as a differing byte.
            EXPECT_EQ(std::vector<unsigned char>(image, image + size), single[std::size_t(i)]) << i;
            EXPECT_EQ(m, singleTransforms[std::size_t(i)]) << i;
            // A second request returns the same address, so the image came from the cache and was
            // not built again.
            EXPECT_EQ(api.mesh(i, &size, m.data()), image) << i;
        }
    }
}

TEST_F(SupportApi, BadIndexesGiveTheirCodes) {
    ASSERT_EQ(CreateCylinder(), 0);
    int type = 0, size = 0;
    double v = 0, pos[3], dir[3], radius;
    float m[16];
    // A generator exists now, so the code is -9 for a bad index and not the -1 of
    // CodesWithoutAGenerator.
    EXPECT_EQ(api.getData(0, &type, &v, &v, &v, &v, m), -9);
    EXPECT_EQ(api.mesh(0, &size, m), nullptr);
    EXPECT_EQ(api.getPoint(0, pos, dir, &radius), -9);
    ASSERT_EQ(api.restore(0, 6, 0.5, 1, 1, 0, kIdentity), 0);
    // With one record, index 1 is the first one past the end.
    for (int index : {-1, 1, 1000000}) {
        EXPECT_EQ(api.getData(index, &type, &v, &v, &v, &v, m), -9) << index;
        EXPECT_EQ(api.mesh(index, &size, m), nullptr) << index;
    }
    const double p[3] = {1, 2, 3}, d[3] = {0, 0, -1};
    // Points and records are numbered apart: the restored record does not shift this point, which
    // is read at index 0 below.
    ASSERT_EQ(api.addManual(p, d, 0.4), 0);
    EXPECT_EQ(api.getPoint(1, pos, dir, &radius), -9);
    EXPECT_EQ(api.getPoint(-1, pos, dir, &radius), -9);
    ASSERT_EQ(api.getPoint(0, pos, dir, &radius), 0);
    EXPECT_EQ(pos[2], 3.0);
    EXPECT_EQ(dir[2], -1.0);
    EXPECT_EQ(radius, 0.4);
    // Points are read only from point generators.
    ASSERT_EQ(api.create(3, 0, 0, 0, 0, 0, 0, 200, 120, nullptr), 0);
    // Mode 3 accepts the contact point, so the -6 that follows is about reading, not about a point
    // that was never stored.
    ASSERT_EQ(api.addManual(p, d, 0.4), 0);
    EXPECT_EQ(api.getPoint(0, pos, dir, &radius), -6);
    EXPECT_EQ(api.setModel(nullptr, kIdentity), -2);
}

TEST_F(SupportApi, SymbolsByKind) {
    ASSERT_EQ(CreateCylinder(), 0);
    // p1 and p2 are equal, which makes a branch of length zero. It is accepted as a symbol all the
    // same.
    const double p1[3] = {1, 2, 3}, p2[3] = {1, 2, 3}, d[3] = {0, 0, -1};
    EXPECT_EQ(api.addTree(1, p1, p2, 2, 3, 5), -2);
    EXPECT_EQ(api.pointCount(), 0);
    EXPECT_EQ(api.addTree(1, p1, p2, 2, 3, 4), 0);
    EXPECT_EQ(api.addTreePoint(p1), 0);
    EXPECT_EQ(api.addCone(1, p1, 2, 3), 0);  // kept by the cylinder generator apart
    EXPECT_EQ(api.addManual(p1, d, 0.5), 0);
    // Four symbols were accepted but three are counted: branch, tree point and contact point.
    EXPECT_EQ(api.pointCount(), 3);
    double pos[3], dir[3], radius = 7;
    EXPECT_EQ(api.getPoint(0, pos, dir, &radius), -6);  // a tree symbol is no point
    EXPECT_EQ(api.getPoint(1, pos, dir, &radius), -6);  // nor is a tree point
    EXPECT_EQ(radius, 7.0);                             // nothing written
    ASSERT_EQ(api.getPoint(2, pos, dir, &radius), 0);
    EXPECT_EQ(radius, 0.5);
    // Mode 8 also makes a cylinder generator, but this one refuses cones.
    ASSERT_EQ(api.create(8, 0, 0, 0, 0, 0, 0, 200, 120, nullptr), 0);
    EXPECT_EQ(api.addCone(1, p1, 2, 3), -6);
}

TEST_F(SupportApi, MarksOfEverySymbol) {
    ASSERT_EQ(api.create(1, 1, 0, 0, 0, 0, 0, 200, 120, nullptr), 0);
    // q lies 5 mm straight above p. They share x = 1, which is why one check of m[3] serves all
    // five records.
    const double p[3] = {1, 2, 3}, q[3] = {1, 2, 8}, d[3] = {0, 0, -1};
    ASSERT_EQ(api.addManual(p, d, 0.4), 0);
    ASSERT_EQ(api.addTreePoint(p), 0);
    ASSERT_EQ(api.addTree(0, p, q, 0, 0, 3), 0);  // stands under p1, as high as p1
    ASSERT_EQ(api.addCone(0, p, 1, 2), 0);
    ASSERT_EQ(api.addTree(0, q, q, 0, 0, 4), 0);  // p1 = p2: stands at p1, length 0
    unsigned count = 0;
    ASSERT_EQ(api.generate(&count), 0);
    ASSERT_EQ(count, 5u);
    // length and top are compared with v[1] and v[2], and z with the translation in m[11].
    struct Expected {
        int type;
        double length, top;
        float z;
    };
    const Expected expected[5] = {
        {2, 0, 0.4, 3}, {10, 0, 0.5, 3}, {11, 3, 0.5, 0}, {8, 0, 0.5, 3}, {13, 0, 0.2, 8}};
    // The trunk at index 2 shows the rule best: its p1 is at height 3, so it is 3 long and placed
    // at z = 0. The top sizes of the last four are fixed, as 0 or 1 was passed for them.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        int type = 0, size = 0;
        double v[4];
        float m[16];
        ASSERT_EQ(api.getData(i, &type, &v[0], &v[1], &v[2], &v[3], m), 0);
        EXPECT_EQ(type, expected[i].type);
        EXPECT_EQ(v[1], expected[i].length);
        EXPECT_EQ(v[2], expected[i].top);
        EXPECT_EQ(m[3], 1.0f);  // placed at the symbol
        EXPECT_EQ(m[11], expected[i].z);
        const unsigned char* image = api.mesh(i, &size, m);
        ASSERT_NE(image, nullptr);
        EXPECT_GT(FacetCount(image), 0u);
    }
    // Records accumulate: a second run appends the same marks again.
    ASSERT_EQ(api.generate(&count), 0);
    EXPECT_EQ(count, 10u);
    for (int i = 0; i < 5; ++i) {
        int first = 0, second = 0;
        double v[4];
        float m[16];
        ASSERT_EQ(api.getData(i, &first, &v[0], &v[1], &v[2], &v[3], m), 0);
        // Record i + 5 is the repeat of record i, because the second run appends in the same
        // order.
        ASSERT_EQ(api.getData(i + 5, &second, &v[0], &v[1], &v[2], &v[3], m), 0);
        EXPECT_EQ(first, second) << i;
    }
}

TEST_F(SupportApi, BaseRunAndCancel) {
    // A slab 6 mm above the plate on a grid of points: the feet get a base.
    const auto image = ImageOf(jov::testing::Box(40, 44, 6, 64, 68, 8));
    const double down[3] = {0, 0, -1};
    // The same job runs with and without a cancel, so the difference in tabs comes from the
    // callback alone.
    for (bool cancel : {false, true}) {
        ASSERT_EQ(api.create(1, 0, 0, 1.2f, 1, 1, 0, 120.0f, 120.0f, Record), 0);
        ASSERT_EQ(api.setModel(image.data(), kIdentity), 0);
        // Six values in x and six in y give 36 points on the lower face of the slab, set 2 mm in
        // from its edges.
        for (double x = 42; x <= 62; x += 4)
            for (double y = 46; y <= 66; y += 4) {
                const double p[3] = {x, y, 6};
                ASSERT_EQ(api.addManual(p, down, 0.4), 0);
            }
        // Drops the reports of creating and setting the model, so those checked below belong to
        // this run.
        g_reports.clear();
        // The construction reports up to 90, the tabs from 90: 92 ends the first tab level.
        g_cancelAt = cancel ? 92.0f : -1.0f;
        unsigned count = 0;
        // A cancelled run also returns 0, so the caller cannot tell from the code that it was cut
        // short.
        ASSERT_EQ(api.generate(&count), 0);
        // Types 18, 15 and 17 are counted as tabs, cells and feet. The base replaces the feet, so
        // a foot record here would mean the base was not applied.
        int tabs = 0, cells = 0, feet = 0;
        for (unsigned i = 0; i < count; ++i) {
            int type = 0;
            double v;
            float m[16];
            // v is a throwaway for the four values; the type is what is counted.
            ASSERT_EQ(api.getData(static_cast<int>(i), &type, &v, &v, &v, &v, m), 0);
            tabs += type == 18;
            cells += type == 15;
            feet += type == 17;
        }
        // Checked for both passes: the cells are built before the tabs, so the cancel at 92 leaves
        // them in place.
        EXPECT_GT(cells, 0);
        EXPECT_EQ(feet, 0);  // the base takes the place of the feet
        if (cancel) {
            EXPECT_EQ(tabs, 0);
        } else {
            EXPECT_GE(tabs, 1);
            EXPECT_LE(tabs, 4);
        }
        for (float p : g_reports) EXPECT_FALSE(std::isnan(p));
    }
}

// ---- Whole jobs: automatic points through our slicer, then cylinder supports.

// A 4 x 4 mm stem 5 mm tall under a 20 x 4 x 1 mm slab whose arms overhang.
jov::testing::Soup TShape() {
    jov::testing::Soup t = jov::testing::Box(8, 0, 0, 12, 4, 5);
    t.Append(jov::testing::Box(0, 0, 5, 20, 4, 6));
    return t;
}

// A 12 x 12 mm frame around a 4 x 4 mm hole, lifted 3 mm above the plate.
jov::testing::Soup FloatingFrame() {
    // Two strips span the full width and two short ones close the sides, which leaves x and y from
    // 4 to 8 open. The boxes touch but do not overlap.
    jov::testing::Soup f = jov::testing::Box(0, 0, 3, 12, 4, 5);
    f.Append(jov::testing::Box(0, 8, 3, 12, 12, 5));
    f.Append(jov::testing::Box(0, 4, 3, 4, 8, 5));
    f.Append(jov::testing::Box(8, 4, 3, 12, 8, 5));
    return f;
}

struct Point {
    double p[3], d[3], r;
};

class SupportJob : public SupportApi {
  protected:
    std::vector<Point> AutoPoints(const jov::testing::Soup& model) {
        // The image is a local buffer that stays alive through the automatic run below.
        const auto image = ImageOf(model);
        EXPECT_EQ(api.setModel(image.data(), kIdentity), 0);
        const int thresholds[4] = {40000, 50000, 30000, 25000};
        // The export takes UTF-16 strings. Both are kept in named variables, since c_str() must
        // stay valid during the call.
        const std::u16string work = jov::Utf8ToUtf16(folder_.string());
        const std::u16string slicer =
            jov::Utf8ToUtf16((ExecutableFolder() / "liblayerslicer.so").string());
        EXPECT_EQ(api.addAuto(u"MED", 0.3, thresholds, work.c_str(), slicer.c_str(), u"", nullptr),
                  0);
        return Points();
    }
    std::vector<Point> Points() {
        // The count is -1 without a generator; cast to an unsigned size it would ask for a huge
        // vector, so it is raised to 0 first.
        std::vector<Point> points(static_cast<std::size_t>(std::max(0, api.pointCount())));
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(api.getPoint(static_cast<int>(i), points[i].p, points[i].d, &points[i].r), 0);
        return points;
    }
    void SetUp() override {
        SupportApi::SetUp();
        // The process id and the test name keep runs at the same time from sharing a folder, which
        // matters because a test checks that it is empty.
        folder_ = std::filesystem::temp_directory_path() /
                  ("jovsupport-api-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // The generator is released before its work folder is deleted. The error code overload
        // keeps a failed deletion from throwing in the teardown.
        SupportApi::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path folder_;
};

// World positions of every record's mesh vertices, read from the images.
std::vector<std::vector<std::array<float, 3>>> RecordMeshes(const Api& api, unsigned count) {
    std::vector<std::vector<std::array<float, 3>>> meshes;
    for (unsigned i = 0; i < count; ++i) {
        int size = 0;
        float m[16];
        const unsigned char* image = api.mesh(static_cast<int>(i), &size, m);
        EXPECT_NE(image, nullptr);
        // A failed image adds an empty list, so the position in the result still equals the record
        // index.
        std::vector<std::array<float, 3>> corners;
        for (std::uint32_t f = 0; image && f < FacetCount(image); ++f) {
            for (int k = 0; k < 3; ++k) {
                float c[3];
                std::memcpy(c, image + 84 + 50 * f + 12 + 12 * k, 12);
                // Row-major matrix times corner, plus translation. With rows (0, 1, 0, 5), (-1, 0,
                // 0, 6) and (0, 0, 1, 7) the corner (1, 0, 0) lands at (5, 5, 7).
                corners.push_back({m[0] * c[0] + m[1] * c[1] + m[2] * c[2] + m[3],
                                   m[4] * c[0] + m[5] * c[1] + m[6] * c[2] + m[7],
                                   m[8] * c[0] + m[9] * c[1] + m[10] * c[2] + m[11]});
            }
        }
        meshes.push_back(std::move(corners));
    }
    return meshes;
}

TEST_F(SupportJob, AutomaticPointsAreDeterministicAndLeaveNoFiles) {
    std::vector<Point> first;
    // Both runs start with a new generator, so equal points cannot come from kept state.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(CreateCylinder(), 0);
        const std::vector<Point> points = AutoPoints(TShape());
        ASSERT_FALSE(points.empty());
        // The slicing run uses this folder for its work and has to clear what it wrote before it
        // returns.
        EXPECT_TRUE(std::filesystem::is_empty(folder_));
        if (run == 0) {
            first = points;
            continue;
        }
        // Checked before the loop, which indexes both lists. The coordinates are then compared
        // exactly, with no tolerance.
        ASSERT_EQ(points.size(), first.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(points[i].p[k], first[i].p[k]);
    }
    // A mode without a transformed model copy refuses the run.
    ASSERT_EQ(api.create(2, 0, 0, 0, 0, 0, 0, 200, 120, nullptr), 0);
    const auto image = ImageOf(TShape());
    ASSERT_EQ(api.setModel(image.data(), kIdentity), 0);
    const int thresholds[4] = {40000, 50000, 30000, 25000};
    EXPECT_EQ(api.addAuto(u"MED", 0.3, thresholds, u"/tmp", u"/nonexistent.so", u"", nullptr), -2);
    // A slicer outside the application folder is not loaded: no point.
    ASSERT_EQ(CreateCylinder(), 0);
    // This time the mode and the model are fine, so the slicer path is the one thing that differs
    // from the successful runs.
    ASSERT_EQ(api.setModel(image.data(), kIdentity), 0);
    const std::u16string work = jov::Utf8ToUtf16(folder_.string());
    EXPECT_EQ(api.addAuto(u"MED", 0.3, thresholds, work.c_str(), u"/usr/lib/liblayerslicer.so", u"",
                          nullptr),
              0);
    // The call above returned 0, so an empty list is how a caller notices that no slicing took
    // place.
    EXPECT_EQ(api.pointCount(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(SupportJob, SupportsStandOnThePlateOrModelAndReachTheirPoints) {
    const std::pair<const char*, jov::testing::Soup> models[] = {
        {"floating slab", jov::testing::Box(2, 2, 3, 12, 10, 4)},
        {"T shape", TShape()},
        {"frame with a hole", FloatingFrame()},
    };
    for (const auto& [name, model] : models) {
        SCOPED_TRACE(name);
        ASSERT_EQ(CreateCylinder(), 0);
        ASSERT_FALSE(AutoPoints(model).empty());
        unsigned count = 0;
        ASSERT_EQ(api.generate(&count), 0);
        ASSERT_GT(count, 0u);
        // Read again after the run, because the list may then be shorter than the one AutoPoints
        // returned.
        const std::vector<Point> points = Points();  // the supported ones
        ASSERT_FALSE(points.empty());
        const auto meshes = RecordMeshes(api, count);
        float lowest = 1e9f;
        for (const auto& mesh : meshes)
            for (const auto& c : mesh) lowest = std::min(lowest, c[2]);
        // Together the two bounds place the lowest vertex on the plate within 0.001 mm: supports
        // neither pass through it nor hang above it.
        EXPECT_GE(lowest, -1e-3f);  // nothing below the plate
        EXPECT_LE(lowest, 1e-3f);   // and something on it
        for (const Point& p : points) {
            // The distance is taken to mesh vertices, not to surfaces, so the 0.5 limit leaves
            // room for the radius of the contact end.
            double nearest = 1e9;
            for (const auto& mesh : meshes)
                for (const auto& c : mesh)
                    nearest =
                        std::min(nearest, std::hypot(c[0] - p.p[0], c[1] - p.p[1], c[2] - p.p[2]));
            EXPECT_LT(nearest, 0.5) << p.p[0] << " " << p.p[1] << " " << p.p[2];
        }
        // Each model gets its own generator. The meshes were copied out as world positions, so
        // nothing here still refers to the library's images.
        api.release();
    }
}

TEST_F(SupportJob, BoxOnThePlateNeedsNoSupport) {
    ASSERT_EQ(CreateCylinder(), 0);
    EXPECT_TRUE(AutoPoints(jov::testing::Box(0, 0, 0, 10, 10, 10)).empty());
    // Starts at 7 to show that a run with nothing to support writes 0 and succeeds.
    unsigned count = 7;
    ASSERT_EQ(api.generate(&count), 0);
    EXPECT_EQ(count, 0u);
    int size = 0;
    float m[16];
    EXPECT_EQ(api.mesh(0, &size, m), nullptr);
}

TEST_F(SupportJob, CancelEndsTheConstructionAndARepeatedRunStartsAfresh) {
    const auto image = ImageOf(jov::testing::Box(2, 2, 10, 14, 12, 11));
    // Kept across the passes: pass 0 sets it, and the cancelled pass 1 and the repeated pass 2 are
    // measured against it.
    unsigned full = 0;
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_EQ(CreateCylinder(), 0);
        ASSERT_EQ(api.setModel(image.data(), kIdentity), 0);
        const double d[3] = {0, 0, -1};
        for (double x : {4.0, 7.0, 10.0})
            for (double y : {4.0, 8.0}) {
                const double p[3] = {x, y, 10.0};
                ASSERT_EQ(api.addManual(p, d, 0.4), 0);
            }
        // The reports made so far lie below 50 and would break the range check on the
        // construction.
        g_reports.clear();
        // Construction reports start at 50, so this limit cancels at the very first one. That is
        // why pass 1 expects a single report.
        g_cancelAt = pass == 1 ? 50.0f : -1.0f;
        unsigned count = 0;
        ASSERT_EQ(api.generate(&count), 0);
        for (float p : g_reports) {
            EXPECT_FALSE(std::isnan(p));
            EXPECT_GE(p, 50.0f);
            EXPECT_LE(p, 90.0f);
        }
        if (pass == 0) {
            full = count;
            ASSERT_GT(full, 0u);
            // Asking again gives the same records, not twice as many.
            unsigned again = 0;
            ASSERT_EQ(api.generate(&again), 0);
            EXPECT_EQ(again, full);
        } else if (pass == 1) {
            EXPECT_LT(count, full);
            EXPECT_EQ(g_reports.size(), 1u);
        } else {
            // A full count after the cancelled pass shows that the cancel request ends with its
            // generator.
            EXPECT_EQ(count, full);
        }
    }
}

}  // namespace
