#pragma once
// 4x4 single-precision transform, row-major: element (r, c) at index 4r + c.
// Applied to a column vector, with the translation in elements 3, 7 and 11.
#include <array>

#include "core/RHVector3.h"

namespace JovSupport {

class Matrix4 {
  public:
    std::array<float, 16> m{};

    /// The identity.
    Matrix4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    static Matrix4 Identity() { return Matrix4(); }
    static Matrix4 Zero() {
        Matrix4 z;
        z.m.fill(0.0f);
        return z;
    }
    static Matrix4 FromArray(const float* values);
    void CopyTo(float* out) const;

    float& operator()(int r, int c) { return m[static_cast<std::size_t>(4 * r + c)]; }
    float operator()(int r, int c) const { return m[static_cast<std::size_t>(4 * r + c)]; }
    bool operator==(const Matrix4& o) const { return m == o.m; }

    /// The row-major product other * this, summed in float from left to right.
    Matrix4 Multiply(const Matrix4& other) const;

    /// In-place rotations by degrees (factor 0.017453294 in float); applied to
    /// the identity they give the transpose of the column-vector rotation.
    void RotateX(float degrees);
    void RotateY(float degrees);
    void RotateZ(float degrees);

    /// Inverse of an affine matrix whose translation stands in elements 12 to
    /// 14; a block with |det| <= 1e-5 becomes the identity.
    void InverseAffine();
    /// Full inverse by cofactors; a singular matrix becomes the identity.
    void Inverse();
    void Transpose();

    /// The column-vector rotation by angle (radians) about axis; a zero axis
    /// gives the matrix of a zero axis (c on the diagonal).
    static Matrix4 AxisAngle(float angle, float ax, float ay, float az);

    /// The point rounded to float, transformed in float as
    /// x' = ((m1*y + m0*x) + m2*z) + m3 (and likewise for y', z').
    RHVector3 Apply(const RHVector3& p) const;
    /// Transforms a float point in place, same summation order.
    void ApplyFloat(float& x, float& y, float& z) const;
};

/// The degree-to-radian factor of the rotations, in float.
constexpr float kDegToRad = 0.017453294f;

}  // namespace JovSupport
