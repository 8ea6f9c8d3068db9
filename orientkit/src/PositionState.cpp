/*
 * Turns the extents measured by occupyArea into padded rectangles, places them largest first and
 * makes one matrix per model from the spots found. When the running total of areas exceeds the
 * platform, models that do not fit go to a second packer; otherwise a model that does not fit is
 * tried again after a quarter turn. Run does the whole job, while the stepwise way needs
 * occupyArea set, then Position, Execution for the ranks and MakeMatrices last. layout_ carries
 * the rotations between these steps.
 */
#include "PositionState.h"

#include <algorithm>
#include <cmath>

namespace jov::orient {
namespace {
constexpr int kOverflowLimit = 2000;

// Casting a double outside the int range is undefined, so magnitudes of 2e9 or more give 0;
// not-a-number does too, because the test is negated.
int Truncated(double v) {
    if (!(std::fabs(v) < 2e9)) return 0;
    return static_cast<int>(v);
}
}  // namespace

// The models are counted from the meshes handed to the job; the count is kept
// in the signature for the callers.
PositionState::PositionState(int /*modelCount*/, const double* platform,
                             OrientProgressCallback progress)
    : progress_(progress) {
    if (platform)
        for (int i = 0; i < 3; ++i) platform_[i] = platform[i];
}

void PositionState::CopyAreaResults() {
    layout_.perModelExtents = occupyArea->Work().perModelExtents;
    layout_.perModelResultRotations = occupyArea->Work().perModelResultRotations;
    overPlatform_ = occupyArea->RunningTotal() > occupyArea->PlatformArea();
    occupyArea->SetContinue(overPlatform_);
}

void PositionState::BuildRects() {
    placements_.clear();
    for (std::size_t i = 0; i < layout_.perModelExtents.size(); ++i) {
        const Vec3& e = layout_.perModelExtents[i];
        placements_.push_back(PlacementEntry{static_cast<int>(i), RectFor(e)});
    }
}

// Rounding comes before the margin: an x extent of 20.4 gives width 30, 20.5 gives 31. A sum that
// is negative or not a number ends as 0.
PackRect PositionState::RectFor(const Vec3& e) {
    PackRect rect;
    rect.width = std::max(Truncated(std::round(e.x()) + 10), 0);
    rect.height = std::max(Truncated(std::round(e.y()) + 10), 0);
    return rect;
}

void PositionState::SortByArea() {
    // Larger areas first; equal areas keep model order.
    std::stable_sort(placements_.begin(), placements_.end(),
                     [](const PlacementEntry& a, const PlacementEntry& b) {
                         // The product is widened because sides of 50000 each already give 2.5e9,
                         // past a 32-bit int.
                         return static_cast<long long>(a.rect.width) * a.rect.height >
                                static_cast<long long>(b.rect.width) * b.rect.height;
                     });
}

void PositionState::Position() {
    if (!occupyArea) return;
    CopyAreaResults();
    BuildRects();
    SortByArea();
    platformWidth_ = Truncated(platform_[0]);
    platformDepth_ = Truncated(platform_[1]);
    if (overPlatform_) {
        // The platform's own rectangle goes in first to hold the origin, so that overflow entries
        // land outside it, in the same coordinates the platform packer uses.
        PackRect platformRect{0, 0, std::max(platformWidth_, 0), std::max(platformDepth_, 0)};
        overflowPacker_.Insert(platformRect, kOverflowLimit, kOverflowLimit);
    } else {
        const double quarter[3] = {0, 0, kQuarterTurn};
        RotateByAngles(scratch_, layout_, quarter);
    }
}

bool PositionState::PlaceOverPlatform(PlacementEntry& entry) {
    if (platformPacker_.Insert(entry.rect, platformWidth_, platformDepth_)) return true;
    return overflowPacker_.Insert(entry.rect, kOverflowLimit, kOverflowLimit);
}

// A failed Insert leaves the rectangle untouched, so its sides can be swapped for a second
// attempt. The turn is multiplied from the left, to act after the model's own rotation, and stays
// even when that attempt fails, in step with the swapped sides. RotateByAngles must have put the
// quarter turn in layout_.angleRotation before.
bool PositionState::PlaceWithQuarterTurn(PlacementEntry& entry) {
    if (platformPacker_.Insert(entry.rect, platformWidth_, platformDepth_)) return true;
    std::swap(entry.rect.width, entry.rect.height);
    entry.rect.x = entry.rect.y = 0;
    const bool placed = platformPacker_.Insert(entry.rect, platformWidth_, platformDepth_);
    auto& rotation = layout_.perModelResultRotations[static_cast<std::size_t>(entry.model)];
    rotation = layout_.angleRotation * rotation;
    return placed;
}

bool PositionState::Execution(int rank) {
    if (rank < 0 || rank >= static_cast<int>(placements_.size())) return false;
    PlacementEntry& entry = placements_[static_cast<std::size_t>(rank)];
    return overPlatform_ ? PlaceOverPlatform(entry) : PlaceWithQuarterTurn(entry);
}

// Sorting back to model order makes the ranks invalid, so this comes after the last Execution.
std::vector<ResultMatrix> PositionState::MakeMatrices() {
    std::stable_sort(
        placements_.begin(), placements_.end(),
        [](const PlacementEntry& a, const PlacementEntry& b) { return a.model < b.model; });
    std::vector<ResultMatrix> matrices;
    for (const PlacementEntry& entry : placements_) {
        // The offset is the rectangle's centre: x 30 and width 40 give 50.
        layout_.offset =
            Vec3(entry.rect.x + 0.5 * entry.rect.width, entry.rect.y + 0.5 * entry.rect.height, 0);
        layout_.resultRotation =
            layout_.perModelResultRotations[static_cast<std::size_t>(entry.model)];
        matrices.push_back(MakeResultMatrix(layout_));
    }
    return matrices;
}

std::vector<ResultMatrix> PositionState::Run(const std::vector<const float*>& meshes,
                                             const std::vector<int>& floatCounts) {
    const int n = static_cast<int>(meshes.size());
    occupyArea = std::make_unique<OccupyAreaState>(meshes, floatCounts, platform_, progress_);
    occupyArea->Prepare();
    bool cancelled = occupyArea->Cancelled();
    if (progress_) progress_(75.0f, &cancel_);
    bool placed = false;
    if (!cancelled && !cancel_) {
        CopyAreaResults();
        BuildRects();
        SortByArea();
        platformWidth_ = Truncated(platform_[0]);
        platformDepth_ = Truncated(platform_[1]);
        // With 4 models the step is 6.25, so the loop reports 75, 81.25, 87.5 and 93.75, and 100
        // is left for the final call.
        const float step = n > 0 ? 25.0f / static_cast<float>(n) : 0.0f;
        if (overPlatform_) {
            PackRect platformRect{0, 0, std::max(platformWidth_, 0), std::max(platformDepth_, 0)};
            overflowPacker_.Insert(platformRect, kOverflowLimit, kOverflowLimit);
            for (std::size_t i = 0; i < placements_.size() && !cancel_; ++i) {
                PlaceOverPlatform(placements_[i]);
                if (progress_) progress_(step * static_cast<float>(i) + 75.0f, &cancel_);
            }
            overflowPacker_.Release();
        } else {
            const double quarter[3] = {0, 0, kQuarterTurn};
            RotateByAngles(scratch_, layout_, quarter);
            for (std::size_t j = 0; j < placements_.size() && !cancel_; ++j) {
                PlaceWithQuarterTurn(placements_[j]);
                if (progress_) progress_(step * static_cast<float>(j) + 75.0f, &cancel_);
            }
        }
        platformPacker_.Release();
        placed = true;
    }
    // The final call has its own flag: a cancel raised there still replaces all the matrices by
    // identities, one per model.
    bool lastCancel = false;
    if (progress_) progress_(100.0f, &lastCancel);
    std::vector<ResultMatrix> result;
    if (lastCancel || !placed) {
        result.assign(static_cast<std::size_t>(n), kIdentityResult);
    } else {
        result = MakeMatrices();
    }
    occupyArea.reset();
    return result;
}

}  // namespace jov::orient
