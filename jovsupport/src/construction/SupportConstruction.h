#pragma once
// The cylinder construction: turns the generator's support points into the
// ordered support records of _items2, in eighteen fixed stages (heads and
// needles, body tops, path search, join points, bodies, cross-branches,
// supports on the model, inner bodies, tails, brim, legs, sub-body pieces,
// removal of bodies ending in mid-air, transforms).
//
// SupportMeshsCylinder::genSupFromList runs one SupportConstruction per run;
// its working lists live only for that run, so nothing (join seeds, routes,
// cross-branch starts) carries over into the next one.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "construction/ConstructionRecords.h"
#include "construction/GridRayCaster.h"
#include "construction/PathSearch.h"
#include "core/SupportMeshsCylinder.h"

namespace JovSupport {

/// Progress of the construction: 40 * done / total + 50 in float, at most 90.
/// With no work at all (total 0) the construction counts as complete: 90.
float ConstructionProgress(int done, int total);

/// Whether the point lies (in the plane) within a cone symbol's footprint of
/// radius ceil((b - 1) / 2) + 1.
bool isInConeFootprint(const SupportPoint& point, const std::vector<SupportSymbolPtr>& cones);

/// Whether the existing bottom-layer cubes around (ix, iy) are all free.
bool isFootprintClear(int ix, int iy, const CubeMatrix& grid);

/// The landing of one ray's nearest hit, lifted along the ray to z = 0.3.
LandingPoint clampLanding(const RHVector3& point, const RHVector3& direction,
                          const std::vector<RayHit>& hits);

/// When a builder skips turning its record toward the direction.
enum class TurnSkip { ZeroAngle, ZeroOrNaNAngle, ZeroOrPiAngle };

/// Turns the template axis (0, 0, -1) toward direction (need not be unit):
/// orientMatrix = rotMatrix = the axis-angle turn, then both transposed (also
/// when the turn is skipped). Exactly upward turns by pi about x. Returns the
/// angle.
double TurnRecordToward(SupportData& record, const RHVector3& direction, TurnSkip skip);

/// One possible first step below a head.
struct StepCandidate {
    RHVector3 centre;
    double angle = 0.0;  ///< radians from straight down
    int x = 0, y = 0, z = 0;
};

void addStepCandidate(const CubeMatrix& grid, const RHVector3& step, int x, int y, int z,
                      std::vector<StepCandidate>& list);
void setHeadShape(double radius, SupportData& head);

class SupportConstruction {
  public:
    /// The generator's grid must be built (Generate2 does it first); the
    /// casts use the world triangles it kept (TakeWorldTriangles).
    explicit SupportConstruction(SupportMeshsCylinder& generator);

    /// Runs every stage; the cancel byte set to 1 by the progress callback
    /// ends the run at once (status stays 1, records so far kept).
    void genSupFromList(std::vector<SupportSymbolPtr>& coneSymbols);

    // Cone footprints and low points.
    bool genLowSupport(SupportPoint& point, std::size_t index);
    void genPlateColumn(const RHVector3& q, double r, const CubeMatrix& grid, float cubeEdge);

    // Inner supports.
    bool isInnerSupportPoint(SupportPoint& point, const CubeMatrix& grid, bool& inner);
    bool genInnerSupport(const RHVector3& contact, const SupportPoint& point, SupportData& record);

    // Head and needle.
    BodyStart genNeedleHead(double radius, const RHVector3& contact, const RHVector3& direction,
                            const CubeMatrix& grid);
    /// How far a head of this radius stands back from the contact along d so
    /// that its round end keeps out of the far side of a thin part; 0 where
    /// the part is thick enough.
    double thinPartSetBack(const RHVector3& contact, const RHVector3& d, double radius) const;
    std::vector<StepCandidate> findFirstStepCandidates(const RHVector3& start,
                                                       const CubeMatrix& grid, int x, int y, int z);
    RHVector3 chooseFirstStep(std::vector<StepCandidate>& candidates, const CubeMatrix& grid,
                              int cube[3], const RHVector3& start);
    bool isStepBlocked(const int startCube[3], const RHVector3& start, const RHVector3& step);
    void genNeedle(const RHVector3& firstStep, double radius, const RHVector3& start);

    // Body.
    bool genBody(BodyRun& run, const SupportPoint& point, CubeMatrix& grid,
                 std::vector<OverhangPair>& overhangs,
                 std::vector<std::pair<RHVector3, RHVector3>>& builtPairs,
                 std::uint8_t enableEasyReleaseTab);

    // Legs on the model and neighbour columns.
    void findLandingForCell(int x, int y, int z, const RHVector3& point);
    void findLanding(int x, int y, int z, const RHVector3& point, double limit,
                     std::vector<LandingPoint>& list) const;
    SupTailStartEnd genLandingLeg(const RHVector3& start, double radius,
                                  const std::vector<LandingPoint>& list);
    void reserveNeighbourColumns(const RHVector3& seedCentre, int x, int y, int z, bool longColumn,
                                 CubeMatrix& grid, double radius);
    std::vector<NeighbourColumn> findNeighbourColumnPair(int x, int y, int z, int d, int e,
                                                         CubeMatrix& grid, double radius);
    void addNeighbourColumn(int x, int y, int z, int dx, int dy, CubeMatrix& grid,
                            std::vector<NeighbourColumn>& items, double radius);

