// The C exports, through the shared library and its public header only.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "jovsimd/LineIntersection.h"
#include "jovsimd/jovsimd.h"

namespace {

// A model matrix in memory order (column-major, translation in 12..14).
struct Transform {
    // The default is the identity, so an unchanged Transform leaves points where they are.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Each pointer starts four consecutive floats, one column each; r3 is the column with the
    // translation. The exports take them in this order.
    const float* r0() const { return m; }
    const float* r1() const { return m + 4; }
    const float* r2() const { return m + 8; }
    const float* r3() const { return m + 12; }
};

// The rest stays identity, so a transformed point is simply the point plus (x, y, z), and the
// expected values can be worked out by hand.
Transform Translated(float x, float y, float z) {
    Transform t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

TEST(JovSimdC, MinMaxFoldsTheTailOneByOne) {
    // The first four values form one SIMD group. The extremes 5 and -9 sit at indices 4 and 5, so
    // a skipped tail would give 1 and 4.
    const float values[7] = {3, 1, 4, 1, 5, -9, 2};
    float mn = 0, mx = 0;
    MinMaxSSE(values, 7, &mn, &mx);
    EXPECT_EQ(mn, -9);
    EXPECT_EQ(mx, 5);
    // The outputs still hold -9 and 5 from the call before. Getting 0 shows that old output values
    // are not folded in.
    const float high[7] = {3, 1, 4, 1, 0, 8, 2};
    MinMaxSSE(high, 7, &mn, &mx);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 8);
    MinMaxSSE(values, 3, &mn, &mx);  // fewer than four values
    EXPECT_EQ(mn, 1);
    EXPECT_EQ(mx, 4);
    // 42 is not produced by the earlier calls, so it shows whether anything was written.
    mn = mx = 42;
    MinMaxSSE(values, 0, &mn, &mx);  // nothing to fold: outputs untouched
    EXPECT_EQ(mn, 42);
    EXPECT_EQ(mx, 42);
}

TEST(JovSimdC, IsInsideCases) {
    const float ccw[9] = {0, 0, 5, 4, 0, 5, 0, 4, 5};
    const float cw[9] = {0, 0, 5, 0, 4, 5, 4, 0, 5};
    // All three corners lie on the line x = y, so the area is zero. Even the point (1, 1), which
    // is on that line, must count as outside.
    const float flat[9] = {0, 0, 0, 2, 2, 0, 4, 4, 0};
    struct Case {
        const char* name;
        const float* soup;
        int count;
        float x, y;
        int inside;
    };
    // Points on an edge count as inside and corners do not. (2, 2) lies on the long edge x + y =
    // 4, while (3, 3) is beyond it. The count is in floats, nine to a triangle, so 8 holds no
    // whole triangle.
    const Case cases[] = {
        {"InteriorCounterClockwise", ccw, 9, 1, 1, 1},
        {"InteriorClockwise", cw, 9, 1, 1, 1},
        {"EdgeMiddle", ccw, 9, 2, 0, 1},
        {"HypotenuseMiddle", cw, 9, 2, 2, 1},
        {"Corner", ccw, 9, 0, 0, 0},
        {"Outside", ccw, 9, 3, 3, 0},
        {"ZeroArea", flat, 9, 1, 1, 0},
        {"ZeroAreaOffLine", flat, 9, 1, 2, 0},
        {"NoFloats", ccw, 0, 1, 1, 0},
        {"PartialTriangleIgnored", ccw, 8, 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInside(c.x, c.y, c.soup, c.count), c.inside) << c.name;
    }
    // The zero-area triangle comes first, so the search has to go on past it to reach the one that
    // holds the point.
    std::vector<float> two(flat, flat + 9);
    two.insert(two.end(), cw, cw + 9);
    EXPECT_EQ(IsInside(1, 1, two.data(), 18), 1);
}

// Five triangles; the ray from above hits the second and the fifth.
std::vector<float> FiveTriangles() {
    std::vector<float> s;
    const float heights[5] = {0, 3, 0, 0, 1};
    // Shifts of 5, 6 and 7 move three triangles away from a ray near x = 0.25. Those at index 1
    // and 4 stay in its path, at heights 3 and 1.
    const float shifts[5] = {5, 0, 6, 7, 0};
    for (int i = 0; i < 5; ++i) {
        // The corners are (s, 0, h), (s + 1, 0, h) and (s, 1, h), flat at height h.
        const float t[9] = {shifts[i],  0,         heights[i], shifts[i] + 1, 0,
                            heights[i], shifts[i], 1,          heights[i]};
        s.insert(s.end(), t, t + 9);
    }
    return s;
}

TEST(JovSimdC, RayExportsWithIdentityMatchTheirPlainForms) {
    const std::vector<float> soup = FiveTriangles();
    const Transform id;
    const float origin[3] = {0.25f, 0.25f, 10}, down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
    // Counts are in vertices. 16, 17, 14 and 7 leave an unfinished triangle at the end, and 3
    // covers just the first one, which the ray misses.
    for (int count : {15, 16, 17, 14, 7, 3}) {
        SCOPED_TRACE(count);
        // -9 is no valid index, so it shows whether a miss leaves the index alone.
        int i1 = -9, i2 = -9;
        float t1 = 0, t2 = 0;
        const bool h1 = RayIntersectTriangleSSE(soup.data(), count, origin, down, &i1, &t1);
        const bool h2 = RayIntersectTriangleOriginalSSE(id.r0(), id.r1(), id.r2(), id.r3(),
                                                        soup.data(), count, origin, down, &i2, &t2);
        // The first triangle in the ray's path is the second one, which needs six vertices.
        EXPECT_EQ(h1, count >= 6);
        EXPECT_EQ(h1, h2);
        EXPECT_EQ(i1, i2);
        EXPECT_EQ(t1, t2);
        EXPECT_EQ(RayIntersectSelectionSSE(soup.data(), count, origin, down), h1);
        EXPECT_EQ(RayIntersectSelectionOriginalSSE(soup.data(), count, id.r0(), id.r1(), id.r2(),
                                                   id.r3(), origin, down),
                  h1);
        // The origin at height 10 is above all five triangles, so a ray pointing up has them
        // behind it.
        EXPECT_FALSE(RayIntersectSelectionSSE(soup.data(), count, origin, up));
        if (h1) {
            EXPECT_EQ(i1, 1);
            // From 10 down to height 3 is 7. The fifth triangle would give 9, so the nearer hit
            // must win whatever the count.
            EXPECT_EQ(t1, 7.0f);
        } else {
            EXPECT_EQ(i1, -9);
            // A miss still writes the distance, as FLT_MAX, while the index keeps its old value.
            EXPECT_EQ(t1, FLT_MAX);
        }
    }
}

TEST(JovSimdC, TransformExportsApplyTheModelMatrix) {
    const Transform t = Translated(10, 20, 30);
    const float pts[6] = {1, 2, 3, -1, -2, -3};
    float out[6];
    double wide[6];
    ToWorldCoordinateSSE(t.r0(), t.r1(), t.r2(), t.r3(), pts, out, 2);
    ToWorldCoordinateDoubleSSE(t.r0(), t.r1(), t.r2(), t.r3(), pts, wide, 2);
    // (1, 2, 3) + (10, 20, 30) is (11, 22, 33). Small whole numbers are exact in float and double,
    // so exact comparison is right here.
    const float expected[6] = {11, 22, 33, 9, 18, 27};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out[i], expected[i]);
        EXPECT_EQ(wide[i], expected[i]);
    }
    float b[6];
    GetBoundingBoxSSE(t.r0(), t.r1(), t.r2(), t.r3(), pts, 2, &b[0], &b[1], &b[2], &b[3], &b[4],
                      &b[5]);
    // The outputs come in pairs per axis: min x, max x, min y, max y, min z, max z.
    EXPECT_EQ(std::vector<float>(b, b + 6), (std::vector<float>{9, 11, 18, 22, 27, 33}));

    // Per-triangle boxes: vertex count 7 writes 21 world floats, two boxes.
    const std::vector<float> soup = FiveTriangles();
    // Three spare floats at the end of each array keep -1 unless the export writes too far.
    std::vector<float> world(21 + 3, -1), lo(6 + 3, -1), hi(6 + 3, -1);
    TriganglesToCubesOutputWorldVerticesSSE(soup.data(), 7, world.data(), lo.data(), hi.data(),
                                            t.r0(), t.r1(), t.r2(), t.r3());
    // Float 20 is the z of vertex 6, which belongs to an unfinished triangle. It is still moved to
    // world space, though it gets no box.
    EXPECT_EQ(world[20], soup[20] + 30);
    EXPECT_EQ(world[21], -1);
    // The first triangle has shift 5 and height 0, so its low corner is (5 + 10, 20, 30). The
    // second has shift 0 and height 3, giving (10, 20, 33).
    EXPECT_EQ(std::vector<float>(lo.begin(), lo.begin() + 6),
              (std::vector<float>{15, 20, 30, 10, 20, 33}));
    EXPECT_EQ(lo[6], -1);
    std::vector<float> lo2(6), hi2(6);
    // Without world output the boxes must come out the same.
    TriganglesToCubesSSE(soup.data(), 7, lo2.data(), hi2.data(), t.r0(), t.r1(), t.r2(), t.r3());
    EXPECT_EQ(lo2, std::vector<float>(lo.begin(), lo.begin() + 6));
    EXPECT_EQ(hi2, std::vector<float>(hi.begin(), hi.begin() + 6));
}

