/*
 * Pins the conventions of Matrix4: element order, the sense of the rotations, the order of
 * Multiply and the results for matrices without an inverse. ExpectRows compares the sixteen
 * elements row by row, and Apply shows how a matrix acts on a point.
 */
#include "core/Matrix4.h"

#include <gtest/gtest.h>

namespace JovSupport {
namespace {

void ExpectRows(const Matrix4& m, const float (&rows)[16], float tol = 1e-6f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[static_cast<std::size_t>(i)], rows[i], tol) << "element " << i;
}

TEST(Matrix4, RotationsGiveTheTransposedColumnRotation) {
    Matrix4 z;
    // Degrees here, but radians in AxisAngle, and the sense is opposite: this matrix takes (1, 0,
    // 0) to (0, -1, 0), while AxisAngle about +z takes it to (0, 1, 0).
    z.RotateZ(90.0f);
    ExpectRows(z, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Matrix4 x;
    x.RotateX(90.0f);
    ExpectRows(x, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1});
    Matrix4 y;
    y.RotateY(90.0f);
    ExpectRows(y, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1});
}

TEST(Matrix4, MultiplyIsThePassedMatrixTimesThis) {
    Matrix4 a, b;
    // The factors do not commute, so the order shows: b * a has 3 * 2 + 1 * 1 = 7 in its second
    // row, while a * b would have the 7 in its first.
    a.m = {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    b.m = {1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // b * a
    ExpectRows(a.Multiply(b), {1, 2, 0, 0, 3, 7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST(Matrix4, InversesOfRegularAndDegenerateMatrices) {
    Matrix4 degenerate = Matrix4::Zero();
    degenerate.m[12] = 1;
    degenerate.m[13] = 2;
    degenerate.m[14] = 3;
    // The offset is read from the bottom row here; the zero 3x3 part becomes the identity and the
    // last element stays 0.
    degenerate.InverseAffine();
    ExpectRows(degenerate, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 0});

    Matrix4 singular = Matrix4::Zero();
    singular.m[0] = 1;
    singular.Inverse();
    // A matrix that cannot be inverted becomes the identity.
    EXPECT_EQ(singular, Matrix4());

    Matrix4 m;
    m.RotateZ(30.0f);
    m.m[3] = 4;
    m.m[7] = -2;
    Matrix4 inv = m;
    inv.Inverse();
    ExpectRows(m.Multiply(inv), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f);

    Matrix4 r;
    r.RotateX(40.0f);
    Matrix4 ri = r;
    ri.InverseAffine();
    ExpectRows(r.Multiply(ri), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-6f);
}

TEST(Matrix4, AxisAngleAndApply) {
    // The axis has length 2, yet the result is a plain quarter turn, so the axis is normalised
    // first.
    const Matrix4 m = Matrix4::AxisAngle(1.5707964f, 0, 0, 2);
    const RHVector3 p = m.Apply({1, 0, 0});
    EXPECT_NEAR(p.x, 0.0, 1e-6);
    EXPECT_NEAR(p.y, 1.0, 1e-6);
    Matrix4 t;
    t.m[3] = 1;
    t.m[7] = 2;
    t.m[11] = 3;
    const RHVector3 q = t.Apply({0.5, 0.5, 0.5});
    EXPECT_EQ(q.x, 1.5);
    EXPECT_EQ(q.z, 3.5);
    // A zero axis stays zero: only the cosine remains on the diagonal.
    const Matrix4 zero = Matrix4::AxisAngle(0.0f, 0, 0, 0);
    EXPECT_EQ(zero, Matrix4());
}

}  // namespace
}  // namespace JovSupport
