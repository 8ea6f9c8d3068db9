// Cone footprints and supports for points close above the plate.
#include <algorithm>
#include <cmath>

#include "construction/GridAccess.h"
#include "construction/SupportConstruction.h"
#include "jovsupport/JovSupport.h"

namespace JovSupport {

// Only the horizontal distance counts, and null entries are skipped.
bool isInConeFootprint(const SupportPoint& point, const std::vector<SupportSymbolPtr>& cones) {
    const RHVector3 p = point.GetPosition();
    for (const SupportSymbolPtr& cone : cones) {
        if (!cone) continue;
        const RHVector3 c = cone->GetPosition();
        // A GetParamB of 4 gives ceil(1.5) + 1 = 3; a point exactly 3 away is outside.
        const double reach = std::ceil((cone->GetParamB() - 1.0) * 0.5) + 1.0;
        const double dx = p.x - c.x, dy = p.y - c.y;
        if (reach > std::sqrt(dx * dx + dy * dy)) return true;
    }
    return false;
}

// Looks at the 3 x 3 cubes of the bottom layer; positions without a cube count as clear.
bool isFootprintClear(int ix, int iy, const CubeMatrix& grid) {
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const Cube* c = CubeAt(grid, ix + dx, iy + dy, 0);
            if (c && !c->isFree) return false;
        }
    }
    return true;
}

// True means the point has been dealt with, by an inner support, a plate column or being put
// aside; false means its height is out of range.
bool SupportConstruction::genLowSupport(SupportPoint& point, std::size_t index) {
    const double limit = (gen_.plateDepth > 129.0f && gen_.plateWidth > 129.0f) ? 7.0 : 5.0;
    const RHVector3 p = point.GetPosition();
    // Rounding to hundredths decides borderline heights: 1.004 becomes 1.00 and is refused, 1.006
    // becomes 1.01 and is accepted.
    const double z = std::round(p.z * 100.0) / 100.0;
    if (z > limit || z <= 1.0) return false;

    auto record = std::make_shared<SupportData>();
    if (genInnerSupport(p, point, *record)) {
        Append(record);
        return true;
    }
    RHVector3 direction(0.0, 0.0, -1.0), hit, normal;
    // The cast starts 0.1 below the contact, so surfaces above that level are not met on the way
    // down.
    if (rays_.rayCastGrid(RHVector3(p.x, p.y, p.z - 0.1), direction, 0.01, hit, normal)) {
        if (index < gen_.Symbols.size()) PutAside(index, Aside::LowOverModel);
    } else {
        genPlateColumn(p, point.GetRadius(), gen_.cubeSpaceforNewsup, gen_.routeCubeSize);
    }
    return true;
}

void SupportConstruction::genPlateColumn(const RHVector3& q, double r, const CubeMatrix& grid,
                                         float cubeEdge) {
    auto record = std::make_shared<SupportData>();
    record->type = JOVSUPPORT_KIND_POST;
    record->direction = RHVector3(0.0, 0.0, -1.0);
    // Subtracting the single-precision height leaves only the rounding remainder, so the foot
    // stands at about z = 0 and Length spans the full q.z.
    const double zf = static_cast<double>(static_cast<float>(q.z));
    record->position = {static_cast<float>(q.x), static_cast<float>(q.y),
                        static_cast<float>(q.z - zf)};
    record->Length() = q.z;
    record->TopRadius() = r;
    record->BottomRadius() = std::max(0.35, r);

    const RHVector3 foot(record->position.x, record->position.y, record->position.z);
    const double s = cubeEdge;
    const double fx = std::floor((foot.x - grid.minPoint.x) / s);
    const double fy = std::floor((foot.y - grid.minPoint.y) / s);
    const double fz = std::floor((foot.z + 1.0 - grid.minPoint.z) / s);
    // Huge or NaN quotients must not be cast to int; they become -1, an index outside the grid.
    const bool inRange = std::fabs(fx) < 1e9 && std::fabs(fy) < 1e9 && std::fabs(fz) < 1e9;
    const int ix = inRange ? static_cast<int>(fx) : -1;
    const int iy = inRange ? static_cast<int>(fy) : -1;
    const int iz = inRange ? static_cast<int>(fz) : -1;
    const Cube* cube = CubeAt(grid, ix, iy, iz);
    // Only a column taller than 2.0 whose cube 1.0 above the foot is plateReachable adds a tail;
    // its radius is 0 where the footprint is clear.
    if (cube && cube->plateReachable && q.z > 2.0) {
        const RHVector3 tail(foot.x, foot.y, foot.z + 1.0);
        route.HaveTopGenTailList.push_back(
            {tail, isFootprintClear(ix, iy, grid) ? 0.0 : std::max(0.35, r)});
    }
    Append(record);
}

}  // namespace JovSupport
