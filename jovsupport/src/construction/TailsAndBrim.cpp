// Inner-support bodies, tails, base anchors and the brim.
#include "construction/SupportConstruction.h"
#include "jovsupport/JovSupport.h"

namespace JovSupport {

namespace {
Vector3f ToFloat(const RHVector3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
}  // namespace

// Fills the caller's record without appending it; length gets the leg's length on z only, and
// origin is zeroed.
void SupportConstruction::genInnerBodyTip(const InnerSupBody& n, RHVector3& length,
                                          RHVector3& origin, SupportData& record) {
    record.type = JOVSUPPORT_KIND_ROUND_POST;
    record.position = ToFloat(n.landing);
    record.direction = n.landing - n.start;
    // Turned without normalising: the direction keeps the leg's length.
    TurnRecordToward(record, record.direction, TurnSkip::ZeroOrNaNAngle);
    length = RHVector3(0.0, 0.0, (n.landing - n.start).Length());
    origin = RHVector3();
}

// The rod starts at the cell centre and points to the leg's start, so Length must be the same
// difference that gives the direction, or the rod misses the joint placed at n.start.
void SupportConstruction::genInnerBodyRod(const InnerSupBody& n) {
    auto record = std::make_shared<SupportData>();
    record->type = JOVSUPPORT_KIND_CYLINDER;
    record->position = ToFloat(n.cellCentre);
    record->direction = n.start - n.cellCentre;
    record->Length() = (n.start - n.cellCentre).Length();
    record->TopRadius() = 0.5;
    record->OrientToDirection();
    Append(record);
}

// A sphere needs no turn, so the direction is zeroed; the caller supplies the radius and appends
// the record.
void SupportConstruction::genInnerBodyJoint(const InnerSupBody& n, RHVector3& origin,
                                            SupportData& record) {
    record.type = JOVSUPPORT_KIND_JOINT_SPHERE;
    record.position = ToFloat(n.start);
    record.direction = RHVector3();
    origin = RHVector3();
}

void SupportConstruction::genTail(const TailEntry& n) {
    auto record = std::make_shared<SupportData>();
    record->type = JOVSUPPORT_KIND_CYLINDER;
    record->position = ToFloat(n.point);
    record->Length() = 1.0;
    // A zero, negative or NaN radius falls back to 2.5.
    record->TopRadius() = n.radius > 0.0 ? n.radius : 2.5;
    Append(record);
}

void SupportConstruction::genBaseAnchor(const TailEntry& n) {
    auto record = std::make_shared<SupportData>();
    record->type = JOVSUPPORT_KIND_BASE_ANCHOR;
    record->position = ToFloat(n.point);
    record->scale = {0.15f, 0.15f, 2.5f};
    Append(record);
}

void SupportConstruction::genBrim() {
    const RHVector3& lo = gen_.modelBox.minPoint;
    const RHVector3& hi = gen_.modelBox.maxPoint;
    // A model raised above z = 0 gets the narrow margin, one at or below it the wide one.
    const double margin = lo.z > 0.0 ? 2.5 : 8.0;
    const double width = hi.x - lo.x, depth = hi.y - lo.y;
    // An axis where the model plus both margins exceeds the plate starts at 0. With lo.z = 0,
    // width 190 and plateWidth 200, 190 + 16 = 206 gives x0 = 0; with lo.z = 5, 190 + 5 = 195
    // keeps lo.x.
    const double x0 = width + 2.0 * margin > gen_.plateWidth ? 0.0 : lo.x;
    const double y0 = depth + 2.0 * margin > gen_.plateDepth ? 0.0 : lo.y;
    auto record = std::make_shared<SupportData>();
    record->type = JOVSUPPORT_KIND_BRIM;
    record->position = ToFloat(RHVector3(x0, y0, 0.0));
    // For a brim these fields hold the gap under the model, its width and its depth, not a length
    // and radii.
    record->Length() = lo.z;
    record->TopRadius() = width;
    record->BottomRadius() = depth;
    Append(record);
}

}  // namespace JovSupport
