/*
 * Checks the path from a float soup to hull triangles, planes and outline points, and the loading
 * of the hull library behind it. A worker built with a mode name does all of this in its
 * constructor, while one built from the soup alone is driven by hand: RunHullAndNormals, then
 * GroupTriangle for each triangle, then FinishTail. Other tests use the library directly, with
 * temporary folders to control where it is found. The last one fills a HullPointMap by hand to fix
 * the order of its outline points.
 */
#include "ConvexHullWorker.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "HullLibrary.h"
#include "TestSupport.h"
#include "platform/Paths.h"

namespace jov::orient {
namespace {

namespace fs = std::filesystem;

std::vector<float> CubeSoup(float size = 10) {
    return jov::testing::Box(0, 0, 0, size, size, size).corners;
}

// The hull library the tests load: the real one in the application folder.
fs::path BuiltHullLibrary() {
    return platform::ApplicationFolder() / "libhullwrap.so";
}

TEST(ConvexHullWorker, CubeGivesSixTwoTrianglePlanesAndEightOutlinePoints) {
    const auto soup = CubeSoup();
    // The mode name makes the constructor run every stage, so the results can be read at once.
    ConvexHullWorker worker(soup.data(), static_cast<int>(soup.size()), "AutoOrientation", nullptr);
    EXPECT_EQ(worker.TriangleCount(), 6);  // after the tail: one normal per plane
    ASSERT_EQ(worker.FaceCounts().size(), 6u);
    for (const auto& [key, count] : worker.FaceCounts()) EXPECT_EQ(count, 2) << key;
    for (const auto& [key, corners] : worker.PointMap().model.cornerLists)
        EXPECT_EQ(corners.size(), 4u);
    EXPECT_EQ(worker.PointMap().model.uniquePoints.cols(), 8);
    EXPECT_EQ(worker.PointMap().model.triangles.size(), 12u);  // two support triangles a face
    OrientModel stage;
    worker.ExportHullModel(stage);
    EXPECT_EQ(stage.uniquePoints.cols(), 8);
}

TEST(ConvexHullWorker, StepwiseGroupingCountsFacesAndIgnoresSpareValues) {
    auto soup = CubeSoup();
    // The two extra values leave 110 floats, which is 36 whole corners and a rest too short for
    // another.
    soup.push_back(99);
    soup.push_back(99);
    ConvexHullWorker worker(soup.data(), static_cast<int>(soup.size()));
    worker.RunHullAndNormals();
    ASSERT_EQ(worker.TriangleCount(), 12);
    // Keeps its own running count per key, as GroupTriangle must return the count of the
    // triangle's plane including that triangle.
    std::map<std::string, int> seen;
    for (int t = 0; t < 12; ++t) {
        const int* count = worker.GroupTriangle(t);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(*count, ++seen[worker.Candidates().currentKey]);
    }
    // An index just past the last triangle gives null instead of a count.
    EXPECT_EQ(worker.GroupTriangle(12), nullptr);
    // Each corner is listed once overall but once per plane in the corner lists.
    EXPECT_EQ(worker.PointMap().model.uniquePoints.cols(), 8);
    // Each of the 6 planes lists its own 4 corners, so 24 are listed although the cube has only 8.
    std::size_t listed = 0;
    for (const auto& [key, corners] : worker.PointMap().model.cornerLists) listed += corners.size();
    EXPECT_EQ(listed, 24u);
    worker.FinishTail();
    EXPECT_EQ(worker.PointMap().model.uniquePoints.cols(), 8);
}

TEST(ConvexHullWorker, HullOfTheSoupAlsoForDegenerateClouds) {
    // The worker hands each corner to the library once; the library's
    // stand-in tetrahedra of degenerate clouds are taken by position, so they
    // must still come out as for the whole soup.
    struct Case {
        const char* name;
        std::vector<float> soup;
    };
    // Near 5 neighbouring floats are about 4.8e-7 apart, so 5.0000005f is the next one after 5:
    // the last case has corners that differ bitwise but almost coincide.
    const Case cases[] = {
        {"a cube", CubeSoup()},
        {"three points, repeated", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"one line, repeated", {0, 0, 0, 1, 1, 1, 0, 0, 0, 2, 2, 2, 1, 1, 1, 3, 3, 3}},
        {"one point nearly",
         {5, 5, 5, 5, 5, 5, 5, 5, 5.0000005f, 5, 5, 5, 5.0000005f, 5, 5, 5, 5, 5}},
    };
    HullLibrary library;
    ASSERT_TRUE(library.Load());
    for (const Case& c : cases) {
        // Widening a float to double is exact, so the coordinates below can be compared for
        // equality without a tolerance.
        const std::vector<double> points(c.soup.begin(), c.soup.end());
        const std::vector<double> direct =
            library.ComputeHull(points.data(), static_cast<int>(points.size() / 3));
        ConvexHullWorker worker(c.soup.data(), static_cast<int>(c.soup.size()));
        worker.RunHullAndNormals();
        const std::vector<Triangle>& triangles = worker.Candidates().model.triangles;
        // The library returns nine doubles per triangle, three corners of three coordinates.
        ASSERT_EQ(9 * triangles.size(), direct.size()) << c.name;
        for (std::size_t t = 0; t < triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    EXPECT_EQ(triangles[t].c[k][a],
                              direct[9 * t + 3 * std::size_t(k) + std::size_t(a)])
                        << c.name << " triangle " << t;
    }
}

TEST(ConvexHullWorker, EmptySoupHasNoHull) {
    ConvexHullWorker worker(nullptr, 0, "AutoOrientation", nullptr);
    EXPECT_EQ(worker.TriangleCount(), 0);
    EXPECT_EQ(worker.PointMap().model.uniquePoints.cols(), 0);
    EXPECT_TRUE(worker.FaceCounts().empty());
}

// The callback receives no context argument, so it records into a global that must be cleared
// before each worker is built.
std::vector<float> g_progress;
void Record(float p, bool*) {
    g_progress.push_back(p);
}
void CancelFirst(float p, bool* cancel) {
    g_progress.push_back(p);
    *cancel = true;
}

TEST(ConvexHullWorker, ReportsGroupingProgressOnlyWhenOrienting) {
    const auto soup = CubeSoup();
    g_progress.clear();
    ConvexHullWorker orienting(soup.data(), static_cast<int>(soup.size()), "AutoOrientation",
                               Record);
    // One report before the first triangle and one after each of the 12 make 13, rising by 25 / 12
    // from 0 to 25.
    ASSERT_EQ(g_progress.size(), 13u);
    EXPECT_FLOAT_EQ(g_progress[0], 0.0f);
    EXPECT_FLOAT_EQ(g_progress[1], 25.0f / 12);
    EXPECT_FLOAT_EQ(g_progress.back(), 25.0f);

    g_progress.clear();
    ConvexHullWorker positioning(soup.data(), static_cast<int>(soup.size()), "AutoPosition",
                                 Record);
    // Positioning makes no progress reports but still finds the outline points.
    EXPECT_TRUE(g_progress.empty());
    EXPECT_EQ(positioning.PointMap().model.uniquePoints.cols(), 8);

    g_progress.clear();
    ConvexHullWorker cancelled(soup.data(), static_cast<int>(soup.size()), "AutoOrientation",
                               CancelFirst);
    EXPECT_TRUE(cancelled.Cancelled());
    EXPECT_EQ(cancelled.FaceCounts().size(), 1u);  // one triangle classified, then stop
    // Cancelling also skips the tail, which would have added the support triangles.
    EXPECT_TRUE(cancelled.PointMap().model.triangles.empty());
}

struct TempFolder {
    fs::path path;
    TempFolder() {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        path = fs::temp_directory_path() / ("orientkit-test-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, since a stray library
        // would change which one is loaded.
        fs::remove_all(path);
        fs::create_directories(path / "x64");
    }
    ~TempFolder() { fs::remove_all(path); }
};

TEST(HullLibrary, LoadsBesideTheHostFirstThenFromX64) {
    // Declared before the library, so the folder is destroyed after it.
    TempFolder folder;
    HullLibrary library;
    EXPECT_FALSE(library.Load(folder.path));

    fs::copy_file(BuiltHullLibrary(), folder.path / "x64" / "libhullwrap.so");
    ASSERT_TRUE(library.Load(folder.path));
    EXPECT_EQ(library.LoadedPath(), folder.path / "x64" / "libhullwrap.so");
    const double tetra[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    // A tetrahedron has 4 faces of 9 doubles each, 36 in all.
    EXPECT_EQ(library.ComputeHull(tetra, 4).size(), 36u);
    // Lets go of the first library, so that the next Load has to search again.
    library.Release();

    // Both places now hold a copy, so the path shows that the one directly in the folder is
    // preferred.
    fs::copy_file(BuiltHullLibrary(), folder.path / "libhullwrap.so");
    ASSERT_TRUE(library.Load(folder.path));
    EXPECT_EQ(library.LoadedPath(), folder.path / "libhullwrap.so");
}

TEST(HullLibrary, MissingLibraryGivesAnEmptyHull) {
    TempFolder folder;
    // The search folder is shared by all HullLibrary objects. It must be set before the worker is
    // built, because the constructor already loads the library.
    HullLibrary::SetSearchFolderForTesting(folder.path);
    const auto soup = CubeSoup();
    ConvexHullWorker worker(soup.data(), static_cast<int>(soup.size()), "AutoOrientation", nullptr);
    // Restores the default, or later tests in this process would search the empty folder.
    HullLibrary::SetSearchFolderForTesting({});
    EXPECT_EQ(worker.TriangleCount(), 0);
    EXPECT_EQ(worker.PointMap().model.uniquePoints.cols(), 0);
    HullLibrary unbound;
    // Nothing was loaded here, so the call must return empty without reading the null points,
    // although the count says 3.
    EXPECT_TRUE(unbound.ComputeHull(nullptr, 3).empty());
}

}  // namespace
}  // namespace jov::orient

namespace jov::orient {
namespace {

// Outline points are gathered candidate by candidate in byte-wise key order,
// whatever order the candidates were met in; a point of ten times the same key
// is listed once.
TEST(HullPointMap, CollectsOutlinePointsInKeyOrder) {
    HullPointMap map;
    // The keys are inserted out of order, so the result cannot simply follow insertion.
    map.model.cornerMatrices["1.000000"] = ListToMatrix({Vec3(3, 0, 0), Vec3(1, 0, 0)});
    map.model.cornerMatrices["-1.000000"] = ListToMatrix({Vec3(2, 0, 0), Vec3(1.00001, 0, 0)});
    map.model.cornerMatrices["0.500000"] = ListToMatrix({Vec3(4, 0, 0)});
    map.CollectOutlinePoints();
    // "-" < "0" < "1" byte-wise.
    const Points& u = map.model.uniquePoints;
    ASSERT_EQ(u.cols(), 4);
    // The corners of "-1.000000" come first, so 1.00001 is listed and the later 1 is dropped: even
    // times ten, 10.0001 and 10 both round to 10.000. Of five corners four remain.
    EXPECT_EQ(u.row(0), Eigen::RowVector4d(2, 1.00001, 4, 3));
}

}  // namespace
}  // namespace jov::orient
