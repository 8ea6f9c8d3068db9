/*
 * Composes, rotates and inverts the 4x4 float transform and applies it to points. Two placements
 * of the translation meet here: ApplyFloat reads it from elements 3, 7 and 11, while InverseAffine
 * expects it in 12 to 14, so a matrix must be transposed to pass from one to the other. The
 * rotations and inverses change the matrix in place, whereas Multiply and AxisAngle return a new
 * one. The float sums have a fixed order, and regrouping them can change the last bits of a
 * result.
 */
#include "core/Matrix4.h"

#include <cmath>
#include <cstring>

namespace JovSupport {

// Takes the 16 floats in row-major order as they stand; nothing is transposed.
Matrix4 Matrix4::FromArray(const float* values) {
    Matrix4 r;
    std::memcpy(r.m.data(), values, sizeof(float) * 16);
    return r;
}

void Matrix4::CopyTo(float* out) const {
    std::memcpy(out, m.data(), sizeof(float) * 16);
}

// For column vectors the result applies this matrix first and other second: with a shift by 1 in
// this and a scaling by 2 in other, x = 3 goes to 4 and then to 8.
Matrix4 Matrix4::Multiply(const Matrix4& other) const {
    // Element (i, j) = sum_k other(i, k) * this(k, j): the product other * this.
    const Matrix4& self = *this;
    // Built apart from both operands, so other may be this very matrix.
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float s = other(i, 0) * self(0, j);
            s = s + other(i, 1) * self(1, j);
            s = s + other(i, 2) * self(2, j);
            s = s + other(i, 3) * self(3, j);
            r(i, j) = s;
        }
    }
    return r;
}

// Multiplies from the right by mixing columns 1 and 2 of each row, the fourth row included. Both
// old values are read before either is written, since each new one needs the pair.
void Matrix4::RotateX(float degrees) {
    const float t = degrees * kDegToRad;
    const float c = std::cos(t), s = std::sin(t);
    for (int r = 0; r < 4; ++r) {
        const float a = (*this)(r, 1), b = (*this)(r, 2);
        (*this)(r, 1) = a * c - b * s;
        (*this)(r, 2) = a * s + b * c;
    }
}

// The sine signs are the reverse of those in RotateX and RotateZ, because columns 0 and 2 stand
// here in the opposite cyclic order; the sense of the turn stays the same.
void Matrix4::RotateY(float degrees) {
    const float t = degrees * kDegToRad;
    const float c = std::cos(t), s = std::sin(t);
    for (int r = 0; r < 4; ++r) {
        const float a = (*this)(r, 0), b = (*this)(r, 2);
        (*this)(r, 0) = a * c + b * s;
        (*this)(r, 2) = b * c - a * s;
    }
}

// RotateZ(90) on the identity gives first rows of about (0, 1, 0) and (-1, 0, 0), so Apply then
// sends (1, 0, 0) to about (0, -1, 0).
void Matrix4::RotateZ(float degrees) {
    const float t = degrees * kDegToRad;
    const float c = std::cos(t), s = std::sin(t);
    for (int r = 0; r < 4; ++r) {
        const float a = (*this)(r, 0), b = (*this)(r, 1);
        (*this)(r, 0) = a * c - b * s;
        (*this)(r, 1) = a * s + b * c;
    }
}

