/*
 * Turns the generator's support points into support records by running a fixed sequence of stages
 * over one shared route grid. Heads come first and give each routable point a start cube and a
 * reserved column; path searches then read those reservations and fill queues, from which the
 * later stages build bodies, branches, legs, tails and connecting pieces. The stages share these
 * queues and the grid, so their order cannot be changed freely. Symbol lists are walked from back
 * to front, which lets a point be erased without shifting those still to be visited. Progress
 * reports double as the cancellation check.
 */
#include "construction/SupportConstruction.h"

#include <algorithm>
#include <cmath>

#include "construction/ColumnRuns.h"
#include "construction/GridAccess.h"
#include "core/DebugLog.h"
#include "jovsupport/JovSupport.h"

namespace JovSupport {

namespace {

const char* const kLog = "JovSupport::SupportMeshsCylinder::genSupFromList";

Vector3f ToFloat(const RHVector3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// Narrows the double to float before comparing, because record positions were narrowed the same
// way by ToFloat. Compared as doubles, a value such as 0.1 would not match its own stored copy.
bool FloatEqual(const Vector3f& a, const RHVector3& b) {
    return a.x == static_cast<float>(b.x) && a.y == static_cast<float>(b.y) &&
           a.z == static_cast<float>(b.z);
}

bool FloatEqual(const Vector3f& a, const Vector3f& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The order of the two ends counts: a pair stored as (a, b) does not match (b, a).
bool HasPair(const std::vector<std::pair<RHVector3, RHVector3>>& pairs, const RHVector3& a,
             const RHVector3& b) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) {
        return ExactlyEqual(p.first, a) && ExactlyEqual(p.second, b);
    });
}

// Gives null for symbols of another kind, so callers walking the mixed symbol list must test it.
// The pointer is borrowed and is valid only while some list still holds the symbol.
SupportPoint* AsPoint(const SupportSymbolPtr& symbol) {
    return dynamic_cast<SupportPoint*>(symbol.get());
}

// A zero step stands for "no route": ResetRoutes writes it, and only a successful head search
// replaces it. Points held by an inner support keep it and are skipped by the path and body
// stages.
bool HasRoute(const SupportPoint& p) {
    return p.routeStep != RHVector3();
}

}  // namespace

// Maps the work done onto 50 to 90: 30 of 40 steps gives 40 * 30 / 40 + 50 = 80. The cap is needed
// because joins and branches add steps that the total does not include; a total of zero reports 90
// and avoids the division.
float ConstructionProgress(int done, int total) {
    const float fd = static_cast<float>(done);
    const float ft = static_cast<float>(total);
    if (!(ft > 0.0f)) return 90.0f;
    const float value = static_cast<float>(40.0 * fd / ft + 50.0);
    return value > 90.0f ? 90.0f : value;
}

SupportConstruction::SupportConstruction(SupportMeshsCylinder& generator)
    : gen_(generator), rays_(generator.cubeSpaceforNewsup, generator.TakeWorldTriangles()) {}

// Cancellation is latched: once cancel_ has been seen as 1, cancelled_ stays true and every later
// call returns true.
bool SupportConstruction::Report(int done) {
    gen_.ReportProgress(ConstructionProgress(done, total_), &cancel_);
    if (cancel_ == 1) cancelled_ = true;
    return cancelled_;
}

// The record starts at `from`, and its direction is set to the whole span to - from, not to a unit
// vector as in genBody.
SupportDataPtr SupportConstruction::Cylinder(const RHVector3& from, const RHVector3& to,
                                             bool oriented) const {
    auto record = std::make_shared<SupportData>();
    record->type = JOVSUPPORT_KIND_CYLINDER;
    record->position = ToFloat(from);
    record->direction = to - from;
    record->Length() = (to - from).Length();
    record->TopRadius() = BodyRadius();
    if (oriented) record->OrientToDirection();
    return record;
}

SupportDataPtr SupportConstruction::Sphere(int type, const RHVector3& at, double radius) const {
    auto record = std::make_shared<SupportData>();
    record->type = type;
    record->position = ToFloat(at);
    record->direction = RHVector3();
    record->TopRadius() = radius;
    return record;
}

