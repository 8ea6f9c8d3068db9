/*
 * Lowers the summed footprint of a set of models until it no longer exceeds the platform area.
 * Each model is oriented and measured, then models are turned from the largest footprint down,
 * first in one-degree steps and then by genetic search. areas_ holds the footprints, areaMap_
 * leads from a footprint back to its models, and the comparison of runningTotal_ with
 * platformArea_ sets continue_. Prepare does the whole run; OutsideTest and AdjustAngle offer its
 * steps singly.
 */
#include "OccupyAreaState.h"

#include <algorithm>
#include <functional>
#include <numbers>

#include "GeneticAlgorithm.h"
#include "OrientationState.h"

namespace jov::orient {

OccupyAreaState::OccupyAreaState(std::vector<const float*> meshes, std::vector<int> floatCounts,
                                 const double* platform, OrientProgressCallback progress)
    : progress_(progress), meshes_(std::move(meshes)), floatCounts_(std::move(floatCounts)) {
    modelCount_ = static_cast<int>(meshes_.size());
    // Meshes without a count get 0, so both lists can be indexed by model.
    floatCounts_.resize(meshes_.size(), 0);
    if (platform)
        for (int i = 0; i < 3; ++i) platform_[i] = platform[i];
    platformArea_ = platform_[0] * platform_[1];
    progressStep_ = modelCount_ > 0 ? 25.0f / static_cast<float>(modelCount_) : 0.0f;
}

void OccupyAreaState::AddModel(int i) {
    // The per-model lists are indexed by model: only the next model is taken.
    if (i < 0 || i >= modelCount_ || i != static_cast<int>(areas_.size())) return;
    OrientationState job;
    BuildOrientationJob(job, meshes_[static_cast<std::size_t>(i)],
                        floatCounts_[static_cast<std::size_t>(i)], platform_, mode_, progress_);
    HandOverToPositioning(job, work_);
    MeasureExtents(scratch_, work_);
    work_.perModelExtents.push_back(work_.extents);
    RecordArea(i);
    ReleaseJobParts(job);
}

// Reads the last entry of perModelExtents, so the extents must be pushed before the call. Models
// with exactly equal areas share one list, in the order they were added.
void OccupyAreaState::RecordArea(int i) {
    const double area = FootprintArea(work_.perModelExtents.back());
    totalArea_ += area;
    areas_.push_back(area);
    areaMap_[area].push_back(i);
}

// Takes a model that is already measured. All five per-model lists grow together, since later
// steps index them with the same number.
void OccupyAreaState::AddMeasuredModel(const Points& points, const Mat3& base, const Mat3& result,
                                       const Vec3& extents) {
    const int i = static_cast<int>(areas_.size());
    work_.perModelBaseRotations.push_back(base);
    work_.perModelPoints.push_back(points);
    work_.perModelResultRotations.push_back(result);
    work_.perModelOffsets.push_back(Vec3::Zero());
    work_.perModelExtents.push_back(extents);
    if (i >= modelCount_) modelCount_ = i + 1;
    progressStep_ = 25.0f / static_cast<float>(modelCount_);
    RecordArea(i);
}

void OccupyAreaState::AddAllModels() {
    for (int i = 0; i < modelCount_ && !cancel_; ++i) {
        AddModel(i);
        if (progress_) progress_(static_cast<float>(i) * progressStep_, &cancel_);
    }
    runningTotal_ = totalArea_;
}

// After the sort a position in areas_ is a rank and no longer a model index; only areaMap_ leads
// back to the model.
bool OccupyAreaState::OutsideTest() {
    runningTotal_ = totalArea_;
    std::sort(areas_.begin(), areas_.end(), std::greater<double>());
    continue_ = runningTotal_ > platformArea_;
    return continue_;
}

// Ranks of equal area must be asked for one after the other, because the cursor steps through
// their shared list. From cursor 0 with groupStart_ set, a list of models 2, 5, 7 yields 2, then
// 5, then 7, after which the cursor is back at 0 for the next group.
void OccupyAreaState::SelectModel(int rank) {
    const bool wasStart = groupStart_;
    if (!wasStart) ++duplicateCursor_;
    const auto& list = areaMap_[areas_[static_cast<std::size_t>(rank)]];
    if (list.empty()) return;
    if (duplicateCursor_ >= static_cast<int>(list.size()))
        duplicateCursor_ = static_cast<int>(list.size()) - 1;
    currentModel_ = list[static_cast<std::size_t>(duplicateCursor_)];
    const auto m = static_cast<std::size_t>(currentModel_);
    work_.points = work_.perModelPoints[m];
    work_.resultRotation = work_.perModelResultRotations[m];
    work_.baseRotation = work_.perModelBaseRotations[m];
    if (!wasStart) {
        if (duplicateCursor_ == static_cast<int>(list.size()) - 1) {
            duplicateCursor_ = 0;
            groupStart_ = true;
        }
    } else if (list.size() > 1) {
        groupStart_ = false;
    }
}

// Tries 0 to 89 degrees about z, adding one degree to resultRotation each time. The unturned
// position is included, so the best area cannot exceed it. Of equal areas the later angle is kept.
void OccupyAreaState::TurnSearch() {
    const double oneDegree[3] = {0, 0, std::numbers::pi / 180.0};
    double best = 0;
    for (int t = 0; t < 90; ++t) {
        if (t > 0) {
            RotateByAngles(scratch_, work_, oneDegree);
            const Mat3 product = work_.angleRotation * work_.resultRotation;
            work_.resultRotation = product;
        }
        MeasureExtents(scratch_, work_);
        const double a = FootprintArea(work_.extents);
        best = t == 0 ? a : std::min(best, a);
        if (a == best) {
            work_.bestRotation = work_.resultRotation;
            work_.scratchVector = work_.extents;  // the best extents
        }
    }
    const auto m = static_cast<std::size_t>(currentModel_);
    work_.perModelResultRotations[m] = work_.bestRotation;
    work_.perModelExtents[m] = work_.scratchVector;
    newArea_ = best;
}

// Builds on the model's base rotation, not on what TurnSearch found, and its result replaces the
// stored one.
void OccupyAreaState::GeneticTurn() {
    const GeneticAlgorithm search = GeneticAlgorithm::Run(work_, mode_, progress_);
    const Individual& best = search.Best();
    RotateByAngles(scratch_, work_, best.angles);
    const auto m = static_cast<std::size_t>(currentModel_);
    work_.perModelResultRotations[m] = work_.angleRotation * work_.baseRotation;
    const Vec3 extents(best.extents[0], best.extents[1], best.extents[2]);
    work_.perModelExtents[m] = extents;
    newArea_ = FootprintArea(extents);
}

void OccupyAreaState::AdjustRank(int rank, int direction) {
    SelectModel(rank);
    if (direction == 1)
        TurnSearch();
    else
        GeneticTurn();
    // From a total of 1000, an area of 300 that shrinks to 240 leaves 940. areas_ keeps the 300,
    // because it is the key into areaMap_.
    runningTotal_ -= areas_[static_cast<std::size_t>(rank)] - newArea_;
    continue_ = runningTotal_ > platformArea_;
}

void OccupyAreaState::AdjustAngle(int rank, int direction) {
    if (!continue_ || rank < 0 || rank >= static_cast<int>(areas_.size())) return;
    AdjustRank(rank, direction);
}

void OccupyAreaState::Prepare() {
    AddAllModels();
    if (progress_) progress_(25.0f, &cancel_);
    if (cancel_) return;
    // A model set that already fits is left as it was oriented.
    if (!(runningTotal_ > platformArea_)) {
        continue_ = false;
        return;
    }
    continue_ = true;
    std::sort(areas_.begin(), areas_.end(), std::greater<double>());
    for (int pass = 1; pass <= 2; ++pass) {
        for (int j = 0; j < modelCount_; ++j) {
            if (cancel_) return;
            if (!continue_) break;
            AdjustRank(j, pass == 1 ? 1 : 2);
            // With four models the step is 6.25, so rank 2 reports 37.5 in the first pass and 62.5
            // in the second.
            if (progress_)
                progress_(static_cast<float>(j) * progressStep_ + static_cast<float>(pass) * 25.0f,
                          &cancel_);
        }
        if (pass == 1) {
            if (cancel_ || !continue_) return;
            // The second pass again subtracts from the original areas, so savings of the first
            // pass would otherwise be counted twice.
            runningTotal_ = totalArea_;
        }
    }
}

}  // namespace jov::orient
