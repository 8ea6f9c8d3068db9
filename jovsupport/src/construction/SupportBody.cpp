// The vertical body of a support, down its route cube's column.
#include "construction/ColumnRuns.h"
#include "construction/GridAccess.h"
#include "construction/SupportConstruction.h"

namespace JovSupport {

// Builds the body record and returns true exactly when it also adds one entry to overhangs.
// GenBodies depends on this to keep its owner list in step with that list.
bool SupportConstruction::genBody(BodyRun& run, const SupportPoint& point, CubeMatrix& grid,
                                  std::vector<OverhangPair>& overhangs,
                                  std::vector<std::pair<RHVector3, RHVector3>>& builtPairs,
                                  std::uint8_t enableEasyReleaseTab) {
    const int ix = point.routeCube[0], iy = point.routeCube[1], iz = point.routeCube[2];
    run = getBodyRun(ix, iy, iz, grid, enableEasyReleaseTab, gen_.baseType);
    // Points sharing a column can give the same run; the repeat adds neither a record nor an
    // overhang.
    for (const auto& pair : builtPairs)
        if (ExactlyEqual(pair.first, run.top) && ExactlyEqual(pair.second, run.bottom))
            return false;
    builtPairs.emplace_back(run.top, run.bottom);

    const RHVector3 axis = run.top - run.bottom;
    const double a = axis.Length();
    // Written as a negated test so that a NaN length is refused along with zero, before the
    // division by a.
    if (!(a > 0.0)) return false;

    auto record = std::make_shared<SupportData>();
    record->position = {static_cast<float>(run.bottom.x), static_cast<float>(run.bottom.y),
                        static_cast<float>(run.bottom.z)};
    record->direction = axis * (1.0 / a);
    record->Length() = a;
    record->TopRadius() = 0.66;
    const Cube* routeCube = CubeAt(grid, ix, iy, iz);
    if (routeCube && routeCube->plateReachable) {
        record->type = (run.bottom.z >= 3.0 && run.stopped) ? 5 : 4;
        // The foot widens with the share of the height the body covers: top 20 and bottom 0 give
        // 0.66 + 0.5 = 1.16, while bottom 10 gives 0.91.
        record->BottomRadius() = 0.66 + 0.5 * a / run.top.z;
    } else {
        record->type = run.stopped ? 5 : 4;
        record->BottomRadius() = 0.66;
    }

    bool result = false;
    if (record->position.z > 1.0f) {
        overhangs.push_back({{static_cast<float>(run.top.x), static_cast<float>(run.top.y),
                              static_cast<float>(run.top.z)},
                             record->position});
        result = true;
    }
    Append(record);
    // Exact comparison: a body ending at height 1.0 gets a tail entry, whereas one ending higher
    // was listed as an overhang above.
    if (run.bottom.z == 1.0) {
        route.HaveTopGenTailList.push_back(
            {RHVector3(run.bottom.x, run.bottom.y, 1.0),
             isFootprintClear(ix, iy, grid) ? 0.0 : record->BottomRadius()});
    }
    return result;
}

}  // namespace JovSupport
