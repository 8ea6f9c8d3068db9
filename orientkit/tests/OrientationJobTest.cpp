/*
 * Runs whole orientation jobs on small parts: BuildOrientationJob takes the corners to a base
 * rotation and a tilted start, SearchStep then tries step after step until the part fits, and
 * HandOverToPositioning passes a finished result on. The checks concern relations between the
 * job's rotations, not fixed matrices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OrientationState.h"
#include "RandomSource.h"
#include "TestSupport.h"

namespace jov::orient {
namespace {

using test::Degrees;

struct OrientationJob : ::testing::Test {
    void SetUp() override { RandomSource::SetSeedOverride(12345u); }
    void TearDown() override { RandomSource::SetSeedOverride(std::nullopt); }
};

// Returns the number of the step that succeeded, counted from 1. If none does, it returns
// kStepLimit, so callers compare with that limit.
int RunSearch(OrientationState& job) {
    int s = 1;
    while (!SearchStep(job, s) && s < kStepLimit) ++s;
    return s;
}

// result = Q * Rz(a2) Ry(a1) Rx(a0) * B with Q made of quarter turns.
void ExpectRotationOnTheStepAngles(const OrientationState& job) {
    for (double a : job.stepAngles) {
        const double steps = a / Degrees(5);
        EXPECT_NEAR(steps, std::round(steps), 1e-9) << "angle off the 5-degree grid";
    }
    const Mat3 s = AxisRotation(2, job.stepAngles[2]) * AxisRotation(1, job.stepAngles[1]) *
                   AxisRotation(0, job.stepAngles[0]);
    // The transpose of a rotation is its inverse, so this isolates Q. A product of quarter turns
    // has only entries 0, 1 and -1, which the loop checks.
    const Mat3 q = job.work.resultRotation * (s * job.work.baseRotation).transpose();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double v = std::fabs(q(i, j));
            EXPECT_TRUE(v < 1e-9 || std::fabs(v - 1) < 1e-9) << q;
        }
}

TEST_F(OrientationJob, SingleCallJobStartsFromTheTiltAndSearchesOnTheAngleSteps) {
    jov::testing::Soup part = jov::testing::LShape(20, 10);
    part.Transform(0.4f, -0.2f, 0.7f, 0, 0, 0);
    const double roomy[3] = {200, 200, 200};
    OrientationState job;
    BuildOrientationJob(job, part.corners.data(), static_cast<int>(part.corners.size()), roomy,
                        "AutoOrientation", nullptr);
    ASSERT_GT(job.work.points.cols(), 0);
    EXPECT_TRUE(test::IsRotation(job.work.baseRotation, 1e-9));
    // Before any step the result is the base rotation turned by 45 degrees about x, then about y.
    const Mat3 tilt =
        AxisRotation(1, Degrees(45)) * AxisRotation(0, Degrees(45)) * job.work.baseRotation;
    EXPECT_LT((job.work.resultRotation - tilt).norm(), 1e-12);
    // On the roomy platform the first step already fits.
    EXPECT_EQ(RunSearch(job), 1);
    ExpectRotationOnTheStepAngles(job);

    // This platform is tight enough that the first step fails, yet a later one must succeed before
    // the limit.
    const double tight[3] = {64, 40, 40};
    OrientationState tightJob;
    BuildOrientationJob(tightJob, part.corners.data(), static_cast<int>(part.corners.size()), tight,
                        "AutoOrientation", nullptr);
    const int steps = RunSearch(tightJob);
    EXPECT_GT(steps, 1);
    EXPECT_LT(steps, kStepLimit);
    EXPECT_FALSE(tightJob.limitReached);
    ExpectRotationOnTheStepAngles(tightJob);
    for (int k = 0; k < 3; ++k) EXPECT_LT(tightJob.work.extents[k], 1000);
}

TEST_F(OrientationJob, HandOverAppendsTheResultToAPositioningModel) {
    const auto box = jov::testing::Box(0, 0, 0, 20, 10, 5).corners;
    const double plate[3] = {100, 100, 100};
    OrientationState job;
    BuildOrientationJob(job, box.data(), static_cast<int>(box.size()), plate, "AutoPosition",
                        nullptr);
    EXPECT_EQ(job.progress, nullptr);
    // The target starts empty, so the job's entry is at index 0 of each per-model list, with an
    // offset of zero.
    OrientModel target;
    HandOverToPositioning(job, target);
    ASSERT_EQ(target.perModelBaseRotations.size(), 1u);
    EXPECT_EQ(target.perModelResultRotations[0], job.work.resultRotation);
    EXPECT_EQ(target.points, job.work.points);
    EXPECT_EQ(target.perModelOffsets[0], Vec3::Zero());
    ReleaseJobParts(job);
    EXPECT_EQ(job.hullStage, nullptr);
}

}  // namespace
}  // namespace jov::orient
