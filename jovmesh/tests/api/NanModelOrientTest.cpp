// A damaged STL file imported through the mesh library and handed to the
// orientation library as the program does, both loaded from the application
// folder.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "jovmesh/JovMesh.h"
#include "orientkit/Orientkit.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {

// Carries one small model through two shared libraries by way of their exported functions. The
// test writes a binary STL into a temporary folder, imports it, copies the triangles into its own
// vector and lets the mesh library free its arrays. The copy then goes to the orientation library,
// first to start and release, then to the calls that return matrices. These must hold finite
// numbers in spite of the NaN corners.
std::filesystem::path ExecutableFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// F comes from decltype of the declaration in the header, so the call follows the declared
// signature. A name that is not found gives a null pointer, which the test checks before any call.
template <typename F>
F Bind(void* handle, const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
}

// A tetrahedron and one triangle with a NaN coordinate in each corner: 334
// bytes.
std::string TetrahedronWithNaNTriangle() {
    std::vector<float> corners = jov::testing::Tetrahedron(20).corners;
    const float nan = std::nanf("");
    corners.insert(corners.end(), {nan, 0, 0, 0, nan, 0, 0, 0, nan});
    const auto n = static_cast<std::uint32_t>(corners.size() / 9);
    std::string bytes(80, '\0');
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    for (std::uint32_t t = 0; t < n; ++t) {
        // A record is 12 bytes of normal, left at zero, 36 bytes of corners and 2 bytes at the
        // end. With the 80 byte header and the 4 byte count, five records make 84 + 5 * 50 = 334.
        std::string record(50, '\0');
        std::memcpy(&record[12], &corners[9 * t], 36);
        bytes += record;
    }
    return bytes;
}

TEST(NanModelOrient, ADamagedStlIsImportedOrientedAndPositioned) {
    const std::string folder = ExecutableFolder().string();
    void* mesh = dlopen((folder + "/libjovmesh.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    void* orient = dlopen((folder + "/liborientkit.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(mesh && orient) << dlerror();
    const auto import = Bind<decltype(&importFileStep)>(mesh, "importFileStep");
    const auto freeAll = Bind<decltype(&freeAllArray)>(mesh, "freeAllArray");
    const auto orientOnce = Bind<decltype(&Auto_OrientationForQT)>(orient, "Auto_OrientationForQT");
    const auto start = Bind<decltype(&Auto_Orientation)>(orient, "Auto_Orientation");
    const auto release = Bind<decltype(&Free)>(orient, "Free");
    const auto positionOnce = Bind<decltype(&Auto_PositionForQT)>(orient, "Auto_PositionForQT");
    ASSERT_TRUE(import && freeAll && orientOnce && start && release && positionOnce);

    const jov::testing::TempFolder temp("jovmesh-nan");
    const std::string bytes = TetrahedronWithNaNTriangle();
    ASSERT_EQ(bytes.size(), 334u);
    const std::string path = temp.Write("damaged.stl", bytes);
    float* soup = nullptr;
    unsigned triangles = 0;
    import(path.c_str(), &soup, &triangles);
    // The import must keep the NaN triangle next to the four of the tetrahedron.
    ASSERT_EQ(triangles, 5u);
    const std::vector<float> model(soup, soup + 9 * triangles);
    freeAll();

    const double plate[3] = {64, 40, 120};
    // The library is given the number of floats, here 45, not the number of triangles.
    const int floats = static_cast<int>(model.size());
    EXPECT_EQ(start(model.data(), floats, plate), 4) << "the NaN corners are no hull corners";
    release();
    const float* m = orientOnce(model.data(), floats, plate, 0, nullptr);
    ASSERT_NE(m, nullptr);
    for (int k = 0; k < 16; ++k) EXPECT_TRUE(std::isfinite(m[k])) << k;
    // The same model twice, so that there are two matrices to check.
    const float* meshes[] = {model.data(), model.data()};
    const int counts[] = {floats, floats};
    const float* const* placed = positionOnce(meshes, plate, counts, 2, nullptr);
    ASSERT_NE(placed, nullptr);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 16; ++k) EXPECT_TRUE(std::isfinite(placed[i][k])) << i << " " << k;
}

}  // namespace
