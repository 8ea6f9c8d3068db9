#pragma once
// A range [start, start + length) inside [0, bound) on one platform axis,
// with the scale that keeps it inside when scaled about its centre.

struct AxisRange {
    AxisRange(double start, double length, double bound)
        : start(start), length(length), bound(bound) {}

    /// The largest factor before the range touches the nearer end of the
    /// interval. A range of zero length sets no limit: +infinity.
    double MaxCenteredScale() const;
    /// The start of the range after scaling it by s about its centre.
    double ScaledStart(double s) const { return start - (length * s - length) * 0.5; }

    double start;
    double length;
    double bound;
};