// Works the queue from the front, and removes a start only after its nodes have been collected. It
// returns nothing, so callers must look at cancelled_ afterwards; on cancellation the current
// start is still queued.
void SupportConstruction::DrainBranchStarts(int& done) {
    while (!BranchStartList.empty()) {
        const CellPos& start = BranchStartList.front();
        searchBranch(branchNodes, start.x, start.y, start.z, gen_.cubeSpaceforNewsup);
        for (const PathNode& n : branchNodes) {
            // Nodes without length are not kept for building, though they still count as progress.
            if (n.lower != n.upper) MergeBranchList.push_back(n);
            done += 1;
        }
        if (Report(done)) return;
        BranchStartList.erase(BranchStartList.begin());
        done -= 1;
    }
}

// Removes a body that ends in mid-air together with the records at its top and its point. It is
// spared when a connecting piece starts at its bottom or a model support is seeded there, so both
// lists must be complete before this runs.
void SupportConstruction::UndoOverhangs(const std::vector<OverhangPair>& overhangs,
                                        const std::vector<int>& owners) {
    auto& items = gen_._items2;
    for (std::size_t k = 0; k < overhangs.size(); ++k) {
        const OverhangPair& pair = overhangs[k];
        const bool continues =
            std::any_of(SupSubBodyStartEndList.begin(), SupSubBodyStartEndList.end(),
                        [&](const SubBodyStartEnd& e) { return FloatEqual(pair.bottom, e.point); });
        if (continues) continue;
        const auto& seeds = route.HaveTopGenInnerSupportList;
        const bool onModel = std::any_of(seeds.begin(), seeds.end(), [&](const SupportSeed& s) {
            return FloatEqual(pair.bottom, s.center);
        });
        if (onModel) continue;

        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const SupportDataPtr& r) {
                                       return FloatEqual(r->position, pair.bottom);
                                   }),
                    items.end());
        // Searches from the back, so the record added last at this position is the one taken. Its
        // neighbour is found purely by append order, so the items must not be reordered before
        // this stage.
        for (std::size_t i = items.size(); i-- > 0;) {
            if (!FloatEqual(items[i]->position, pair.top)) continue;
            // The record at the top (the needle) and the one before it (its head).
            const std::size_t first = i > 0 ? i - 1 : i;
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(first),
                        items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
        // GenBodies recorded the owners from high index to low, so erasing one leaves the smaller
        // indices that follow still correct.
        const int owner = owners[k];
        if (owner >= 0 && owner < static_cast<int>(gen_.Symbols.size())) {
            gen_.Symbols.erase(gen_.Symbols.begin() + owner);
            ++unsupported_;
        }
    }
}

// Copies the symbol into aside_ before erasing it, so the point survives for the second pass.
// Symbols after index move down by one.
void SupportConstruction::PutAside(std::size_t index, Aside why) {
    auto& symbols = gen_.Symbols;
    aside_.push_back({symbols[index], why});
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(index));
}

// Second attempt at a head, optionally with modelSteps_ switched on. The flag is cleared right
// after the search, before any return, so it cannot leak into the next point. On failure the
// point's route stays zero and no column is reserved.
bool SupportConstruction::RouteAside(SupportPoint& p, bool ontoModel, int& done) {
    CubeMatrix& grid = gen_.cubeSpaceforNewsup;
    modelSteps_ = ontoModel;
    const BodyStart b = genNeedleHead(p.radius, p.position, p.direction, grid);
    modelSteps_ = false;
    if (b.firstStep == RHVector3()) return false;
    BodyStartList.push_back(b);
    done += 1;
    p.routeStep = b.firstStep;
    p.routeCube[0] = b.cellX;
    p.routeCube[1] = b.cellY;
    p.routeCube[2] = b.cellZ;
    // Reserves downward while the next cube below is free, so the lowest free cube itself stays
    // unmarked. From cell 5 with 4 and 3 free and 2 blocked, layers 5 and 4 are reserved and 3 is
    // not.
    for (int z = b.cellZ; z > 0 && IsFreeAt(grid, b.cellX, b.cellY, z - 1); --z)
        grid.At(b.cellX, b.cellY, z).columnReserved = true;
    return true;
}

