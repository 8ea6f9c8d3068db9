#pragma once
// The convex-hull stage record of a job: its worker, the stage model with the
// support triangles and outline points, and the surface sampling of the
// principal-axes method.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ConvexHullWorker.h"
#include "PointKeySet.h"

namespace jov::orient {

class ConvexHullStage {
  public:
    explicit ConvexHullStage(std::unique_ptr<ConvexHullWorker> worker)
        : worker(std::move(worker)) {}

    /// Points along long support-triangle edges and along the medians of long
    /// right triangles into work.samples (and stageModel.samples); the outline
    /// points instead when there are at most three edge points.
    void SampleSurface(OrientModel& work);
    /// work.samples := outline points followed by stageModel.samples.
    void MergeHullPoints(OrientModel& work) const;

    std::unique_ptr<ConvexHullWorker> worker;
    OrientModel stageModel;
    int dimension = 3;
    EdgeKeySet edgeKeys;

    struct Edge {
        Vec3 start, end;
    };
    std::vector<Edge> uniqueEdges;

  private:
    void AddUniqueEdges(const std::array<Edge, 3>& edges);
    /// All unique edges in one go when every edge has a packed key; false
    /// (nothing added) otherwise.
    bool AddUniqueEdgesAtOnce();
    void SubdivideLongEdges(double mean);
    void SampleRightTriangles(double mean);
    static std::array<Edge, 3> TriangleEdges(const Triangle& t);
};

/// Index (0, 1, 2) of the right-angled corner of a triangle with edges
/// e0 = c0 - c1, e1 = c1 - c2, e2 = c2 - c0, or -1 when there is none.
int RightAngleCorner(const Vec3& e0, const Vec3& e1, const Vec3& e2);

}  // namespace jov::orient
