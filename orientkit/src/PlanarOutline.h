#pragma once
// The outline of one flat hull facet in its own plane: a two-dimensional
// Quickhull whose recursion also cuts the polygon into support triangles.
#include "OrientModel.h"

namespace jov::orient {

class PlanarOutline {
  public:
    /// Outlines target.localPoints (facet coordinates, outline in x and y):
    /// afterwards target.localPoints holds the outline vertices (least-x and
    /// greatest-x point first, then the apexes) and target.localTriangles the
    /// triangles that tile the outline.
    explicit PlanarOutline(OrientModel& target);

    /// A segment record from list[a] to list[b]: corners[0] start, corners[1]
    /// end, pointList [start], segmentDirection end - start with z 0.
    static OrientModel MakeSegment(const std::vector<Vec3>& list, std::size_t a, std::size_t b);

  private:
    void Start();
    void SplitByBaseLine();
    void Expand(const OrientModel& segment);
    void VerticesToMatrix();

    OrientModel points_;
    OrientModel outline_;
    OrientModel upper_;
    OrientModel lower_;
};

}  // namespace jov::orient
