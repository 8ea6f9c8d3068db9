// Head and needle of a support, and the cube where its body starts.
#include <algorithm>
#include <cmath>

#include "construction/GridAccess.h"
#include "construction/SupportConstruction.h"
#include "jovsupport/JovSupport.h"

namespace JovSupport {

namespace {

// The single-precision 0.3, widened: the head's length along the direction.
constexpr double kHeadStep = static_cast<double>(0.3f);

// Dividing by 3.14 makes results slightly large: a half turn gives about 180.09, so a limit of 30
// stands for about 29.98 true degrees.
double Degrees314(double radians) {
    return radians * 180.0 / 3.14;
}

/// floor(v) as an int when it fits, else a value outside every grid.
int FloorIndex(double v) {
    // Floor, not truncation, sends -0.5 to -1 instead of into cube 0. NaN fails both comparisons
    // and also gives -1.
    const double f = std::floor(v);
    return (f > -1e9 && f < 1e9) ? static_cast<int>(f) : -1;
}

// Kept between a head's round end and the far side of a thin part.
constexpr double kThinPartMargin = 0.1;
// How far behind the contact the part's surface is looked for.
constexpr double kEntryReach = 0.5;

}  // namespace

// Returns how far the head must move along d so that its round end stays within the part. With
// radius 0.3, the contact on the surface and the far side 0.3 behind it, allowed is max(0.15, 0.2)
// = 0.2, so the head moves 0.1.
double SupportConstruction::thinPartSetBack(const RHVector3& contact, const RHVector3& d,
                                            double radius) const {
    if (!(radius > 0.0)) return 0.0;
    const RHVector3 up = d * -1.0;
    double far = 0.0;
    RHVector3 farNormal;
    // A far side beyond this reach needs no set-back, because thickness less the margin then
    // already exceeds the depth.
    if (!rays_.nearestSurface(contact, up, radius + kThinPartMargin, far, farNormal)) return 0.0;
    // A face seen from outside: the contact is not inside the part.
    if (farNormal.Dot(up) <= 0.0) return 0.0;
    double entry = 0.0;
    RHVector3 entryNormal;
    // Measures how deep the contact sits below the surface it faces. A miss leaves entry infinite,
    // so it must be reset to 0 before the sum.
    if (!rays_.nearestSurface(contact, d, kEntryReach, entry, entryNormal) ||
        entryNormal.Dot(d) <= 0.0)
        entry = 0.0;
    const double thickness = far + entry;
    // Below a thickness of 0.2 the half is the larger value, which keeps the allowance positive
    // for very thin parts.
    const double allowed = std::max(thickness * 0.5, thickness - kThinPartMargin);
    const double depth = entry + radius;
    return depth > allowed ? depth - allowed : 0.0;
}

// Turns the record from straight down to direction, about the axis (y, -x, 0). For (1, 0, 0) the
// angle is a quarter turn about (0, -1, 0). The angle is returned even when the turn is skipped.
double TurnRecordToward(SupportData& record, const RHVector3& direction, TurnSkip skip) {
    const double length = direction.Length();
    const double angle = std::acos(-direction.z / (length * 1.0));
    double ax = direction.y, ay = -direction.x;
    bool skipped = angle == 0.0;
    if (skip == TurnSkip::ZeroOrPiAngle && angle == 3.141592653589793) skipped = true;
    // A NaN angle (zero direction) would fill the matrices with NaN.
    if (std::isnan(angle)) skipped = true;
    if (!skipped) {
        // Straight up has no cross-product axis; a half turn about x keeps
        // the mesh the right way out.
        if (static_cast<float>(ax) == 0.0f && static_cast<float>(ay) == 0.0f) ax = 1.0;
        const Matrix4 r = Matrix4::AxisAngle(static_cast<float>(angle), static_cast<float>(ax),
                                             static_cast<float>(ay), 0.0f);
        record.orientMatrix = r;
        record.rotMatrix = r;
    }
    // Runs for skipped turns too, so each call transposes whatever the matrices hold; calling
    // twice on one record is not neutral.
    record.orientMatrix.Transpose();
    record.rotMatrix.Transpose();
    return angle;
}

// The angle is measured from straight down: a step of (1, 0, -1) gives 45 degrees, stored in
// radians.
void addStepCandidate(const CubeMatrix& grid, const RHVector3& step, int x, int y, int z,
                      std::vector<StepCandidate>& list) {
    RHVector3 u = step;
    u.Normalize();
    const double angle = std::acos(u.Dot(RHVector3(0.0, 0.0, -1.0)) / u.Length());
    list.push_back({CentreAt(grid, x, y, z), angle, x, y, z});
}

// The head's direction must be set beforehand, since the turn reads it. The length matches
// kHeadStep, so the head spans from its top to the start of the needle.
void setHeadShape(double radius, SupportData& head) {
    TurnRecordToward(head, head.direction, TurnSkip::ZeroOrNaNAngle);
    head.Length() = 0.3;
    head.TopRadius() = radius;
    head.BottomRadius() = radius;
}

// The cast is not limited to the step's length, so a surface beyond the target cube's centre also
// blocks the step.
bool SupportConstruction::isStepBlocked(const int startCube[3], const RHVector3& start,
                                        const RHVector3& step) {
    RHVector3 u = step;
    u.Normalize();
    RHVector3 hit, normal;
    return rays_.rayCastNear(start, u, 0.5, startCube[0], startCube[1], startCube[2], hit, normal);
}

std::vector<StepCandidate> SupportConstruction::findFirstStepCandidates(const RHVector3& start,
                                                                        const CubeMatrix& grid,
                                                                        int x, int y, int z) {
    static constexpr int kOrder[9][2] = {{0, 0}, {1, 0},   {-1, 0}, {0, 1}, {0, -1},
                                         {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    const int startCube[3] = {x, y, z};
    std::vector<StepCandidate> list;
    const auto visitLayer = [&](int layer) {
        // Layer 0 and below are never offered, so a start in layer 1 or lower yields no
        // candidates.
        if (layer < 1) return;
        // The nine casts on the threads; the candidates in their order.
        const Cube* cubes[9];
        bool blocked[9];
        for (int k = 0; k < 9; ++k) {
            // Positions without a cube and cubes that are not free become null, which counts as
            // blocked without a cast.
            const Cube* c = CubeAt(grid, x + kOrder[k][0], y + kOrder[k][1], layer);
            cubes[k] = c && c->isFree ? c : nullptr;
        }
#pragma omp parallel for schedule(dynamic, 1)
        for (int k = 0; k < 9; ++k)
            blocked[k] = !cubes[k] || isStepBlocked(startCube, start, cubes[k]->centre - start);
        for (int k = 0; k < 9; ++k) {
            if (blocked[k]) continue;
            addStepCandidate(grid, cubes[k]->centre - start, x + kOrder[k][0], y + kOrder[k][1],
                             layer, list);
        }
    };
    visitLayer(z - 1);
    // The second layer down is tried only when the first offers nothing steeper than 30 degrees
    // from vertical. A cube centre 1 below and 0.5 aside is at about 26.6 degrees and ends the
    // search.
    bool steep = false;
    for (const StepCandidate& c : list) steep = steep || Degrees314(c.angle) < 30.0;
    if (!steep) visitLayer(z - 2);
    return list;
}

// Picks the candidate closest to vertical, the earliest on a tie. A zero vector means no step, but
// cube may already have been overwritten by then.
RHVector3 SupportConstruction::chooseFirstStep(std::vector<StepCandidate>& candidates,
                                               const CubeMatrix& grid, int cube[3],
                                               const RHVector3& /*start*/) {
    if (candidates.empty()) return {};
    const StepCandidate* best = &candidates.front();
    for (const StepCandidate& c : candidates)
        if (Degrees314(c.angle) < Degrees314(best->angle)) best = &c;
    cube[0] = best->x;
    cube[1] = best->y;
    cube[2] = best->z;
    RHVector3 result = best->centre;
    const Cube* chosen = CubeAt(grid, best->x, best->y, best->z);
    // With innerSupport 0 and modelSteps_ off, the body has to reach the plate, so a chosen cube
    // that is not plateReachable cancels the step.
    if (gen_.innerSupport == 0 && !modelSteps_ && !(chosen && chosen->plateReachable))
        result = RHVector3();
    candidates.clear();
    return result;
}

// The record is placed at firstStep, the needle's far end, while its direction runs from start to
// firstStep. A zero length keeps a zero direction instead of dividing by it.
void SupportConstruction::genNeedle(const RHVector3& firstStep, double radius,
                                    const RHVector3& start) {
    auto needle = std::make_shared<SupportData>();
    needle->type = JOVSUPPORT_KIND_ROUND_POST;
    needle->position = {static_cast<float>(firstStep.x), static_cast<float>(firstStep.y),
                        static_cast<float>(firstStep.z)};
    const RHVector3 s = firstStep - start;
    const double length = s.Length();
    RHVector3 direction = length != 0.0 ? s * (1.0 / length) : RHVector3();
    direction.Normalize();
    needle->direction = direction;
    TurnRecordToward(*needle, direction, TurnSkip::ZeroAngle);
    needle->Length() = length;
    needle->TopRadius() = radius;
    needle->BottomRadius() = 0.67;
    Append(needle);
}

// Nothing is appended until a first step is found, so a failed call leaves no loose head behind.
// On success the returned indices are those of the step's cube, not the one the head ends in.
BodyStart SupportConstruction::genNeedleHead(double radius, const RHVector3& contact,
                                             const RHVector3& direction, const CubeMatrix& grid) {
    auto head = std::make_shared<SupportData>();
    head->type = JOVSUPPORT_KIND_ROUND_POST;
    RHVector3 unit = direction;
    const double length = unit.Normalize();
    head->direction = unit;
    // A zero direction falls back to straight down for placing the head; the record itself keeps
    // the normalised input.
    const RHVector3 d = length != 0.0 ? unit : RHVector3(0.0, 0.0, -1.0);
    // In a thin part the round end would reach through it: the head stands
    // back along its direction.
    const RHVector3 top = contact + d * thinPartSetBack(contact, d, radius);
    // For a contact at z = 10 facing straight down without set-back, the needle starts at z = 9.7.
    const RHVector3 start = top + kHeadStep * d;
    head->position = {static_cast<float>(start.x), static_cast<float>(start.y),
                      static_cast<float>(start.z)};

    const double edge = gen_.routeCubeSize;
    int cube[3] = {FloorIndex((start.x - grid.minPoint.x) / edge),
                   FloorIndex((start.y - grid.minPoint.y) / edge),
                   FloorIndex((start.z - grid.minPoint.z) / edge)};
    BodyStart none{RHVector3(), RHVector3(), cube[0], cube[1], cube[2]};
    // A start outside the grid has no cube to leave from: no step.
    if (!InGrid(grid, cube[0], cube[1], cube[2])) return none;

    auto candidates = findFirstStepCandidates(start, grid, cube[0], cube[1], cube[2]);
    // Overwrites cube with the chosen candidate's indices, which both returns below then pass on.
    const RHVector3 point = chooseFirstStep(candidates, grid, cube, start);
    if (point == RHVector3()) return {RHVector3(), RHVector3(), cube[0], cube[1], cube[2]};

    setHeadShape(radius, *head);
    Append(head);
    genNeedle(point, radius, start);
    return {contact, point, cube[0], cube[1], cube[2]};
}

}  // namespace JovSupport
