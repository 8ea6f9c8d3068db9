#pragma once
// hullwrap: the convex hull of a point cloud as outward-wound triangles.
//
// One entry point, fnHullwrap, bound by name at run time (orientkit loads the
// library, calls it once, copies the result and unloads it). The library keeps
// the last result in one process-wide store; it is not re-entrant.
#include <vector>

#include "platform/Export.h"

// ---- Result holder ------------------------------------------------------

/// Holds the triangles of the last hull: nine doubles per triangle (x, y, z of
/// three corners). Copying copies the array.
class JOV_EXPORT CHullwrap {
  public:
    CHullwrap();
    CHullwrap(const CHullwrap& other);
    ~CHullwrap();
    CHullwrap& operator=(const CHullwrap& other);

    /// The triangle array; owned by this object.
    std::vector<double>& Getqhtable();

  private:
    std::vector<double> qhtable_;
};

// ---- Entry point --------------------------------------------------------

/// Computes the convex hull of *count points (three doubles each, point k at
/// doubles 3k..3k+2). On return *count is the number of corner entries, three
/// per triangle, and the result holds 3 * *count doubles. Every corner is a
/// copy of an input point; each triangle (c0, c1, c2) has (c1 - c0) x (c2 - c0)
/// pointing out of the hull. A point counts as outside a face only when its
/// distance from the face's plane exceeds 1e-7 times the cloud's scale (the
/// largest absolute coordinate extreme). Points with a NaN or infinite
/// coordinate are left out of the hull (none left gives *count 0). Fewer than
/// four points and
/// coincident, collinear or coplanar clouds give flat closed triangle sets
/// (some of zero area).
/// Ownership: the result belongs to the library and is valid until the next
/// call or the library's unload. Errors: none reported; null points or count,
/// or a count <= 0, give *count 0 (the pointer must not be read then).
JOV_API double* fnHullwrap(const double* points, int* count);

/// Always 0; kept for callers that bind it.
JOV_API int nHullwrap;
