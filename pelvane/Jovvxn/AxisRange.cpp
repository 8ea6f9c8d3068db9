#include "Jovvxn/AxisRange.h"

#include <algorithm>
#include <limits>

double AxisRange::GetScaleLimit() const {
    // A flat box (a single point or line on this axis) can be scaled without
    // growing here; dividing by its extent would give NaN or infinity.
    if (!(extent > 0.0)) return std::numeric_limits<double>::infinity();
    return (extent + 2.0 * std::min(start, length - start - extent)) / extent;
}
