/*
 * Checks how models are packed onto a platform and what matrices come out. Most tests go through
 * PlaceExtents, which hands the position state extents instead of meshes, so the packed places can
 * be worked out by hand. The last test drives the whole path through Run with real corners, a
 * progress callback and a fixed random seed.
 */
#include "PositionState.h"

#include <gtest/gtest.h>

#include "RandomSource.h"
#include "TestSupport.h"

namespace jov::orient {
namespace {

struct Placed {
    std::vector<ResultMatrix> matrices;
    std::vector<bool> executed;
    bool over = false;
};

// Positions models of the given extents (already measured) on a platform.
Placed PlaceExtents(const std::vector<Vec3>& extents, double px, double py) {
    const double platform[3] = {px, py, 100};
    PositionState state(static_cast<int>(extents.size()), platform, nullptr);
    // The occupy state starts with no meshes, and each model is then added with its extents given,
    // an empty point set and identity rotations. Nothing has to be measured or turned before
    // packing.
    state.occupyArea = std::make_unique<OccupyAreaState>(std::vector<const float*>{},
                                                         std::vector<int>{}, platform, nullptr);
    for (const Vec3& e : extents)
        state.occupyArea->AddMeasuredModel(Points(3, 0), Mat3::Identity(), Mat3::Identity(), e);
    // Runs after the last model is added and before Position, so that it sees the full set.
    state.occupyArea->OutsideTest();
    state.Position();
    Placed out;
    out.over = state.OverPlatform();
    for (std::size_t k = 0; k < extents.size(); ++k)
        out.executed.push_back(state.Execution(static_cast<int>(k)));
    out.matrices = state.MakeMatrices();
    return out;
}

TEST(PositionState, RectanglesAreRoundedExtentsPlusSpacing) {
    struct Case {
        Vec3 extents;
        int width, height;
    };
    // Each side is rounded, then widened by 10: 49.5 becomes 50 + 10 = 60, but 49.4 becomes 49 +
    // 10 = 59. A side of -20 would give -10 and is held at 0.
    for (const Case& c :
         {Case{{50, 30, 1}, 60, 40}, Case{{49.5, 49.4, 0}, 60, 59}, Case{{-20, 0, 0}, 0, 10}}) {
        const PackRect r = PositionState::RectFor(c.extents);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
    }
}

TEST(PositionState, OneModelSitsAtTheCornerWithItsCentreAsOffset) {
    const Placed p = PlaceExtents({{50, 30, 1}}, 130, 80);
    ASSERT_EQ(p.matrices.size(), 1u);
    EXPECT_TRUE(p.executed[0]);
    // The 50 x 30 model takes a 60 x 40 rectangle at the corner, whose centre is (30, 20). Entries
    // 12 to 14 of the matrix hold the offset.
    EXPECT_FLOAT_EQ(p.matrices[0][12], 30);
    EXPECT_FLOAT_EQ(p.matrices[0][13], 20);
    EXPECT_FLOAT_EQ(p.matrices[0][14], 0);
    EXPECT_FLOAT_EQ(p.matrices[0][0], 1);
}

TEST(PositionState, EqualAreasPackInModelOrderAndOutputStaysInModelOrder) {
    const Placed p = PlaceExtents({{10, 10, 1}, {30, 30, 1}, {10, 10, 1}}, 200, 200);
    ASSERT_EQ(p.matrices.size(), 3u);
    // The large model goes first to the corner; the small ones follow in order.
    EXPECT_FLOAT_EQ(p.matrices[1][12], 20);
    EXPECT_FLOAT_EQ(p.matrices[1][13], 20);
    // The sum x + y says how far from the origin corner a model landed. Equal sums are allowed,
    // since two different places can tie.
    const float firstSmall = p.matrices[0][12] + p.matrices[0][13];
    const float secondSmall = p.matrices[2][12] + p.matrices[2][13];
    EXPECT_LE(firstSmall, secondSmall);
}

TEST(PositionState, ARectangleThatMissesIsGivenAQuarterTurn) {
    // 60 x 20 footprint (70 x 30 rectangle) on a 40 x 100 platform: fits by area, only turned.
    const Placed p = PlaceExtents({{60, 20, 1}}, 40, 100);
    EXPECT_FALSE(p.over);
    EXPECT_TRUE(p.executed[0]);
    Mat3 r;
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) r(k, c) = p.matrices[0][4 * k + c];
    EXPECT_LT((r - AxisRotation(2, kQuarterTurn)).norm(), 1e-6);
    // Turned, the rectangle is 30 x 70, so its centre is (15, 35).
    EXPECT_FLOAT_EQ(p.matrices[0][12], 15);
    EXPECT_FLOAT_EQ(p.matrices[0][13], 35);
}

TEST(PositionState, OverflowModelsGoBesideThePlatform) {
    const Placed p = PlaceExtents({{100, 60, 1}, {100, 60, 1}}, 120, 80);
    EXPECT_TRUE(p.over);
    ASSERT_EQ(p.matrices.size(), 2u);
    // The first fills the platform; the second lands at a corner of the platform rectangle.
    EXPECT_FLOAT_EQ(p.matrices[0][12], 55);
    EXPECT_FLOAT_EQ(p.matrices[0][13], 35);
    // Each rectangle is 110 x 70, or 7700 in area, and two of them exceed the 9600 of the
    // platform. Taking away the first model's centre leaves the shift of the second, one platform
    // depth or one platform width.
    const float x = p.matrices[1][12] - 55, y = p.matrices[1][13] - 35;
    EXPECT_TRUE((x == 0 && y == 80) || (x == 120 && y == 0)) << x << " " << y;
}

std::vector<float> g_progress;
// The callback has no parameter for context, so the values go to a global that the test clears
// before its run.
void Record(float p, bool*) {
    g_progress.push_back(p);
}
void CancelAtHundred(float p, bool* cancel) {
    g_progress.push_back(p);
    if (p == 100) *cancel = true;
}

TEST(PositionState, SingleCallOrientsPacksAndReports) {
    RandomSource::SetSeedOverride(5u);
    const auto a = jov::testing::Box(0, 0, 0, 20, 10, 5).corners;
    const auto b = jov::testing::Tetrahedron(12).corners;
    const double platform[3] = {130, 80, 100};
    {
        g_progress.clear();
        PositionState state(2, platform, Record);
        // The counts are lengths of the coordinate arrays, three entries to a corner, not numbers
        // of corners.
        const auto m = state.Run({a.data(), b.data()},
                                 {static_cast<int>(a.size()), static_cast<int>(b.size())});
        ASSERT_EQ(m.size(), 2u);
        ASSERT_FALSE(g_progress.empty());
        EXPECT_FLOAT_EQ(g_progress.front(), 0);
        EXPECT_FLOAT_EQ(g_progress.back(), 100);
        EXPECT_TRUE(std::is_sorted(g_progress.begin(), g_progress.end()));
        for (const auto& matrix : m) {
            EXPECT_GT(matrix[12], 0);
            EXPECT_LT(matrix[12], 130);
            EXPECT_GT(matrix[13], 0);
            EXPECT_LT(matrix[13], 80);
        }
    }
    {
        PositionState state(2, platform, CancelAtHundred);
        const auto m = state.Run({a.data(), b.data()},
                                 {static_cast<int>(a.size()), static_cast<int>(b.size())});
        ASSERT_EQ(m.size(), 2u);
        // A cancel raised as late as the report of 100 still discards the packing: there is one
        // matrix per model, each the identity.
        for (const auto& matrix : m) EXPECT_EQ(matrix, kIdentityResult);
    }
    {
        PositionState state(0, platform, nullptr);
        EXPECT_TRUE(state.Run({}, {}).empty());
    }
    RandomSource::SetSeedOverride(std::nullopt);
}

}  // namespace
}  // namespace jov::orient
