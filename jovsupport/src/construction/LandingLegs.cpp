// Legs that stand on the model, and the neighbour columns reserved beside them.
#include <cmath>
#include <limits>

#include "construction/GridAccess.h"
#include "construction/SupportConstruction.h"
#include "jovsupport/JovSupport.h"

namespace JovSupport {

LandingPoint clampLanding(const RHVector3& point, const RHVector3& direction,
                          const std::vector<RayHit>& hits) {
    if (hits.empty()) return {point, RHVector3()};
    RHVector3 u = direction;
    u.Normalize();
    const double t = static_cast<double>(static_cast<float>(hits.front().distance));
    const RHVector3 ray = u * t;
    RHVector3 landing = point + ray;
    if (landing.z < 0.3 && ray.z != 0.0) {
        const double k =
            static_cast<double>(static_cast<float>((point.z - 0.3) / std::fabs(ray.z)));
        landing = point + ray * k;
    }
    return {landing, hits.front().normal};
}

void SupportConstruction::findLanding(int x, int y, int z, const RHVector3& point, double limit,
                                      std::vector<LandingPoint>& list) const {
    list.clear();
    double best = std::numeric_limits<double>::infinity();
    static constexpr double kSpread[5] = {-1.0, -0.5, 0.0, 0.5, 1.0};
    std::vector<RayHit> hits;
    for (double c : kSpread) {
        for (double d : kSpread) {
            RHVector3 direction(c, d, -1.0);
            if (!rays_.rayCastAround(point, direction, limit, x, y, z, hits)) continue;
            const LandingPoint landing = clampLanding(point, direction, hits);
            const double e = (landing.point - point).Length();
            if (e < best && landing.point.z > 0.0) {
                list.assign(1, landing);
                best = e;
            }
        }
    }
}

void SupportConstruction::findLandingForCell(int x, int y, int z, const RHVector3& point) {
    findLanding(x, y, z, point, 0.0, LandingList);
}

namespace {
// A leg's foot narrows to the thickness of a thin part, down to this radius.
constexpr double kThinnestFoot = 0.1;
}  // namespace

SupTailStartEnd SupportConstruction::genLandingLeg(const RHVector3& start, double radius,
                                                   const std::vector<LandingPoint>& list) {
    const LandingPoint* best = nullptr;
    double bestScore = 0.0;
    RHVector3 bestDirection;
    for (const LandingPoint& l : list) {
        RHVector3 n = l.normal, d = l.point - start;
        n.Normalize();
        d.Normalize();
        const double score = n.Dot(d);
        if (!best || score < bestScore) {
            best = &l;
            bestScore = score;
            bestDirection = d;
        }
    }
    auto record = std::make_shared<SupportData>();
    if (!best) return {start, start, record};
    // On a wall (or a face turned down) the foot's ball would hang below
    // the landing, where the wall may end: it is raised by its radius, so
    // that nothing of it lies lower than the point it lands on.
    RHVector3 landing = best->point;
    RHVector3 normal = best->normal;
    normal.Normalize();
    double foot = radius;
    if (normal.z <= 0.0 && radius > 0.0) {
        landing.z += radius;
        bestDirection = landing - start;
        bestDirection.Normalize();
    } else if (radius > kThinnestFoot) {
        // On a part thinner than the foot's radius the ball would hang below
        // its underside: the foot is no wider than the part is thick there.
        // The casts see faces from their front only: upward from the foot's
        // lowest point, the first face turned down below the landing is that
        // underside.
        RHVector3 up(0.0, 0.0, 1.0), under, facing;
        const RHVector3 lowest(landing.x, landing.y, landing.z - foot);
        if (rays_.rayCastGrid(lowest, up, -0.01, under, facing) && under.z < landing.z) {
            const double thickness = landing.z - under.z;
            if (thickness < foot) foot = std::max(thickness, kThinnestFoot);
        }
    }
    record->type = JOVSUPPORT_KIND_ROUND_POST;
    record->position = {static_cast<float>(landing.x), static_cast<float>(landing.y),
                        static_cast<float>(landing.z)};
    record->direction = bestDirection;
    record->Length() = (landing - start).Length();
    record->TopRadius() = 0.66;
    record->BottomRadius() = foot;
    TurnRecordToward(*record, bestDirection, TurnSkip::ZeroOrPiAngle);
    return {start, landing, record};
}

void SupportConstruction::addNeighbourColumn(int x, int y, int z, int dx, int dy, CubeMatrix& grid,
                                             std::vector<NeighbourColumn>& items, double radius) {
    const int nx = x + dx, ny = y + dy;
    if (nx >= grid.nx || ny <= 0 || z <= 1) return;
    if (nx < 0 || ny >= grid.ny) return;
    if (!IsFreeAt(grid, nx, ny, z - 1)) return;
    for (int k = z - 2; k >= 0; --k) {
        Cube& c = grid.At(nx, ny, k);
        c.columnReserved = true;
        c.onPath = true;
    }
    const RHVector3 p = CentreAt(grid, x, y, z - 1) + RHVector3(dx, dy, 0);
    items.push_back({p, p, nx, ny, z - 1, 1, radius});
}

std::vector<NeighbourColumn> SupportConstruction::findNeighbourColumnPair(int x, int y, int z,
                                                                          int d, int e,
                                                                          CubeMatrix& grid,
                                                                          double radius) {
    std::vector<NeighbourColumn> items;
    addNeighbourColumn(x, y, z, d, e, grid, items, radius);
    addNeighbourColumn(x, y, z, -d, -e, grid, items, radius);
    return items;
}

void SupportConstruction::reserveNeighbourColumns(const RHVector3& /*seedCentre*/, int x, int y,
                                                  int z, bool longColumn, CubeMatrix& grid,
                                                  double radius) {
    const int layer = longColumn ? z + 1 : z;
    static constexpr int kPairs[4][2] = {{1, -1}, {1, 1}, {1, 0}, {0, 1}};
    for (const auto& pair : kPairs) {
        if (!findNeighbourColumnPair(x, y, layer, pair[0], pair[1], grid, radius).empty()) return;
    }
}

}  // namespace JovSupport
