/*
 * Exercises the support construction against small box models whose geometry is known exactly, so
 * each result can be checked by arithmetic. The tests take two routes. Some fill a job with points
 * and run Generate2, then read the records in _items2, the surviving points in Symbols, and
 * status, which is 2 after a full run and 1 after a cancelled one. Others prepare the cube grid by
 * hand and call a single construction step on it. The shared flood check follows support pieces
 * from the plate or the model up to the points, and the model boxes are kept beside the mesh to
 * answer where a surface is.
 */
#include "construction/SupportConstruction.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <queue>

#include "RouteGridFixture.h"
#include "SupportTestSupport.h"
#include "core/SupportMeshsCylinder.h"
#include "testing/MeshFixtures.h"

namespace JovSupport {
namespace {

using jov::testing::Box;
using jov::testing::Soup;

// An axis-aligned box given by its lowest and highest corner in mm. lo must be below hi on every
// axis, because the checks below compare against the two corners without sorting them.
struct BoxShape {
    float lo[3], hi[3];
};

// The tests fill this by position, so the order of the fields matters: {0, 1, 0, 1} means no inner
// supports, tabs on, no base and a brim. A field added in the middle would silently shift the
// meaning of every such list.
struct Settings {
    std::uint8_t innerSupport = 0;
    std::uint8_t tabs = 0;
    int baseType = 0;
    int haveBrim = 0;
};

// Owns the generator and keeps the boxes its mesh was made from. OnModel measures against these
// boxes, not against the mesh, so a job with no boxes has no model surface as far as the checks
// are concerned.
struct Job {
    std::unique_ptr<SupportMeshsCylinder> gen;
    std::vector<BoxShape> boxes;
};

// Sends the boxes through an STL image and the importer, so the generator gets its model the way a
// caller's mesh would reach it. The plate is 200 x 200. No grid exists yet after this; Generate2
// or PrepareGrid has to build it.
Job MakeJob(const std::vector<BoxShape>& boxes, const Settings& s) {
    Job job;
    job.boxes = boxes;
    job.gen = std::make_unique<SupportMeshsCylinder>(1, s.innerSupport, 0.0f, s.tabs, s.baseType,
                                                     s.haveBrim, 200.0f, 200.0f);
    Soup soup;
    // The boxes are appended as they are, without a union. Where two boxes meet, both keep their
    // faces: in kTShape the top of the post and the underside of the bar share the plane z = 10.
    for (const BoxShape& b : boxes)
        soup.Append(Box(b.lo[0], b.lo[1], b.lo[2], b.hi[0], b.hi[1], b.hi[2]));
    const auto image = test::ImageOf(soup);
    StlImageToTopoModel(image.data(), image.size(), job.gen->model);
    return job;
}

// Adds a point whose support direction is straight down. The list is Symbols with a capital S; the
// cone test puts its cone in symbols, and C++ treats the two names as different.
void AddPoint(Job& job, double x, double y, double z, double radius = 0.4) {
    job.gen->Symbols.push_back(
        std::make_shared<SupportPoint>(RHVector3(x, y, z), RHVector3(0.0, 0.0, -1.0), radius));
}

// Skips symbols that are not points. The pointers are borrowed from the generator's list, so they
// must be fetched again after a run, which may drop points from it.
std::vector<SupportPoint*> Points(const Job& job) {
    std::vector<SupportPoint*> out;
    for (const auto& s : job.gen->Symbols)
        if (auto* p = dynamic_cast<SupportPoint*>(s.get())) out.push_back(p);
    return out;
}

/// The axis of a record in world coordinates, from its final transform.
struct Piece {
    RHVector3 a, b;
    int type;
};

// Rebuilds the axis from the local frame of each kind. Kinds 4 and 5 run from the origin up to
// +length, kind 6 runs from the origin down to -length, so a kind 6 record of length 4 spans local
// z 0 to -4. Other kinds, such as 2 and 17, shrink to a single point at their origin, and the
// distance code has to cope with that.
Piece PieceOf(const SupportData& r) {
    RHVector3 a, b;
    const double len = r.values[1];
    switch (r.type) {
        case 4:
        case 5:
            b = RHVector3(0.0, 0.0, len);
            break;
        case 6:
            a = RHVector3(0.0, 0.0, -len);
            break;
        default:
            break;
    }
    return {r.transMatrix.Apply(a), r.transMatrix.Apply(b), r.type};
}

// Projects p on the axis and clamps the foot of the perpendicular to the segment. For a segment
// from (0, 0, 0) to (0, 0, 10) and p = (3, 0, 12), t is 1.2, clamped to 1, and the distance is
// sqrt(9 + 4), about 3.61.
double DistanceToSegment(const RHVector3& p, const Piece& s) {
    const RHVector3 ab = s.b - s.a;
    const double l2 = ab.Dot(ab);
    // A piece that is a single point has l2 = 0. Taking t = 0 then avoids a division by zero,
    // which would spread NaN and make every distance comparison false.
    double t = l2 > 0.0 ? (p - s.a).Dot(ab) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return (p - (s.a + ab * t)).Length();
}

// True for a point in a shell 0.05 thick on either side of a box's surface. With the slab's
// underside at z = 10, a point below its middle at z = 10.0 is on the model, while 9.9 is too far
// below it and 10.2 is too deep inside. Each box is tested alone, so the hidden faces between
// touching boxes count as surface too.
bool OnModel(const Job& job, const RHVector3& p) {
    constexpr double e = 0.05;
    for (const BoxShape& b : job.boxes) {
        const bool nearBox = p.x > b.lo[0] - e && p.x < b.hi[0] + e && p.y > b.lo[1] - e &&
                             p.y < b.hi[1] + e && p.z > b.lo[2] - e && p.z < b.hi[2] + e;
        const bool deepInside = p.x > b.lo[0] + e && p.x < b.hi[0] - e && p.y > b.lo[1] + e &&
                                p.y < b.hi[1] - e && p.z > b.lo[2] + e && p.z < b.hi[2] - e;
        if (nearBox && !deepInside) return true;
    }
    return false;
}

/// Checks that every support piece is joined, piece by piece, to the plate
/// or the model, and that every remaining point is reached by a piece.
void ExpectGroundedSupports(const Job& job) {
    // The brim, kind 19, is left out because it carries no point and its fields do not describe an
    // axis. If no pieces and no points are left, this function checks nothing, so the tests assert
    // their counts separately.
    std::vector<Piece> pieces;
    for (const auto& r : job.gen->_items2)
        if (r->type != 19) pieces.push_back(PieceOf(*r));
    constexpr double kTouch = 0.05;
    std::vector<bool> grounded(pieces.size(), false);
    std::queue<std::size_t> open;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        // Either end may be the lower one, as kinds 4 and 5 start at the bottom and kind 6 at the
        // top.
        const bool onPlate = std::min(p.a.z, p.b.z) < 0.01;
        // The seeds of the flood. A record of kind 17 counts as grounded by its kind alone,
        // without a look at its height.
        if (p.type == 17 || onPlate || OnModel(job, p.a) || OnModel(job, p.b)) {
            grounded[i] = true;
            open.push(i);
        }
    }
    // Spreads from grounded pieces to those that touch them. A piece is marked when it is queued,
    // so it enters the queue at most once and the loop ends even when the pieces form a ring.
    while (!open.empty()) {
        const Piece& g = pieces[open.front()];
        open.pop();
        for (std::size_t j = 0; j < pieces.size(); ++j) {
            if (grounded[j]) continue;
            const Piece& p = pieces[j];
            // Looks for an end of one axis near the other axis, in both directions, since a branch
            // may end in the middle of a body. Radii are ignored: two pieces whose surfaces
            // overlap but whose axes stay more than 0.05 apart do not count as joined. Nor do two
            // axes that merely cross in mid-span.
            if (DistanceToSegment(p.a, g) < kTouch || DistanceToSegment(p.b, g) < kTouch ||
                DistanceToSegment(g.a, p) < kTouch || DistanceToSegment(g.b, p) < kTouch) {
                grounded[j] = true;
                open.push(j);
            }
        }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i)
        EXPECT_TRUE(grounded[i]) << "type " << pieces[i].type << " from " << pieces[i].a.ToString()
                                 << " to " << pieces[i].b.ToString();
    // A point counts as held only by a grounded piece, so a head that hangs on nothing does not
    // satisfy the check.
    for (const SupportPoint* p : Points(job)) {
        bool reached = false;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (grounded[i] && (DistanceToSegment(p->position, pieces[i]) < kTouch)) reached = true;
        }
        EXPECT_TRUE(reached) << "point " << p->position.ToString();
    }
}

