#pragma once
// Sweep-line Delaunay triangulation of one closed ring with an advancing
// front, in a reduced form: ring edges become boundaries only where the sweep
// already made them triangle sides (no edge flips are forced). The result is
// what a depth-first walk from the lowest front point reaches without
// crossing a boundary side.
#include <deque>
#include <memory>
#include <vector>

#include "PolygonCorner.h"

namespace jovmesh {

struct SweepTriangle {
    bool constrained[3] = {false, false, false};
    bool delaunay[3] = {false, false, false};
    PolygonCorner* corners[3] = {nullptr, nullptr, nullptr};  ///< counter-clockwise
    SweepTriangle* neighbours[3] = {nullptr, nullptr,
                                    nullptr};  ///< across side j (opposite corner j)
    bool interior = false;
};

/// Orientation of a, b, c: 0 clockwise, 1 counter-clockwise, 2 collinear (|d| < 1e-12).
int Orientation2D(const PolygonCorner& a, const PolygonCorner& b, const PolygonCorner& c);

class SweepTriangulation {
  public:
    /// Copies the ring's point pointers (the caller keeps the points, which
    /// must outlive the triangulation) and builds the ring edges; a ring
    /// neighbour at the same position is moved 1e-4 along x.
    static std::unique_ptr<SweepTriangulation> Create(const std::vector<PolygonCorner*>& ring);
    void Run();
    const std::vector<SweepTriangle*>& result() const { return result_; }
    void Release();

  private:
    struct FrontNode {
        PolygonCorner* point = nullptr;
        SweepTriangle* triangle = nullptr;
        FrontNode* next = nullptr;
        FrontNode* prev = nullptr;
        double x = 0;
    };
    struct Valley {
        FrontNode* left = nullptr;
        FrontNode* bottom = nullptr;
        FrontNode* right = nullptr;
        double width = 0;
        bool leftHighest = false;
    };

    explicit SweepTriangulation(const std::vector<PolygonCorner*>& ring);
    void BuildEdges();
    SweepTriangle* NewTriangle(PolygonCorner* a, PolygonCorner* b, PolygonCorner* c);
    FrontNode* NewNode(PolygonCorner* point, SweepTriangle* triangle);
    FrontNode* LocateNode(double x);
    FrontNode* LocateCorner(const PolygonCorner* c);
    FrontNode* HandlePoint(PolygonCorner* p);
    void FillHole(FrontNode* n);
    bool IsLargeHole(const FrontNode* m) const;
    void FillFrontHoles(FrontNode* n);
    void FillValley(FrontNode* m);
    bool LegalizeTriangle(SweepTriangle* t);
    void FlipSharedEdge(SweepTriangle* t, PolygonCorner* p, SweepTriangle* o, PolygonCorner* op);
    void AttachTriangleToFront(SweepTriangle* t);
    bool MarkEdgeIfSide(SweepTriangle* t, PolygonCorner* a, PolygonCorner* b);
    void WalkEdge(PolygonCorner* a, PolygonCorner* b, SweepTriangle* t, PolygonCorner* c);
    void CollectInterior();

    std::vector<PolygonCorner*> ring_;
    std::deque<SweepEdge> edges_;
    Valley valley_;
    std::vector<SweepTriangle*> result_;
    std::deque<SweepTriangle> triangles_;
    std::vector<PolygonCorner*> points_;
    FrontNode* head_ = nullptr;
    FrontNode* tail_ = nullptr;
    FrontNode* search_ = nullptr;
    std::unique_ptr<PolygonCorner> left_, right_;
    std::deque<FrontNode> nodes_;
};

}  // namespace jovmesh
