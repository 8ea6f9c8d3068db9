#pragma once
// Whether a small convex path (a coverage hexagon) overlaps a contour:
// IntersectPathTree with positive fill on both, but without Clipper when the
// path lies clearly on one side of the contour, and with Clipper on only the
// stretch of the contour around the path otherwise.
#include <polyclipping/clipper.hpp>

#include "autopoints/PathBounds.h"

namespace JovSupport {

class ContourProximity {
  public:
    explicit ContourProximity(const ClipperLib::Path& contour);

    /// True when the intersection of the contour and path has an outer
    /// contour after cleaning.
    bool Meets(const ClipperLib::Path& path) const;

  private:
    // Distance from (x, y) to the nearest contour edge exceeds limit.
    bool FartherThan(double x, double y, double limit) const;

    const ClipperLib::Path& contour_;
    PathBounds bounds_;
    bool counterClockwise_;
};

}  // namespace JovSupport
