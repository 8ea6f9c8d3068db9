#pragma once
// One segment against many axis-aligned boxes.
#include "jovsimd/Float4.h"
#include "platform/Export.h"

class JOV_EXPORT LineIntersection {
  public:
    LineIntersection();
    LineIntersection& operator=(const LineIntersection& other);

    /// Sets hits[i] to true for each box i (corners first[3i..] and
    /// second[3i..], in either order per axis) that the segment start->end
    /// touches (also when it lies in a face plane); other flags are left as
    /// they were. Only the x, y and z lanes of the ends take part.
    void IntersectLineAABB(bool* hits, JovFloat4 start, JovFloat4 end, const float* first,
                           const float* second, int boxCount) const;
    /// As above with the ends given as four floats each (the fourth is not read).
    void IntersectLineAABB(bool* hits, const float* start, const float* end, const float* first,
                           const float* second, int boxCount) const;
};
