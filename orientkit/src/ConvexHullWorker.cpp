#include "ConvexHullWorker.h"

#include "HullLibrary.h"
#include "PlanarOutline.h"

namespace jov::orient {

ConvexHullWorker::ConvexHullWorker(const float* points, int floatCount) {
    if (points && floatCount > 0) pointBuffer_.assign(points, points + floatCount);
}

ConvexHullWorker::ConvexHullWorker(const float* points, int floatCount, const std::string& mode,
                                   OrientProgressCallback progress)
    : ConvexHullWorker(points, floatCount) {
    if (mode == "AutoOrientation") progress_ = progress;
    RunHullAndNormals();
    GroupAllTriangles();
    if (!cancel_) FinishTail();
}

void ConvexHullWorker::RunHullAndNormals() {
    ComputeHull();
    points_.SetHullCorners(pointBuffer_.data(), pointBuffer_.size());
    CollectHullTriangles();
    candidates_.ComputeNormals();
    candidates_.model.pointList.clear();
}

void ConvexHullWorker::ComputeHull() {
    HullLibrary library;
    std::vector<double> hull;
    if (library.Load())
        hull = library.ComputeHull(pointBuffer_.data(), static_cast<int>(pointBuffer_.size() / 3));
    library.Release();
    pointBuffer_ = std::move(hull);
}

void ConvexHullWorker::CollectHullTriangles() {
    auto& triangles = candidates_.model.triangles;
    triangles.clear();
    const Points& c = points_.model.hullCorners;
    const Eigen::Index count = c.cols() / 3;
    for (Eigen::Index t = 0; t < count; ++t)
        triangles.push_back(Triangle{{c.col(3 * t), c.col(3 * t + 1), c.col(3 * t + 2)}});
}

int* ConvexHullWorker::GroupTriangle(int t) {
    if (t < 0 || t >= static_cast<int>(candidates_.model.triangles.size())) return nullptr;
    candidates_.Classify(t);
    const Triangle& tri = candidates_.model.triangles[static_cast<std::size_t>(t)];
    for (int k = 0; k < 3; ++k) points_.model.corners[k] = tri.c[k];
    currentKey_ = candidates_.currentKey;
    int& count = faceCounts_[currentKey_];
    if (candidates_.newCandidate) count = 0;
    points_.AddTriangleCorners(currentKey_);
    ++count;
    return &count;
}

void ConvexHullWorker::GroupAllTriangles() {
    const int count = TriangleCount();
    for (int t = 0; t < count && !cancel_; ++t) {
        GroupTriangle(t);
        if (progress_)
            progress_(25.0f / static_cast<float>(count) * static_cast<float>(t), &cancel_);
    }
    candidates_.model.triangles.clear();
    if (progress_) progress_(25.0f, &cancel_);
}

void ConvexHullWorker::FinishTail() {
    candidates_.model.triangles.clear();
    candidates_.BuildCandidateMatrix();
    points_.BuildGroupMatrices();
    candidateKeys_ = candidates_.keyList;
    OutlineFacets();
    points_.CollectOutlinePoints();
}

void ConvexHullWorker::OutlineFacets() {
    const auto count = static_cast<int>(candidates_.model.normals.cols());
    for (int i = 0; i < count && i < static_cast<int>(candidateKeys_.size()); ++i) {
        const auto found = faceCounts_.find(candidateKeys_[static_cast<std::size_t>(i)]);
        if (found == faceCounts_.end() || found->second <= 1) continue;
        if (!ToFacetFrame(i)) continue;
        PlanarOutline outline(points_.model);
        FromFacetFrame(i);
    }
}

bool ConvexHullWorker::ToFacetFrame(int i) {
    const std::string& key = candidateKeys_[static_cast<std::size_t>(i)];
    const auto& list = points_.model.cornerLists[key];
    // A facet whose triangles all collapse to one point has no frame.
    if (list.size() < 2) return false;
    const Vec3 n = candidates_.model.normals.col(i);
    const Vec3 u = list[1] - list[0];
    Vec3 r1 = u, r0 = n.cross(u);
    if (r1.squaredNorm() > 0) r1.normalize();
    if (r0.squaredNorm() > 0) r0.normalize();
    frameModel_.angleRotation.row(0) = r0.transpose();
    frameModel_.angleRotation.row(1) = r1.transpose();
    frameModel_.angleRotation.row(2) = n.transpose();
    points_.model.localPoints = frameModel_.angleRotation * points_.model.cornerMatrices[key];
    return true;
}

void ConvexHullWorker::FromFacetFrame(int i) {
    const std::string& key = candidateKeys_[static_cast<std::size_t>(i)];
    const Mat3 back = frameModel_.angleRotation.transpose();
    points_.model.cornerMatrices[key] = back * points_.model.localPoints;
    for (const Triangle& local : points_.model.localTriangles)
        points_.model.triangles.push_back(
            Triangle{{back * local.c[0], back * local.c[1], back * local.c[2]}});
}

void ConvexHullWorker::ExportHullModel(OrientModel& stageModel) const {
    stageModel.triangles = points_.model.triangles;
    stageModel.uniquePoints = points_.model.uniquePoints;
}

}  // namespace jov::orient
