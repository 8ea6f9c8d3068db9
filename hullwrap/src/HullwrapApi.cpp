// The exported entry point: converts, calls the hull core, keeps the result.
#include <new>

#include "ConvexHull.h"
#include "hullwrap/Hullwrap.h"

extern "C" {
JOV_EXPORT int nHullwrap = 0;
}

namespace {
CHullwrap& ResultStore() {
    static CHullwrap store;
    return store;
}
}  // namespace

JOV_API double* fnHullwrap(const double* points, int* count) {
    std::vector<double>& table = ResultStore().Getqhtable();
    // With no count to write, the previous result stays in place and its pointer is returned.
    if (!count) return table.data();
    // Read before the zeroing below, so that an early return or a caught exception leaves the
    // caller a count of zero.
    const int n = *count;
    *count = 0;
    table.clear();
    if (!points || n <= 0) return table.data();
    try {
        jov::hull::ComputeConvexHull(points, static_cast<std::size_t>(n), table);
        *count = static_cast<int>(table.size() / 3);
    } catch (...) {
        table.clear();
    }
    return table.data();
}
