#pragma once
// The convex-hull stage of one orientation job: the hull of the soup, its
// normals, its candidate base planes with their outlines, and the unique
// outline points that the orientation methods work on.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CandidateSet.h"
#include "CornerStore.h"
#include "HullPointMap.h"
#include "OrientProgress.h"

namespace jov::orient {

class ConvexHullWorker {
  public:
    /// Set-up only: the point buffer holds the soup's distinct corners as
    /// doubles (step-by-step path; RunHullAndNormals, GroupTriangle and
    /// FinishTail follow). The soup must stay until the hull is computed.
    ConvexHullWorker(const float* points, int floatCount);
    /// The whole stage (single-call path); progress is used only for the mode
    /// "AutoOrientation": 25 / T * t per triangle, then 25.
    ConvexHullWorker(const float* points, int floatCount, const std::string& mode,
                     OrientProgressCallback progress);

    /// Loads the hull library, computes the hull, lists the hull triangles and
    /// their normals. A missing library gives an empty hull.
    void RunHullAndNormals();
    /// Classifies hull triangle t; returns the face count of its candidate
    /// key, which stays valid as long as the worker.
    int* GroupTriangle(int t);
    /// Candidate normal matrix, group matrices and outlines, outline points.
    void FinishTail();

    void ExportNormals(OrientModel& target) const { target.normals = candidates_.model.normals; }
    /// Copies the support triangles and the unique points into the stage model.
    void ExportHullModel(OrientModel& stageModel) const;
    /// The same, moving them, and frees the corner records, which nothing
    /// needs afterwards (the normals and face counts stay).
    void TakeHullModel(OrientModel& stageModel);

    int TriangleCount() const { return static_cast<int>(candidates_.model.normals.cols()); }
    bool Cancelled() const { return cancel_; }

    const CandidateSet& Candidates() const { return candidates_; }
    /// The corner records as text-keyed maps (a copy made for inspection):
    /// corner lists, corner matrices, support triangles and unique points.
    HullPointMap PointMap() const;
    /// Face count per candidate key (a copy).
    std::unordered_map<std::string, int> FaceCounts() const;

  private:
    void ComputeHull();
    void CollectHullTriangles(const double* values, std::size_t valueCount);
    void GroupAllTriangles();
    /// Every triangle grouped at once when nothing is grouped yet and the
    /// key path applies; false (nothing changed) otherwise.
    bool GroupAllAtOnce();
    void ResetGrouping();
    int SlotOf(int candidate);
    void OutlineFacets();
    // Scratch of the outline step, reused facet after facet on one thread.
    struct FacetScratch {
        Mat3 frame = Mat3::Zero();
        Points facetCorners, localPoints, localVertices;
        std::vector<Vec3> outlineVertices;
        std::vector<Triangle> localTriangles;
    };
    bool ToFacetFrame(int slot, int candidate, FacetScratch& scratch) const;
    // The outline's vertices and support triangles back in space, at most
    // room and triangleRoom of them; their counts.
    static void FromFacetFrame(FacetScratch& scratch, Vec3* vertices, std::size_t room,
                               Triangle* triangles, std::size_t triangleRoom,
                               std::uint32_t& vertexCount, std::uint32_t& triangleCount);
    Points UniqueHullCorners() const;

    bool cancel_ = false;
    std::string currentKey_;
    // The soup and its distinct corners as doubles, until the hull call.
    const float* soup_ = nullptr;
    std::size_t soupCorners_ = 0;
    std::vector<double> pointBuffer_;
    CandidateSet candidates_;
    CornerStore corners_;
    std::vector<int> candidateSlots_;                 // slot per candidate position
    std::unordered_map<std::string, int> slotByKey_;  // table path: keys may repeat
    std::deque<int> faceCounts_;                      // per slot; addresses stay
    std::vector<Triangle> supportTriangles_;
    Points uniquePoints_;  // unique hull corners until the tail, then outline points
    bool outlinesCollected_ = false;
    OrientProgressCallback progress_ = nullptr;
};

}  // namespace jov::orient
