#include "Jovvxn/AxisRange.h"

#include <algorithm>
#include <limits>

double AxisRange::MaxCenteredScale() const {
    // A flat model (zero extent on this axis) scales to a point whatever the
    // factor: no limit rather than a division by zero.
    if (length == 0.0) return std::numeric_limits<double>::infinity();
    const double after = bound - (start + length - 1) - 1;
    return (2 * std::min(start, after) + length) / length;
}
