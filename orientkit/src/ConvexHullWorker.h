#pragma once
// The convex-hull stage of one orientation job: the hull of the soup, its
// normals, its candidate base planes with their outlines, and the unique
// outline points that the orientation methods work on.
#include <string>
#include <unordered_map>
#include <vector>

#include "CandidateSet.h"
#include "HullPointMap.h"
#include "OrientProgress.h"

namespace jov::orient {

class ConvexHullWorker {
  public:
    /// Set-up only: the point buffer holds the floats as doubles (step-by-step
    /// path; RunHullAndNormals, GroupTriangle and FinishTail follow).
    ConvexHullWorker(const float* points, int floatCount);
    /// The whole stage (single-call path); progress is used only for the mode
    /// "AutoOrientation": 25 / T * t per triangle, then 25.
    ConvexHullWorker(const float* points, int floatCount, const std::string& mode,
                     OrientProgressCallback progress);

    /// Loads the hull library, computes the hull, lists the hull triangles and
    /// their normals. A missing library gives an empty hull.
    void RunHullAndNormals();
    /// Classifies hull triangle t; returns the face count of its candidate.
    int* GroupTriangle(int t);
    /// Candidate normal matrix, group matrices and outlines, outline points.
    void FinishTail();

    void ExportNormals(OrientModel& target) const { target.normals = candidates_.model.normals; }
    void ExportHullModel(OrientModel& stageModel) const;

    int TriangleCount() const { return static_cast<int>(candidates_.model.normals.cols()); }
    bool Cancelled() const { return cancel_; }

    const CandidateSet& Candidates() const { return candidates_; }
    const HullPointMap& PointMap() const { return points_; }
    const std::unordered_map<std::string, int>& FaceCounts() const { return faceCounts_; }

  private:
    void ComputeHull();
    void CollectHullTriangles();
    void GroupAllTriangles();
    void OutlineFacets();
    bool ToFacetFrame(int i);
    void FromFacetFrame(int i);

    bool cancel_ = false;
    std::vector<std::string> candidateKeys_;
    std::string currentKey_;
    OrientModel frameModel_;
    std::vector<double> pointBuffer_;
    CandidateSet candidates_;
    HullPointMap points_;
    std::unordered_map<std::string, int> faceCounts_;  // counts stay in place
    OrientProgressCallback progress_ = nullptr;
};

}  // namespace jov::orient
