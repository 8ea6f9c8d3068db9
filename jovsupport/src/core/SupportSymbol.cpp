/*
 * Implements comparing, copying and moving of symbols, and the step that turns a drawn tree into a
 * sunk branch. Comparisons read the other symbol through its virtual getters, so symbols of
 * different classes can be compared; a getter that a class does not override reports -1.
 */
#include "core/SupportSymbol.h"

#include <cmath>

namespace JovSupport {

namespace {

double Distance(const RHVector3& a, const RHVector3& b) {
    return (a - b).Length();
}

bool NearTest(const RHVector3& position, const RHVector3& q, double nearDistance,
              double nearHeight) {
    // Both limits are strict. With 1.0 and 0.2, a point 0.5 aside and 0.1 higher is near, while
    // one 0.1 aside and 0.3 higher is not.
    if (!(Distance(position, q) < nearDistance)) return false;
    return std::fabs(position.z - q.z) < nearHeight;
}

}  // namespace

// A new field has to be added here and in the assignment, or copies lose it.
SupportPoint::SupportPoint(const SupportPoint& o)
    : ContactSymbol(o),
      noModelTest(o.noModelTest),
      pointTag(o.pointTag),
      routeStep(o.routeStep),
      routeCube{o.routeCube[0], o.routeCube[1], o.routeCube[2]},
      spare(o.spare),
      radiusReduced(o.radiusReduced) {
    nearHeight = 0.2;
    nearDistance = 1.0;
    kind = 1;
}

SupportPoint& SupportPoint::operator=(const SupportPoint& o) {
    // Self-assignment returns early and so keeps changed tolerances, which any other assignment
    // resets.
    if (this == &o) return *this;
    ContactSymbol::operator=(o);
    noModelTest = o.noModelTest;
    pointTag = o.pointTag;
    routeStep = o.routeStep;
    for (int i = 0; i < 3; ++i) routeCube[i] = o.routeCube[i];
    spare = o.spare;
    radiusReduced = o.radiusReduced;
    nearHeight = 0.2;
    nearDistance = 1.0;
    kind = 1;
    return *this;
}

bool ContactSymbol::IsSame(const SupportSymbol& other) const {
    // Only the position counts; kind, direction and radius may differ.
    return position == other.GetPosition();
}

bool ContactSymbol::IsNear(const SupportSymbol& other) const {
    // Uses this symbol's tolerances, so the answer can change when the two symbols swap roles.
    return NearTest(position, other.GetPosition(), nearDistance, nearHeight);
}

bool ContactSymbol::IsAt(const RHVector3& p) const {
    return Distance(position, p) < 0.01;
}

void ContactSymbol::Move(double dx, double dy, double dz) {
    position += RHVector3(dx, dy, dz);
}

bool SupportSymbolCone::IsSame(const SupportSymbol& other) const {
    return position == other.GetPosition() && direction == other.GetDirection() &&
           other.GetParamB() == footRadius && other.GetParamA() == headRadius;
}

SupportSymbolTree::SupportSymbolTree(const SupportSymbolTree& o)
    : SupportSymbol(o),
      sinkRatio(o.sinkRatio),
      axis(o.axis),
      adjusted(0),
      foot(o.foot),
      direction(o.direction),
      head(o.head),
      top(o.top),
      headRadius(o.headRadius),
      footRadius(o.footRadius),
      length(o.length) {}

bool SupportSymbolTree::IsSame(const SupportSymbol& other) const {
    if (!(other.GetPointA() == head && other.GetPointB() == top &&
          other.GetDirection() == direction && other.GetParamB() == footRadius &&
          other.GetParamA() == headRadius))
        return false;
    // The length is compared only against a trunk; foot, axis and sinkRatio take no part.
    if (other.kind != 3) return true;
    const auto* tree = dynamic_cast<const SupportSymbolTree*>(&other);
    return tree && tree->length == length;
}

void SupportSymbolTree::Move(double dx, double dy, double dz) {
    const RHVector3 d(dx, dy, dz);
    // Direction and length keep their old values; SinkCopy works both out anew from head and foot.
    head += d;
    top += d;
}

SupportSymbolTree SupportSymbolTree::SinkCopy() const {
    // Dividing by the axis length makes the sink depth headRadius * sinkRatio: radius 2, ratio 0.5
    // and axis (0, 0, -4) give s = 0.25 and a head 1 lower. The axis must not be zero. The result
    // carries a zero axis, so it must not be sunk again.
    const double s = headRadius * sinkRatio / axis.Length();
    const RHVector3 sunk = head + axis * s;
    const double r = (foot - sunk).Length();
    SupportSymbolTree t(sinkRatio, RHVector3(0.0, 0.0, 0.0), false, foot, foot - sunk, sunk,
                        sunk + RHVector3(0.0, 0.0, r), headRadius, footRadius, r, 4);
    return t;
}

}  // namespace JovSupport
