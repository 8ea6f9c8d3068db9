// The mark generator: one mark per symbol, the drop tests near the plate and
// the tilt flag of branch marks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/SupportMeshsMark.h"

namespace JovSupport {
namespace {

// Record gets no context argument, so it stores the percentages in this global; a test that reads
// them has to clear it first.
std::vector<float> g_reports;
void Record(float percent, char*) {
    g_reports.push_back(percent);
}

SupportSymbolPtr Point(double z, double radius) {
    return std::make_shared<SupportPoint>(RHVector3(1, 2, z), RHVector3(0, 0, -1), radius);
}
SupportSymbolPtr ConeAt(double z) {
    return std::make_shared<SupportSymbolCone>(0.5, false, RHVector3(3, 4, z), RHVector3(), 1.0,
                                               2.0);
}
// The 0.3 given here does not reach the mark: the table below expects 0.5 in values[2] for a tree
// point.
SupportSymbolPtr TreePoint(double z) {
    return std::make_shared<SupportPointTree>(RHVector3(5, 6, z), RHVector3(0, 0, -1), 0.3);
}
// The foot is put straight below the top on z = 0 and the length is top.z, so a top at (5, 5, 20)
// gives a mark at (5, 5, 0) with length 20.
SupportSymbolPtr Trunk(const RHVector3& top) {
    return std::make_shared<SupportSymbolTree>(0.5, RHVector3(0, 0, 1), false, RHVector3(),
                                               RHVector3(), RHVector3(top.x, top.y, 0), top, 1.0,
                                               2.0, top.z, 3);
}
// A branch of length 4 from its head down to the foot (1, 1, 5), leaning
// `lean` radians from straight down.
SupportSymbolPtr BranchLeaning(double lean) {
    const RHVector3 foot(1, 1, 5);
    const RHVector3 dir(std::sin(lean), 0, -std::cos(lean));
    // dir points from head to foot, so the head is found by going back along it: a lean of 0.5
    // puts it near (-0.918, 1, 8.510). The symbol is given dir * 2.0, not a unit vector, so that
    // the tilt test can tell whether the mark's direction was normalised.
    const RHVector3 head = foot - dir * 4.0;
    return std::make_shared<SupportSymbolTree>(0.5, RHVector3(0, 0, -1), false, foot, dir * 2.0,
                                               head, head + RHVector3(0, 0, 4), 1.0, 2.0, 4.0, 4);
}

TEST(MarkSupport, OneMarkPerSymbolOrDropped) {
    struct Case {
        const char* what;
        SupportSymbolPtr symbol;
        int kind;  // 0: dropped
        // Held as float so that 0.1f or 0.4f carries the same single-precision rounding as the
        // mark's position and can be compared exactly.
        float x, y, z;
        double second, third, fourth;
    };
    // The near-plate rows bracket the drop limits: a cone is dropped at 0.05 and kept at 0.08, a
    // tree point is dropped at 0.06 and kept at 0.07. A trunk of length 0 is still kept. The last
    // three numbers of a row are values[1] to values[3]; values[0] is 0.5 for every kept mark.
    const Case cases[] = {
        {"point below its radius", Point(0.3, 0.4), 0, 0, 0, 0, 0, 0, 0},
        {"point above its radius", Point(0.5, 0.4), 2, 1, 2, 0.5f, 0, 0.4, 0},
        // z is taken in single precision: 0.4f lies just above 0.4.
        {"point at its radius", Point(0.4, 0.4), 2, 1, 2, 0.4f, 0, 0.4, 0},
        {"cone near the plate", ConeAt(0.05), 0, 0, 0, 0, 0, 0, 0},
        {"cone", ConeAt(0.1), 8, 3, 4, 0.1f, 0, 0.5, 0},
        {"cone at the limit", ConeAt(0.08), 8, 3, 4, 0.08f, 0, 0.5, 0},
        {"tree point near the plate", TreePoint(0.06), 0, 0, 0, 0, 0, 0, 0},
        {"tree point", TreePoint(0.07), 10, 5, 6, 0.07f, 0, 0.5, 0},
        {"trunk", Trunk({5, 5, 20}), 11, 5, 5, 0, 20, 0.5, 0.5},
        {"trunk on the plate", Trunk({5, 5, 0}), 11, 5, 5, 0, 0, 0.5, 0.5},
        {"branch", BranchLeaning(0.5), 13, 1, 1, 5, 4, 0.2, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SupportMeshsMark gen(2);
        gen.Symbols.push_back(c.symbol);
        gen.Generate();
        // A dropped symbol leaves no entry at all, so the checks on _items2[0] must be skipped.
        if (c.kind == 0) {
            EXPECT_TRUE(gen._items2.empty());
            continue;
        }
        ASSERT_EQ(gen._items2.size(), 1u);
        const SupportData& r = *gen._items2[0];
        EXPECT_EQ(r.type, c.kind);
        EXPECT_EQ(r.position.x, c.x);
        EXPECT_EQ(r.position.y, c.y);
        EXPECT_EQ(r.position.z, c.z);
        EXPECT_EQ(r.values[0], 0.5);
        EXPECT_EQ(r.values[1], c.second);
        EXPECT_EQ(r.values[2], c.third);
        EXPECT_EQ(r.values[3], c.fourth);
        // Element 11 is the z offset of the matrix, so Generate already places the mark before
        // GenMesh has run.
        EXPECT_EQ(r.transMatrix.m[11], c.z);
        EXPECT_FALSE(r.boundingBox.IsSet());  // no mesh yet
    }
}

TEST(MarkSupport, BranchTiltAndDirection) {
    struct Case {
        double lean;
        std::uint8_t tilt;
    };
    // The flag changes between 0.78 and 0.79 radians, on either side of 45 degrees (about 0.7854).
    // At 2.0 the head lies below the foot and the flag stays 1.
    const Case cases[] = {{0.0, 0}, {0.5, 0}, {0.78, 0}, {0.79, 1}, {0.9, 1}, {2.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lean);
        SupportMeshsMark gen(2);
        gen.Symbols.push_back(BranchLeaning(c.lean));
        gen.Generate();
        ASSERT_EQ(gen._items2.size(), 1u);
        const SupportData& r = *gen._items2[0];
        EXPECT_EQ(r.mesh.properties[1], c.tilt);
        EXPECT_NEAR(r.direction.Length(), 1.0, 1e-12);  // normalised
        // The direction's z is -cos(lean), so acos of its negative gives the lean back; this holds
        // only for a unit vector, hence the length check before it.
        EXPECT_NEAR(std::acos(-r.direction.z), c.lean, 1e-9);
        EXPECT_EQ(r.sourceSymbol, gen.Symbols[0].get());
    }
}

TEST(MarkSupport, OrderReportsAndRepeatedRuns) {
    SupportMeshsMark gen(1);
    g_reports.clear();
    gen.progress = Record;
    gen.Generate();
    EXPECT_TRUE(gen._items2.empty());
    EXPECT_TRUE(g_reports.empty());  // nothing to mark, nothing reported

    gen.Symbols = {Point(0.5, 0.4), ConeAt(0.05), Trunk({5, 5, 20}), TreePoint(0.06),
                   TreePoint(3.0)};
    // The cone at 0.05 and the tree point at 0.06 are dropped, and the other three keep the order
    // of Symbols.
    gen.Generate();
    ASSERT_EQ(gen._items2.size(), 3u);
    EXPECT_EQ(gen._items2[0]->type, 2);
    EXPECT_EQ(gen._items2[1]->type, 11);
    EXPECT_EQ(gen._items2[2]->type, 10);
    // A mark made from a point refers to it through sourcePoint and leaves sourceSymbol null; a
    // branch mark sets sourceSymbol, as the tilt test shows.
    EXPECT_EQ(gen._items2[2]->sourcePoint, gen.Symbols[4].get());
    EXPECT_EQ(gen._items2[2]->sourceSymbol, nullptr);
    // One report for the whole run, not one per symbol; the earlier run without symbols added
    // none.
    EXPECT_EQ(g_reports, std::vector<float>{95.0f});
    EXPECT_EQ(gen.status, 0);
    // Tree points are turned to kind 1, also the dropped one.
    EXPECT_EQ(gen.Symbols[3]->kind, 1);
    EXPECT_EQ(gen.Symbols[4]->kind, 1);

    // A second run appends the same marks: the turned tree points still
    // make tree-point marks.
    gen.Generate();
    ASSERT_EQ(gen._items2.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gen._items2[i + 3]->type, gen._items2[i]->type) << i;
        EXPECT_EQ(gen._items2[i + 3]->values[2], gen._items2[i]->values[2]) << i;
    }
}

TEST(MarkSupport, MeshesOfTheMarks) {
    SupportMeshsMark gen(2);
    gen.Symbols = {Point(0.5, 0.4), Trunk({5, 5, 20}), BranchLeaning(0.5)};
    gen.Generate();
    ASSERT_EQ(gen._items2.size(), 3u);
    // Generate leaves the marks without meshes, so the boxes read below exist only after this
    // loop.
    for (const SupportDataPtr& r : gen._items2) gen.GenMesh(r);
    // The ball at the contact point.
    const BoundingBox& ball = gen._items2[0]->boundingBox;
    EXPECT_NEAR(ball.minPoint.z, 0.1, 1e-6);
    EXPECT_NEAR(ball.maxPoint.z, 0.9, 1e-6);
    // The rod from the plate to the pole above the trunk's top.
    const BoundingBox& rod = gen._items2[1]->boundingBox;
    EXPECT_NEAR(rod.minPoint.z, 0.0, 1e-6);
    // Top at 20 plus the half-sphere's radius of 0.5; in x the rod reaches from the axis at 5 down
    // to 4.5.
    EXPECT_NEAR(rod.maxPoint.z, 20.5, 1e-5);
    EXPECT_NEAR(rod.minPoint.x, 4.5, 1e-6);
    // The capsule along the branch: its far end lies at the head.
    const SupportData& capsule = *gen._items2[2];
    // The capsule is built along its own z axis from the foot, so (0, 0, 4) must land on the head.
    // This fails if the matrix turns the wrong way or if the length in values[1] is off.
    const RHVector3 end = capsule.transMatrix.Apply(RHVector3(0, 0, capsule.values[1]));
    // Symbols holds base pointers; the cast is valid because the third symbol was made by
    // BranchLeaning.
    const RHVector3 head = static_cast<const SupportSymbolTree&>(*gen.Symbols[2]).head;
    EXPECT_NEAR(end.x, head.x, 1e-5);
    EXPECT_NEAR(end.z, head.z, 1e-5);
}

}  // namespace
}  // namespace JovSupport