TEST(JovSimdC, GridAndSegmentExportsTakeTheirArgumentsInOrder) {
    // Shifts the model from x 0.2..0.5 to 1.2..1.5, out of the first cube and into the second.
    // Ignoring the matrix would set flags[0] instead.
    const Transform t = Translated(1, 0, 0);
    // Two sub-cubes along x, cells of size 1 from the origin.
    const float mins[6] = {0, 0, 0, 1, 0, 0}, maxs[6] = {1, 1, 1, 2, 1, 1};
    const float soup[9] = {0.2f, 0.2f, 0.2f, 0.5f, 0.2f, 0.2f, 0.2f, 0.5f, 0.3f};
    bool flags[2] = {false, false};
    DetectSubCubesOverlappedWithModelSSE(flags, soup, 3, mins, maxs, 2, 1, 1, 1, 2, 1, 1, 0, 0, 0,
                                         t.r0(), t.r1(), t.r2(), t.r3());
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);

    const float tri[9] = {0, 0, 0, 4, 0, 0, 0, 4, 0};
    // Left unset on purpose of the count below: the export has to write each of the 36 cells, hits
    // and misses alike.
    bool grid[36];
    DetectPointUnderModelSSE(grid, 6, 6, tri, 3, 123.0f, 1, 0, t.r0(), t.r1(), t.r2(), t.r3());
    int marked = 0;
    for (bool g : grid) marked += g;
    EXPECT_EQ(marked, 6);
    // Cells are stored as x + y * width, so this is the cell at x = 1, y = 1.
    EXPECT_TRUE(grid[1 + 1 * 6]);  // the matrix's shift in x is taken back by the origin

    // The segment runs along x from -1 to 1.5 at y = z = 0.5. It crosses the first box and ends
    // inside the second, so both are hit.
    const float s[4] = {-1, 0.5f, 0.5f, 0}, e[4] = {1.5f, 0.5f, 0.5f, 0};
    bool hits[2] = {false, false};
    IntersectLineAABBSSE(hits, s, e, mins, maxs, 2);
    EXPECT_TRUE(hits[0]);
    EXPECT_TRUE(hits[1]);
}

TEST(JovSimdC, SegmentWithoutBoxesReadsNothing) {
    // The segment and the boxes are not read at all when there is no box.
    for (int count : {0, -1, -1000}) {
        IntersectLineAABBSSE(nullptr, nullptr, nullptr, nullptr, nullptr, count);
        LineIntersection().IntersectLineAABB(nullptr, static_cast<const float*>(nullptr), nullptr,
                                             nullptr, nullptr, count);
    }
}

}  // namespace
