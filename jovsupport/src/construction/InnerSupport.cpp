// Inner supports: one thin rod from a contact point to the model close below.
#include "construction/SupportConstruction.h"
#include "jovsupport/JovSupport.h"

namespace JovSupport {

// The answer comes back in inner, not in the return value. The point's direction is normalised as
// a side effect, even when noModelTest skips the cast.
bool SupportConstruction::isInnerSupportPoint(SupportPoint& point, const CubeMatrix& /*grid*/,
                                              bool& inner) {
    point.direction.Normalize();
    inner = false;
    if (!point.noModelTest) {
        RHVector3 direction = point.direction, hit, normal;
        if (rays_.rayCastGrid(point.position, direction, 0.01, hit, normal) &&
            (hit - point.position).Length() < 4.0)
            inner = true;
    }
    return false;
}

// The record's type is set before the search, so after a false result the record is partly filled.
bool SupportConstruction::genInnerSupport(const RHVector3& contact, const SupportPoint& point,
                                          SupportData& record) {
    // Sets the rod's top radius, five times the factor: a point radius of 0.2 gives 0.225, one of
    // 0.1 gives 0.165.
    const double factor = point.GetRadius() > 0.15 ? 0.045 : 0.033;
    if (gen_.innerSupport == 0 && !secondPass_) return false;
    record.type = JOVSUPPORT_KIND_CYLINDER;
    RHVector3 hit, normal;
    bool found = false;
    // The point's own direction has priority over straight down. Each attempt starts from a fresh
    // copy because a hit overwrites the direction, even one rejected as longer than 4.0.
    for (const RHVector3& attempt : {point.GetDirection(), RHVector3(0.0, 0.0, -1.0)}) {
        RHVector3 direction = attempt;
        if (rays_.rayCastGrid(contact, direction, 0.01, hit, normal) &&
            (hit - contact).Length() <= 4.0) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    const RHVector3 rod = hit - contact;
    record.Length() = rod.Length();
    record.TopRadius() = 5.0 * factor;
    record.position = {static_cast<float>(contact.x), static_cast<float>(contact.y),
                       static_cast<float>(contact.z)};
    if (rod != RHVector3(0.0, 0.0, -1.0)) {
        RHVector3 unit = rod;
        unit.Normalize();
        record.direction = unit;
        record.OrientToDirection();
    }
    return true;
}

}  // namespace JovSupport
