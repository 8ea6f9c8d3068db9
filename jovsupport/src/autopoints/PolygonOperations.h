#pragma once
// The Clipper operations of the point search. Inputs are closed integer
// paths in 0.0001 mm units; nothing keeps state between calls. To clean a
// contour is CleanPolygon with distance 1.415.
#include <polyclipping/clipper.hpp>

namespace JovSupport {

/// Outer contours first, holes second.
struct SplitPaths {
    ClipperLib::Paths outers;
    ClipperLib::Paths holes;
};

inline constexpr double kCleanDistance = 1.415;
/// Offset pieces of this area (square units, 0.04 mm²) or less are dropped.
inline constexpr double kMinOffsetArea = 4000000.0;

/// Intersection into a tree; only the top-level contours, visited from last
/// to first, cleaned: the hole list stays empty. A non-empty outer list means
/// that the two paths overlap.
SplitPaths IntersectPathTree(const ClipperLib::Path& subject, const ClipperLib::Path& clip,
                             ClipperLib::PolyFillType subjectFill,
                             ClipperLib::PolyFillType clipFill);

/// Any Boolean operation into a tree; every node depth first, cleaned, empty
/// results dropped; holes are the nodes with an odd number of ancestors.
SplitPaths ClipPathTree(const ClipperLib::Paths& subjects, const ClipperLib::Paths& clips,
                        ClipperLib::ClipType clipType, ClipperLib::PolyFillType subjectFill,
                        ClipperLib::PolyFillType clipFill);

/// Union with positive fill into flat paths, each cleaned; a path that
/// cleaning empties stays as an empty path at its index.
ClipperLib::Paths UnionPaths(const ClipperLib::Paths& subjects, const ClipperLib::Paths& clips);
ClipperLib::Paths UnionPathWithPaths(const ClipperLib::Path& subject,
                                     const ClipperLib::Paths& clips);

/// Miter offset (limit 2.0, arc tolerance 0.25) of a closed path by delta
/// units (negative shrinks); every closed contour of the result, parents
/// before children, of absolute area above kMinOffsetArea; not cleaned.
ClipperLib::Paths OffsetPath(const ClipperLib::Path& path, int delta);

/// At least the height (largest minus smallest Y) of every contour that
/// OffsetPath(path, delta) gives, without making them; the largest cInt for
/// paths with coordinates beyond 2^40.
ClipperLib::cInt OffsetHeightBound(const ClipperLib::Path& path, int delta);

}  // namespace JovSupport
