#pragma once
// Axis-aligned box. Unset until the first point is added; the unset state is a
// flag of its own, so a box that really reaches (-1, -1, -1) stays set.
#include "core/RHVector3.h"

namespace JovSupport {

class BoundingBox {
  public:
    double epsilon = 1e-7;
    RHVector3 minPoint{-1.0, -1.0, -1.0};
    RHVector3 maxPoint{-1.0, -1.0, -1.0};

    bool IsSet() const { return set_; }
    /// Back to the unset state, corners (-1, -1, -1).
    void Reset();
    /// The first point sets both corners; later points widen them.
    void Add(const RHVector3& p);
    /// Sets both corners (a box copied from elsewhere counts as set).
    void SetCorners(const RHVector3& minP, const RHVector3& maxP);

  private:
    bool set_ = false;
};

}  // namespace JovSupport