// A kind with no records has no key at all. at() on the result therefore throws for a missing
// kind, while indexing the returned map with [] gives 0.
std::map<int, int> Kinds(const Job& job) {
    std::map<int, int> kinds;
    for (const auto& r : job.gen->_items2) ++kinds[r->type];
    return kinds;
}

// The slab's underside is at z = 10 with nothing below it but the plate. In kTShape a post 4 wide
// carries a bar 20 long, which leaves an arm of 8 overhanging on each side.
const std::vector<BoxShape> kFloatingSlab = {{{4, 4, 10}, {16, 16, 12}}};
const std::vector<BoxShape> kTShape = {{{8, 8, 0}, {12, 12, 10}}, {{0, 8, 10}, {20, 12, 12}}};
// A box with a tunnel along y: floor, two walls and a roof.
const std::vector<BoxShape> kTunnel = {{{0, 0, 0}, {20, 10, 4}},
                                       {{0, 0, 4}, {6, 10, 10}},
                                       {{14, 0, 4}, {20, 10, 10}},
                                       {{0, 0, 10}, {20, 10, 14}}};
// A box lifted 3 above the plate: its underside is close to the plate.
const std::vector<BoxShape> kLowBox = {{{4, 4, 3}, {14, 14, 8}}};

TEST(SupportConstruction, FloatingSlabStandsOnThePlate) {
    for (std::uint8_t tabs : {0, 1}) {
        Job job = MakeJob(kFloatingSlab, {0, tabs, 0, 0});
        AddPoint(job, 6.0, 6.0, 10.0);
        AddPoint(job, 10.0, 10.0, 10.0);
        AddPoint(job, 14.0, 8.0, 10.0);
        // Only 1 mm from the point at (10, 10), less than the 2 mm edge of a grid cube, so two
        // supports start almost in the same place and neither point may be lost.
        AddPoint(job, 11.0, 10.0, 10.0);
        job.gen->Generate2();
        EXPECT_EQ(job.gen->status, 2);
        EXPECT_EQ(Points(job).size(), 4u) << int(tabs);
        const auto kinds = Kinds(job);
        EXPECT_GE(kinds.count(5) ? kinds.at(5) : 0, 8);  // a head and a needle per point
        EXPECT_GT(kinds.count(6) ? kinds.at(6) : 0, 0);  // tails
        ExpectGroundedSupports(job);
    }
}

TEST(SupportConstruction, TShapeArmsAreCarriedToThePlate) {
    Job job = MakeJob(kTShape, {0, 1, 0, 0});
    // Two points under each arm, midway across the bar. The left arm spans x from 0 to 8 and the
    // right one from 12 to 20, so none of them sits over the post.
    for (double x : {1.5, 4.0, 16.0, 18.5}) AddPoint(job, x, 10.0, 10.0);
    job.gen->Generate2();
    EXPECT_EQ(Points(job).size(), 4u);
    ExpectGroundedSupports(job);
}

TEST(SupportConstruction, TunnelRoofStandsOnTheFloorWithALeg) {
    // With inner supports on, a support may end on the model. The roof is at z = 10 and the floor
    // at z = 4, so there is a gap of 6 to bridge.
    Job job = MakeJob(kTunnel, {1, 0, 0, 0});
    AddPoint(job, 10.0, 5.0, 10.0);
    job.gen->Generate2();
    ASSERT_EQ(Points(job).size(), 1u);
    const auto& items = job.gen->_items2;
    // Head, needle, then the leg from the needle's end down to the floor.
    ASSERT_EQ(items.size(), 3u);
    const SupportData& leg = *items.back();
    EXPECT_EQ(leg.type, 5);
    // A record of kind 5 has its position at its lower end, so this z is the height of the foot,
    // not of the top.
    EXPECT_NEAR(leg.position.z, 4.0, 1e-4);  // on the tunnel floor
    EXPECT_DOUBLE_EQ(leg.TopRadius(), 0.66);
    EXPECT_DOUBLE_EQ(leg.BottomRadius(), 0.4);
    ExpectGroundedSupports(job);
}

TEST(SupportConstruction, LowPointsGetPostsFromThePlate) {
    Job job = MakeJob(kLowBox, {0, 0, 0, 0});
    AddPoint(job, 8.0, 8.0, 3.0);
    AddPoint(job, 6.0, 12.0, 3.0, 0.2);
    job.gen->Generate2();
    const auto kinds = Kinds(job);
    EXPECT_EQ(kinds.at(4), 2);
    for (const auto& r : job.gen->_items2) {
        if (r->type != 4) continue;
        EXPECT_DOUBLE_EQ(r->Length(), 3.0);
        EXPECT_GE(r->BottomRadius(), 0.35);
    }
    EXPECT_EQ(kinds.at(6), 2);  // a tail under each post (3 > 2, clear foot)
    ExpectGroundedSupports(job);
}

TEST(SupportConstruction, PointsUnderAConeFootprintAreDropped) {
    Job job = MakeJob(kTunnel, {0, 0, 0, 0});
    AddPoint(job, 2.0, 5.0, 0.5);
    // The cone's axis passes 0.5 beside the point. The footprint of a cone of this size has a
    // radius of 2, as the footprint test below shows, so the point falls within it.
    job.gen->symbols.push_back(std::make_shared<SupportSymbolCone>(
        0.0, false, RHVector3(2.5, 5.0, 14.0), RHVector3(0, 0, -1), 1.0, 3.0));
    job.gen->Generate2();
    EXPECT_TRUE(Points(job).empty());
    EXPECT_TRUE(job.gen->_items2.empty());
    EXPECT_EQ(job.gen->unsupportedPoints, 0);  // the cone carries it
    EXPECT_EQ(job.gen->status, 2);
}

