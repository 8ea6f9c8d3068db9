#include "jovsimd/ModelTools.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "GuardedBuffer.h"
#include "testing/MeshFixtures.h"

namespace {

using jovsimd::testing::GuardedBuffer;

const float kR0[4] = {1, 0, 0, 0}, kR1[4] = {0, 1, 0, 0}, kR2[4] = {0, 0, 1, 0},
            kR3[4] = {0, 0, 0, 1};

ModelTools Identity() {
    return ModelTools(kR0, kR1, kR2, kR3);
}

ModelTools Translation(float x, float y, float z) {
    const float r3[4] = {x, y, z, 77};  // r3[3] is never read
    return ModelTools(kR0, kR1, kR2, r3);
}

TEST(ModelTools, IdentityKeepsPointsAndWidensExactly) {
    const std::vector<float> pts = {1.5f, -2.25f, 3.1f, 0.1f, 0.2f, 0.3f, -7, 8, 9};
    GuardedBuffer<float> in(pts), out(pts.size());
    GuardedBuffer<double> wide(pts.size());
    const ModelTools tools = Identity();
    tools.ToWorldCoordinateSSE(in.data(), out.data(), 3);
    tools.ToWorldCoordinateSSE(in.data(), wide.data(), 3);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(out[i], pts[i]);
        EXPECT_EQ(wide[i], static_cast<double>(pts[i]));
    }
}

TEST(ModelTools, OnePointReadsAndWritesExactlyThreeFloats) {
    GuardedBuffer<float> in(std::vector<float>{1, 2, 3}), out(3);
    const ModelTools tools = Translation(10, 20, 30);
    tools.ToWorldCoordinateSSE(in.data(), out.data(), 1);
    EXPECT_EQ(out.ToVector(), (std::vector<float>{11, 22, 33}));
    float box[6];
    tools.GetBoundingBoxSSE(in.data(), 1, &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{11, 11, 22, 22, 33, 33}));
}

TEST(ModelTools, BoundingBoxOfTranslatedAndRotatedModels) {
    const jov::testing::Soup box = jov::testing::Box(-1, -2, -3, 4, 5, 6);
    const int points = static_cast<int>(box.corners.size() / 3);
    GuardedBuffer<float> in(box.corners);
    float b[6];
    Translation(1, 2, 3).GetBoundingBoxSSE(in.data(), points, &b[0], &b[1], &b[2], &b[3], &b[4],
                                           &b[5]);
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{0, 5, 0, 7, 0, 9}));
    // A quarter turn about z (rows in memory order: x goes to y, y to -x).
    const float r0[4] = {0, 1, 0, 0}, r1[4] = {-1, 0, 0, 0};
    ModelTools(r0, r1, kR2, kR3)
        .GetBoundingBoxSSE(in.data(), points, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{-5, 2, -1, 4, -3, 6}));
    // No points: a box of zero size at the translation.
    Translation(1, 2, 3).GetBoundingBoxSSE(in.data(), 0, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{1, 1, 2, 2, 3, 3}));
}

TEST(ModelTools, TriangleBoxesTakeWholeTrianglesOnly) {
    const std::vector<float> soup = {0, 0, 0, 1, 2, 3, -1, 5, 1, 4, 4,
                                     4, 3, 3, 3, 5, 2, 9,  7, 7, 7};
    const ModelTools tools = Translation(1, 0, 0);
    for (int vertexCount : {6, 7}) {
        SCOPED_TRACE(vertexCount);
        GuardedBuffer<float> in(std::vector<float>(soup.begin(), soup.begin() + vertexCount * 3));
        GuardedBuffer<float> world(vertexCount * 3), lo(6), hi(6), lo2(6), hi2(6);
        tools.TriganglesToCubesOutputWorldVerticesSSE(in.data(), vertexCount, world.data(),
                                                      lo.data(), hi.data());
        tools.TriganglesToCubesSSE(in.data(), vertexCount, lo2.data(), hi2.data());
        EXPECT_EQ(world[vertexCount * 3 - 3], soup[vertexCount * 3 - 3] + 1);
        EXPECT_EQ(lo.ToVector(), (std::vector<float>{0, 0, 0, 4, 2, 3}));
        EXPECT_EQ(hi.ToVector(), (std::vector<float>{2, 5, 3, 6, 4, 9}));
        EXPECT_EQ(lo2.ToVector(), lo.ToVector());
        EXPECT_EQ(hi2.ToVector(), hi.ToVector());
    }
}

