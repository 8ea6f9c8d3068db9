// Cone and tree generators: records, meshes and the adjusting run.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "SupportTestSupport.h"
#include "core/SupportMeshsCone.h"
#include "core/SupportMeshsCylinder.h"
#include "core/SupportMeshsTree.h"
#include "mesh/MarkMeshing.h"
#include "templates/SupportTemplates.h"

namespace JovSupport {
namespace {

// Global so that the free function Record can reach it. The tests share it, so each one that uses
// it clears it first.
std::vector<float> g_reports;
void Record(float percent, char*) {
    g_reports.push_back(percent);
}

// Undirected edge uses of a mesh.
std::map<std::pair<int, int>, int> EdgeUse(const TopoModel& m) {
    // The smaller index goes first in the key, so both directions of an edge count together.
    // Corners are told apart by index and not by position: two unwelded vertices at one place make
    // separate edges, and the mesh shows as open there.
    std::map<std::pair<int, int>, int> edges;
    for (const TopoTriangle& t : m.triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.corners[k].index, b = t.corners[(k + 1) % 3].index;
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    return edges;
}

// Every edge of the mesh belongs to exactly two triangles.
void ExpectClosed(const TopoModel& m) {
    // ASSERT stops at the first bad edge and prints one of its ends, but it leaves only this
    // helper; the calling test goes on.
    for (const auto& [edge, uses] : EdgeUse(m)) {
        const RHVector3& a = m.vertices[static_cast<std::size_t>(edge.first)].position;
        ASSERT_EQ(uses, 2) << a.x << " " << a.y << " " << a.z;
    }
}

// Looks at the vertices and not at the triangles, and gives +infinity for an empty mesh.
double MinZ(const TopoModel& m) {
    double z = INFINITY;
    for (const TopoVertex& v : m.vertices) z = std::min(z, v.position.z);
    return z;
}
double MaxZ(const TopoModel& m) {
    double z = -INFINITY;
    for (const TopoVertex& v : m.vertices) z = std::max(z, v.position.z);
    return z;
}

// The order of the arguments differs from the constructor's, which takes the sink and the adjusted
// mark before the position.
std::shared_ptr<SupportSymbolCone> Cone(const RHVector3& p, double sink, double head, double foot,
                                        bool adjusted = false) {
    return std::make_shared<SupportSymbolCone>(sink, adjusted, p, RHVector3(), head, foot);
}

// A branch as the program passes it: head p1, foot p2, sunk straight down.
std::shared_ptr<SupportSymbolTree> Branch(const RHVector3& p1, const RHVector3& p2, double head,
                                          double foot, double sink = 0.5) {
    // The length is taken before any sinking. From head (0, 0, 10) to foot (3, 0, 6) it is 5, the
    // unit direction is (0.6, 0, -0.8), and the top lies that length above the head at (0, 0, 15).
    // Kind 4 marks a branch.
    const double length = (p2 - p1).Length();
    RHVector3 unit = p2 - p1;
    unit.Normalize();
    return std::make_shared<SupportSymbolTree>(sink, RHVector3(0, 0, -1), false, p2, unit, p1,
                                               p1 + RHVector3(0, 0, length), head, foot, length, 4);
}

// Kind 3 marks a trunk. Its head point lies on the plate under the contact point and its length is
// the contact height; the foot point and the direction stay zero.
std::shared_ptr<SupportSymbolTree> Trunk(const RHVector3& top, double head, double foot) {
    return std::make_shared<SupportSymbolTree>(0.5, RHVector3(0, 0, 1), false, RHVector3(),
                                               RHVector3(), RHVector3(top.x, top.y, 0), top, head,
                                               foot, top.z, 3);
}

TEST(ConeSupport, RecordsAndMeshes) {
    // The sink is a share of the head radius: height is z - sink * head, and the pole lies one
    // head radius above that. For the third case 8 - 0.5 * 0.5 = 7.75, and the pole is at 8.25.
    struct Case {
        RHVector3 position;
        double sink, head, foot;
        double height, pole;
        std::size_t triangles;
    };
    // 1104 head triangles (12 rings of 48 cells, less 48 at the pole), 48 in
    // the disc and 96 on the side; a foot of radius 0 keeps only the upper
    // side triangle of each segment.
    const Case cases[] = {
        {{10, 20, 15}, 0.5, 1.0, 3.0, 14.5, 15.5, 1248},
        {{0, 0, 5}, 1.0, 1.0, 2.0, 4.0, 5.0, 1248},  // the pole touches the contact point
        {{-3, 4, 8}, 0.5, 0.5, 0.0, 7.75, 8.25, 1152},
    };
    SupportMeshsCone gen;
    for (const Case& c : cases) gen.Symbols.push_back(Cone(c.position, c.sink, c.head, c.foot));
    gen.Generate();
    ASSERT_EQ(gen._items2.size(), std::size(cases));
    EXPECT_EQ(gen.status, 2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        SupportData& r = *gen._items2[i];
        EXPECT_EQ(r.type, 9);
        // The record holds its position in floats, so the expected value is narrowed the same way
        // before the exact comparison.
        EXPECT_EQ(r.position.x, static_cast<float>(c.position.x));
        EXPECT_EQ(r.position.y, static_cast<float>(c.position.y));
        EXPECT_EQ(r.position.z, 0.0f);
        EXPECT_EQ(r.values[0], c.sink);
        EXPECT_EQ(r.values[1], c.height);
        EXPECT_EQ(r.values[2], c.head);
        EXPECT_EQ(r.values[3], c.foot);
        EXPECT_EQ(r.transMatrix.m[3], static_cast<float>(c.position.x));
        EXPECT_EQ(r.sourceSymbol, gen.Symbols[i].get());
        gen.GenMesh(gen._items2[i]);
        // A foot of radius 0 also leaves no disc, so the third case has 1104 + 48 = 1152
        // triangles.
        EXPECT_EQ(r.mesh.triangles.size(), c.triangles);
        EXPECT_DOUBLE_EQ(MinZ(r.mesh), 0.0);
        EXPECT_NEAR(MaxZ(r.mesh), c.pole, 1e-12);
        // The widest part sets the box: the foot in the first two cases, but the head in the
        // third, where the foot has radius 0.
        EXPECT_NEAR(r.mesh.boundingBox.minPoint.x, -std::max(c.foot, c.head), 1e-9);
        // The same triangles on a second build.
        gen.GenMesh(gen._items2[i]);
        EXPECT_EQ(r.mesh.triangles.size(), c.triangles);
    }

    // Head and frustum weld into one surface whose normals point out: down
    // on the disc, away from the axis on the side and the head.
    const TopoModel& closed = gen._items2[0]->mesh;
    ExpectClosed(closed);
    for (const TopoTriangle& t : closed.triangles) {
        RHVector3 centre = (t.corners[0].position + t.corners[1].position + t.corners[2].position);
        centre *= 1.0 / 3.0;
        // Only a triangle of the disc has its centre at z = 0. The others are tested against the
        // axis, which works because the mesh is built around the origin and placed by the record's
        // transform.
        if (std::abs(centre.z) < 1e-12) {
            EXPECT_LT(t.normal.z, -0.99);
        } else {
            EXPECT_GT(t.normal.x * centre.x + t.normal.y * centre.y, 0.0);
        }
    }
}

TEST(ConeSupport, RunsAppendAndTheAdjustedMarkIsUsedOnce) {
    SupportMeshsCone gen;
    g_reports.clear();
    gen.progress = Record;
    {
        test::LogCapture log;
        gen.Generate();
        EXPECT_TRUE(gen._items2.empty());
        // Without symbols the status stays at 0, yet the progress callback still gets its one
        // report of 95.
        EXPECT_EQ(gen.status, 0);
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_TRUE(log.Contains("generateConeMesh===> Symbols.Count(): 0"));
    }
    EXPECT_EQ(g_reports, std::vector<float>{95.0f});

    auto cone = Cone({10, 20, 15}, 0.5, 1.0, 3.0, true);
    gen.Symbols.push_back(cone);
    {
        test::LogCapture log;
        gen.Generate();
        EXPECT_TRUE(log.Contains(
            "generateConeMesh===> psym->GetPosition(): (10.000000 20.000000 15.000000)"));
        EXPECT_TRUE(log.Contains("JovSupport::SupportMeshsCone::generateConeMesh[OUT]"));
    }
    gen.Generate();
    ASSERT_EQ(gen._items2.size(), 2u);
    // The first run moves the mark from the symbol to its record and clears it on the symbol, so
    // the record of the second run has none. Both records stay in the list, since a run appends.
    EXPECT_EQ(gen._items2[0]->mesh.properties[2], 1);
    EXPECT_EQ(gen._items2[1]->mesh.properties[2], 0);
    EXPECT_EQ(cone->adjusted, 0);
}

TEST(ConeSupport, AdjustingRunBuildsItsMeshAtOnce) {
    SupportMeshsCone gen;
    gen.OnAdjustGenerate();  // nothing to adjust
    EXPECT_TRUE(gen._items2.empty());
    auto cone = Cone({10, 20, 15}, 0.5, 1.0, 3.0, true);
    gen.Symbols.push_back(cone);
    gen.OnAdjustGenerate();
    ASSERT_EQ(gen._items2.size(), 1u);
    const SupportDataPtr r = gen._items2[0];
    EXPECT_EQ(r->type, 9);
    EXPECT_EQ(r->position.x, 10.0f);
    EXPECT_EQ(r->position.z, 0.0f);
    EXPECT_EQ(r->mesh.triangles.size(), 1248u);
    EXPECT_NEAR(MaxZ(r->mesh), 15.5, 1e-12);
    EXPECT_EQ(r->mesh.properties[2], 1);
    // This run fills in neither the height nor the transform: both stay at their defaults, while
    // the mesh is already complete. Code that needs them has to use a record from Generate.
    EXPECT_EQ(r->values[1], 0.0);
    EXPECT_EQ(r->transMatrix, Matrix4());
    EXPECT_EQ(cone->adjusted, 1);  // the mark is left for Generate
    // A later mesh request adds nothing to the mesh built here.
    gen.GenMesh(r);
    EXPECT_EQ(r->mesh.triangles.size(), 1248u);
    // A first entry that is no cone makes no record.
    SupportMeshsCone other;
    other.Symbols.push_back(std::make_shared<SupportPoint>(RHVector3(1, 2, 3), RHVector3(), 0.4));
    other.OnAdjustGenerate();
    // Generate also passes over the entry, so neither way of running leaves a record.
    other.Generate();
    EXPECT_TRUE(other._items2.empty());
}

TEST(TreeSupport, SinkCopy) {
    const auto branch = Branch({0, 0, 10}, {3, 0, 6}, 0.5, 0.3);
    branch->adjusted = 1;
    const SupportSymbolTree t = branch->SinkCopy();
    EXPECT_EQ(t.kind, 4);
    // The head moves by sink times head radius along the axis: 10 - 0.5 * 0.5 = 9.75. Direction
    // and length are then taken anew from there to the unmoved foot: (3, 0, -3.75), with length
    // sqrt(9 + 14.0625) = 4.8023.
    EXPECT_TRUE(ExactlyEqual(t.head, RHVector3(0, 0, 9.75)));
    EXPECT_TRUE(ExactlyEqual(t.direction, RHVector3(3, 0, -3.75)));  // not normalised
    EXPECT_DOUBLE_EQ(t.length, 4.802343178074636);
    EXPECT_TRUE(ExactlyEqual(t.top, RHVector3(0, 0, 9.75 + t.length)));
    // The copy has its axis and its adjusted mark cleared; the radii carry over.
    EXPECT_TRUE(ExactlyEqual(t.axis, RHVector3(0, 0, 0)));
    EXPECT_TRUE(ExactlyEqual(t.foot, branch->foot));
    EXPECT_EQ(t.adjusted, 0);
    EXPECT_EQ(t.headRadius, 0.5);
    EXPECT_EQ(t.footRadius, 0.3);
    // The axis length is divided out.
    auto longAxis = Branch({0, 0, 10}, {3, 0, 6}, 0.5, 0.3);
    // An axis four times as long still sinks the head by 0.25, so only its direction counts.
    longAxis->axis = {0, 0, -4};
    EXPECT_TRUE(ExactlyEqual(longAxis->SinkCopy().head, RHVector3(0, 0, 9.75)));
}

TEST(TreeSupport, BranchLengthAndTilt) {
    struct Case {
        RHVector3 foot;
        double length, angle;
        std::uint8_t tilt;
    };
    // The head is sunk to 9.75, so the drop is 3.75 in each case. A sideways reach of 3 leans
    // atan(3 / 3.75) = 0.6747 and is not marked as tilted; a reach of 5 leans 0.9273 and is. The
    // limit lies between the two.
    const Case cases[] = {
        {{3, 0, 6}, 4.802343178074636, 0.6747, 0},
        {{5, 0, 6}, 6.25, 0.9273, 1},
        {{0, 0, 6}, 3.75, 0.0, 0},  // straight below the sunk head
    };
    SupportMeshsTree gen;
    for (const Case& c : cases) gen.Symbols.push_back(Branch({0, 0, 10}, c.foot, 0.5, 0.3));
    gen.Generate();
    ASSERT_EQ(gen._items2.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const SupportData& r = *gen._items2[i];
        EXPECT_EQ(r.type, 14);
        EXPECT_EQ(r.position.x, static_cast<float>(c.foot.x));
        EXPECT_EQ(r.position.z, static_cast<float>(c.foot.z));
        EXPECT_DOUBLE_EQ(r.values[1], c.length);
        EXPECT_EQ(r.values[0], 0.5);
        EXPECT_EQ(r.values[2], 0.5);
        EXPECT_EQ(r.values[3], 0.3);
        // The lean is measured from straight down, so a vertical branch has angle 0.
        EXPECT_NEAR(std::acos(-r.direction.z), c.angle, 1e-4);
        EXPECT_NEAR(r.direction.Length(), 1.0, 1e-12);
        EXPECT_EQ(r.mesh.properties[1], c.tilt);
        EXPECT_EQ(r.sourceSymbol, gen.Symbols[i].get());  // the symbol, not its sunk copy
    }
    // Straight down: orientation untouched, the record only moved.
    const SupportData& straight = *gen._items2[2];
    // A branch straight down needs no turn, so the orientation stays the identity and only the
    // move to the foot is applied; m[11] holds the z of that move.
    EXPECT_EQ(straight.orientMatrix, Matrix4());
    EXPECT_EQ(straight.transMatrix.m[11], 6.0f);

    // The local +z axis runs from the foot up to the sunk head.
    const SupportData& slanted = *gen._items2[0];
    // The transform is made of floats, hence the tolerance of 1e-5 where the lengths above are
    // compared as doubles.
    const RHVector3 tip = slanted.transMatrix.Apply(RHVector3(0, 0, slanted.values[1]));
    EXPECT_NEAR(tip.x, 0.0, 1e-5);
    EXPECT_NEAR(tip.z, 9.75, 1e-5);
}

TEST(TreeSupport, TiltOfAnUndefinedLeanIsSet) {
    // A foot on the sunk head leaves no direction, so no lean angle.
    auto onHead = Branch({0, 0, 10}, {0, 0, 6}, 0.5, 0.3);
    // Set after the symbol is built, so that the foot meets the head only once that is sunk by
    // 0.25. The length is then zero and there is no direction to normalise.
    onHead->foot = {0, 0, 9.75};
    SupportMeshsTree gen;
    gen.Symbols.push_back(onHead);
    gen.Generate();
    ASSERT_EQ(gen._items2.size(), 1u);
    EXPECT_EQ(gen._items2[0]->values[1], 0.0);
    EXPECT_EQ(gen._items2[0]->mesh.properties[1], 1);
    EXPECT_EQ(gen._items2[0]->orientMatrix, Matrix4());
    EXPECT_EQ(gen._items2[0]->transMatrix.m[11], 9.75f);  // placed, no NaN
}

TEST(TreeSupport, TrunkMeshAndOtherEntries) {
    SupportMeshsTree gen;
    g_reports.clear();
    gen.progress = Record;
    gen.Generate();
    EXPECT_TRUE(gen._items2.empty());
    // Unlike the cone generator, this one reaches status 2 with no symbols at all.
    EXPECT_EQ(gen.status, 2);
    EXPECT_EQ(g_reports, std::vector<float>{95.0f});

    gen.Symbols.push_back(Trunk({5, 5, 20}, 1.0, 2.0));
    // Neither a trunk nor a branch, but it still gets a record, with type 0 and no position, so
    // records and symbols keep the same index. Meshing that record leaves it empty.
    gen.Symbols.push_back(std::make_shared<SupportPointTree>(RHVector3(1, 1, 1), RHVector3(), 0.3));
    gen.Symbols.push_back(Branch({0, 0, 10}, {3, 0, 6}, 0.5, 0.3));
    gen.Generate();
    ASSERT_EQ(gen._items2.size(), 3u);
    const SupportDataPtr trunk = gen._items2[0];
    EXPECT_EQ(trunk->type, 12);
    EXPECT_EQ(trunk->position.x, 5.0f);
    EXPECT_EQ(trunk->position.y, 5.0f);
    EXPECT_EQ(trunk->position.z, 0.0f);
    // A trunk is not sunk: its sink of 0.5 leaves the length at the full 20, and the pole of the
    // mesh comes out at 20 + 1 = 21.
    EXPECT_EQ(trunk->values[1], 20.0);
    EXPECT_TRUE(ExactlyEqual(trunk->direction, RHVector3(0, 0, -1)));
    gen.GenMesh(trunk);
    EXPECT_EQ(trunk->mesh.triangles.size(), 1248u);
    EXPECT_DOUBLE_EQ(MinZ(trunk->mesh), 0.0);
    EXPECT_NEAR(MaxZ(trunk->mesh), 21.0, 1e-12);
    ExpectClosed(trunk->mesh);

    const SupportDataPtr other = gen._items2[1];
    EXPECT_EQ(other->type, 0);
    EXPECT_TRUE(std::isnan(other->position.x));
    EXPECT_EQ(other->sourceSymbol, gen.Symbols[1].get());
    gen.GenMesh(other);
    EXPECT_TRUE(other->mesh.triangles.empty());

    // A branch is rounded at both ends: from the lower pole at -footRadius
    // to the upper pole at length + headRadius.
    const SupportDataPtr branch = gen._items2[2];
    gen.GenMesh(branch);
    EXPECT_NEAR(MinZ(branch->mesh), -0.3, 1e-12);
    EXPECT_NEAR(MaxZ(branch->mesh), branch->values[1] + 0.5, 1e-12);

    gen.Generate();
    // A second run adds three more records to the first three; nothing in Generate empties the
    // list.
    EXPECT_EQ(gen._items2.size(), 6u);  // records accumulate
}

TEST(TreeSupport, AdjustingRun) {
    SupportMeshsTree gen;
    gen.OnAdjustGenerate();
    EXPECT_TRUE(gen._items2.empty());
    gen.Symbols.push_back(Branch({0, 0, 10}, {5, 0, 6}, 0.5, 0.3));
    gen.OnAdjustGenerate();
    ASSERT_EQ(gen._items2.size(), 1u);
    const SupportDataPtr r = gen._items2[0];
    EXPECT_EQ(r->type, 14);
    EXPECT_EQ(r->position.x, 5.0f);
    EXPECT_EQ(r->mesh.properties[1], 1);
    // The mark is set although this symbol was not marked as adjusted: the adjusting run gives it
    // to its record by itself.
    EXPECT_EQ(r->mesh.properties[2], 1);
    EXPECT_NEAR(MaxZ(r->mesh), 6.25 + 0.5, 1e-12);
    EXPECT_EQ(r->values[1], 0.0);
    const std::size_t triangles = r->mesh.triangles.size();
    gen.GenMesh(r);
    EXPECT_EQ(r->mesh.triangles.size(), triangles);
}

TEST(TreeSymbols, SameAndMove) {
    const auto a = Branch({0, 0, 10}, {3, 0, 6}, 0.5, 0.3);
    EXPECT_TRUE(a->GetPosition() == a->foot);
    EXPECT_TRUE(a->GetPointA() == a->head);
    EXPECT_TRUE(a->GetPointB() == a->top);
    EXPECT_EQ(a->GetRadius(), -1.0);
    // The sink is 0.9 here and 0.5 in a, and the two still count as the same, so the sink is not
    // compared. A different foot radius is enough to tell them apart.
    EXPECT_TRUE(a->IsSame(*Branch({0, 0, 10}, {3, 0, 6}, 0.5, 0.3, 0.9)));
    EXPECT_FALSE(a->IsSame(*Branch({0, 0, 10}, {3, 0, 6}, 0.5, 0.25)));
    // A trunk also compares its length.
    const auto t = Trunk({5, 5, 20}, 1, 2);
    auto longer = Trunk({5, 5, 20}, 1, 2);
    EXPECT_TRUE(t->IsSame(*Trunk({5, 5, 20}, 1, 2)));
    longer->length = 21;
    EXPECT_FALSE(t->IsSame(*longer));
    a->Move(1, 2, 3);
    EXPECT_TRUE(ExactlyEqual(a->head, RHVector3(1, 2, 13)));
    EXPECT_TRUE(ExactlyEqual(a->foot, RHVector3(3, 0, 6)));  // the foot stays
}

// Stricter than EdgeUse, which ignores direction: a flipped triangle still gives its edges two
// uses there, but here they run the same way as the neighbour's and don't match. A good mesh has 0
// unmatched edges and 1 shell.
struct Closure {
    int unmatched = 0;  // directed edges not met exactly once by their reverse
    int shells = 0;     // triangle sets joined by shared edges
};

// Strict closure by edge sharing. innerDisc leaves out the triangles that lie
// wholly at z = 0: the disc of kinds 13 and 14, inside their lower half
// sphere, is no part of the surface.
Closure ClosureOf(const TopoModel& m, bool innerDisc) {
    std::vector<const TopoTriangle*> surface;
    for (const TopoTriangle& t : m.triangles) {
        const bool flat = t.corners[0].position.z == 0.0 && t.corners[1].position.z == 0.0 &&
                          t.corners[2].position.z == 0.0;
        // The comparison with 0.0 is exact, so only triangles with all three corners precisely in
        // the plane are left out. One that touches it with an edge stays.
        if (!(innerDisc && flat)) surface.push_back(&t);
    }
    // A union-find over the kept triangles: each starts as its own parent, and root() climbs to
    // the one that stands for its set.
    std::vector<int> parent(surface.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&](int t) {
        while (parent[static_cast<std::size_t>(t)] != t) t = parent[static_cast<std::size_t>(t)];
        return t;
    };
    // Keyed by directed edge, with the triangles that run along it. In a closed, consistently
    // wound surface each key has one triangle, and the reversed key has one too.
    std::map<std::pair<int, int>, std::vector<int>> directed;
    for (std::size_t i = 0; i < surface.size(); ++i)
        for (int k = 0; k < 3; ++k)
            directed[{surface[i]->corners[k].index, surface[i]->corners[(k + 1) % 3].index}]
                .push_back(static_cast<int>(i));
    Closure c;
    for (const auto& [edge, users] : directed) {
        const auto reverse = directed.find({edge.second, edge.first});
        // Counts directed edges, not gaps: taking one triangle out of a closed shell leaves its
        // three neighbours without a partner, which gives 3. An unmatched edge joins nothing.
        if (users.size() != 1 || reverse == directed.end() || reverse->second.size() != 1) {
            ++c.unmatched;
            continue;
        }
        // Sets are joined across shared edges only, so two bodies that touch at a single vertex
        // remain two shells.
        parent[static_cast<std::size_t>(root(users[0]))] = root(reverse->second[0]);
    }
    for (std::size_t i = 0; i < parent.size(); ++i)
        c.shells += root(static_cast<int>(i)) == static_cast<int>(i);
    return c;
}

// Every mesh the generators make reaches the slicer and the printer: each is
// one closed shell, except the two templates whose pinned facets cannot
// close, the tab and the post.
TEST(SupportMeshes, EveryKindIsOneClosedShell) {
    std::vector<std::pair<std::string, TopoModel>> meshes;
    // Keeps a copy of the mesh under a name. The checks at the end choose their exceptions by that
    // name, so renaming an entry can change what is asked of it.
    const auto add = [&](const std::string& name, const TopoModel& m) {
        meshes.emplace_back(name, m);
    };

    SupportMeshsCone cone;
    cone.Symbols.push_back(Cone({10, 20, 15}, 0.5, 1.0, 3.0));
    cone.Symbols.push_back(Cone({-3, 4, 8}, 0.5, 0.5, 0.0));
    cone.Generate();
    for (const SupportDataPtr& r : cone._items2) cone.GenMesh(r);
    add("cone 9", cone._items2[0]->mesh);
    add("cone 9, no foot", cone._items2[1]->mesh);
    cone.OnAdjustGenerate();
    // An adjusting run appends its record and builds the mesh at once, so the last record is the
    // one wanted and needs no GenMesh.
    add("adjusted cone 9", cone._items2.back()->mesh);

    SupportMeshsTree tree;
    tree.Symbols.push_back(Trunk({5, 5, 20}, 1.0, 2.0));
    tree.Symbols.push_back(Branch({0, 0, 10}, {3, 0, 6}, 0.5, 0.3));
    tree.Symbols.push_back(Branch({1, 2, 10}, {1, 2, 4}, 0.4, 0.4));
    tree.Generate();
    for (const SupportDataPtr& r : tree._items2) tree.GenMesh(r);
    add("trunk 12", tree._items2[0]->mesh);
    add("branch 14", tree._items2[1]->mesh);
    add("straight branch 14", tree._items2[2]->mesh);
    tree.OnAdjustGenerate();
    add("adjusted branch 14", tree._items2.back()->mesh);

    // These records are filled by hand, without a symbol or a generator: values[1] is the length,
    // and the next two are the head and foot radius, as in the records tested above.
    for (int kind : {2, 8, 10, 11, 13}) {
        SupportData mark;
        mark.type = kind;
        mark.values[1] = 4;
        mark.values[2] = 0.2;
        mark.values[3] = 0.3;
        GenMarkMesh(mark);
        add("mark " + std::to_string(kind), mark.mesh);
    }

    SupportMeshsCylinder cylinder(1, 0, 0.0f, 0, 0, 0, 200.0f, 120.0f);
    // GenMesh is given bare records here as well; only the type and three values are set, and no
    // Generate run comes before it.
    for (int kind : {2, 3, 4, 5, 6, 15, 19}) {
        auto r = std::make_shared<SupportData>();
        r->type = kind;
        r->values[1] = 5;
        r->values[2] = kind == 19 ? 10 : 0.3;
        r->values[3] = kind == 19 ? 20 : 0.35;
        cylinder.GenMesh(r);
        add("cylinder " + std::to_string(kind), r->mesh);
    }

    SupportTemplates templates;
    LoadSupportTemplates(templates);
    for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11})
        add("template " + std::to_string(slot), templates.Slot(slot));

    for (const auto& [name, mesh] : meshes) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(mesh.triangles.empty());
        // The leading space ties the match to the kind number at the end of the name: it finds
        // \"mark 13\" and the three branches of kind 14, whose inner disc is then left out.
        const bool disc =
            name.find(" 13") != std::string::npos || name.find(" 14") != std::string::npos;
        const Closure c = ClosureOf(mesh, disc);
        // The count is pinned at exactly 3, so a further gap in the tab would still fail. The post
        // only has to be open somewhere, and the number of shells is checked for neither.
        if (name == "template 11") {  // the tab: an extra corner on a flank
            EXPECT_EQ(c.unmatched, 3);
        } else if (name == "template 10") {  // the post: two blocks sharing a face
            EXPECT_GT(c.unmatched, 0);
        } else {
            EXPECT_EQ(c.unmatched, 0);
            EXPECT_EQ(c.shells, 1);
        }
    }
}

}  // namespace
}  // namespace JovSupport
