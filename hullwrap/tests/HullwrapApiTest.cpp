/*
 * Exercises the exported hull call, whose int argument carries the number of points in and the
 * number of corner entries out, three doubles each. The tests read each result before the next
 * call, which replaces it. CHullwrap is checked for copies that do not share their array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hullwrap/Hullwrap.h"

namespace {

TEST(HullwrapApi, EmptyAndNegativeCountsGiveNoTriangles) {
    for (int n : {0, -3}) {
        int count = n;
        const double pts[3] = {1, 2, 3};
        fnHullwrap(pts, &count);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(nHullwrap, 0);
}

TEST(HullwrapApi, CubeCountsCornerEntriesAndSecondCallReplacesResult) {
    std::vector<double> cube;
    // The bits of i pick the corner: 5 gives (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        cube.insert(cube.end(), {double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    int count = 8;
    const double* result = fnHullwrap(cube.data(), &count);
    // 6 faces of 2 triangles with 3 corners each; the tetrahedron below gives 4 times 3.
    EXPECT_EQ(count, 36);
    ASSERT_NE(result, nullptr);
    for (int i = 0; i < 3 * count; ++i) EXPECT_TRUE(result[i] == 0.0 || result[i] == 1.0);

    const double tetra[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    count = 4;
    result = fnHullwrap(tetra, &count);
    EXPECT_EQ(count, 12);
}

TEST(HullwrapApi, PointsWithNaNAreLeftOutOfTheHull) {
    const double nan = std::nan("");
    const double pts[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, nan, nan, nan};
    int count = 5;
    const double* result = fnHullwrap(pts, &count);
    ASSERT_EQ(count, 12);
    for (int i = 0; i < 3 * count; ++i) EXPECT_TRUE(result[i] == 0.0 || result[i] == 1.0);
    // Index 12 starts the NaN point, so this call has no usable point.
    count = 1;
    fnHullwrap(pts + 12, &count);
    EXPECT_EQ(count, 0);
}

TEST(HullwrapApi, ResultHolderCopiesItsArray) {
    CHullwrap a;
    a.Getqhtable() = {1, 2, 3};
    CHullwrap b(a);
    CHullwrap c;
    c = a;
    const CHullwrap& same = c;
    c = same;  // assignment to itself
    a.Getqhtable().push_back(4);
    EXPECT_EQ(b.Getqhtable().size(), 3u);
    EXPECT_EQ(c.Getqhtable(), (std::vector<double>{1, 2, 3}));
}

}  // namespace
