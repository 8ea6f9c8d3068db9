// Cone and tree generators: records, meshes and the adjusting run.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "SupportTestSupport.h"
#include "core/SupportMeshsCone.h"
#include "core/SupportMeshsTree.h"

namespace JovSupport {
namespace {

std::vector<float> g_reports;
void Record(float percent, char*) {
    g_reports.push_back(percent);
}

// Every edge of the mesh belongs to two triangles, except along the seam that
// 48 accumulated steps leave at angle 0 (its last corners quantise one grid
// cell below the first ones).
void ExpectClosedButTheSeam(const TopoModel& m);

// Undirected edge uses of a mesh.
std::map<std::pair<int, int>, int> EdgeUse(const TopoModel& m) {
    std::map<std::pair<int, int>, int> edges;
    for (const TopoTriangle& t : m.triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = t.corners[k].index, b = t.corners[(k + 1) % 3].index;
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    return edges;
}

void ExpectClosedButTheSeam(const TopoModel& m) {
    int seam = 0;
    for (const auto& [edge, uses] : EdgeUse(m)) {
        if (uses == 2) continue;
        const RHVector3& a = m.vertices[static_cast<std::size_t>(edge.first)].position;
        const RHVector3& b = m.vertices[static_cast<std::size_t>(edge.second)].position;
        ASSERT_EQ(uses, 1);
        ASSERT_TRUE(std::abs(a.y) < 1e-9 && std::abs(b.y) < 1e-9 && a.x >= 0 && b.x >= 0)
            << a.x << " " << a.y << " " << a.z;
        ++seam;
    }
    EXPECT_GT(seam, 0);
}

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

std::shared_ptr<SupportSymbolCone> Cone(const RHVector3& p, double sink, double head, double foot,
                                        bool adjusted = false) {
    return std::make_shared<SupportSymbolCone>(sink, adjusted, p, RHVector3(), head, foot);
}

// A branch as the program passes it: head p1, foot p2, sunk straight down.
std::shared_ptr<SupportSymbolTree> Branch(const RHVector3& p1, const RHVector3& p2, double head,
                                          double foot, double sink = 0.5) {
    const double length = (p2 - p1).Length();
    RHVector3 unit = p2 - p1;
    unit.Normalize();
    return std::make_shared<SupportSymbolTree>(sink, RHVector3(0, 0, -1), false, p2, unit, p1,
                                               p1 + RHVector3(0, 0, length), head, foot, length, 4);
}

std::shared_ptr<SupportSymbolTree> Trunk(const RHVector3& top, double head, double foot) {
    return std::make_shared<SupportSymbolTree>(0.5, RHVector3(0, 0, 1), false, RHVector3(),
                                               RHVector3(), RHVector3(top.x, top.y, 0), top, head,
                                               foot, top.z, 3);
}

TEST(ConeSupport, RecordsAndMeshes) {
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
        EXPECT_EQ(r.mesh.triangles.size(), c.triangles);
        EXPECT_DOUBLE_EQ(MinZ(r.mesh), 0.0);
        EXPECT_NEAR(MaxZ(r.mesh), c.pole, 1e-12);
        EXPECT_NEAR(r.mesh.boundingBox.minPoint.x, -std::max(c.foot, c.head), 1e-9);
        // The same triangles on a second build.
        gen.GenMesh(gen._items2[i]);
        EXPECT_EQ(r.mesh.triangles.size(), c.triangles);
    }

    // Head and frustum weld into one surface whose normals point out: down
    // on the disc, away from the axis on the side and the head.
    const TopoModel& closed = gen._items2[0]->mesh;
    ExpectClosedButTheSeam(closed);
    for (const TopoTriangle& t : closed.triangles) {
        RHVector3 centre = (t.corners[0].position + t.corners[1].position + t.corners[2].position);
        centre *= 1.0 / 3.0;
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
    other.Generate();
    EXPECT_TRUE(other._items2.empty());
}

TEST(TreeSupport, SinkCopy) {
    const auto branch = Branch({0, 0, 10}, {3, 0, 6}, 0.5, 0.3);
    branch->adjusted = 1;
    const SupportSymbolTree t = branch->SinkCopy();
    EXPECT_EQ(t.kind, 4);
    EXPECT_TRUE(ExactlyEqual(t.head, RHVector3(0, 0, 9.75)));
    EXPECT_TRUE(ExactlyEqual(t.direction, RHVector3(3, 0, -3.75)));  // not normalised
    EXPECT_DOUBLE_EQ(t.length, 4.802343178074636);
    EXPECT_TRUE(ExactlyEqual(t.top, RHVector3(0, 0, 9.75 + t.length)));
    EXPECT_TRUE(ExactlyEqual(t.axis, RHVector3(0, 0, 0)));
    EXPECT_TRUE(ExactlyEqual(t.foot, branch->foot));
    EXPECT_EQ(t.adjusted, 0);
    EXPECT_EQ(t.headRadius, 0.5);
    EXPECT_EQ(t.footRadius, 0.3);
    // The axis length is divided out.
    auto longAxis = Branch({0, 0, 10}, {3, 0, 6}, 0.5, 0.3);
    longAxis->axis = {0, 0, -4};
    EXPECT_TRUE(ExactlyEqual(longAxis->SinkCopy().head, RHVector3(0, 0, 9.75)));
}

TEST(TreeSupport, BranchLengthAndTilt) {
    struct Case {
        RHVector3 foot;
        double length, angle;
        std::uint8_t tilt;
    };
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
        EXPECT_NEAR(std::acos(-r.direction.z), c.angle, 1e-4);
        EXPECT_NEAR(r.direction.Length(), 1.0, 1e-12);
        EXPECT_EQ(r.mesh.properties[1], c.tilt);
        EXPECT_EQ(r.sourceSymbol, gen.Symbols[i].get());  // the symbol, not its sunk copy
    }
    // Straight down: orientation untouched, the record only moved.
    const SupportData& straight = *gen._items2[2];
    EXPECT_EQ(straight.orientMatrix, Matrix4());
    EXPECT_EQ(straight.transMatrix.m[11], 6.0f);

    // The local +z axis runs from the foot up to the sunk head.
    const SupportData& slanted = *gen._items2[0];
    const RHVector3 tip = slanted.transMatrix.Apply(RHVector3(0, 0, slanted.values[1]));
    EXPECT_NEAR(tip.x, 0.0, 1e-5);
    EXPECT_NEAR(tip.z, 9.75, 1e-5);
}

TEST(TreeSupport, TiltOfAnUndefinedLeanIsSet) {
    // A foot on the sunk head leaves no direction, so no lean angle.
    auto onHead = Branch({0, 0, 10}, {0, 0, 6}, 0.5, 0.3);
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
    EXPECT_EQ(gen.status, 2);
    EXPECT_EQ(g_reports, std::vector<float>{95.0f});

    gen.Symbols.push_back(Trunk({5, 5, 20}, 1.0, 2.0));
    gen.Symbols.push_back(std::make_shared<SupportPointTree>(RHVector3(1, 1, 1), RHVector3(), 0.3));
    gen.Symbols.push_back(Branch({0, 0, 10}, {3, 0, 6}, 0.5, 0.3));
    gen.Generate();
    ASSERT_EQ(gen._items2.size(), 3u);
    const SupportDataPtr trunk = gen._items2[0];
    EXPECT_EQ(trunk->type, 12);
    EXPECT_EQ(trunk->position.x, 5.0f);
    EXPECT_EQ(trunk->position.y, 5.0f);
    EXPECT_EQ(trunk->position.z, 0.0f);
    EXPECT_EQ(trunk->values[1], 20.0);
    EXPECT_TRUE(ExactlyEqual(trunk->direction, RHVector3(0, 0, -1)));
    gen.GenMesh(trunk);
    EXPECT_EQ(trunk->mesh.triangles.size(), 1248u);
    EXPECT_DOUBLE_EQ(MinZ(trunk->mesh), 0.0);
    EXPECT_NEAR(MaxZ(trunk->mesh), 21.0, 1e-12);
    ExpectClosedButTheSeam(trunk->mesh);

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

}  // namespace
}  // namespace JovSupport
