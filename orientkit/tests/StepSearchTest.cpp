/*
 * Follows the search for a rotation that makes a model fit its platform. StartStepSearch sets the
 * starting angles, and each SearchStep then either accepts the current rotation or moves on to the
 * next angles. The job carries angles, rotation and limit flag between calls, so the steps have to
 * run in order on one job. FitsPlatform and ApplyHalfTurns are also tested alone.
 */
#include <gtest/gtest.h>

#include "OrientationState.h"
#include "TestSupport.h"

namespace jov::orient {
namespace {

using test::Degrees;

OrientationState BoxJob(double sx, double sy, double sz, double px, double py, double pz) {
    OrientationState job;
    job.work.points = test::SoupPoints(jov::testing::Box(0, 0, 0, sx, sy, sz));
    job.work.baseRotation.setIdentity();
    job.platform[0] = px, job.platform[1] = py, job.platform[2] = pz;
    return job;
}

TEST(StepSearch, AcceptsAFittingModelAtTheFirstStepWithTheStartingTilt) {
    OrientationState job = BoxJob(10, 10, 10, 100, 100, 100);
    job.work.baseRotation = AxisRotation(2, 0.2);
    StartStepSearch(job);
    EXPECT_TRUE(SearchStep(job, 1));
    // The base rotation stands rightmost, so it acts before the starting tilt of 45 degrees about
    // x and then y.
    const Mat3 expected =
        AxisRotation(1, Degrees(45)) * AxisRotation(0, Degrees(45)) * job.work.baseRotation;
    EXPECT_LT((job.work.resultRotation - expected).norm(), 1e-12);
}

TEST(StepSearch, FitsPlatformTriesTheSixAxisOrders) {
    struct Case {
        Vec3 extents;
        double platform[3];
        bool fits;
        Vec3 turnedExtents;  // box along x, y, z afterwards
    };
    const Case cases[] = {
        {{50, 30, 20}, {60, 40, 30}, true, {50, 30, 20}},
        {{50, 30, 20}, {40, 60, 100}, true, {30, 50, 20}},
        {{50, 30, 20}, {25, 35, 55}, true, {20, 30, 50}},
        {{50, 30, 20}, {35, 25, 55}, true, {30, 20, 50}},
        {{50, 30, 20}, {55, 25, 35}, true, {50, 20, 30}},
        {{50, 30, 20}, {25, 55, 35}, true, {20, 50, 30}},
        {{100, 30, 20}, {100, 101, 100}, true, {30, 100, 20}},
        {{100, 100, 100}, {100, 200, 200}, false, {}},
        {{std::nan(""), 1, 1}, {100, 100, 100}, false, {}},
    };
    // A side must be strictly smaller than the platform's: 100 does not fit on 100, but it does on
    // 101. NaN extents fail in every order, as comparisons with NaN are false.
    for (const auto& c : cases) {
        OrientationState job;
        job.work.resultRotation.setIdentity();
        job.work.extents = c.extents;
        for (int i = 0; i < 3; ++i) job.platform[i] = c.platform[i];
        ASSERT_EQ(FitsPlatform(job), c.fits) << c.extents.transpose();
        if (!c.fits) continue;
        // The added quarter turns may flip signs as they swap axes, so only the sizes are
        // compared.
        const Vec3 turned = (job.work.resultRotation * c.extents).cwiseAbs();
        EXPECT_LT((turned - c.turnedExtents).norm(), 1e-9) << c.extents.transpose();
    }
}

TEST(StepSearch, FollowsTheAngleSchedule) {
    OrientationState job = BoxJob(10, 10, 10, 1, 1, 1);  // never fits
    StartStepSearch(job);
    struct Mark {
        int step;
        double a0, a1, a2;  // degrees after the step
    };
    // The third angle grows by 5 degrees a step and is back at 0 after 18 steps. At steps 324, 648
    // and 972 the first angle reads 40, 50 and 35, swinging ever wider around 45.
    const Mark marks[] = {{1, 45, 45, 5},   {17, 45, 45, 85}, {18, 45, 45, 0},
                          {324, 40, 45, 0}, {342, 40, 40, 0}, {648, 50, 45, 0},
                          {666, 50, 55, 0}, {684, 50, 65, 0}, {972, 35, 45, 0}};
    int next = 0;
    for (int s = 1; s <= 972; ++s) {
        ASSERT_FALSE(SearchStep(job, s));
        // The marks must be in ascending order with the last one at the final step; otherwise this
        // would read past the end of the array.
        if (s == marks[next].step) {
            EXPECT_NEAR(job.stepAngles[0], Degrees(marks[next].a0), 1e-9) << s;
            EXPECT_NEAR(job.stepAngles[1], Degrees(marks[next].a1), 1e-9) << s;
            EXPECT_NEAR(job.stepAngles[2], Degrees(marks[next].a2), 1e-9) << s;
            ++next;
        }
    }
    EXPECT_EQ(next, static_cast<int>(std::size(marks)));
    // After a refused step the rotation already belongs to the new angles. The third angle is 0
    // here and needs no factor.
    const Mat3 expected = AxisRotation(1, job.stepAngles[1]) * AxisRotation(0, job.stepAngles[0]);
    EXPECT_LT((job.work.resultRotation - expected).norm(), 1e-12);
}

TEST(StepSearch, LastStepFallsBackToTheIdentityAndHalfTurnsStop) {
    OrientationState job = BoxJob(10, 10, 10, 1, 1, 1);
    job.work.offset = Vec3(1, 2, 3);
    StartStepSearch(job);
    EXPECT_TRUE(SearchStep(job, kStepLimit));
    EXPECT_TRUE(job.limitReached);
    EXPECT_EQ(job.work.resultRotation, Mat3::Identity());
    const ResultMatrix expected = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // After the fallback the half turns change nothing, and the offset is still carried into the
    // matrix.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ApplyHalfTurns(job, i), expected);

    // Past the limit a step is an ordinary step again.
    OrientationState later = BoxJob(10, 10, 10, 1, 1, 1);
    StartStepSearch(later);
    EXPECT_FALSE(SearchStep(later, kStepLimit + 1));
    EXPECT_FALSE(later.limitReached);
}

TEST(StepSearch, HalfTurnsAccumulate) {
    OrientationState job = BoxJob(10, 10, 10, 100, 100, 100);
    StartStepSearch(job);
    ASSERT_TRUE(SearchStep(job, 1));
    const Mat3 r = job.work.resultRotation;
    auto rotationOf = [](const ResultMatrix& m) {
        Mat3 out;
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) out(k, c) = m[4 * k + c];
        return out;
    };
    const Mat3 expected[] = {r, AxisRotation(0, kHalfTurn) * r, AxisRotation(2, kHalfTurn) * r, r};
    // The calls build on one another, so the expected values hold only for this order. A half turn
    // about x followed by one about y equals one about z, and a further one about z leads back to
    // r.
    for (int i = 0; i < 4; ++i)
        EXPECT_LT((rotationOf(ApplyHalfTurns(job, i)) - expected[i]).norm(), 1e-6) << i;
    // Orientation(1) twice gives R back.
    ApplyHalfTurns(job, 1);
    EXPECT_LT((rotationOf(ApplyHalfTurns(job, 1)) - r).norm(), 1e-6);
}

}  // namespace
}  // namespace jov::orient
