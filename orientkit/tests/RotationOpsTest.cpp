/*
 * Tests the rotation and measuring steps, the layout of the result matrix and the text keys of
 * points. The extents are also compared bit for bit with a plain loop, PlainRotatedExtents, which
 * serves as their definition. A change to the order of the arithmetic in either of the two can
 * therefore fail the test even when the values agree to many digits.
 */
#include "RotationOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "Rounding.h"
#include "TestSupport.h"

namespace jov::orient {
namespace {

TEST(RotationOps, RotateByAnglesAppliesXThenYThenZ) {
    OrientModel source, target;
    const double a[3] = {0.3, -0.7, 1.1};
    RotateByAngles(source, target, a);
    // The rightmost factor acts first on a column vector, so x is turned before y and z. The
    // source model ends up holding only the turn about z, the last one made.
    const Mat3 expected = AxisRotation(2, 1.1) * AxisRotation(1, -0.7) * AxisRotation(0, 0.3);
    EXPECT_LT((target.angleRotation - expected).norm(), 1e-15);
    EXPECT_LT((source.angleRotation - AxisRotation(2, 1.1)).norm(), 1e-15);
    // Right-handed: a quarter turn about z takes x to y.
    const Vec3 y = AxisRotation(2, kQuarterTurn) * Vec3(1, 0, 0);
    EXPECT_NEAR(y.y(), 1, 1e-15);
}

TEST(RotationOps, TinyAnglesCountAsZero) {
    struct Case {
        double angle;
        bool turns;
    };
    for (const Case c : {Case{0.000004, false}, Case{-0.000004, false}, Case{0.00001, true}}) {
        OrientModel source, target;
        const double a[3] = {c.angle, 0, 0};
        RotateByAngles(source, target, a);
        // The comparison with the identity is exact: an angle that counts as zero must leave no
        // trace at all in the matrix.
        EXPECT_EQ(target.angleRotation == Mat3::Identity(), !c.turns) << c.angle;
    }
}

TEST(RotationOps, ExtentsIncludeTheOriginAndRoundToThousandths) {
    OrientModel scratch, model;
    model.resultRotation.setIdentity();
    model.points.resize(3, 2);
    // Eigen fills this row by row, so the two points are (10, 1, -3) and (20, 2.00049, -3.0004).
    // With the origin included, x spans 0 to 20 rather than 10 to 20, and z spans 3.0004, which
    // rounds to the 3.0 returned.
    model.points << 10, 20, 1, 2.00049, -3, -3.0004;
    EXPECT_DOUBLE_EQ(MeasureExtents(scratch, model), 3.0);
    EXPECT_DOUBLE_EQ(model.extents.x(), 20.0);
    EXPECT_DOUBLE_EQ(model.extents.y(), 2.0);
    EXPECT_EQ(scratch.scratch.cols(), 2);

    OrientModel empty;
    empty.resultRotation.setIdentity();
    MeasureExtents(scratch, empty);
    EXPECT_EQ(empty.extents, Vec3::Zero());
}

// One point after the other, as the extents are defined.
Vec3 PlainRotatedExtents(const Mat3& r, const Points& points, Points& rotated) {
    // Starting both bounds at 0 is what brings the origin into the extents, and gives zero extents
    // when there are no points.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    rotated.resize(3, points.cols());
    for (Eigen::Index j = 0; j < points.cols(); ++j) {
        const double x = points(0, j), y = points(1, j), z = points(2, j);
        for (int k = 0; k < 3; ++k) {
            const double v = r(k, 0) * x + r(k, 1) * y + r(k, 2) * z;
            rotated(k, j) = v;
            // The running bound has to be the first argument: std::max and std::min return it when
            // the comparison with a NaN is false, so a NaN never becomes a bound.
            hi[k] = std::max(hi[k], v);
            lo[k] = std::min(lo[k], v);
        }
    }
    Vec3 e;
    for (int k = 0; k < 3; ++k)
        e[k] = RoundTo(r.row(k).allFinite() ? hi[k] - lo[k] : std::nan(""), 1000.0);
    return e;
}

TEST(RotationOps, ExtentsAreThoseOfOnePointAfterTheOtherBitForBit) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(-40, 40), angle(-3, 3);
    for (const Eigen::Index n : {0, 1, 2, 3, 5, 10001, 70001}) {
        for (int trial = 0; trial < 3; ++trial) {
            Points points(3, n);
            for (Eigen::Index j = 0; j < n; ++j)
                for (int k = 0; k < 3; ++k) points(k, j) = coordinate(random);
            if (n > 2) {
                points(0, 1) = std::nan("");  // never a bound
                points.col(2).setZero();
                points(1, 2) = -0.0;
            }
            // C++ leaves open which factor draws its angle first. That does no harm, because both
            // computations are given the same r.
            Mat3 r = AxisRotation(2, angle(random)) * AxisRotation(1, angle(random)) *
                     AxisRotation(0, angle(random));
            if (trial == 2) r = Mat3::Identity();
            Points expectedRotated, rotated;
            const Vec3 expected = PlainRotatedExtents(r, points, expectedRotated);
            const Vec3 plain = RotatedExtents(r, points, nullptr);
            const Vec3 withPoints = RotatedExtents(r, points, &rotated);
            // Comparing bytes tells -0.0 from 0.0 and lets equal NaN patterns match, neither of
            // which == would do.
            EXPECT_EQ(std::memcmp(plain.data(), expected.data(), sizeof(Vec3)), 0) << n;
            EXPECT_EQ(std::memcmp(withPoints.data(), expected.data(), sizeof(Vec3)), 0) << n;
            ASSERT_EQ(rotated.cols(), n);
            // memcmp takes no null pointer, not even for 0 bytes.
            EXPECT_TRUE(n == 0 || std::memcmp(rotated.data(), expectedRotated.data(),
                                              sizeof(double) * std::size_t(3 * n)) == 0)
                << n;
        }
    }
}

TEST(RotationOps, ResultMatrixHoldsRowsThenOffset) {
    OrientModel model;
    model.resultRotation << 1, 2, 3, 4, 5, 6, 7, 8, 9;
    model.offset = Vec3(10, 11, 12);
    const ResultMatrix m = MakeResultMatrix(model);
    // Each row of the rotation takes four entries with a 0 at its end, and the offset starts at
    // entry 12.
    const ResultMatrix expected = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    EXPECT_EQ(m, expected);
}

TEST(PointKey, RoundsToThousandthsAndDropsNegativeZero) {
    struct Case {
        Vec3 p;
        const char* key;
    };
    const Case cases[] = {
        {{1, -0.0002, 2.5}, "1.0000000.0000002.500000"},
        {{-0.0004, 0.0004, 0}, "0.0000000.0000000.000000"},
        {{0.0005, -0.0005, -12.3456}, "0.001000-0.001000-12.346000"},
    };
    // The coordinates follow one another without a separator; the six fixed decimals mark where
    // each ends. Halves round away from zero, so -0.0005 gives -0.001000.
    for (const auto& c : cases) EXPECT_EQ(MakePointKey(c.p), c.key);
}

}  // namespace
}  // namespace jov::orient