TEST(ModelTools, RayTestsUseTheMatrix) {
    GuardedBuffer<float> soup(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    const ModelTools tools = Translation(5, 0, 0);
    const float down[3] = {0, 0, -1}, above[3] = {5.25f, 0.25f, 2}, beside[3] = {0.25f, 0.25f, 2};
    int index = -1;
    float distance = 0;
    EXPECT_TRUE(tools.RayIntersectTriangleSSE(soup.data(), 3, above, down, index, distance));
    EXPECT_EQ(index, 0);
    EXPECT_FLOAT_EQ(distance, 2.0f);
    EXPECT_TRUE(tools.SelectSSE(soup.data(), 3, above, down));
    EXPECT_FALSE(tools.SelectSSE(soup.data(), 3, beside, down));
}

// ---- Sub-cube grid ----

struct CubeGrid {
    int nx, ny, nz;
    std::vector<float> mins, maxs;
    CubeGrid(int x, int y, int z) : nx(x), ny(y), nz(z) {
        for (int iz = 0; iz < nz; ++iz)
            for (int iy = 0; iy < ny; ++iy)
                for (int ix = 0; ix < nx; ++ix) {
                    const float lo[3] = {float(ix), float(iy), float(iz)};
                    for (int k = 0; k < 3; ++k) {
                        mins.push_back(lo[k]);
                        maxs.push_back(lo[k] + 1);
                    }
                }
    }
    int Count() const { return nx * ny * nz; }
    int Index(int x, int y, int z) const { return x + y * nx + z * nx * ny; }

    std::set<int> Marked(const std::vector<float>& soupValues) const {
        GuardedBuffer<float> soup(soupValues), lo(mins), hi(maxs);
        GuardedBuffer<bool> flags(Count());
        for (int i = 0; i < Count(); ++i) flags[i] = false;
        Identity().DetectSubCubesOverlappedWithModelSSE(
            flags.data(), soup.data(), static_cast<int>(soupValues.size() / 3), lo.data(),
            hi.data(), Count(), 1, 1, 1, nx, ny, nz, 0, 0, 0);
        std::set<int> marked;
        for (int i = 0; i < Count(); ++i)
            if (flags[i]) marked.insert(i);
        return marked;
    }
};

TEST(ModelTools, SubCubeCases) {
    const CubeGrid g(5, 5, 3);
    // Small triangle inside one cube.
    EXPECT_EQ(g.Marked({1.2f, 1.2f, 1.2f, 1.8f, 1.2f, 1.5f, 1.5f, 1.7f, 1.4f}),
              (std::set<int>{g.Index(1, 1, 1)}));
    // Edges crossing into the neighbour.
    EXPECT_EQ(g.Marked({0.2f, 0.5f, 0.5f, 1.8f, 0.5f, 0.5f, 1.0f, 0.6f, 0.5f}),
              (std::set<int>{g.Index(0, 0, 0), g.Index(1, 0, 0)}));
    // A large triangle at z = 1.5 covers cube (1, 1, 1) with its interior
    // only: its edges run along row 0, column 0 and x + y = 4.4.
    const std::set<int> large = g.Marked({0.1f, 0.1f, 1.5f, 4.3f, 0.1f, 1.5f, 0.1f, 4.3f, 1.5f});
    EXPECT_FALSE(large.count(g.Index(1, 1, 1)));
    EXPECT_TRUE(large.count(g.Index(0, 0, 1)));
    EXPECT_TRUE(large.count(g.Index(3, 0, 1)));
    EXPECT_TRUE(large.count(g.Index(2, 1, 1)));
    for (int i : large) EXPECT_EQ(i / 25, 1) << i;  // all in the z = 1 layer
}

TEST(ModelTools, SubCubesUnderAFaceOnACellBoundary) {
    // A flat triangle in the grid's bottom plane z = 0: its edges rest on the
    // faces of the bottom layer and touch every cell but (2, 2, 0).
    const CubeGrid g(3, 3, 2);
    std::set<int> expected;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (x != 2 || y != 2) expected.insert(g.Index(x, y, 0));
    EXPECT_EQ(g.Marked({0.5f, 0.5f, 0, 2.5f, 0.5f, 0, 0.5f, 2.5f, 0}), expected);
    // The same triangle standing in the plane x = 1 between two columns.
    const std::set<int> wall = g.Marked({1, 0.5f, 0.5f, 1, 2.5f, 0.5f, 1, 0.5f, 1.5f});
    EXPECT_TRUE(wall.count(g.Index(1, 0, 0)));
    EXPECT_TRUE(wall.count(g.Index(1, 2, 0)));
    EXPECT_TRUE(wall.count(g.Index(1, 0, 1)));
}

TEST(ModelTools, SubCubesOutsideTheGridAreSkipped) {
    const CubeGrid g(3, 3, 2);
    // Wholly outside: nothing, and no access past the flags.
    EXPECT_TRUE(g.Marked({-9, -9, -9, -8, -9, -9, -9, -8, -9}).empty());
    EXPECT_TRUE(g.Marked({20, 20, 20, 21, 20, 20, 20, 21, 25}).empty());
    // Reaching beyond the far side: the cubes inside are still found.
    const std::set<int> beyond = g.Marked({2.5f, 2.5f, 1.5f, 9, 2.5f, 1.5f, 2.5f, 9, 1.7f});
    EXPECT_EQ(beyond, (std::set<int>{g.Index(2, 2, 1)}));
    // Reaching below the origin.
    const std::set<int> below = g.Marked({-3, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.7f, 0.6f});
    EXPECT_EQ(below, (std::set<int>{g.Index(0, 0, 0)}));
}

// ---- Points under the model ----

std::set<std::pair<int, int>> Under(const std::vector<float>& soupValues, int width, int height,
                                    float ox = 0, float oy = 0) {
    GuardedBuffer<float> soup(soupValues);
    GuardedBuffer<bool> grid(width * height);
    for (int i = 0; i < width * height; ++i) grid[i] = true;  // cleared by the call
    Identity().DetectPointUnderModelSSE(grid.data(), width, height, soup.data(),
                                        static_cast<int>(soupValues.size() / 3), 0, ox, oy);
    std::set<std::pair<int, int>> marked;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (grid[i + j * width]) marked.insert({i, j});
    return marked;
}

TEST(ModelTools, PointsUnderDependOnWinding) {
    // All three values <= 0 inside: every point with i + j <= 4.
    const auto a = Under({0, 0, 0, 0, 4, 0, 4, 0, 0}, 8, 8);
    EXPECT_EQ(a.size(), 15u);
    for (const auto& [i, j] : a) EXPECT_LE(i + j, 4);
    // The other winding: the strict interior plus the three corner cells.
    EXPECT_EQ(Under({0, 0, 0, 4, 0, 0, 0, 4, 0}, 8, 8),
              (std::set<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {0, 0}, {4, 0}, {0, 4}}));
    // The origin shifts the grid.
    EXPECT_EQ(Under({10, 20, 0, 14, 20, 0, 10, 24, 0}, 8, 8, 10, 20).size(), 6u);
}

TEST(ModelTools, PointsUnderSkipCellsOutsideTheGrid) {
    // Covers the whole 4 x 4 grid and reaches far beyond it on three sides.
    const auto all = Under({-2, -2, 0, 10, -2, 0, -2, 10, 0}, 4, 4);
    EXPECT_EQ(all.size(), 16u);
    // Wholly outside.
    EXPECT_TRUE(Under({-9, -9, 0, -5, -9, 0, -9, -5, 0}, 4, 4).empty());
    EXPECT_TRUE(Under({50, 50, 0, 55, 50, 0, 50, 55, 0}, 4, 4).empty());
    // An empty grid is left alone.
    EXPECT_TRUE(Under({0, 0, 0, 0, 4, 0, 4, 0, 0}, 0, 4).empty());
}

}  // namespace
