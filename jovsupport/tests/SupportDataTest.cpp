/*
 * Checks how a SupportData record turns its placement, direction and mesh into matrices and a
 * bounding box. Matrices are listed row by row, with the translation in the last column.
 * OrientToDirection fills rotMatrix, UpdateTransform builds on it to get transMatrix, and
 * UpdateBoundingBox places the mesh vertices with the result, so the calls run in that order.
 */
#include "core/SupportData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace JovSupport {
namespace {

void ExpectMatrix(const Matrix4& m, const float (&rows)[16], float tol = 1e-6f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[static_cast<std::size_t>(i)], rows[i], tol) << "element " << i;
}

TEST(SupportData, NewRecordDefaults) {
    SupportData r;
    EXPECT_TRUE(std::isnan(r.position.x));
    EXPECT_EQ(r.values[0], 0.5);
    EXPECT_EQ(r.name, "Unknown");
    EXPECT_EQ(r.workMatrix, Matrix4::Zero());
    EXPECT_EQ(r.transMatrix, Matrix4());
    EXPECT_FALSE(r.boundingBox.IsSet());
    EXPECT_TRUE(ExactlyEqual(r.direction, RHVector3(0, 0, -1)));
}

TEST(SupportData, TransformFromPlacement) {
    SupportData r;
    r.position = {1, 2, 3};
    r.UpdateTransform();
    ExpectMatrix(r.transMatrix, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1});
    EXPECT_EQ(r.workMatrix, r.transMatrix);

    SupportData s;
    s.position = {0, 0, 0};
    // A scale of 0 counts as 1: {0, 2, 0} gives the diagonal 1, 2, 1, not a flattened shape.
    s.scale = {0, 2, 0};
    s.UpdateTransform();
    ExpectMatrix(s.transMatrix, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    SupportData z;
    z.position = {4, 5, 6};
    z.rotation = {0, 0, 90};
    z.UpdateTransform();
    ExpectMatrix(z.transMatrix, {0, 1, 0, 4, -1, 0, 0, 5, 0, 0, 1, 6, 0, 0, 0, 1});
    ExpectMatrix(z.rotMatrix, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    // Each call turns rotMatrix further by the record's rotation: 90 degrees after the first call,
    // 180 after this one.
    z.UpdateTransform();
    ExpectMatrix(z.rotMatrix, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST(SupportData, RestoredTransformIsKept) {
    SupportData r;
    r.rotation = {10, 20, 30};
    r.transMatrix.m = {2, 0, 0, 7, 0, 3, 0, 8, 0, 0, 4, 9, 0, 0, 0, 1};
    const Matrix4 given = r.transMatrix;
    // A transMatrix other than identity wins over position and rotation and is copied to
    // workMatrix. The position is still NaN here, so a rebuilt matrix could not equal the given
    // one.
    r.UpdateTransform();
    EXPECT_EQ(r.transMatrix, given);
    EXPECT_EQ(r.workMatrix, given);
}

TEST(SupportData, OrientToDirection) {
    SupportData down;
    down.direction = {0, 0, -2};
    EXPECT_EQ(down.OrientToDirection(), 0.0);
    EXPECT_TRUE(ExactlyEqual(down.direction, RHVector3(0, 0, -1)));
    EXPECT_EQ(down.orientMatrix, Matrix4());

    SupportData side;
    side.direction = {1, 0, 0};
    EXPECT_NEAR(side.OrientToDirection(), M_PI / 2, 1e-12);
    // The transpose of the rotation about (0, -1, 0) by pi/2.
    ExpectMatrix(side.rotMatrix, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(side.orientMatrix, side.rotMatrix);
}

TEST(SupportData, StraightUpTurnsInsteadOfMirroring) {
    SupportData up;
    // Up is exactly opposite the default direction (0, 0, -1), so their cross product is zero and
    // yields no axis to turn about.
    up.direction = {0, 0, 1};
    EXPECT_NEAR(up.OrientToDirection(), M_PI, 1e-12);
    // Half a turn about x: a proper rotation (determinant +1).
    ExpectMatrix(up.rotMatrix, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1});
    up.position = {0, 0, 0};
    up.UpdateTransform();
    const RHVector3 axis = up.transMatrix.Apply({0, 0, -1});
    EXPECT_NEAR(axis.z, 1.0, 1e-6);
}

TEST(SupportData, BoundingBoxGrowsFromTheMesh) {
    SupportData r;
    r.mesh.AddVertex({0, 0, 0}, 0);
    r.mesh.AddVertex({1, 2, 3}, 1);
    r.position = {10, 0, 0};
    r.UpdateTransform();
    r.UpdateBoundingBox();
    // The repeated call must not add the offset again: the largest x stays 1 + 10 = 11.
    r.UpdateBoundingBox();
    EXPECT_TRUE(ExactlyEqual(r.boundingBox.minPoint, RHVector3(10, 0, 0)));
    EXPECT_TRUE(ExactlyEqual(r.boundingBox.maxPoint, RHVector3(11, 2, 3)));
}

}  // namespace
}  // namespace JovSupport
