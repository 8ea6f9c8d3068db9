// The rotation step search against the build volume and the result matrices.
#include "OrientationState.h"

namespace jov::orient {
namespace {
constexpr double kFortyFive = 0.7853981633974483;
constexpr double kFiveDegrees = 0.08726646259971647;

// Multiplies on the left, so the turn acts after the rotation already in resultRotation, and
// repeated calls accumulate.
void TurnResult(OrientationState& job, const double angles[3]) {
    RotateByAngles(job.scratch, job.work, angles);
    const Mat3 product = job.work.angleRotation * job.work.resultRotation;
    job.work.resultRotation = product;
}

// Starts again from baseRotation, so one step's angles do not add to the previous step's rotation.
void SetResultFromStepAngles(OrientationState& job) {
    RotateByAngles(job.scratch, job.work, job.stepAngles);
    job.work.resultRotation = job.work.angleRotation * job.work.baseRotation;
}
}  // namespace

bool FitsPlatform(OrientationState& job) {
    const Vec3& m = job.work.extents;
    const double* p = job.platform;
    struct Case {
        int x, y, z;  // which extent goes along each platform axis
        double turn[3];
    };
    static constexpr Case cases[] = {
        {0, 1, 2, {0, 0, 0}},
        {1, 0, 2, {0, 0, kQuarterTurn}},
        {2, 1, 0, {0, kQuarterTurn, 0}},
        {1, 2, 0, {0, kQuarterTurn, kQuarterTurn}},
        {0, 2, 1, {kQuarterTurn, 0, 0}},
        {2, 0, 1, {kQuarterTurn, 0, kQuarterTurn}},
    };
    // The first case that fits wins. Extents 30, 10, 5 in a platform of 20, 40, 10 fail case 0 but
    // fit case 1, a quarter turn about z.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (p[0] > m[c.x] && p[1] > m[c.y] && p[2] > m[c.z]) {
            if (i > 0) TurnResult(job, c.turn);
            return true;
        }
    }
    return false;
}

void StartStepSearch(OrientationState& job) {
    job.stepAngles[0] = kFortyFive;
    job.stepAngles[1] = kFortyFive;
    job.stepAngles[2] = 0;
    SetResultFromStepAngles(job);
}

bool SearchStep(OrientationState& job, int s) {
    MeasureExtents(job.scratch, job.work);
    if (FitsPlatform(job)) return true;
    if (s == kStepLimit) {
        job.work.resultRotation.setIdentity();
        job.limitReached = true;
        return true;
    }
    double* a = job.stepAngles;
    a[2] += kFiveDegrees;
    const int k = s / 18;
    if (k != 0 && s == 18 * k) {
        a[2] = 0;
        const int j = k / 18;
        const int m = k - 18 * j;
        // The offset grows and alternates in sign: at s = 324, j is 1 and a[0] goes from 45 to 40
        // degrees; at s = 648, j is 2 and a[0] goes to 50.
        const double g = (j % 2 == 0 ? 1.0 : -1.0) * j * kFiveDegrees;
        a[1] += g;
        if (j != 0 && m == 0) {
            a[1] = kFortyFive;
            a[0] += g;
        }
    }
    SetResultFromStepAngles(job);
    return false;
}

ResultMatrix ApplyHalfTurns(OrientationState& job, int i) {
    // After the step limit the identity stays as it is. Otherwise the half turns act on what
    // earlier calls left: none for i = 0, x for 1, y for 2, both for 3.
    if (!job.limitReached) {
        job.stepAngles[0] = kHalfTurn * (i % 2);
        job.stepAngles[1] = kHalfTurn * ((i / 2) % 2);
        job.stepAngles[2] = 0;
        TurnResult(job, job.stepAngles);
    }
    return MakeResultMatrix(job.work);
}

}  // namespace jov::orient