// The record is appended only when genInnerSupport succeeds, so a failed try leaves no half-filled
// item behind.
bool SupportConstruction::RodAside(SupportPoint& p) {
    auto record = std::make_shared<SupportData>();
    if (!genInnerSupport(p.position, p, *record)) return false;
    Append(record);
    return true;
}

// Last resort: a column straight to the plate, taken only if a ray cast downward from 0.1 below
// the point meets nothing. A point at or below height zero is refused.
bool SupportConstruction::PostAside(SupportPoint& p) {
    RHVector3 down(0.0, 0.0, -1.0), hit, normal;
    const RHVector3 below(p.position.x, p.position.y, p.position.z - 0.1);
    if (p.position.z <= 0.0 || rays_.rayCastGrid(below, down, 0.01, hit, normal)) return false;
    genPlateColumn(p.position, p.GetRadius(), gen_.cubeSpaceforNewsup, gen_.routeCubeSize);
    return true;
}

bool SupportConstruction::SupportAsidePoints(int& done) {
    auto& symbols = gen_.Symbols;
    if (aside_.empty()) return true;
    // Back in their own order, ahead of every other point.
    std::vector<AsidePoint> points(aside_.rbegin(), aside_.rend());
    aside_.clear();
    std::vector<SupportSymbolPtr> front;
    for (const AsidePoint& a : points) front.push_back(a.symbol);
    symbols.insert(symbols.begin(), front.begin(), front.end());
    secondPass_ = true;
    int held = 0;
    // Erasing symbols[i] shifts only higher indices, so the lower ones still match points[i].
    for (std::size_t i = points.size(); i-- > 0;) {
        SupportPoint* p = AsPoint(symbols[i]);
        bool ok = false;
        switch (points[i].why) {
            case Aside::LowOverModel:
                ok = RodAside(*p);
                break;
            case Aside::NearModel:
                ok = RouteAside(*p, false, done) || RodAside(*p);
                break;
            case Aside::NoRoute:
                // The attempts run left to right and stop at the first that succeeds: a route that
                // may step onto the model, then a rod, then a plate column.
                ok = RouteAside(*p, true, done) || RodAside(*p) || PostAside(*p);
                break;
        }
        if (ok) {
            ++held;
        } else {
            symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
            ++unsupported_;
        }
        // On cancellation the flag is cleared here too, since the normal reset below is not
        // reached.
        if (Report(done)) {
            secondPass_ = false;
            return false;
        }
    }
    secondPass_ = false;
    DebugLog("%s===> points held on a second pass: %d of %d", kLog, held,
             static_cast<int>(points.size()));
    return true;
}

void SupportConstruction::genSupFromList(std::vector<SupportSymbolPtr>& coneSymbols) {
    DebugLog("%s[IN]", kLog);
    // Stays at 1 if a stage is cancelled, because only Finish sets 2; the undo stage and the
    // transform updates are then skipped as well.
    gen_.status = 1;
    ResetRoutes();
    // Each stage that reports returns false once the run is cancelled.
    if (!GenHeads(coneSymbols) || !SupportAsidePoints(done_)) return;
    DebugLog("%s[Needle + Head] ===> _items2.Count: %d", kLog,
             static_cast<int>(gen_._items2.size()));
    LowerBodyTops();
    // The point paths fill the join queue that the second stage empties, and both settle the grid
    // marks before the bodies are built.
    if (!SearchPointPaths() || !SearchJoinPaths() || !GenBodies()) return;
    DebugLog("%s[Needle + Head + Body]===> _items2.size(): %d", kLog,
             static_cast<int>(gen_._items2.size()));
    if (!BranchFromColumns() || !BranchFromSideSteps()) return;
    if (!GenModelSupports()) return;
    GenInnerBodies();
    GenTails();
    DebugLog("%s===>haveBrim: %d ", kLog, gen_.haveBrim);
    DebugLog("%s===>baseType: %d ", kLog, gen_.baseType);
    // A brim is made only when no base is built.
    if (gen_.baseType <= 0 && gen_.haveBrim > 0) genBrim();
    AppendLegs();
    GenSubBodies();
    // Stages 16, 17: bodies that end in mid-air are undone with their point.
    DebugLog("%s===> OverhangPointList.size(): %d", kLog, static_cast<int>(overhangs_.size()));
    // Has to follow the path stages, whose lists tell which bodies continue, and precede Finish so
    // that removed records are not transformed.
    UndoOverhangs(overhangs_, owners_);
    Finish();
}

