/*
 * Turns mesh fixtures into the point matrices the code works on, and offers an angle conversion
 * and a rotation check.
 */
#pragma once
// Small helpers shared by the orientkit tests.
#include <cmath>
#include <vector>

#include "OrientModel.h"
#include "RotationOps.h"
#include "testing/MeshFixtures.h"

namespace jov::orient::test {

// One column per corner, with repeated corners kept.
inline Points SoupPoints(const jov::testing::Soup& soup) {
    Points p(3, static_cast<Eigen::Index>(soup.corners.size() / 3));
    for (Eigen::Index i = 0; i < p.cols(); ++i)
        for (int k = 0; k < 3; ++k) p(k, i) = soup.corners[static_cast<std::size_t>(3 * i + k)];
    return p;
}

inline double Degrees(double d) {
    return d * 3.141592653589793 / 180.0;
}

// The determinant test rules out mirrorings, which pass the first test too.
inline bool IsRotation(const Mat3& r, double tol = 1e-9) {
    return (r * r.transpose() - Mat3::Identity()).norm() < tol &&
           std::fabs(r.determinant() - 1) < tol;
}

}  // namespace jov::orient::test
