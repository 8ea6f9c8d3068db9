// The C interface through dlopen and the public header only.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "jovmesh/JovMesh.h"
#include "testing/MeshFixtures.h"

namespace {

using jov::testing::Soup;

// The pointer types are taken from the public header with decltype, which does not evaluate its
// operand, so the test has no link-time reference to the library. A changed signature in the
// header shows up as a compile error at the calls.
struct Api {
    void* handle = nullptr;
    decltype(&meshReduceFromData) reduce = nullptr;
    decltype(&modelRepairFromData) repair = nullptr;
    decltype(&meshPreprocessorCtrlFromFile) preprocess = nullptr;
    decltype(&separateFromData) separate = nullptr;
    decltype(&importFileStep) importStep = nullptr;
    decltype(&importFileIges) importIges = nullptr;
    decltype(&saveasObjFromDataDoublePrecision) saveObj = nullptr;
    decltype(&freeVertexArray) freeVertices = nullptr;
    decltype(&freeAllArray) freeAll = nullptr;
};

// Asks Linux for the path of the running test, so the library is found whatever the working
// directory is.
std::filesystem::path ExecutableFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Loads the library on first use and keeps it for the whole process; the tests share it and
// whatever state it holds. When loading fails, the handle and all function pointers stay null,
// which SetUp reports.
const Api& Library() {
    static Api api = [] {
        Api a;
        const std::string path = (ExecutableFolder() / "libjovmesh.so").string();
        // RTLD_NOW makes unresolved symbols fail here and not in the middle of a test; RTLD_LOCAL
        // keeps the library's symbols out of the lookup of others.
        a.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!a.handle) return a;
        // Takes the pointer by reference and casts to its own type, so one lambda serves all
        // signatures. A missing export leaves null.
        const auto sym = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(a.handle, name));
        };
        sym(a.reduce, "meshReduceFromData");
        sym(a.repair, "modelRepairFromData");
        sym(a.preprocess, "meshPreprocessorCtrlFromFile");
        sym(a.separate, "separateFromData");
        sym(a.importStep, "importFileStep");
        sym(a.importIges, "importFileIges");
        sym(a.saveObj, "saveasObjFromDataDoublePrecision");
        sym(a.freeVertices, "freeVertexArray");
        sym(a.freeAll, "freeAllArray");
        return a;
    }();
    return api;
}

class JovMeshApi : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs, with api possibly at
        // its null defaults.
        ASSERT_NE(Library().handle, nullptr) << dlerror();
        api = Library();
        ASSERT_TRUE(api.reduce && api.repair && api.preprocess && api.separate && api.importStep &&
                    api.importIges && api.saveObj && api.freeVertices && api.freeAll);
        // The process id and the test name keep tests apart that run at the same time.
        folder = std::filesystem::temp_directory_path() /
                 ("jovmesh-api-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // Results belong to the library, which outlives the test, so they are released here even
        // when an assertion left the body early.
        if (api.freeAll) api.freeAll();
        std::error_code ec;
        // The error_code overload does not throw for file system errors, so a failed clean-up does
        // not fail the test.
        std::filesystem::remove_all(folder, ec);
    }

    Api api;
    std::filesystem::path folder;
};

// Writes the binary STL layout: an 80-byte header, a 32-bit count, then 50 bytes per triangle,
// made of a 12-byte normal, 36 bytes of corners and a 2-byte attribute. Normals and attributes
// stay zero. The corners of triangle 1 start at 50 + 12 = 62 within the records. The count and
// floats go out in host byte order, which must be little-endian to match the format.
void WriteBinaryStl(const std::filesystem::path& path, const float* corners, std::size_t n) {
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, 80);
    const auto count = static_cast<std::uint32_t>(n);
    out.write(reinterpret_cast<const char*>(&count), 4);
    std::vector<char> records(50 * n, 0);
    for (std::size_t t = 0; t < n; ++t) std::memcpy(&records[50 * t + 12], corners + 9 * t, 36);
    out.write(records.data(), std::streamsize(records.size()));
}

