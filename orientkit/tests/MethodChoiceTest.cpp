/*
 * Checks how a model's base rotation is chosen and tidied: ordering its sides along the axes,
 * settling near-equal principal axes, building a rotation from the covariance of sample points,
 * and picking between the genetic search and principal axes by the number of outline points. The
 * steps hand their results on through the OrientModel, mainly its baseRotation, tempPoint, normals
 * and samples. Several tests therefore fill just those fields and call one step directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OrientationState.h"
#include "RandomSource.h"
#include "TestSupport.h"

namespace jov::orient {
namespace {

using test::Degrees;

// The cases cover the six orders of three different sides, plus two equal sides and a cube, where
// more than one order would be right.
TEST(OrderAxes, PutsTheLongestSideAlongXAndTheShortestAlongZ) {
    const Vec3 cases[] = {{30, 20, 10}, {30, 10, 20}, {20, 30, 10}, {10, 30, 20},
                          {20, 10, 30}, {10, 20, 30}, {10, 10, 5},  {5, 5, 5}};
    for (const Vec3& e : cases) {
        OrientationState job;
        job.work.baseRotation.setIdentity();
        const double extents[3] = {e.x(), e.y(), e.z()};
        OrderAxes(job, extents);
        ASSERT_TRUE(test::IsRotation(job.work.baseRotation));
        // Turning the extents as a vector permutes them, since only quarter turns are involved; a
        // turn can flip signs, hence the absolute values.
        const Vec3 sides = (job.work.baseRotation * e).cwiseAbs();
        EXPECT_NEAR(sides.x(), e.maxCoeff(), 1e-9) << e.transpose();
        EXPECT_NEAR(sides.z(), e.minCoeff(), 1e-9) << e.transpose();
    }
    // (10, 10, 5) changes nothing; (10, 30, 20) turns by (0, 90, 90).
    OrientationState job;
    // The same job serves both checks: the first must leave exactly the identity, so the second
    // starts from it too.
    job.work.baseRotation.setIdentity();
    const double equal[3] = {10, 10, 5};
    OrderAxes(job, equal);
    EXPECT_EQ(job.work.baseRotation, Mat3::Identity());
    const double mixed[3] = {10, 30, 20};
    OrderAxes(job, mixed);
    // The turn about y acts first and takes sides (10, 30, 20) to (20, 30, 10); the turn about z
    // then gives (30, 20, 10).
    const Mat3 expected = AxisRotation(2, kQuarterTurn) * AxisRotation(1, kQuarterTurn);
    EXPECT_LT((job.work.baseRotation - expected).norm(), 1e-12);
}

// A point on the axis has no direction in the plane across it, so the angle is pinned to a quarter
// turn there instead of being left undefined.
TEST(AxisTies, AlignAngleAndPointDown) {
    OrientModel a;
    a.tempPoint = Vec3(0, 0, 5);
    EXPECT_NEAR(AxisAlignAngle(a, 2), kQuarterTurn, 1e-15);  // parallel to the axis
    a.tempPoint = Vec3(0, 1, 0);
    EXPECT_NEAR(AxisAlignAngle(a, 2), kQuarterTurn, 1e-15);

    // Besides general directions these include straight up, which needs a half turn, and straight
    // down, which needs none.
    const Vec3 directions[] = {{1, 2, 3},  {-1, 0.5, -2}, {0, 0, 1},
                               {0, 0, -1}, {3, -4, 0},    {-1, -1, 1}};
    for (const Vec3& v : directions) {
        OrientModel m;
        m.tempPoint = v.normalized();
        PointDown(m);
        ASSERT_TRUE(test::IsRotation(m.baseRotation));
        EXPECT_LT((m.baseRotation * v.normalized() - Vec3(0, 0, -1)).norm(), 1e-9) << v.transpose();
    }
}

// Two gaps of 0 mean that all three eigenvalues tie, so the axes say nothing and the first normal
// in the list is turned to point down.
TEST(AxisTies, TieAllAxesRestsTheModelOnTheFirstPlane) {
    OrientModel work;
    work.baseRotation.setIdentity();
    const Vec3 n0 = Vec3(1, 1, 1).normalized();
    work.normals = ListToMatrix({n0, Vec3(1, 0, 0), Vec3(0, 1, 0)});
    const double gaps[2] = {0, 0};
    ResolveAxisTies(work, gaps);
    EXPECT_LT((work.baseRotation * n0 - Vec3(0, 0, -1)).norm(), 1e-9);
}

// The first gap lies between the largest and middle eigenvalue, the second between the middle and
// smallest. A second gap of 0 leaves the last two axes free, to be turned about x; a first gap of
// 0 leaves the first two, to be turned about z.
TEST(AxisTies, LastAndFirstTiesTurnOnlyWhenANormalLiesInThePlane) {
    struct Case {
        double gaps[2];
        Vec3 normal;
        bool turns;
        int axis;
    };
    const Case cases[] = {
        {{5, 0}, Vec3(0, 0.6, 0.8), true, 0},   // in the y-z plane: turned about x onto y
        {{5, 0}, Vec3(0.6, 0, 0.8), false, 0},  // none in the y-z plane
        {{0, 5}, Vec3(0.6, 0.8, 0), true, 2},   // in the x-y plane: turned about z onto x
        {{0, 5}, Vec3(0, 0.6, 0.8), false, 2},
    };
    for (const auto& c : cases) {
        OrientModel work;
        work.baseRotation.setIdentity();
        work.normals = ListToMatrix({c.normal});
        ResolveAxisTies(work, c.gaps);
        if (!c.turns) {
            // Without a normal in the free plane the rotation must stay untouched, so the
            // comparison is exact.
            EXPECT_EQ(work.baseRotation, Mat3::Identity());
            continue;
        }
        const Vec3 turned = work.baseRotation * c.normal;
        // A turn about x brings the normal onto y (index 1), a turn about z onto x (index 0);
        // either sign will do.
        const int target = c.axis == 0 ? 1 : 0;
        EXPECT_NEAR(std::fabs(turned[target]), 1, 1e-9) << c.normal.transpose();
    }
}

TEST(PrincipalAxes, OrdersEigenvaluesAndMeasuresGaps) {
    // Covariance diag(5.0, 5.02, 1.0) from six points on the axes.
    OrientModel work;
    // Each axis holds two of the six points, so its variance is 2 * a^2 / 6: 2 * 15 / 6 = 5, 2 *
    // 15.06 / 6 = 5.02 and 2 * 3 / 6 = 1.
    const double a = std::sqrt(15.0), b = std::sqrt(15.06), c = std::sqrt(3.0);
    work.samples = ListToMatrix({Vec3(a, 0, 0), Vec3(-a, 0, 0), Vec3(0, b, 0), Vec3(0, -b, 0),
                                 Vec3(0, 0, c), Vec3(0, 0, -c)});
    // The shift must not affect the covariance; the mean that was taken off is found in tempPoint.
    work.samples.colwise() += Vec3(7, 8, 9);  // centred away
    const PrincipalAxes axes(work);
    EXPECT_EQ(axes.Order()[0], 1);
    EXPECT_EQ(axes.Order()[1], 0);
    EXPECT_EQ(axes.Order()[2], 2);
    EXPECT_LT((axes.Model().tempPoint - Vec3(7, 8, 9)).norm(), 1e-12);
    const int* o = axes.Order();
    // Gaps are taken in rounded tenths: 0.02 * 10 rounds to 0, a tie, while 4 * 10 gives 40.
    EXPECT_EQ(std::round((axes.Eigenvalue(o[0]) - axes.Eigenvalue(o[1])) * 10), 0);
    EXPECT_EQ(std::round((axes.Eigenvalue(o[1]) - axes.Eigenvalue(o[2])) * 10), 40);
    BuildAxesRotation(axes, work);
    EXPECT_TRUE(test::IsRotation(work.baseRotation));
    EXPECT_NEAR(std::fabs(work.baseRotation(0, 1)), 1, 1e-12);  // largest spread (y) along x
}

// Fills a job as if the hull stage had run, with an empty worker and the same points in the stage
// model and the working model. The points scatter within a box of 80 x 40 x 10, with variances
// near 800, 200 and 12.5, so no two axes tie.
OrientationState JobWithOutlinePoints(Eigen::Index count) {
    OrientationState job;
    job.hullStage =
        std::make_unique<ConvexHullStage>(std::make_unique<ConvexHullWorker>(nullptr, 0));
    Points points(3, count);
    for (Eigen::Index i = 0; i < count; ++i) {
        const double t = static_cast<double>(i);
        points.col(i) = Vec3(40 * std::cos(t), 20 * std::sin(t * 1.3), 5 * std::cos(t * 0.7));
    }
    job.hullStage->stageModel.uniquePoints = points;
    job.work.points = points;
    return job;
}

// The limit is inclusive: 10000 points still go to the genetic search, 10001 do not.
TEST(MethodChoice, GeneticUpToTenThousandPointsPrincipalAxesAbove) {
    RandomSource::SetSeedOverride(3u);
    OrientationState genetic = JobWithOutlinePoints(10000);
    ChooseMethod(genetic);
    EXPECT_FALSE(genetic.methodIsPca);
    EXPECT_TRUE(genetic.genetic->IsInitialized());

    OrientationState pca = JobWithOutlinePoints(10001);
    ChooseMethod(pca);
    EXPECT_TRUE(pca.methodIsPca);
    ASSERT_NE(pca.principalAxes, nullptr);
    EXPECT_TRUE(test::IsRotation(pca.work.baseRotation, 1e-9));
    EXPECT_NEAR(std::fabs(pca.work.baseRotation(0, 0)), 1,
                1e-3);  // the 80-wide spread lies along x
    RandomSource::SetSeedOverride(std::nullopt);
}

// All points lie at z = 2, so the sample has no spread in one direction. Adding the outline points
// again cannot cure that, so the refill must not repeat until it does: 50 + 50 = 100 samples,
// where a second round would give more.
TEST(MethodChoice, FlatSampleIsRefilledOnce) {
    OrientationState job = JobWithOutlinePoints(0);
    std::vector<Vec3> flat;
    for (int i = 0; i < 50; ++i) flat.push_back(Vec3(std::cos(i) * 10, std::sin(i * 1.7) * 4, 2));
    job.hullStage->stageModel.uniquePoints = ListToMatrix(flat);
    job.work.points = job.hullStage->stageModel.uniquePoints;
    OrientByPrincipalAxes(job);
    // No support triangles: samples are the outline points, then outline points + samples.
    EXPECT_EQ(job.work.samples.cols(), 100);
    EXPECT_TRUE(test::IsRotation(job.work.baseRotation, 1e-9));
}

}  // namespace
}  // namespace jov::orient
