#pragma once
// Hole filling: traces the boundary of a mesh into loops, sorts out straight
// slivers and island rims, and closes loops of 3 to 50 entries with new
// facets whose order follows the loop (so they agree with the facets around).
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "MeshGeometry.h"
#include "MeshModel.h"

namespace jovmesh {

/// Vertex indices; -1 separates rings (outer ring first, then island rims).
using Loop = std::vector<std::int32_t>;

struct PlaneFit {
    VertexPosition centroid;
    Vec3d normal;
};

/// Least-squares plane of more than 3 points; zero centroid and normal otherwise.
PlaneFit fitPlane(const std::vector<VertexPosition>& points);
/// Rotation by angle (radians) about axis (right-handed); a zero axis is the identity.
void rotatePoints(const Vec3d& axis, float angle, std::vector<VertexPosition>& points);
/// True when the first n points run counter-clockwise at their leftmost corner.
bool isCounterClockwise(const std::vector<VertexPosition>& points, int n);

struct RotatedLoop {
    std::vector<VertexPosition> points;  ///< the loop's vertices, -1 entries skipped
    Vec3d axis;
    float angle = 0;
};

class HoleFiller {
  public:
    explicit HoleFiller(MeshModel& mesh);
    /// Runs the whole pass: appends facets, may mark dangling facets deleted.
    void fillHoles();

    bool recordLoop(const Loop& walk, std::int32_t j);
    bool removeDanglingTriangle(std::int32_t a, std::int32_t b, std::int32_t c);
    bool isStraightLoop(const Loop& loop) const;
    bool isIslandLoop(const Loop& loop) const;
    /// The loop rotated so that its plane is parallel to x-y and its outer
    /// ring runs counter-clockwise.
    RotatedLoop rotateLoopToXY(const Loop& loop) const;

    const std::vector<Loop>& loops() const { return loops_; }

  private:
    void BuildBoundaryMaps();
    void TraceLoops();
    void JoinChains();
    void SortLoops();
    void MergeIsland(std::size_t island);
    void FillLoops();

    MeshModel& mesh_;
    /// Per vertex: neighbour -> direction flag. After the build, u's map holds
    /// w exactly when w -> u is a boundary edge as it runs in its facet.
    std::vector<std::map<std::int32_t, std::uint8_t>> boundary_;
    std::set<std::pair<std::int32_t, std::int32_t>> pairs_;
    std::vector<Loop> loops_;
};

}  // namespace jovmesh