/// Six times the signed volume of a soup.
double SignedVolume(const float* c, std::size_t n) {
    // Each triangle adds a dot (b cross c), six times the signed volume of the tetrahedron it
    // spans with the origin; the division at the end gives the plain volume. It is positive when
    // the triangles of a closed mesh face outward. Doubles keep the rounding of a million terms
    // small.
    double sum = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const float* p = c + 9 * t;
        sum += double(p[0]) * (double(p[4]) * p[8] - double(p[5]) * p[7]) +
               double(p[1]) * (double(p[5]) * p[6] - double(p[3]) * p[8]) +
               double(p[2]) * (double(p[3]) * p[7] - double(p[4]) * p[6]);
    }
    return sum / 6;
}

}  // namespace

TEST_F(JovMeshApi, EmptyInputGivesZeroTrianglesWithAValidArray) {
    float* in = nullptr;
    // Starting values that the call must overwrite: 77 and -1 cannot be mistaken for the expected
    // 0 and 100.
    unsigned inCount = 0, outCount = 77;
    float* out = nullptr;
    int progress = -1;
    api.reduce(0.5f, &in, &inCount, &out, &outCount, &progress);
    EXPECT_EQ(outCount, 0u);
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(progress, 100);
    api.freeVertices();
    api.freeVertices();  // harmless
    api.freeAll();
    api.freeAll();
}

TEST_F(JovMeshApi, RatioOfOneReturnsTheWeldedInputInOrder) {
    Soup soup = jov::testing::Box(0, 0, 0, 1, 1, 1);
    // A thirteenth triangle with two equal corners. It has no area and is dropped even at ratio 1,
    // hence 12 triangles below.
    const float degenerate[3] = {2, 2, 2};
    soup.AddTriangle(degenerate, degenerate, soup.corners.data());
    float* in = soup.corners.data();
    unsigned inCount = unsigned(soup.TriangleCount()), outCount = 0;
    float* out = nullptr;
    int progress = 0;
    api.reduce(1.0f, &in, &inCount, &out, &outCount, &progress);
    ASSERT_EQ(outCount, 12u);
    EXPECT_EQ(std::vector<float>(out, out + 9 * 12),
              std::vector<float>(soup.corners.begin(), soup.corners.begin() + 9 * 12));
    api.freeAll();  // one result is released before the next is asked for
    // Progress writes after the call never reach the caller's integer.
    progress = 5;
    api.repair(&in, &inCount, &out, &outCount, nullptr);
    EXPECT_EQ(progress, 5);
}

TEST_F(JovMeshApi, CoordinatesThatAreNotNumbersDoNotBreakTheCalls) {
    Soup soup = jov::testing::Sphere(5, 12, 7);
    // Any nine consecutive floats contain a multiple of seven, so every triangle gets at least one
    // NaN; and since 7 and 9 share no factor, each of the nine places in a triangle is hit in
    // time.
    for (std::size_t i = 0; i < soup.corners.size(); i += 7) soup.corners[i] = std::nanf("");
    float* in = soup.corners.data();
    unsigned inCount = unsigned(soup.TriangleCount()), count = 0;
    float* out = nullptr;
    api.repair(&in, &inCount, &out, &count, nullptr);
    api.freeAll();
    api.reduce(0.5f, &in, &inCount, &out, &count, nullptr);
    api.freeAll();
    float *rgb = nullptr, *uv = nullptr;
    int *material = nullptr, *sizes = nullptr;
    unsigned parts = 0;
    api.separate(soup.corners.data(), nullptr, nullptr, nullptr, inCount, &out, &rgb, &uv,
                 &material, &sizes, &parts);
    // The calls need only return; the one result checked is that the size array exists.
    EXPECT_NE(sizes, nullptr);
}

