#pragma once
// The positioning job: footprints of the oriented models packed onto the
// platform, largest first, with a quarter-turn fallback or an overflow area.
#include <memory>
#include <string>
#include <vector>

#include "OccupyAreaState.h"
#include "RectPacker.h"
#include "RotationOps.h"

namespace jov::orient {

struct PlacementEntry {
    int model = 0;
    PackRect rect;
};

class PositionState {
  public:
    PositionState(int modelCount, const double* platform, OrientProgressCallback progress);

    /// Copies the occupied-area results, builds and sorts the rectangles and
    /// prepares the overflow packer or the quarter turn.
    void Position();
    /// Places the entry of that rank in the sorted list.
    bool Execution(int rank);
    /// One matrix per model, in model order.
    std::vector<ResultMatrix> MakeMatrices();
    /// The whole job in one call; returns one matrix per model.
    std::vector<ResultMatrix> Run(const std::vector<const float*>& meshes,
                                  const std::vector<int>& floatCounts);

    /// The rectangle of a model: its rounded x and y extents plus 10.
    static PackRect RectFor(const Vec3& extents);

    std::unique_ptr<OccupyAreaState> occupyArea;
    const std::vector<PlacementEntry>& Placements() const { return placements_; }
    bool OverPlatform() const { return overPlatform_; }
    OrientModel& Layout() { return layout_; }

  private:
    void CopyAreaResults();
    void BuildRects();
    void SortByArea();
    bool PlaceWithQuarterTurn(PlacementEntry& entry);
    bool PlaceOverPlatform(PlacementEntry& entry);

    OrientModel layout_;
    OrientModel scratch_;
    OrientProgressCallback progress_;
    std::string mode_ = "AutoPosition";
    int platformWidth_ = 0, platformDepth_ = 0;
    double platform_[3] = {0, 0, 0};
    bool cancel_ = false;
    bool overPlatform_ = false;
    RectPacker platformPacker_;
    RectPacker overflowPacker_;
    std::vector<PlacementEntry> placements_;
};

}  // namespace jov::orient
