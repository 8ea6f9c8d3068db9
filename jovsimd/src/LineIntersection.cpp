/*
 * Tests one segment against a list of boxes through a shared kernel; the JovFloat4 overload first
 * unpacks its end points into float arrays.
 */
#include "jovsimd/LineIntersection.h"

#include "Float4Ops.h"
#include "Kernels.h"

LineIntersection::LineIntersection() = default;

LineIntersection& LineIntersection::operator=(const LineIntersection&) = default;

void LineIntersection::IntersectLineAABB(bool* hits, JovFloat4 start, JovFloat4 end,
                                         const float* first, const float* second,
                                         int boxCount) const {
    alignas(16) float s[4], e[4];
    jovsimd::Store4(s, start);
    jovsimd::Store4(e, end);
    // The kernel sets hits to true but does not write false, so the caller must clear the array
    // beforehand.
    jovsimd::active::SegmentBoxes(hits, s, e, first, second, boxCount);
}

void LineIntersection::IntersectLineAABB(bool* hits, const float* start, const float* end,
                                         const float* first, const float* second,
                                         int boxCount) const {
    jovsimd::active::SegmentBoxes(hits, start, end, first, second, boxCount);
}
