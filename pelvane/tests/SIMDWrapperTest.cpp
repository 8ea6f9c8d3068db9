/*
 * Checks the SIMD binding on small inputs whose results can be worked out by hand: a rounded
 * bounding box, float and double vertex transforms, and a ray hit. The first three tests use the
 * shared instance; the last two make a binding of their own, because they have to choose which
 * library it loads before calling it.
 */
#include "Common/SIMDWrapper.h"

#include <gtest/gtest.h>

#include "BindingTestSupport.h"

TEST(SIMDWrapper, BoundingBoxIsRoundedToThreeDecimals) {
    const float vertex[3] = {1.23456f, 0.0f, -2.0004f};
    const auto box = SIMDWrapper::Instance().GetBoundingBoxSSE(QMatrix4x4(), vertex, 1);
    ASSERT_TRUE(box.has_value());
    // The values come in pairs by axis: x at 0 and 1, y from 2, z at 4 and 5. One vertex makes
    // both of a pair equal.
    EXPECT_FLOAT_EQ((*box)[0], 1.235f);
    EXPECT_FLOAT_EQ((*box)[1], 1.235f);
    EXPECT_FLOAT_EQ((*box)[4], -2.0f);
    QMatrix4x4 moved;
    moved.translate(10, 20, 30);
    const auto shifted = SIMDWrapper::Instance().GetBoundingBoxSSE(moved, vertex, 1);
    EXPECT_FLOAT_EQ((*shifted)[2], 20.0f);
    // -2.0004 + 30 = 27.9996, which rounds to 28.
    EXPECT_FLOAT_EQ((*shifted)[5], 28.0f);
}

TEST(SIMDWrapper, TransformsWholeVerticesOnly) {
    QMatrix4x4 moved;
    moved.translate(1, 2, 3);
    float source[10] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 9};
    float destination[10] = {};
    // The count 10 is in floats: three vertices use nine, and the tenth slot must keep this mark.
    destination[9] = -7;
    SIMDWrapper::Instance().ToWorldCoordinateSSE(moved, source, destination, 10);
    EXPECT_FLOAT_EQ(destination[6], 3.0f);
    EXPECT_FLOAT_EQ(destination[8], 5.0f);
    EXPECT_FLOAT_EQ(destination[9], -7.0f);
    double wide[9] = {};
    SIMDWrapper::Instance().ToWorldCoordinateDoubleSSE(moved, source, wide, 9);
    EXPECT_DOUBLE_EQ(wide[4], 3.0);
}

TEST(SIMDWrapper, RaysHitTheNearestTriangle) {
    // The nearer triangle, at z = 2, is listed second, so stopping at the first hit would answer
    // 0.
    const float triangles[18] = {-1, -1, 5, 1, -1, 5, 0, 1, 5, -1, -1, 2, 1, -1, 2, 0, 1, 2};
    int hit = -1;
    float distance = 0;
    EXPECT_TRUE(SIMDWrapper::Instance().RayIntersectTriangleOriginalSSE(
        QMatrix4x4(), triangles, 6, QVector3D(0, 0, 0), QVector3D(0, 0, 1), &hit, &distance));
    EXPECT_EQ(hit, 1);
    EXPECT_FLOAT_EQ(distance, 2.0f);
}

TEST(SIMDWrapper, MissingExportsAnswerNothing) {
    SIMDWrapper binding;
    binding.EnsureLoaded(NoExportsLibraryPath());
    const float vertex[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    float out[9] = {};
    int hit = 4;
    float distance = 0;
    EXPECT_FALSE(binding.GetBoundingBoxSSE(QMatrix4x4(), vertex, 3).has_value());
    EXPECT_FALSE(binding.RayIntersectTriangleOriginalSSE(QMatrix4x4(), vertex, 3, QVector3D(),
                                                         QVector3D(0, 0, 1), &hit, &distance));
    binding.ToWorldCoordinateSSE(QMatrix4x4(), vertex, out, 9);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(hit, 4);
}

TEST(SIMDWrapper, LoadFailureThrowsItsMessage) {
    SIMDWrapper binding;
    try {
        binding.EnsureLoaded(TestLibraryPath("no_such_simd"));
        FAIL() << "no exception";
    } catch (const char* message) {
        EXPECT_STREQ(message, "Failed to load SIMD.dll");
    }
}