// Without inner supports the points that have no route to the plate, or lie
// close above the model, still get a support: onto the model below, or a
// post where only the plate lies below; the points that nothing can hold are
// counted.
TEST(SupportConstruction, PointsWithoutAPlateRouteStandOnTheModel) {
    // Each case holds exactly one point. kept is thus 0 or 1, and the expected unsupportedPoints
    // is 1 - kept. When kept is 0 the test stops before it reads kind.
    struct Case {
        const char* name;
        std::vector<BoxShape> boxes;
        RHVector3 point, direction;
        int kept;
        int kind;  // a record of this kind holds the point
    } cases[] = {
        // The tunnel roof: a leg onto the tunnel floor, as with inner supports.
        {"tunnel roof", kTunnel, {10, 5, 10}, {0, 0, -1}, 1, 5},
        // A low point 2 mm over a slab: a rod onto it.
        {"low over a slab",
         {{{4, 4, 0}, {14, 14, 1}}, {{4, 4, 3}, {14, 14, 8}}},
         {8, 8, 3},
         {0, 0, -1},
         1,
         6},
        // A ball's underside over a slab, 3 mm below along the direction.
        {"near a slab",
         {{{0, 0, 0}, {20, 20, 1}}, {{6, 6, 4.5}, {14, 14, 12}}},
         {10, 10, 4.5},
         {0, 0, -1},
         1,
         6},
        // A point 0.8 mm over the plate with nothing below: a post.
        {"just over the plate",
         {{{0, 0, 0}, {4, 4, 6}}, {{4, 0, 0.8}, {12, 4, 6}}},
         {8, 2, 0.8},
         {0, 0, -1},
         1,
         4},
        // A low point 4.2 mm over a thin slab: out of a rod's reach.
        {"out of reach",
         {{{0, 0, 0}, {12, 12, 0.3}}, {{4, 4, 4.5}, {8, 8, 6}}},
         {6, 6, 4.5},
         {0, 0, -1},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job = MakeJob(c.boxes, {0, 0, 0, 0});
        job.gen->Symbols.push_back(std::make_shared<SupportPoint>(c.point, c.direction, 0.4));
        job.gen->Generate2();
        ASSERT_EQ(static_cast<int>(Points(job).size()), c.kept);
        EXPECT_EQ(job.gen->unsupportedPoints, 1 - c.kept);
        if (c.kept == 0) {
            EXPECT_TRUE(job.gen->_items2.empty());
            continue;
        }
        // Indexing with [] gives 0 for a missing kind, so a wrong kind shows up as a failed
        // expectation instead of an exception.
        EXPECT_GE(Kinds(job)[c.kind], 1);
        ExpectGroundedSupports(job);
    }
}

// A brim needs no points: an empty point list still yields one record. That record reuses the
// cylinder's fields, with the lowest z of the model as its length and the width of the widened box
// as its top radius. The slab spans 4 to 16, widened by 2 on each side to 2 to 18, which gives 16.
TEST(SupportConstruction, BrimAndRecordKindsWithoutPoints) {
    Job job = MakeJob(kFloatingSlab, {0, 1, 0, 1});
    job.gen->Generate2();
    ASSERT_EQ(job.gen->_items2.size(), 1u);
    const SupportData& brim = *job.gen->_items2[0];
    EXPECT_EQ(brim.type, 19);
    EXPECT_DOUBLE_EQ(brim.Length(), 10.0);     // lowest z of the model
    EXPECT_DOUBLE_EQ(brim.TopRadius(), 16.0);  // widened box: 2 .. 18
    EXPECT_FLOAT_EQ(brim.position.x, 2.0f);
    EXPECT_EQ(job.gen->status, 2);
}

TEST(SupportConstruction, BaseTypeTurnsTailsIntoBaseAnchors) {
    // Both a base and a brim are asked for, to show that the base wins.
    Job job = MakeJob(kFloatingSlab, {0, 0, 1, 1});
    AddPoint(job, 10.0, 10.0, 10.0);
    job.gen->Generate2();
    const auto kinds = Kinds(job);
    EXPECT_GE(kinds.at(17), 1);
    EXPECT_EQ(kinds.count(19), 0u);  // never a brim with a base
    for (const auto& r : job.gen->_items2)
        if (r->type == 17) {
            EXPECT_FLOAT_EQ(r->scale.z, 2.5f);
        }
    ExpectGroundedSupports(job);
}

// The limit lies between 0.65, which is kept, and 0.7, which is divided by 5 to give 0.14. The
// third point is the telling one: 5.0 becomes 1.0, still above the limit, so a second reduction
// would turn it into 0.2. The second run must leave it at 1.0.
TEST(SupportConstruction, RadiusAboveTheLimitIsReducedOnce) {
    Job job = MakeJob(kFloatingSlab, {0, 0, 0, 0});
    AddPoint(job, 10.0, 10.0, 10.0, 0.7);
    AddPoint(job, 6.0, 6.0, 10.0, 0.65);
    AddPoint(job, 14.0, 14.0, 10.0, 5.0);
    for (int run = 0; run < 2; ++run) {
        job.gen->_items2.clear();
        job.gen->Generate2();
        auto points = Points(job);
        ASSERT_EQ(points.size(), 3u);
        EXPECT_DOUBLE_EQ(points[0]->radius, 0.7 / 5.0);
        EXPECT_DOUBLE_EQ(points[1]->radius, 0.65);
        EXPECT_DOUBLE_EQ(points[2]->radius, 1.0) << "run " << run;
    }
}

TEST(SupportConstruction, SecondRunBuildsTheSameRecords) {
    Job job = MakeJob(kTShape, {0, 1, 0, 0});
    for (double x : {1.5, 4.0, 16.0, 18.5}) AddPoint(job, x, 10.0, 10.0);
    job.gen->Generate2();
    std::vector<std::pair<int, Matrix4>> first;
    for (const auto& r : job.gen->_items2) first.emplace_back(r->type, r->transMatrix);
    // Emptied by hand, so that the comparison does not depend on whether a run clears the list
    // itself. The transforms are compared exactly; state left over from the first run, such as
    // cube marks, would show up as a changed record.
    job.gen->_items2.clear();
    job.gen->Generate2();
    ASSERT_EQ(job.gen->_items2.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(job.gen->_items2[i]->type, first[i].first);
        EXPECT_EQ(job.gen->_items2[i]->transMatrix, first[i].second);
    }
}

/// The generator's grid as Generate2 sets it up before the construction.
void PrepareGrid(Job& job) {
    // The steps take their input from the generator's own state, so their order matters and any
    // setting a test changes, such as plateWidth, has to be in place before this call. The box is
    // reset first, then filled with transformed vertices, and the grid is built after that.
    SupportMeshsCylinder& gen = *job.gen;
    gen.modelBox.Reset();
    for (const TopoVertex& v : gen.model.vertices) gen.modelBox.Add(gen.trans.Apply(v.position));
    gen.BuildCubeSpace();
    gen.CentreCubes();
    gen.ReserveConeSymbols();
    gen.MarkReachableCubes();
}

// Makes a point for direct calls to a construction step. It is not entered in Symbols, so the
// generator's own list stays empty.
SupportPoint PointAt(double x, double y, double z, double radius = 0.4) {
    return SupportPoint(RHVector3(x, y, z), RHVector3(0.0, 0.0, -1.0), radius);
}

// A size of 3 gives a footprint radius of 2 with the edge outside: 1.9 is in, 2.0 is out. A size
// of 0 still covers distances below 1, while a negative or NaN size covers nothing, not even the
// centre. The cone sits at z = 50 and the point at z = 3, so the answer depends on horizontal
// distance.
TEST(SupportConstruction, ConeFootprintRadiusFollowsTheConeSize) {
    struct Case {
        double b, distance;
        bool inside;
    };
    const Case cases[] = {{3.0, 1.9, true}, {3.0, 2.0, false}, {1.0, 0.9, true},
                          {0.0, 0.9, true}, {0.0, 1.0, false}, {-1.0, 0.0, false},
                          {5.0, 2.9, true}, {NAN, 0.0, false}};
    for (const Case& c : cases) {
        std::vector<SupportSymbolPtr> cones = {std::make_shared<SupportSymbolCone>(
            0.0, false, RHVector3(0, 0, 50), RHVector3(0, 0, -1), 1.0, c.b)};
        EXPECT_EQ(isInConeFootprint(PointAt(0.0, c.distance, 3.0), cones), c.inside)
            << c.b << " " << c.distance;
    }
}

TEST(SupportConstruction, LowPointsDependOnHeightAndPlateSize) {
    struct Case {
        float width, depth;
        double z;
        bool low;
    };
    const Case cases[] = {{100, 100, 1.004, false}, {100, 100, 1.006, true},
                          {100, 100, 5.004, true},  {100, 100, 5.006, false},
                          {130, 130, 6.5, true},    {130, 129, 6.5, false}};
    for (const Case& c : cases) {
        // The model hangs at z = 8, above every tested height, so nothing lies between the point
        // and the plate.
        Job job = MakeJob({{{0, 0, 8}, {10, 10, 10}}}, {});
        job.gen->plateWidth = c.width;
        job.gen->plateDepth = c.depth;
        PrepareGrid(job);
        SupportConstruction construction(*job.gen);
        SupportPoint p = PointAt(5.0, 5.0, c.z);
        EXPECT_EQ(construction.genLowSupport(p, 0), c.low) << c.width << " " << c.z;
        // A refusal must leave no trace: the caller goes on to try another kind of support, and a
        // stray record would stay in the output.
        EXPECT_EQ(job.gen->_items2.size(), c.low ? 1u : 0u);
    }
}

TEST(SupportConstruction, PlateColumnsGetATailOnlyAboveTwo) {
    struct Case {
        double z, radius;
        std::size_t tails;
    };
    for (const Case& c : {Case{1.5, 0.4, 0}, Case{3.0, 0.4, 1}, Case{3.0, 0.2, 1}}) {
        Job job = MakeJob({{{0, 0, 8}, {10, 10, 10}}}, {});
        PrepareGrid(job);
        SupportConstruction construction(*job.gen);
        construction.genPlateColumn(RHVector3(5.0, 5.0, c.z), c.radius, job.gen->cubeSpaceforNewsup,
                                    2.0f);
        ASSERT_EQ(job.gen->_items2.size(), 1u);
        const SupportData& post = *job.gen->_items2[0];
        EXPECT_EQ(post.type, 4);
        EXPECT_DOUBLE_EQ(post.Length(), c.z);
        EXPECT_DOUBLE_EQ(post.BottomRadius(), std::max(0.35, c.radius));
        EXPECT_NEAR(post.position.z, 0.0, 1e-6);
        ASSERT_EQ(construction.route.HaveTopGenTailList.size(), c.tails);
        if (c.tails) {
            EXPECT_NEAR(construction.route.HaveTopGenTailList[0].point.z, 1.0, 1e-6);
            EXPECT_EQ(construction.route.HaveTopGenTailList[0].radius, 0.0);
        }
    }
}

// A body runs down the marked cubes of a column. If the marks reach layer 0 it becomes kind 4 and
// queues a tail; if they stop at layer 2 it becomes kind 5 and is handed on as an overhang, which
// is what the return value reports.
TEST(SupportConstruction, BodyKindAndFootFollowTheRun) {
    struct Case {
        bool reachable;
        int pathBottom;
        int type;
        bool overhang;
    };
    const Case cases[] = {
        {true, 0, 4, false}, {true, 2, 5, true}, {false, 0, 4, false}, {false, 2, 5, true}};
    for (const Case& c : cases) {
        Job job = MakeJob({}, {0, 1, 0, 0});
        job.gen->cubeSpaceforNewsup = test::MakeRouteGrid(5, 5, 8);
        CubeMatrix& grid = job.gen->cubeSpaceforNewsup;
        // Marks the route from the start cube in layer 5 down to pathBottom; the body is expected
        // to end where these marks end.
        for (int z = 5; z >= c.pathBottom; --z) grid.At(2, 2, z).onPath = true;
        if (c.reachable) test::MakeReachable(grid, 2, 2, 5);
        SupportConstruction construction(*job.gen);
        SupportPoint p = PointAt(5.0, 5.0, 12.0);
        p.routeCube[0] = p.routeCube[1] = 2;
        p.routeCube[2] = 5;
        std::vector<OverhangPair> overhangs;
        std::vector<std::pair<RHVector3, RHVector3>> pairs;
        // Carries what was built from one call to the next. The second call with the same run
        // therefore adds nothing.
        BodyRun run;
        EXPECT_EQ(construction.genBody(run, p, grid, overhangs, pairs, 1), c.overhang);
        ASSERT_EQ(job.gen->_items2.size(), 1u);
        const SupportData& body = *job.gen->_items2[0];
        EXPECT_EQ(body.type, c.type);
        // The length between cube centres. Layer 5 has its centre at 2 * 5 + 1 = 11. With
        // pathBottom 0 the lower centre is 1 and the length 10; with pathBottom 2 it is 5 and the
        // length 6.
        const double a = 11.0 - (2.0 * c.pathBottom + 1.0);
        EXPECT_DOUBLE_EQ(body.Length(), a);
        // In a reachable column the foot widens with length: a body of 10 gets 0.66 + 0.5 * 10 /
        // 11, about 1.115, and one of 6 about 0.933. An unreachable column keeps 0.66.
        EXPECT_DOUBLE_EQ(body.BottomRadius(), c.reachable ? 0.66 + 0.5 * a / 11.0 : 0.66);
        EXPECT_EQ(overhangs.size(), c.overhang ? 1u : 0u);
        EXPECT_EQ(construction.route.HaveTopGenTailList.size(), c.pathBottom == 0 ? 1u : 0u);
        // The same run again builds nothing.
        EXPECT_FALSE(construction.genBody(run, p, grid, overhangs, pairs, 1));
        EXPECT_EQ(job.gen->_items2.size(), 1u);
    }
}

// On a floor at 2.0 the landing is at 2.0 and the leg is 3.0 long. On a floor at 0.2 the landing
// is held at 0.3, so the leg from z = 5 is 4.7 long and ends slightly above the surface.
TEST(SupportConstruction, LandingIsStraightBelowAndNeverUnderPointThree) {
    struct Case {
        float floor;
        double landingZ;
    };
    for (const Case& c : {Case{2.0f, 2.0}, Case{0.2f, 0.3}}) {
        Job job = MakeJob({{{0, 0, 0}, {12, 12, c.floor}}}, {});
        PrepareGrid(job);
        SupportConstruction construction(*job.gen);
        const RHVector3 seed(7.0, 7.0, 5.0);  // cube (4, 4, 2) of the grid from (-2, -2)
        construction.findLandingForCell(4, 4, 2, seed);
        ASSERT_EQ(construction.LandingList.size(), 1u);
        const LandingPoint& l = construction.LandingList[0];
        EXPECT_NEAR(l.point.x, 7.0, 1e-6);
        EXPECT_NEAR(l.point.y, 7.0, 1e-6);
        EXPECT_NEAR(l.point.z, c.landingZ, 1e-5);
        const SupTailStartEnd leg = construction.genLandingLeg(seed, 0.3, construction.LandingList);
        EXPECT_EQ(leg.record->type, 5);
        EXPECT_NEAR(leg.record->Length(), 5.0 - c.landingZ, 1e-5);
        // Straight down is the direction a record has before any turn, so no rotation may be
        // stored for it.
        EXPECT_EQ(leg.record->orientMatrix, Matrix4());  // straight down
    }
}

// A leg that lands on a wall, or on a face turned down, has its foot raised by
// the foot's radius: its ball hangs no lower than the landing, where the
// wall may end over nothing. On a part thinner than the foot's radius the
// foot narrows to the part's thickness (down to 0.1), so that its ball does
// not hang below the part's underside.
TEST(SupportConstruction, LegFootNeverHangsBelowWhatItLandsOn) {
    // normal is the face's direction at the landing and need not have unit length, as the (0, 0,
    // -2) case shows. raised is the expected lift of the foot, and foot its expected radius.
    struct Case {
        const char* name;
        std::vector<BoxShape> boxes;
        RHVector3 normal;
        double raised, foot;
    } cases[] = {
        {"on a slab", {{{0, 0, 5}, {12, 12, 7}}}, {0, 0, 1}, 0.0, 0.4},
        {"on a slope", {{{0, 0, 5}, {12, 12, 7}}}, {0.6, 0, 0.8}, 0.0, 0.4},
        {"on a thin plate", {{{0, 0, 6.75}, {12, 12, 7}}}, {0, 0, 1}, 0.0, 0.25},
        {"on a foil", {{{0, 0, 6.95}, {12, 12, 7}}}, {0, 0, 1}, 0.0, 0.1},
        {"on a wall", {{{0, 0, 5}, {12, 12, 7}}}, {0, -1, 0}, 0.4, 0.4},
        {"under a face turned down", {{{0, 0, 5}, {12, 12, 7}}}, {0, 0, -2}, 0.4, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job = MakeJob(c.boxes, {});
        PrepareGrid(job);
        SupportConstruction construction(*job.gen);
        // The landing is 2 to the side of the seed, so the leg slants. Without a lift it runs
        // along (0, 2, -4) and is about 4.47 long; lifted by 0.4 it runs along (0, 2, -3.6) and is
        // about 4.12 long.
        const RHVector3 seed(5.0, 5.0, 11.0), landing(5.0, 7.0, 7.0);
        const SupTailStartEnd leg = construction.genLandingLeg(seed, 0.4, {{landing, c.normal}});
        const RHVector3 foot = landing + RHVector3(0, 0, c.raised);
        EXPECT_NEAR(leg.record->position.z, foot.z, 1e-6);
        EXPECT_NEAR(leg.end.z, foot.z, 1e-9);
        EXPECT_NEAR(leg.record->Length(), (foot - seed).Length(), 1e-9);
        // The direction has to be taken from the lifted foot. A leg still aimed at the bare
        // landing would have the right end height but the wrong tilt.
        RHVector3 along = foot - seed;
        along.Normalize();
        EXPECT_NEAR((leg.record->direction - along).Length(), 0.0, 1e-9);
        EXPECT_NEAR(leg.record->BottomRadius(), c.foot, 1e-5);
    }
}

// The reserved columns stand diagonally beside the seed cube (3, y, z), at (4, y - 1) and (2, y +
// 1). They reach from layer 0 up to z - 2, or up to z - 1 for a long column. A seed in layer 4
// thus fills layers up to 2 or 3, and a seed in layer 1 reserves nothing.
TEST(SupportConstruction, NeighbourColumnsAreReservedBesideTheSeed) {
    struct Case {
        int y, z;
        bool longColumn;
        std::vector<std::array<int, 3>> marked, unmarked;
    };
    const Case cases[] = {
        {3, 1, false, {}, {{4, 2, 0}, {2, 4, 0}}},
        {3, 4, false, {{4, 2, 2}, {4, 2, 0}, {2, 4, 2}}, {{4, 2, 3}, {4, 4, 2}}},
        {3, 4, true, {{4, 2, 3}, {2, 4, 3}}, {{4, 2, 4}}},
        {1, 4, false, {{2, 2, 2}}, {{4, 0, 2}}},  // row y = 0 is never reserved
    };
    for (const Case& c : cases) {
        Job job = MakeJob({}, {});
        job.gen->cubeSpaceforNewsup = test::MakeRouteGrid(7, 7, 8);
        CubeMatrix& grid = job.gen->cubeSpaceforNewsup;
        SupportConstruction construction(*job.gen);
        construction.reserveNeighbourColumns(RHVector3(), 3, c.y, c.z, c.longColumn, grid, 0.4);
        for (const auto& m : c.marked) {
            EXPECT_TRUE(grid.At(m[0], m[1], m[2]).columnReserved) << m[0] << m[1] << m[2];
            // A reserved cube is also marked as on a path, so both flags have to be set together.
            EXPECT_TRUE(grid.At(m[0], m[1], m[2]).onPath);
        }
        for (const auto& m : c.unmarked)
            EXPECT_FALSE(grid.At(m[0], m[1], m[2]).columnReserved) << m[0] << m[1] << m[2];
    }
}

TEST(SupportConstruction, HeadNeedsAStartAboveLayerOne) {
    Job job = MakeJob(kFloatingSlab, {1, 0, 0, 0});
    PrepareGrid(job);
    SupportConstruction construction(*job.gen);
    const CubeMatrix& grid = job.gen->cubeSpaceforNewsup;
    const BodyStart low =
        construction.genNeedleHead(0.4, RHVector3(10, 10, 3.5), RHVector3(0, 0, -1), grid);
    // A zero firstStep is the sign that no head was built. Callers have to test for it before they
    // use the start, and the record list must be unchanged in that case.
    EXPECT_EQ(low.firstStep, RHVector3());
    EXPECT_TRUE(job.gen->_items2.empty());
    // Outside the grid: no step, nothing appended.
    const BodyStart outside =
        construction.genNeedleHead(0.4, RHVector3(500, 10, 9), RHVector3(0, 0, -1), grid);
    EXPECT_EQ(outside.firstStep, RHVector3());
    EXPECT_TRUE(job.gen->_items2.empty());

    // A zero direction is accepted and means no turn: the head stays upright with an identity
    // rotation.
    const BodyStart b = construction.genNeedleHead(0.4, RHVector3(10, 10, 10), RHVector3(), grid);
    ASSERT_NE(b.firstStep, RHVector3());
    ASSERT_EQ(job.gen->_items2.size(), 2u);
    const SupportData& head = *job.gen->_items2[0];
    EXPECT_EQ(head.direction, RHVector3());
    EXPECT_EQ(head.orientMatrix, Matrix4());
    // An exact comparison. The offset is the float 0.3f widened to double, which is not the same
    // number as 0.3, so the expected value has to repeat this conversion.
    EXPECT_EQ(head.position.z, static_cast<float>(10.0 - static_cast<double>(0.3f)));
    const SupportData& needle = *job.gen->_items2[1];
    EXPECT_DOUBLE_EQ(needle.BottomRadius(), 0.67);
    EXPECT_FLOAT_EQ(needle.position.z, static_cast<float>(b.firstStep.z));
}

/// The far end of a head's round top: the top of its post plus its radius.
RHVector3 HeadApex(const SupportData& head) {
    // The head's direction points out of the part, so its top lies against it. A zero direction
    // would make up zero and return the bare position, so this is used with heads that have a real
    // direction.
    const RHVector3 up = head.direction * -1.0;
    const RHVector3 top =
        RHVector3(head.position.x, head.position.y, head.position.z) + up * head.Length();
    return top + up * head.TopRadius();
}

// The contact mostly lies 0.05 inside the part, and the round top has to end between both faces
// with more than 0.04 to spare. For the 0.2 disk this leaves the range from 10.04 to 10.16, so a
// head of fixed depth would not do; the head has to adapt to the part.
TEST(SupportConstruction, HeadsStayInsideThinParts) {
    struct Case {
        const char* name;
        std::vector<BoxShape> part;
        RHVector3 contact, direction;
        double bottom, top;  // the part's faces along the head
    };
    const RHVector3 down(0.0, 0.0, -1.0);
    // Scaled to unit length, since 0.4 squared plus 1 is 1.16.
    const RHVector3 tilted = RHVector3(0.4, 0.0, -1.0) * (1.0 / std::sqrt(1.16));
    const std::vector<Case> cases = {
        {"0.2 disk", {{{4, 4, 10}, {16, 16, 10.2f}}}, {10, 10, 10.05}, down, 10.0, 10.2},
        {"0.3 disk", {{{4, 4, 10}, {16, 16, 10.3f}}}, {10, 10, 10.05}, down, 10.0, 10.3},
        // A stroke of a thin raised letter, 0.4 thick and 0.6 wide.
        {"0.4 stroke", {{{4, 9.7f, 10}, {16, 10.3f, 10.4f}}}, {10, 10, 10.05}, down, 10.0, 10.4},
        {"on the face", {{{4, 4, 10}, {16, 16, 10.2f}}}, {10, 10, 10.0}, down, 10.0, 10.2},
        {"tilted", {{{4, 4, 10}, {16, 16, 10.25f}}}, {10, 10, 10.05}, tilted, 10.0, 10.25},
    };
    for (const Case& c : cases) {
        Job job = MakeJob(c.part, {0, 0, 0, 0});
        PrepareGrid(job);
        SupportConstruction construction(*job.gen);
        const BodyStart b =
            construction.genNeedleHead(0.4, c.contact, c.direction, job.gen->cubeSpaceforNewsup);
        ASSERT_NE(b.firstStep, RHVector3()) << c.name;
        ASSERT_EQ(job.gen->_items2.size(), 2u) << c.name;
        const RHVector3 apex = HeadApex(*job.gen->_items2[0]);
        EXPECT_LT(apex.z, c.top - 0.04) << c.name << " " << apex.ToString();
        EXPECT_GT(apex.z, c.bottom + 0.04) << c.name << " " << apex.ToString();
    }
}

// The counterpart of the thin parts: from a thickness of 0.6 on, the head is not pulled back. It
// starts the full 0.3 below the contact, at 10.05 - 0.3 = 9.75.
TEST(SupportConstruction, HeadsInThickPartsKeepTheirDepth) {
    for (float thickness : {0.6f, 2.0f}) {
        Job job = MakeJob({{{4, 4, 10}, {16, 16, 10 + thickness}}}, {0, 0, 0, 0});
        PrepareGrid(job);
        SupportConstruction construction(*job.gen);
        construction.genNeedleHead(0.4, RHVector3(10, 10, 10.05), RHVector3(0, 0, -1),
                                   job.gen->cubeSpaceforNewsup);
        ASSERT_EQ(job.gen->_items2.size(), 2u);
        EXPECT_EQ(job.gen->_items2[0]->position.z,
                  static_cast<float>(10.05 - static_cast<double>(0.3f)))
            << thickness;
    }
}

TEST(SupportConstruction, NoHeadReachesThroughAThinDisk) {
    Job job = MakeJob({{{4, 4, 10}, {16, 16, 10.2f}}}, {0, 0, 0, 0});
    // Five values of x and three of y give 15 points, all 0.05 inside a disk 0.2 thick.
    for (double x = 5.0; x < 16.0; x += 2.5)
        for (double y = 5.0; y < 16.0; y += 5.0) AddPoint(job, x, y, 10.05);
    const std::size_t points = Points(job).size();
    job.gen->Generate2();
    ASSERT_EQ(Points(job).size(), points);
    std::size_t heads = 0;
    for (const auto& r : job.gen->_items2) {
        // Heads and needles are both kind 5. A head is told apart by its length of exactly 0.3,
        // and the count at the end makes sure that this filter has really found one head per
        // point.
        if (r->type != 5 || r->Length() != 0.3) continue;
        ++heads;
        // Measured through the final transform, unlike HeadApex, which uses position and
        // direction. This also covers the rotation that ends up in the record.
        const RHVector3 apex = r->transMatrix.Apply(RHVector3(0, 0, r->Length() + r->TopRadius()));
        EXPECT_LT(apex.z, 10.2 - 0.04) << apex.ToString();
        EXPECT_GT(apex.z, 10.04) << apex.ToString();
    }
    EXPECT_EQ(heads, points);
}

// A bar on a post that the 2 mm grid does not line up with: whole cubes lie
// inside the post.
const std::vector<BoxShape> kOffsetT = {{{7, 6, 0}, {11, 10, 10}}, {{0, 5, 10}, {20, 11, 12}}};
// A thick wall with a ledge half-way up.
const std::vector<BoxShape> kLedge = {{{0, 0, 0}, {7, 20, 14}}, {{7, 0, 8}, {15, 20, 10}}};

/// How far p lies inside the boxes (the largest clearance to a face), or 0.
double DepthInside(const std::vector<BoxShape>& boxes, const RHVector3& p) {
    // Takes the smallest of the six face distances within one box, then the largest over the
    // boxes. The middle of the kOffsetT post at (9, 8, 5) gives 2. Boxes are not merged, so a
    // point on the seam between two of them gives 0 although it is surrounded by material.
    double best = 0.0;
    for (const BoxShape& b : boxes) {
        const double d = std::min({p.x - b.lo[0], b.hi[0] - p.x, p.y - b.lo[1], b.hi[1] - p.y,
                                   p.z - b.lo[2], b.hi[2] - p.z});
        best = std::max(best, d);
    }
    return best;
}

TEST(SupportConstruction, CubesInsideTheModelAreNotFree) {
    for (const auto* part : {&kOffsetT, &kLedge, &kTShape, &kTunnel}) {
        Job job = MakeJob(*part, {0, 0, 0, 0});
        PrepareGrid(job);
        const CubeMatrix& grid = job.gen->cubeSpaceforNewsup;
        int inside = 0, outside = 0;
        for (const Cube& c : grid.cubes) {
            const RHVector3 centre = c.corner + RHVector3(1.0, 1.0, 1.0);
            const double depth = DepthInside(*part, centre);
            // A cube's centre is 1 away from its faces. A depth above 1 therefore means that the
            // whole cube lies inside one box, so no face of that box passes through it. Such a
            // cube must still be found to be solid, and no route may lead through it.
            if (depth > 1.0) {
                ++inside;
                EXPECT_FALSE(c.isFree) << centre.ToString();
                EXPECT_FALSE(c.plateReachable) << centre.ToString();
            } else if (depth == 0.0 && DepthInside(*part, c.corner) == 0.0) {
                // Centre outside and not touching: free unless a face meets it.
                bool touched = false;
                // The bits of k pick the corner: k = 5 is the one shifted by 2 in x and z.
                for (int k = 0; k < 8 && !touched; ++k) {
                    const RHVector3 q = c.corner + RHVector3(k & 1 ? 2.0 : 0.0, k & 2 ? 2.0 : 0.0,
                                                             k & 4 ? 2.0 : 0.0);
                    touched = DepthInside(*part, q) > 0.0;
                }
                // Corners alone would miss a box that passes between them. This overlap test
                // counts bare contact as touching too, so cubes that share a face with the model
                // are left unjudged.
                for (const BoxShape& b : *part) {
                    touched = touched || (c.corner.x <= b.hi[0] && c.corner.x + 2 >= b.lo[0] &&
                                          c.corner.y <= b.hi[1] && c.corner.y + 2 >= b.lo[1] &&
                                          c.corner.z <= b.hi[2] && c.corner.z + 2 >= b.lo[2]);
                }
                if (!touched) {
                    ++outside;
                    EXPECT_TRUE(c.isFree) << centre.ToString();
                }
            }
        }
        // Only these two parts must have cubes that deep inside. For the others the inner check
        // may find none, which would not be an error.
        if (part == &kOffsetT || part == &kLedge) {
            EXPECT_GT(inside, 0);
        }
        EXPECT_GT(outside, 0);
    }
}

// Samples each axis at 21 places, both ends included. A depth below 0.5 is tolerated because heads
// reach into the part and feet rest on it. The check follows the axis and takes no account of the
// radius.
TEST(SupportConstruction, NoSupportRunsInsideTheModel) {
    struct Case {
        const char* name;
        const std::vector<BoxShape>* part;
        std::vector<std::array<double, 3>> points;
    };
    const std::vector<Case> cases = {
        {"T", &kOffsetT, {{1.5, 8, 10}, {4, 8, 10}, {6, 7, 10}, {12, 9, 10}, {14, 8, 10}}},
        {"ledge", &kLedge, {{8, 3, 8}, {10, 7, 8}, {12, 11, 8}, {14, 15, 8}, {8, 18, 8}}},
        {"tunnel", &kTunnel, {{8, 2, 10}, {10, 5, 10}, {12, 8, 10}}},
    };
    for (const Case& c : cases) {
        Job job = MakeJob(*c.part, {0, 0, 0, 0});
        for (const auto& p : c.points) AddPoint(job, p[0], p[1], p[2]);
        job.gen->Generate2();
        EXPECT_EQ(job.gen->status, 2) << c.name;
        for (const auto& r : job.gen->_items2) {
            if (r->type == 19) continue;
            const Piece piece = PieceOf(*r);
            for (int k = 0; k <= 20; ++k) {
                const RHVector3 q = piece.a + (piece.b - piece.a) * (k / 20.0);
                EXPECT_LT(DepthInside(*c.part, q), 0.5)
                    << c.name << " type " << r->type << " at " << q.ToString();
            }
        }
        ExpectGroundedSupports(job);
    }
}

// The slab's top is at z = 2 and the point at z = 6, a gap of exactly 4. The two functions differ
// at this edge: isInnerSupportPoint says no and clears its flag, while genInnerSupport still
// builds a rod of length 4. A change that unifies the two comparisons breaks this test.
TEST(SupportConstruction, InnerRodAcceptsAHitAtFourWhileTheTestNeedsLess) {
    for (double radius : {0.15, 0.4}) {
        Job job = MakeJob({{{0, 0, 0}, {12, 12, 2}}}, {1, 0, 0, 0});
        PrepareGrid(job);
        SupportConstruction construction(*job.gen);
        SupportPoint p = PointAt(6.0, 6.0, 6.0, radius);
        bool inner = true;
        EXPECT_FALSE(construction.isInnerSupportPoint(p, job.gen->cubeSpaceforNewsup, inner));
        EXPECT_FALSE(inner);
        SupportData rod;
        ASSERT_TRUE(construction.genInnerSupport(p.position, p, rod));
        EXPECT_EQ(rod.type, 6);
        EXPECT_DOUBLE_EQ(rod.Length(), 4.0);
        EXPECT_DOUBLE_EQ(rod.TopRadius(), radius > 0.15 ? 0.225 : 0.165);
        // Switched off on the generator after the construction object was made. The next call has
        // to refuse and leave the record at its default kind 0.
        job.gen->innerSupport = 0;
        SupportData off;
        EXPECT_FALSE(construction.genInnerSupport(p.position, p, off));
        EXPECT_EQ(off.type, 0);
    }
}

// The route starts in cube (2, 2, 5). With cube (2, 2, 2) blocked, the body would end above it
// with nothing below, so the head, needle and body are all taken back and the point is removed
// too. The run still ends with status 2, as a dropped point is no failure of the run.
TEST(SupportConstruction, BodyEndingInMidAirIsUndoneWithItsPoint) {
    for (bool blocked : {true, false}) {
        Job job = MakeJob({}, {});
        job.gen->cubeSpaceforNewsup = test::MakeRouteGrid(5, 5, 8);
        CubeMatrix& grid = job.gen->cubeSpaceforNewsup;
        grid.At(2, 2, 5).plateReachable = true;
        if (blocked) test::Block(grid, 2, 2, 2);  // the body stops above it
        AddPoint(job, 5.0, 5.0, 13.0);            // head in cube (2, 2, 6)
        SupportConstruction construction(*job.gen);
        construction.genSupFromList(job.gen->symbols);
        EXPECT_EQ(job.gen->status, 2);
        if (blocked) {
            EXPECT_TRUE(job.gen->_items2.empty());
            EXPECT_TRUE(job.gen->Symbols.empty());
        } else {
            // Head and needle, the lowered body top (cylinder and joint
            // sphere), the body down to the plate and its tail.
            const auto kinds = Kinds(job);
            EXPECT_EQ(kinds, (std::map<int, int>{{2, 1}, {4, 1}, {5, 2}, {6, 2}}));
            EXPECT_EQ(job.gen->Symbols.size(), 1u);
            ExpectGroundedSupports(job);
        }
    }
}

// Built without MakeJob, so job.boxes stays empty and OnModel is false everywhere. Although inner
// supports are on, every piece must then trace back to the plate. The run without tabs comes first
// because its cylinder count is the yardstick for the run with tabs.
TEST(SupportConstruction, DenseOverhangOfASphereIsCarriedToThePlate) {
    int cylindersWithoutMerging = 0;
    for (std::uint8_t tabs : {0, 1}) {
        Job job;
        job.gen = std::make_unique<SupportMeshsCylinder>(1, 1, 0.0f, tabs, 0, 0, 200.0f, 200.0f);
        Soup sphere = jov::testing::SphereWithTriangles(20.0f, 20000);
        sphere.Transform(0, 0, 0, 30, 30, 25);
        const auto image = test::ImageOf(sphere);
        StlImageToTopoModel(image.data(), image.size(), job.gen->model);
        // 300 points spread over the lower half, 5 to 25 above the plate.
        for (int i = 0; i < 300; ++i) {
            // One turn takes 61.8 points while the height repeats every 97, so the two cycles
            // drift apart and the points do not line up in columns. The angle from the top runs
            // from 0.55 to just under 0.95 of pi.
            const double around = 2 * M_PI * i / 61.8, down = M_PI * (0.55 + 0.4 * (i % 97) / 97.0);
            AddPoint(job, 30 + 20 * std::sin(down) * std::cos(around),
                     30 + 20 * std::sin(down) * std::sin(around), 25 + 20 * std::cos(down));
        }
        job.gen->Generate2();
        EXPECT_EQ(Points(job).size(), 300u);
        // Merging adds sub-body and branch cylinders to the tails.
        const int cylinders = Kinds(job)[6];
        if (tabs)
            EXPECT_GT(cylinders, cylindersWithoutMerging);
        else
            cylindersWithoutMerging = cylinders;
        ExpectGroundedSupports(job);
    }
}

// The progress callback is a plain function without a context argument, so its results go to
// globals. Each test has to clear the list before its run, and a g_cancelAt of -1 matches no list
// size, so nothing is cancelled.
std::vector<float> g_progress;
int g_cancelAt = -1;
void Record(float percent, char* cancel) {
    g_progress.push_back(percent);
    // The report is stored before the comparison, so a g_cancelAt of 1 cancels during the very
    // first report.
    if (static_cast<int>(g_progress.size()) == g_cancelAt) *cancel = 1;
}

// The run without points is the important one, as a share of zero points would be 0 / 0.
TEST(SupportConstruction, ProgressRunsFromFiftyToNinetyAndNeverNaN) {
    for (std::size_t points : {0u, 3u}) {
        Job job = MakeJob(kFloatingSlab, {0, 1, 0, 0});
        for (std::size_t i = 0; i < points; ++i) AddPoint(job, 6.0 + 3.0 * i, 8.0, 10.0);
        job.gen->progress = Record;
        g_progress.clear();
        g_cancelAt = -1;
        job.gen->Generate2();
        ASSERT_FALSE(g_progress.empty());
        for (std::size_t i = 0; i < g_progress.size(); ++i) {
            EXPECT_FALSE(std::isnan(g_progress[i]));
            EXPECT_GE(g_progress[i], 50.0f);
            EXPECT_LE(g_progress[i], 90.0f);
        }
    }
    // Progress maps the done share onto 50 to 90. More done than the total stays at 90, and a
    // total of 0 counts as finished instead of giving NaN.
    EXPECT_EQ(ConstructionProgress(0, 8), 50.0f);
    EXPECT_EQ(ConstructionProgress(8, 8), 90.0f);
    EXPECT_EQ(ConstructionProgress(16, 8), 90.0f);
    EXPECT_EQ(ConstructionProgress(0, 0), 90.0f);
}

// Points are taken from the back of the list, so the records belong to the one at x = 14. They
// stay in _items2 after the cancel, and status is left at 1 instead of 2.
TEST(SupportConstruction, CancelAtTheFirstReportStopsAtOnce) {
    Job job = MakeJob(kFloatingSlab, {0, 0, 0, 0});
    AddPoint(job, 6.0, 6.0, 10.0);
    AddPoint(job, 14.0, 14.0, 10.0);
    job.gen->progress = Record;
    g_progress.clear();
    g_cancelAt = 1;
    job.gen->Generate2();
    // Reset at once, so that a later run with this callback is not cancelled by accident.
    g_cancelAt = -1;
    EXPECT_EQ(g_progress.size(), 1u);
    EXPECT_EQ(job.gen->status, 1);
    // Only the head and needle of the last point, handled first.
    ASSERT_EQ(job.gen->_items2.size(), 2u);
    EXPECT_FLOAT_EQ(job.gen->_items2[0]->position.x, 14.0f);
}

// Straight up is opposite to a record's rest direction (0, 0, -1), so the two vectors define no
// axis to turn about; X is used instead. The last checks cover the skips: with ZeroOrPiAngle the
// half turn is left out and the rotation stays the identity, and a zero direction is not turned
// either.
TEST(SupportConstruction, UpwardDirectionTurnsByPiAboutX) {
    SupportData r;
    const double angle = TurnRecordToward(r, RHVector3(0.0, 0.0, 1.0), TurnSkip::ZeroAngle);
    EXPECT_NEAR(angle, M_PI, 1e-12);
    const RHVector3 axis = r.orientMatrix.Apply(RHVector3(0.0, 0.0, -1.0));
    EXPECT_NEAR(axis.z, 1.0, 1e-6);
    // A rotation, not a mirror: x stays, y flips.
    EXPECT_NEAR(r.orientMatrix.Apply(RHVector3(1, 0, 0)).x, 1.0, 1e-6);
    EXPECT_NEAR(r.orientMatrix.Apply(RHVector3(0, 1, 0)).y, -1.0, 1e-6);
    SupportData leg;
    TurnRecordToward(leg, RHVector3(0.0, 0.0, 1.0), TurnSkip::ZeroOrPiAngle);
    EXPECT_EQ(leg.orientMatrix, Matrix4());
    SupportData zero;
    TurnRecordToward(zero, RHVector3(), TurnSkip::ZeroAngle);
    EXPECT_EQ(zero.orientMatrix, Matrix4());
}

}  // namespace
}  // namespace JovSupport
