#pragma once
// One axis of the models' box on the print area, in mm: where it starts,
// how wide it is and how long the area is.
struct AxisRange {
    double start = 0;
    double extent = 0;
    double length = 0;

    /// The largest factor by which the range can be scaled about its centre
    /// and stay within [0, length]; below 1 when it already sticks out.
    /// A range of no extent sets no limit (infinity).
    double GetScaleLimit() const;
    /// The start of the range after scaling about its centre.
    double GetScaledStart(double scale) const { return start - (extent * scale - extent) * 0.5; }
};
