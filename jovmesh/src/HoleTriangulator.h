#pragma once
// Triangulation of hole outlines in the plane: the least-total-diagonal
// triangulation of one polygon, and ear clipping after bridging islands into
// the outer polygon. Every output corner is a bit-exact copy of an input point.
#include <vector>

#include "TriangleOverlap2D.h"

namespace jovmesh {

struct HolePolygon {
    std::vector<Point2d> points;  ///< boundary order; the last point closes to the first
    bool hole = false;            ///< an island inside the outer polygon

    int count() const { return static_cast<int>(points.size()); }
    void Clear() {
        points.clear();
        hole = false;
    }
    /// count points with unset values; hole flag clear.
    void Init(int count) {
        points.assign(count > 0 ? count : 0, Point2d{0, 0});
        hole = false;
    }
};

using PolygonList = std::vector<HolePolygon>;

bool IsLeftTurn(const Point2d& a, const Point2d& b, const Point2d& c);
bool InVertexCone(const Point2d& prev, const Point2d& v, const Point2d& next, const Point2d& p);
bool InTriangle(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& p);
bool SegmentsCross(const Point2d& a, const Point2d& b, const Point2d& c, const Point2d& d);

/// Stateless; each operation returns 1 on success, 0 on failure, and only
/// appends to its output (partial results stay on failure).
class HoleTriangulator {
  public:
    int TriangulateWithHoles(const PolygonList& in, PolygonList& triangles) const;
    int TriangulateMinimumWeight(const HolePolygon& polygon, PolygonList& triangles) const;
    int BridgeHoles(const PolygonList& in, PolygonList& out) const;
    int ClipEars(const HolePolygon& polygon, PolygonList& triangles) const;

    struct EarVertex {
        bool active = true;
        bool convex = false;
        bool ear = false;
        Point2d point{0, 0};
        double angle = 0;
        int previous = -1;
        int next = -1;
    };
    void UpdateEarState(EarVertex& vertex, const std::vector<EarVertex>& all, int count) const;
};

}  // namespace jovmesh