// Inverts the upper 3x3 block by cofactors, then sends the negated translation through the new
// block as a row vector. Elements 3, 7, 11 and 15 are neither read nor changed.
void Matrix4::InverseAffine() {
    float* e = m.data();
    const float k4 = e[8] * e[6] - e[10] * e[4];
    const float k0 = e[10] * e[5] - e[9] * e[6];
    const float k8 = e[9] * e[4] - e[8] * e[5];
    const float d = k4 * e[1] + k0 * e[0] + k8 * e[2];
    float n[11];
    // The limit is absolute, so it depends on scale: a uniform scaling by 0.02 has determinant
    // 0.000008 and takes the identity branch, while 0.03 gives 0.000027 and is inverted.
    if (std::fabs(static_cast<double>(d)) <= static_cast<double>(0.00001f)) {
        const float id[11] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(n, id, sizeof(n));
    } else {
        const float f = 1.0f / d;
        n[0] = k0 * f;
        n[1] = (e[9] * e[2] - e[10] * e[1]) * f;
        n[2] = (e[6] * e[1] - e[5] * e[2]) * f;
        n[4] = k4 * f;
        n[5] = (e[10] * e[0] - e[8] * e[2]) * f;
        n[6] = (e[4] * e[2] - e[6] * e[0]) * f;
        n[8] = k8 * f;
        n[9] = (e[8] * e[1] - e[9] * e[0]) * f;
        n[10] = (e[5] * e[0] - e[4] * e[1]) * f;
    }
    // Saved first, because each new translation element needs all three old ones. With an identity
    // block, (5, 0, 0) becomes (-5, 0, 0).
    const float t0 = e[12], t1 = e[13], t2 = e[14];
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) e[i] = n[i];
    e[12] = -(n[4] * t1 + n[0] * t0 + n[8] * t2);
    e[13] = -(n[5] * t1 + n[1] * t0 + n[9] * t2);
    e[14] = -(n[6] * t1 + n[2] * t0 + n[10] * t2);
}

// Fills inv with the transposed cofactors and divides by the determinant. The separate array is
// needed because a points into this matrix, whose elements are read until the last cofactor is
// done.
void Matrix4::Inverse() {
    const float* a = m.data();
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Determinant expanded along the first row.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Tested before the division, with the same absolute limit as InverseAffine; here the whole
    // matrix is replaced, translation included.
    if (std::fabs(static_cast<double>(det)) <= static_cast<double>(0.00001f)) {
        *this = Matrix4();
        return;
    }
    const float f = 1.0f / det;
    for (int i = 0; i < 16; ++i) m[static_cast<std::size_t>(i)] = inv[i] * f;
}

void Matrix4::Transpose() {
    // Visits only the pairs above the diagonal; going over all elements would swap each pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c) std::swap((*this)(r, c), (*this)(c, r));
}

// Rodrigues' formula, with the sine and cosine taken in float and the products in double. Unlike
// RotateZ it turns column vectors counter-clockwise: a quarter turn about (0, 0, 1) sends (1, 0,
// 0) to about (0, 1, 0).
Matrix4 Matrix4::AxisAngle(float angle, float ax, float ay, float az) {
    const float c = std::cos(angle), s = std::sin(angle);
    RHVector3 axis(static_cast<double>(ax), static_cast<double>(ay), static_cast<double>(az));
    axis.Normalize();
    const double x = axis.x, y = axis.y, z = axis.z;
    const double cd = c, sd = s, C = 1.0 - cd;
    Matrix4 r = Zero();
    r(0, 0) = static_cast<float>(x * x * C + cd);
    r(0, 1) = static_cast<float>(x * y * C - z * sd);
    r(0, 2) = static_cast<float>(x * z * C + y * sd);
    r(1, 0) = static_cast<float>(x * y * C + z * sd);
    r(1, 1) = static_cast<float>(y * y * C + cd);
    r(1, 2) = static_cast<float>(y * z * C - x * sd);
    r(2, 0) = static_cast<float>(x * z * C - y * sd);
    r(2, 1) = static_cast<float>(y * z * C + x * sd);
    r(2, 2) = static_cast<float>(z * z * C + cd);
    r(3, 3) = 1.0f;
    return r;
}

void Matrix4::ApplyFloat(float& x, float& y, float& z) const {
    const float* e = m.data();
    // The new values wait in locals, since all three rows need the old x, y and z. The fourth row
    // is not used, so there is no division by w.
    const float nx = ((e[1] * y + e[0] * x) + e[2] * z) + e[3];
    const float ny = ((e[5] * y + e[4] * x) + e[6] * z) + e[7];
    const float nz = ((e[9] * y + e[8] * x) + e[10] * z) + e[11];
    x = nx;
    y = ny;
    z = nz;
}

RHVector3 Matrix4::Apply(const RHVector3& p) const {
    // Coordinates lose precision here, before the transform: 16777217 becomes 16777216.
    float x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
    ApplyFloat(x, y, z);
    return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)};
}

}  // namespace JovSupport
