// Method choice, the principal-axes orientation with its tie-breaks, and the
// application of a genetic result.
#include <algorithm>
#include <cmath>

#include "OrientationState.h"
#include "platform/PortableMath.h"

namespace jov::orient {
namespace {
// Multiplying from the left applies the new turn after the base rotation already there.
void TurnBase(OrientModel& a, const double angles[3]) {
    OrientModel b;
    RotateByAngles(b, a, angles);
    const Mat3 product = a.angleRotation * a.baseRotation;
    a.baseRotation = product;
}
}  // namespace

// The two branches leave the job at different stages: the principal axes are worked out here at
// once, while the genetic search is only initialised and still has to be run.
void ChooseMethod(OrientationState& job) {
    if (job.work.points.cols() > kGeneticPointLimit) {
        OrientByPrincipalAxes(job);
        job.methodIsPca = true;
    } else {
        job.genetic = std::make_unique<GeneticAlgorithm>();
        job.genetic->Initialize(job.work, job.mode);
        job.methodIsPca = false;
    }
}

// The search's rotation replaces the base rotation instead of being multiplied onto it, since
// "AutoOrientation" fitness is measured from the angles alone. The extents belong to that same
// rotation, so OrderAxes needs no new measurement.
void ApplyGeneticResult(OrientationState& job, const Individual& best) {
    const double angles[3] = {best.angles[0], best.angles[1], best.angles[2]};
    const double extents[3] = {best.extents[0], best.extents[1], best.extents[2]};
    RotateByAngles(job.scratch, job.work, angles);
    job.work.baseRotation = job.work.angleRotation;
    OrderAxes(job, extents);
}

void OrientByGeneticSearch(OrientationState& job) {
    GeneticAlgorithm search = GeneticAlgorithm::Run(job.work, job.mode, job.progress);
    if (job.progress) {
        job.progress(50.0f, &job.cancel);
        if (job.cancel) return;
    }
    ApplyGeneticResult(job, search.Best());
}

// Brings the extents into descending order along x, y, z by quarter turns, each of which swaps two
// of them. Extents 10, 20, 5 take the turn about z and become 20, 10, 5. Where two angles are set,
// the outcome depends on the order in which RotateByAngles combines them.
void OrderAxes(OrientationState& job, const double e[3]) {
    const double x = e[0], y = e[1], z = e[2];
    const double q = kQuarterTurn;
    double angles[3] = {0, 0, 0};
    if (x >= y && y >= z) return;
    if (x >= z && z > y)
        angles[0] = q;
    else if (y > x && x >= z)
        angles[2] = q;
    else if (z > x && y > z)
        angles[1] = q, angles[2] = q;
    else if (z > x && x > y)
        angles[0] = q, angles[2] = q;
    else if (z >= y && y >= x)
        angles[1] = q;
    else
        return;  // not reached for numbers; NaN extents leave the rotation
    RotateByAngles(job.scratch, job.work, angles);
    const Mat3 product = job.work.angleRotation * job.work.baseRotation;
    job.work.baseRotation = product;
}

void OrientByPrincipalAxes(OrientationState& job) {
    ConvexHullStage& stage = *job.hullStage;
    stage.SampleSurface(job.work);
    job.principalAxes = std::make_unique<PrincipalAxes>(job.work);
    // Reads job.principalAxes at each call. An eigenvalue of 0.000004 becomes 0.4 and rounds to 0,
    // which sends the job to the hull points instead of the surface samples.
    auto quantised = [&job](int i) {
        return std::round(job.principalAxes->Eigenvalue(job.principalAxes->Order()[i]) * 100000.0);
    };
    if (quantised(0) == 0 || quantised(1) == 0 || quantised(2) == 0) {
        stage.MergeHullPoints(job.work);
        job.principalAxes = std::make_unique<PrincipalAxes>(job.work);
    }
    // Bound only now, because the replacement above destroys the earlier object and a reference to
    // it would dangle.
    const PrincipalAxes& axes = *job.principalAxes;
    BuildAxesRotation(axes, job.work);
    const int* order = axes.Order();
    // Eigenvalues less than 0.05 apart count as tied: 3.24 and 3.20 give 0.4, which rounds to 0.
    const double gaps[2] = {
        std::round((axes.Eigenvalue(order[0]) - axes.Eigenvalue(order[1])) * 10.0),
        std::round((axes.Eigenvalue(order[1]) - axes.Eigenvalue(order[2])) * 10.0)};
    if (gaps[0] == 0 || gaps[1] == 0) {
        if (stage.worker) stage.worker->ExportNormals(job.work);
        ResolveAxisTies(job.work, gaps);
    }
}

// Expects at least one gap to be 0, so a nonzero first gap means that the last two are tied. Works
// on a copy and hands back the base rotation alone, leaving work.normals unturned.
void ResolveAxisTies(OrientModel& work, const double gaps[2]) {
    OrientModel a;
    a.normals = work.normals;
    a.baseRotation = work.baseRotation;
    if (gaps[0] != 0)
        TieLastAxes(a);
    else if (gaps[1] != 0)
        TieFirstAxes(a);
    else
        TieAllAxes(a);
    work.baseRotation = a.baseRotation;
}

namespace {
// The first turned normal whose component `axis` is 0 within 0.00005 is
// brought onto the line of the next axis by a turn about `axis`.
void TieByComponent(OrientModel& a, int axis) {
    const Points turned = a.baseRotation * a.normals;
    a.normals = turned;
    for (Eigen::Index j = 0; j < a.normals.cols(); ++j) {
        if (std::round(a.normals(axis, j) * 10000.0) != 0) continue;
        a.tempPoint = a.normals.col(j);
        double angles[3] = {0, 0, 0};
        angles[axis] = AxisAlignAngle(a, axis);
        TurnBase(a, angles);
        return;
    }
}
}  // namespace

void TieLastAxes(OrientModel& a) {
    TieByComponent(a, 0);
}
void TieFirstAxes(OrientModel& a) {
    TieByComponent(a, 2);
}

void TieAllAxes(OrientModel& a) {
    if (a.normals.cols() == 0) return;
    a.tempPoint = a.normals.col(0);
    PointDown(a);
    const Points turned = a.baseRotation * a.normals;
    a.normals = turned;
    for (Eigen::Index j = 0; j < a.normals.cols(); ++j)
        if (std::round(std::fabs(a.normals(2, j))) != 1) {
            a.tempPoint = a.normals.col(j);
            break;
        }
    const double angles[3] = {0, 0, AxisAlignAngle(a, 2)};
    TurnBase(a, angles);
}

// A turn about z brings tempPoint into the x-z plane, then one about y brings it onto z. The
// earlier base rotation is replaced, which fits because the normals have not been turned by it
// yet.
void PointDown(OrientModel& a) {
    OrientModel b;
    const double t1 = AxisAlignAngle(a, 2);
    const double first[3] = {0, 0, t1};
    RotateByAngles(b, a, first);
    const Mat3 rz = a.angleRotation;
    a.tempPoint = rz * a.tempPoint;
    double t2 = AxisAlignAngle(a, 1);
    // For negative x AxisAlignAngle aims at the positive z side, so half a turn more is needed.
    if (a.tempPoint.x() < 0) t2 += kHalfTurn;
    const double second[3] = {0, t2, 0};
    RotateByAngles(b, a, second);
    a.baseRotation = a.angleRotation * rz;
}

double AxisAlignAngle(const OrientModel& a, int axis) {
    const Vec3& v = a.tempPoint;
    const int i1 = (axis + 2) % 3, i2 = (axis + 1) % 3;
    Vec3 u = v;
    u[axis] = 0;
    if (u.norm() == 0) u[axis] = 1;
    Vec3 w = Vec3::Zero();
    w[i2] = v[i1] >= 0 ? -1 : 1;
    // Rounding can put the cosine a hair outside [-1, 1].
    return platform::PortableAcos(std::clamp(u.dot(w) / u.norm(), -1.0, 1.0));
}

}  // namespace jov::orient
