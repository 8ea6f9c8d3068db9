#pragma once
// The outline of one flat hull facet in its own plane: a two-dimensional
// Quickhull whose recursion also cuts the polygon into support triangles.
#include <vector>

#include "OrientModel.h"

namespace jov::orient {

class PlanarOutline {
  public:
    /// Outlines target.localPoints (facet coordinates, outline in x and y):
    /// afterwards target.localPoints holds the outline vertices (least-x and
    /// greatest-x point first, then the apexes) and target.localTriangles the
    /// triangles that tile the outline.
    explicit PlanarOutline(OrientModel& target);

    /// The same on the columns of local: vertices and triangles are replaced
    /// (their capacity is kept, so a caller can reuse them facet after facet).
    static void Compute(const Points& local, std::vector<Vec3>& vertices,
                        std::vector<Triangle>& triangles);

    /// One side of the Quickhull: start, end, the direction end - start with z
    /// 0, and its points: start, the points outside the side, end.
    struct Segment {
        Vec3 start, end, direction;
        std::vector<Vec3> points;
    };
    /// The segment from list[a] to list[b]; its points hold list[a] only.
    static Segment MakeSegment(const std::vector<Vec3>& list, std::size_t a, std::size_t b);
};

}  // namespace jov::orient