// Stage 1: start. Routes of an earlier run do not carry over.
void SupportConstruction::ResetRoutes() {
    int points = 0;
    for (const SupportSymbolPtr& s : gen_.Symbols) {
        if (SupportPoint* p = AsPoint(s)) {
            p->routeStep = RHVector3();
            p->routeCube[0] = p->routeCube[1] = p->routeCube[2] = 0;
            ++points;
        }
    }
    // Four steps per point: head, path, body and column branches each count one.
    total_ = 4 * points;
    done_ = 0;
    overhangs_.clear();
    owners_.clear();
    builtPairs_.clear();
}

// Stage 2: needle and head.
bool SupportConstruction::GenHeads(const std::vector<SupportSymbolPtr>& coneSymbols) {
    CubeMatrix& grid = gen_.cubeSpaceforNewsup;
    auto& symbols = gen_.Symbols;
    for (std::size_t i = symbols.size(); i-- > 0;) {
        SupportPoint* p = AsPoint(symbols[i]);
        if (!p) continue;
        // Reduced once per point: a later run on the same generator keeps it.
        if (!p->radiusReduced && p->GetRadius() > 0.65) {
            // A radius of 1.0 becomes 0.2, while 0.65 or less is left alone. The change is made on
            // the symbol itself, so it outlives this run.
            p->radius = p->radius / 5.0;
            p->radiusReduced = true;
        }
        if (isInConeFootprint(*p, coneSymbols)) {
            symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (genLowSupport(*p, i)) continue;
        bool inner = false;
        isInnerSupportPoint(*p, grid, inner);
        if (inner) {
            auto record = std::make_shared<SupportData>();
            if (genInnerSupport(p->position, *p, *record))
                Append(record);
            else
                PutAside(i, Aside::NearModel);
            continue;
        }
        const BodyStart b = genNeedleHead(p->radius, p->position, p->direction, grid);
        BodyStartList.push_back(b);
        done_ += 1;
        // A zero step means no head position was found. The entry queued just above is taken back
        // at the end of this branch, but its progress step remains counted.
        if (b.firstStep == RHVector3()) {
            auto record = std::make_shared<SupportData>();
            if (genInnerSupport(p->position, *p, *record))
                Append(record);
            else
                PutAside(i, Aside::NoRoute);
            BodyStartList.pop_back();
            continue;
        }
        // These values drive the later stages: routeStep is where the body starts, and routeCube
        // is the cube from which the path search goes down.
        p->routeStep = b.firstStep;
        p->routeCube[0] = b.cellX;
        p->routeCube[1] = b.cellY;
        p->routeCube[2] = b.cellZ;
        for (int z = b.cellZ; z > 0 && IsFreeAt(grid, b.cellX, b.cellY, z - 1); --z)
            grid.At(b.cellX, b.cellY, z).columnReserved = true;
        if (Report(done_)) return false;
    }
    return true;
}

// Stage 3: lower the body top where three reserved cubes follow below.
void SupportConstruction::LowerBodyTops() {
    const CubeMatrix& grid = gen_.cubeSpaceforNewsup;
    const auto& symbols = gen_.Symbols;
    const double rb = BodyRadius();
    std::vector<RHVector3> seenTops;
    for (std::size_t i = symbols.size(); i-- > 0;) {
        SupportPoint* p = AsPoint(symbols[i]);
        if (!p || p->routeCube[2] < 2) continue;
        // A top shared by several points is handled once; the later points keep their start, and
        // no second cylinder or sphere is added.
        if (std::any_of(seenTops.begin(), seenTops.end(),
                        [&](const RHVector3& t) { return t == p->routeStep; }))
            continue;
        seenTops.push_back(p->routeStep);
        const int ix = p->routeCube[0], iy = p->routeCube[1], iz = p->routeCube[2];
        if (!(IsReservedAt(grid, ix, iy, iz - 1) && IsReservedAt(grid, ix, iy, iz - 2) &&
              IsReservedAt(grid, ix, iy, iz - 3)))
            continue;
        const RHVector3 upper = p->routeStep;
        // The 6.0 and the 3 belong together, two units of height per cube: a start at height 20 in
        // layer 10 moves to 14 in layer 7.
        p->routeStep.z -= 6.0;
        p->routeCube[2] -= 3;
        const RHVector3 lower = p->routeStep;
        Append(Cylinder(upper, lower, false));
        Append(Sphere(2, lower, rb));
    }
}

// Stage 4: path search per point.
bool SupportConstruction::SearchPointPaths() {
    CubeMatrix& grid = gen_.cubeSpaceforNewsup;
    const auto& symbols = gen_.Symbols;
    for (std::size_t i = symbols.size(); i-- > 0;) {
        const SupportPoint* found = AsPoint(symbols[i]);
        if (!found || !HasRoute(*found)) continue;
        const SupportPoint p(*found);
        const auto segments =
            genSupPath(route, p.routeCube[0], p.routeCube[1], p.routeCube[2], p.routeStep, grid,
                       gen_.enableEasyReleaseTab, gen_.baseType, p.radius);
        done_ += 1;
        // A segment ending where it starts has no length and is dropped. Straight-down decisions
        // pass this test with both ends zero and are skipped later in GenSubBodies.
        for (const SubBodyStartEnd& s : segments)
            if (s.lower != s.point) SupSubBodyStartEndList.push_back(s);
        if (Report(done_)) return false;
    }
    return true;
}

// Stage 5: join points; each search may queue further seeds.
bool SupportConstruction::SearchJoinPaths() {
    CubeMatrix& grid = gen_.cubeSpaceforNewsup;
    while (!route.JoinPointList.empty()) {
        // Copied, not referenced: genSupPath may append to this same list, and a reallocation
        // would leave a reference dangling. The loop ends because new seeds lie on lower layers
        // and a cube is queued only while it is not yet onPath.
        const SupportSeed s = route.JoinPointList.front();
        const auto segments = genSupPath(route, s.x, s.y, s.z, s.center, grid,
                                         gen_.enableEasyReleaseTab, gen_.baseType, s.radius);
        for (const SubBodyStartEnd& seg : segments) {
            if (seg.lower != seg.point) {
                SupSubBodyStartEndList.push_back(seg);
                done_ += 1;
            }
        }
        route.JoinPointList.erase(route.JoinPointList.begin());
        if (Report(done_)) return false;
    }
    return true;
}

// Stage 6: bodies.
bool SupportConstruction::GenBodies() {
    CubeMatrix& grid = gen_.cubeSpaceforNewsup;
    const auto& symbols = gen_.Symbols;
    for (std::size_t i = symbols.size(); i-- > 0;) {
        const SupportPoint* found = AsPoint(symbols[i]);
        if (!found || !HasRoute(*found)) continue;
        const SupportPoint p(*found);
        BodyRun run;
        // One owner is added for each overhang entry, so owners_[k] is the symbol index belonging
        // to overhangs_[k]. Symbols must not be erased between here and UndoOverhangs.
        if (genBody(run, p, grid, overhangs_, builtPairs_, gen_.enableEasyReleaseTab))
            owners_.push_back(static_cast<int>(i));
        done_ += 1;
        if (Report(done_)) return false;
    }
    return true;
}

// Stage 7: cross-branches from the support columns.
bool SupportConstruction::BranchFromColumns() {
    // Without merging there is nothing to branch; true only says that the run was not cancelled.
    if (!Merging()) return true;
    const CubeMatrix& grid = gen_.cubeSpaceforNewsup;
    const auto& symbols = gen_.Symbols;
    BranchStartList.clear();
    for (std::size_t i = symbols.size(); i-- > 0;) {
        const SupportPoint* p = AsPoint(symbols[i]);
        if (!p || !HasRoute(*p)) continue;
        const int ix = p->routeCube[0], iy = p->routeCube[1], iz = p->routeCube[2];
        const auto levels = getBranchLevels(ix, iy, iz, grid);
        done_ += 1;
        for (std::size_t k = levels.size(); k-- > 0;) {
            const CellPos c = getCellPos(ix, iy, levels[k], grid);
            // Levels on layer 0 start no branch. Each start queued adds a step that
            // DrainBranchStarts takes back once the start has been worked.
            if (c.z > 0) {
                BranchStartList.push_back(c);
                done_ += 1;
            }
            if (Report(done_)) return false;
        }
        DrainBranchStarts(done_);
        // DrainBranchStarts may have stopped early, so cancelled_ is tested first, which also
        // avoids another report.
        if (cancelled_ || Report(done_)) return false;
    }
    return true;
}

// Stage 8: cross-branches from the landing cubes of side steps; stage 9:
// their cylinders, each distinct pair once.
bool SupportConstruction::BranchFromSideSteps() {
    DebugLog("%s===> ThinBodyList.size(): %d", kLog, static_cast<int>(route.ThinBodyList.size()));
    if (!Merging()) return true;
    const CubeMatrix& grid = gen_.cubeSpaceforNewsup;
    for (std::size_t i = route.ThinBodyList.size(); i-- > 0;) {
        const CellPos t = route.ThinBodyList[i];
        const auto levels = getBranchLevels(t.x, t.y, t.z, grid);
        done_ += 1;
        for (std::size_t k = levels.size(); k-- > 0;)
            BranchStartList.push_back(getCellPos(t.x, t.y, levels[k], grid));
        DrainBranchStarts(done_);
        if (cancelled_) return false;
    }

    DebugLog("%s===> MergeBranchList.size(): %d", kLog, static_cast<int>(MergeBranchList.size()));
    if (Report(done_)) return false;
    // The body pairs from GenBodies are no longer needed. From here the list holds branch pairs,
    // and it is left filled so that GenSubBodies does not build a straight piece that a branch
    // already covers.
    builtPairs_.clear();
    for (std::size_t i = MergeBranchList.size(); i-- > 0;) {
        const PathNode& n = MergeBranchList[i];
        if (HasPair(builtPairs_, n.upper, n.lower)) continue;
        builtPairs_.emplace_back(n.upper, n.lower);
        Append(Cylinder(n.upper, n.lower, true));
    }
    return true;
}

// Stage 10: supports standing on the model.
bool SupportConstruction::GenModelSupports() {
    CubeMatrix& grid = gen_.cubeSpaceforNewsup;
    DebugLog("%s===> HaveTopGenInnerSupportList.size(): %d", kLog,
             static_cast<int>(route.HaveTopGenInnerSupportList.size()));
    for (std::size_t i = route.HaveTopGenInnerSupportList.size(); i-- > 0;) {
        const SupportSeed s = route.HaveTopGenInnerSupportList[i];
        findLandingForCell(s.x, s.y, s.z, s.center);
        // Reports one step ahead without advancing done_, mainly to give a cancel request a chance
        // before the leg is built.
        if (Report(done_ + 1)) return false;
        // No landing means no leg, but the neighbour columns are handled either way. Legs are only
        // collected here; AppendLegs adds their records later.
        if (!LandingList.empty())
            SupTailStartEndList.push_back(genLandingLeg(s.center, s.radius, LandingList));
        reserveNeighbourColumns(s.center, s.x, s.y, s.z, s.longColumn, grid, s.radius);
        if (Report(done_)) return false;
    }
    return true;
}

// Stage 11: inner-support bodies.
void SupportConstruction::GenInnerBodies() {
    DebugLog("%s===> InnerSupBodyList.size(): %d", kLog, static_cast<int>(InnerSupBodyList.size()));
    for (std::size_t i = InnerSupBodyList.size(); i-- > 0;) {
        const InnerSupBody& n = InnerSupBodyList[i];
        RHVector3 length, origin;
        auto tip = std::make_shared<SupportData>();
        // Has to run before the joint, which takes the origin computed here. The length and radii
        // are set after the call, so they replace anything it may have written to them.
        genInnerBodyTip(n, length, origin, *tip);
        tip->Length() = length.z;
        tip->TopRadius() = 0.5;
        tip->BottomRadius() = 0.3;
        Append(tip);
        genInnerBodyRod(n);
        auto joint = std::make_shared<SupportData>();
        genInnerBodyJoint(n, origin, *joint);
        joint->TopRadius() = 0.5;
        Append(joint);
    }
}

// Stage 12: tails, or base anchors when a base is built.
void SupportConstruction::GenTails() {
    DebugLog("%s===> HaveTopGenTailList.size(): %d (The number of Tail Supports)", kLog,
             static_cast<int>(route.HaveTopGenTailList.size()));
    // The entries come from bodies ending at height 1.0 and from side steps that reach the plate.
    for (std::size_t i = route.HaveTopGenTailList.size(); i-- > 0;) {
        if (gen_.baseType > 0)
            genBaseAnchor(route.HaveTopGenTailList[i]);
        else
            genTail(route.HaveTopGenTailList[i]);
    }
}

// Stage 14: legs.
void SupportConstruction::AppendLegs() {
    DebugLog("%s===> SupTailStartEndList.size(): %d", kLog,
             static_cast<int>(SupTailStartEndList.size()));
    for (std::size_t i = SupTailStartEndList.size(); i-- > 0;)
        Append(SupTailStartEndList[i].record);
}

// Stage 15: sub-body pieces.
void SupportConstruction::GenSubBodies() {
    static const char* const kStars = "**********************************";
    DebugLog("%s[%s]===> _items2.size(): %d", kLog, kStars, static_cast<int>(gen_._items2.size()));
    DebugLog("%s===> SupSubBodyStartEndList.size(): %d", kLog,
             static_cast<int>(SupSubBodyStartEndList.size()));
    const RHVector3 zero;
    for (std::size_t i = SupSubBodyStartEndList.size(); i-- > 0;) {
        const SubBodyStartEnd& e = SupSubBodyStartEndList[i];
        // A zero upper point means a straight piece, as merges produce; with a zero lower point as
        // well, the node was a straight-down decision and the body already covers it. Otherwise
        // the piece bends at upper, as side steps do, and needs two cylinders and a sphere to
        // close the joint.
        if (e.upper == zero) {
            if (e.lower == zero) continue;
            if (HasPair(builtPairs_, e.point, e.lower)) continue;
            builtPairs_.emplace_back(e.point, e.lower);
            Append(Cylinder(e.point, e.lower, true));
        } else {
            Append(Cylinder(e.upper, e.lower, true));
            Append(Cylinder(e.point, e.upper, true));
            Append(Sphere(3, e.upper, 0.66));
        }
    }
    DebugLog("%s[%s]===> _items2.size(): %d", kLog, kStars, static_cast<int>(gen_._items2.size()));
}

// Stage 18: transforms.
void SupportConstruction::Finish() {
    auto& items = gen_._items2;
    // Done last, when no stage changes or removes records any more.
    for (const SupportDataPtr& r : items) r->UpdateTransform();
    gen_.status = 2;
    DebugLog("%s===> points without support: %d", kLog, unsupported_);
    DebugLog("%s[Needle + head + Body + Tail]===> _items2.size(): %d", kLog,
             static_cast<int>(items.size()));
    DebugLog("%s[OUT]", kLog);
}

// Uses a fresh construction object per run, so queues and counters start anew. The count of
// unsupported points is copied back even after a cancelled run, when it covers only the stages
// reached.
void SupportMeshsCylinder::genSupFromList(std::vector<SupportSymbolPtr>& coneSymbols) {
    SupportConstruction construction(*this);
    construction.genSupFromList(coneSymbols);
    unsupportedPoints = construction.unsupportedPoints();
}

}  // namespace JovSupport