    // Inner bodies, tails, base anchors and brim.
    void genInnerBodyTip(const InnerSupBody& n, RHVector3& length, RHVector3& origin,
                         SupportData& record);
    void genInnerBodyRod(const InnerSupBody& n);
    void genInnerBodyJoint(const InnerSupBody& n, RHVector3& origin, SupportData& record);
    void genTail(const TailEntry& n);
    void genBaseAnchor(const TailEntry& n);
    void genBrim();

    /// Working lists of the run (read by tests).
    RouteLists route;
    std::vector<BodyStart> BodyStartList;
    std::vector<SubBodyStartEnd> SupSubBodyStartEndList;
    std::vector<CellPos> BranchStartList;
    std::vector<PathNode> MergeBranchList;
    std::vector<PathNode> branchNodes;
    std::vector<LandingPoint> LandingList;
    std::vector<SupTailStartEnd> SupTailStartEndList;
    std::vector<InnerSupBody> InnerSupBodyList;

    /// Points that no support could hold, in this run.
    int unsupportedPoints() const { return unsupported_; }

  private:
    // The stages of genSupFromList, in order; the bool ones report progress
    // and give false once the run is cancelled.
    /// Stage 1: clears every point's route and the run's own lists and
    /// sets the progress total.
    void ResetRoutes();
    /// Stage 2: drops points in a cone footprint, then gives each other
    /// point a low column, an inner support or a head, needle and route
    /// cube; puts aside the points that get none yet.
    bool GenHeads(const std::vector<SupportSymbolPtr>& coneSymbols);
    /// Stage 3: lowers a route's top by three cubes where they are reserved.
    void LowerBodyTops();
    /// Stage 4: the path search from every routed point's cube.
    bool SearchPointPaths();
    /// Stage 5: the path search from every join point, until none is queued.
    bool SearchJoinPaths();
    /// Stage 6: a body per routed point; fills overhangs_ and owners_.
    bool GenBodies();
    /// Stage 7 (merging only): cross-branches from the support columns.
    bool BranchFromColumns();
    /// Stages 8 and 9 (merging only): cross-branches from the side steps'
    /// landing cubes, then one cylinder per distinct branch pair.
    bool BranchFromSideSteps();
    /// Stage 10: legs onto the model and the neighbour columns they reserve.
    bool GenModelSupports();
    /// Stage 11: tip, rod and joint of every inner-support body.
    void GenInnerBodies();
    /// Stage 12: tails, or base anchors when a base is built.
    void GenTails();
    /// Stage 14: appends the legs found in stage 10.
    void AppendLegs();
    /// Stage 15: the straight or bent sub-body pieces.
    void GenSubBodies();
    /// Stage 18: every record's transform; status 2.
    void Finish();

    /// Why the first pass over the points put one aside.
    enum class Aside { LowOverModel, NearModel, NoRoute };
    struct AsidePoint {
        SupportSymbolPtr symbol;
        Aside why;
    };
    /// Takes point index out of Symbols for the second pass.
    void PutAside(std::size_t index, Aside why);
    /// The second pass, after every other point has its head: the points
    /// put aside come back at the front of Symbols (so that the later
    /// stages, which visit from the end, treat them last) and get a route
    /// to the plate, a route or a rod onto the model (also without inner
    /// supports) or a post from the plate; a point that none of these holds
    /// is dropped and counted. False when cancelled.
    bool SupportAsidePoints(int& done);
    /// A head, needle and route cube for the point; with ontoModel the first
    /// step may lead to a cube that does not reach the plate.
    bool RouteAside(SupportPoint& point, bool ontoModel, int& done);
    /// The inner-support rod onto the model, whatever the setting.
    bool RodAside(SupportPoint& point);
    /// A post from the plate when nothing of the model lies below.
    bool PostAside(SupportPoint& point);

    bool Report(int done);
    void Append(const SupportDataPtr& record) { gen_._items2.push_back(record); }
    SupportDataPtr Cylinder(const RHVector3& from, const RHVector3& to, bool oriented) const;
    SupportDataPtr Sphere(int type, const RHVector3& at, double radius) const;
    void DrainBranchStarts(int& done);
    void UndoOverhangs(const std::vector<OverhangPair>& overhangs, const std::vector<int>& owners);
    double BodyRadius() const { return 5.0 * gen_.rodRadiusUnit; }
    bool Merging() const { return MergingOn(gen_.enableEasyReleaseTab, gen_.baseType); }

    SupportMeshsCylinder& gen_;
    GridRayCaster rays_;
    int total_ = 0;
    int done_ = 0;  ///< progress steps so far
    /// Bodies that may end in mid-air, with the index of each one's point.
    std::vector<OverhangPair> overhangs_;
    std::vector<int> owners_;
    /// Cylinders built so far, by start and end: each is built once.
    std::vector<std::pair<RHVector3, RHVector3>> builtPairs_;
    char cancel_ = 0;
    bool cancelled_ = false;
    std::vector<AsidePoint> aside_;
    bool secondPass_ = false;  ///< rods and steps onto the model allowed
    bool modelSteps_ = false;  ///< a first step need not reach the plate
    int unsupported_ = 0;
};

}  // namespace JovSupport