TEST_F(JovMeshApi, SeparatesApartCubesAndKeepsTheirColours) {
    Soup soup = jov::testing::Box(0, 0, 0, 10, 10, 10);
    soup.Append(jov::testing::Box(20, 0, 0, 30, 10, 10));
    soup.Append(jov::testing::Box(40, 0, 0, 40.5f, 0.5f, 0.5f));  // too small: dropped
    const std::size_t n = soup.TriangleCount();
    std::vector<float> rgb(9 * n, 1.0f);
    // Marks the first component of the first triangle, so that a shift between triangles and
    // colours would show in the output.
    rgb[0] = 0.0f;
    float *outSoup = nullptr, *outRgb = nullptr, *outUv = nullptr;
    int *outMaterial = nullptr, *sizes = nullptr;
    unsigned parts = 0;
    api.separate(soup.corners.data(), rgb.data(), nullptr, nullptr, unsigned(n), &outSoup, &outRgb,
                 &outUv, &outMaterial, &sizes, &parts);
    ASSERT_EQ(parts, 2u);
    // The sizes count triangles, 12 for each cube; the third box is not reported as a part.
    EXPECT_EQ(sizes[0], 12);
    EXPECT_EQ(sizes[1], 12);
    EXPECT_EQ(outRgb[0], 0.0f);
    EXPECT_EQ(outRgb[1], 1.0f);
    // Inputs passed as null still yield filled arrays: material -1 and texture coordinates 0.
    EXPECT_EQ(outMaterial[0], -1);
    EXPECT_EQ(outUv[0], 0.0f);
    // Releasing the positions keeps the side arrays until freeAllArray.
    api.freeVertices();
    EXPECT_EQ(sizes[1], 12);
    EXPECT_EQ(outRgb[1], 1.0f);
}

TEST_F(JovMeshApi, ImportChoosesTheReaderByExtension) {
    const Soup box = jov::testing::Box(0, 0, 0, 2, 3, 4);
    // The mixed case of the extension is deliberate: matching must ignore it.
    const auto stl = folder / "Box.StL";
    WriteBinaryStl(stl, box.corners.data(), box.TriangleCount());
    float* out = nullptr;
    unsigned count = 0;
    // An STL file goes through the IGES entry point and is still read, so the extension decides
    // and not the function called.
    api.importIges(stl.c_str(), &out, &count);
    EXPECT_EQ(count, 12u);
    api.freeAll();
    // The same bytes under a name whose last extension is .bak: nothing is read, yet the array
    // pointer is valid.
    const auto other = folder / "Box.stl.bak";
    std::filesystem::copy_file(stl, other);
    api.importStep(other.c_str(), &out, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_NE(out, nullptr);
    api.freeAll();
    api.importStep((folder / "missing.stl").c_str(), &out, &count);
    EXPECT_EQ(count, 0u);
}

TEST_F(JovMeshApi, PreprocessorReadsChecksAndReducesStlFiles) {
    const Soup sphere = jov::testing::Sphere(10, 32, 17);
    const auto path = folder / "sphere.stl";
    WriteBinaryStl(path, sphere.corners.data(), sphere.TriangleCount());
    float* out = nullptr;
    unsigned count = 0;
    int progress = 0;
    // The ratio of -1 leaves the triangle count as it was, in contrast to the 0.5 further down.
    EXPECT_FALSE(api.preprocess(path.c_str(), -1, -1.0f, &out, &count, &progress));
    EXPECT_EQ(count, sphere.TriangleCount());
    EXPECT_EQ(progress, 100);
    api.freeAll();

    Soup holed = sphere;
    // Nine floats are one triangle, so this opens a hole in the last place of the soup.
    holed.corners.resize(holed.corners.size() - 9);
    const auto broken = folder / "holed.stl";
    WriteBinaryStl(broken, holed.corners.data(), holed.TriangleCount());
    EXPECT_TRUE(api.preprocess(broken.c_str(), 1, -1.0f, &out, &count, &progress));
    api.freeAll();
    EXPECT_FALSE(api.preprocess(broken.c_str(), -2, -1.0f, &out, &count, &progress));
    api.freeAll();
    EXPECT_FALSE(api.preprocess(path.c_str(), 0, 0.5f, &out, &count, &progress));
    EXPECT_LT(count, sphere.TriangleCount());
    api.freeAll();
    // A file that cannot be read also returns false, as an intact mesh does; only the count of 0
    // tells them apart.
    EXPECT_FALSE(api.preprocess((folder / "none.stl").c_str(), 0, 0.5f, &out, &count, &progress));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(progress, 100);
}

TEST_F(JovMeshApi, SavesObjFromDoubleSoup) {
    const Soup box = jov::testing::Box(0, 0, 0, 1, 1, 1);
    std::vector<double> soup(box.corners.begin(), box.corners.end());
    const auto path = folder / "box.obj";
    api.saveObj(path.c_str(), soup.data(), nullptr, nullptr, nullptr, 12);
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    // The material library line is written even though no materials were passed.
    EXPECT_EQ(first, "mtllib output.mtl");
}

// A 1 M-triangle sphere with flipped facets, duplicates and small holes is
// repaired to a closed, outward mesh of the original volume, then halved.
TEST_F(JovMeshApi, RepairsAndHalvesAMillionTriangleSphere) {
    const int stacks = 501, slices = 1000;  // 2 * 1000 * 500 = 1,000,000 triangles
    Soup sphere = jov::testing::Sphere(50, slices, stacks);
    ASSERT_EQ(sphere.TriangleCount(), 1000000u);
    // Measured on the faceted sphere and not from the radius, so the comparisons below do not
    // include the error of the facets.
    const double volume = SignedVolume(sphere.corners.data(), sphere.TriangleCount());

    // Triangles of cell (i, j), 1 <= j < stacks - 1, sit at 2 * slices * (j - 1) + slices + 2 i.
    const auto cell = [&](int i, int j) {
        // The first slices triangles form a cap, then each row holds 2 * slices. Cell (37, 60)
        // starts at 2000 * 59 + 1000 + 74 = 119074.
        return std::size_t(2 * slices * (j - 1) + slices + 2 * i);
    };
    std::vector<char> removed(sphere.TriangleCount(), 0);
    for (int h = 0; h < 12; ++h) {
        // The cells run from (37, 60) to (917, 390), inside the rows between the caps and far
        // enough apart that no two holes touch.
        const std::size_t t = cell(37 + 80 * h, 60 + 30 * h);
        removed[t] = removed[t + 1] = 1;  // a square hole of two triangles
    }
    // A fixed seed, and a generator whose sequence the C++ standard defines, give the same damage
    // on every run.
    std::mt19937 random(7);
    Soup damaged;
    damaged.corners.reserve(sphere.corners.size() + 9 * 2000);
    for (std::size_t t = 0; t < sphere.TriangleCount(); ++t) {
        if (removed[t]) continue;
        const float* c = &sphere.corners[9 * t];
        // About one triangle in a thousand has its first two corners swapped, which reverses its
        // winding.
        if (random() % 1000 == 0)
            damaged.AddTriangle(c + 3, c, c + 6);  // flipped
        else
            damaged.AddTriangle(c, c + 3, c + 6);
    }
    for (int d = 0; d < 1000; ++d) {
        const std::size_t t = (std::size_t(random()) % sphere.TriangleCount());
        // A duplicate of a removed triangle would partly close its hole again, so it is skipped.
        if (removed[t]) continue;
        const float* c = &sphere.corners[9 * t];
        damaged.AddTriangle(c, c + 3, c + 6);  // duplicate
    }

    float* in = damaged.corners.data();
    unsigned inCount = unsigned(damaged.TriangleCount()), count = 0;
    float* out = nullptr;
    int progress = 0;
    api.repair(&in, &inCount, &out, &count, &progress);
    EXPECT_EQ(progress, 100);
    // The duplicates are gone and the 12 holes got back two triangles each, which restores the
    // full million.
    EXPECT_EQ(count, sphere.TriangleCount());
    // A triangle left flipped counts negatively. A thousand of them would shift the volume by
    // roughly 0.2 percent, well beyond this tolerance of 0.01 percent.
    EXPECT_NEAR(SignedVolume(out, count), volume, volume * 1e-4);

    const auto path = folder / "repaired.stl";
    WriteBinaryStl(path, out, count);
    // Copied because out is the library's memory and freeAll below releases it, while the
    // reduction still needs the mesh as input.
    const std::vector<float> repaired(out, out + 9 * std::size_t(count));
    api.freeAll();
    float* checked = nullptr;
    unsigned checkedCount = 0;
    EXPECT_FALSE(api.preprocess(path.c_str(), 0, -1.0f, &checked, &checkedCount, nullptr))
        << "closed, consistent and outward";
    api.freeAll();

    in = const_cast<float*>(repaired.data());
    inCount = unsigned(repaired.size() / 9);
    api.reduce(0.5f, &in, &inCount, &out, &count, &progress);
    // Half of the million with a margin of two triangles above; the lower bound catches a
    // reduction that runs on too far.
    EXPECT_LE(count, 500000u + 2);
    EXPECT_GE(count, 450000u);
    EXPECT_NEAR(SignedVolume(out, count), volume, volume * 0.01);
}
