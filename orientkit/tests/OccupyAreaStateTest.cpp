/*
 * Checks the state that shrinks the total footprint of several models when they do not fit the
 * platform. Models are added with their measured extents, OutsideTest tells whether they exceed
 * the platform, and then SelectModel walks through them while AdjustAngle turns one about the
 * vertical and updates its rotation, its extents and the running total. Each test that expects
 * turning uses a 10 x 10 platform, which the footprints surely exceed.
 */
#include "OccupyAreaState.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RandomSource.h"
#include "TestSupport.h"

namespace jov::orient {
namespace {

using test::Degrees;

// Two corners lie at height 0 and two at 1, so the extents are (w, h, 1) and not flat.
Points Rectangle(double w, double h) {
    return ListToMatrix({Vec3(-w / 2, -h / 2, 0), Vec3(w / 2, -h / 2, 0), Vec3(w / 2, h / 2, 1),
                         Vec3(-w / 2, h / 2, 1)});
}

OccupyAreaState StateFor(const double platform[3]) {
    return OccupyAreaState({}, {}, platform, nullptr);
}

TEST(OccupyAreaState, FootprintsWithinThePlatformTurnNothing) {
    const double platform[3] = {200, 200, 100};
    OccupyAreaState state = StateFor(platform);
    state.AddMeasuredModel(Rectangle(50, 30), Mat3::Identity(), Mat3::Identity(), Vec3(50, 30, 1));
    // Each side counts with 10 added, so 50 x 30 takes 60 * 40 = 2400, well within 200 x 200.
    EXPECT_DOUBLE_EQ(state.TotalArea(), 60 * 40);
    EXPECT_FALSE(state.OutsideTest());
    EXPECT_FALSE(state.IsContinue());
    state.AdjustAngle(0, 1);
    EXPECT_EQ(state.Work().perModelResultRotations[0], Mat3::Identity());
}

TEST(OccupyAreaState, EqualAreasAreSelectedInTheOrderAdded) {
    const double platform[3] = {10, 10, 100};
    OccupyAreaState state = StateFor(platform);
    const Points p = Rectangle(50, 30);
    for (int i = 0; i < 3; ++i)
        state.AddMeasuredModel(p, Mat3::Identity(), Mat3::Identity(), Vec3(50, 30, 1));
    state.AddMeasuredModel(Rectangle(80, 30), Mat3::Identity(), Mat3::Identity(), Vec3(80, 30, 1));
    ASSERT_TRUE(state.OutsideTest());
    // The largest area comes first: the model added last takes 90 * 40 = 3600 against 2400 for the
    // other three, which keep their order of adding.
    const int expected[] = {3, 0, 1, 2, 3, 0};  // after a full walk the cursor starts again
    for (int k = 0; k < 6; ++k) {
        state.SelectModel(k % 4);
        EXPECT_EQ(state.CurrentModel(), expected[k]) << k;
    }
}

TEST(OccupyAreaState, TurnSearchNeverGrowsTheFootprintAndKeepsTheLastEqualMinimum) {
    // A regular octagon: its footprint is the same at 0 and 45 degrees.
    std::vector<Vec3> octagon;
    // Corners at 22.5 + 45k degrees put the octagon's sides square to the axes, and a turn by 45
    // degrees maps it onto itself. The search thus meets the same area twice, and the expected 45
    // degrees shows that a later equal value replaces the earlier one.
    for (int k = 0; k < 8; ++k)
        octagon.push_back(
            Vec3(20 * std::cos(Degrees(22.5 + 45 * k)), 20 * std::sin(Degrees(22.5 + 45 * k)), 0));
    const double platform[3] = {10, 10, 100};
    OccupyAreaState state = StateFor(platform);
    OrientModel scratch, model;
    model.points = ListToMatrix(octagon);
    model.resultRotation.setIdentity();
    // The extents handed to AddMeasuredModel must belong to the given rotation, so they are
    // measured from it first.
    MeasureExtents(scratch, model);
    state.AddMeasuredModel(model.points, Mat3::Identity(), Mat3::Identity(), model.extents);
    ASSERT_TRUE(state.OutsideTest());
    const double before = state.RunningTotal();
    state.AdjustAngle(0, 1);
    EXPECT_LE(state.RunningTotal(), before);
    const Mat3 turned = state.Work().perModelResultRotations[0];
    EXPECT_LT((turned - AxisRotation(2, Degrees(45))).norm(), 1e-9);

    // A long thin model turned off its axes comes back to them.
    OccupyAreaState thin = StateFor(platform);
    const Mat3 start = AxisRotation(2, Degrees(30));
    model.points = Rectangle(100, 4);
    model.resultRotation = start;
    MeasureExtents(scratch, model);
    thin.AddMeasuredModel(model.points, Mat3::Identity(), start, model.extents);
    ASSERT_TRUE(thin.OutsideTest());
    // At 30 degrees the strip spans about 88.6 x 53.5, a padded area near 6260, against 14 * 110 =
    // 1540 along the axes.
    const double first = thin.RunningTotal();
    thin.AdjustAngle(0, 1);
    EXPECT_LT(thin.RunningTotal(), first);
    // Both axis-aligned turns (30 and 120 degrees) give 14 x 110; the later one wins.
    EXPECT_NEAR(FootprintArea(thin.Work().perModelExtents[0]), 14 * 110, 1e-6);
    // The area is the same for both turns, so the long side along y is what tells the later one.
    EXPECT_NEAR(thin.Work().perModelExtents[0].y(), 100, 1e-6);
}

TEST(OccupyAreaState, GeneticTurnStartsFromTheBaseRotation) {
    RandomSource::SetSeedOverride(11u);
    const double platform[3] = {10, 10, 100};
    OccupyAreaState state = StateFor(platform);
    state.AddMeasuredModel(Rectangle(60, 20), Mat3::Identity(), Mat3::Identity(), Vec3(60, 20, 1));
    ASSERT_TRUE(state.OutsideTest());
    // The second argument picks the way of turning: 1 in the tests above is the stepwise search, 2
    // the genetic one, which needs the fixed seed.
    state.AdjustAngle(0, 2);
    const Mat3 r = state.Work().perModelResultRotations[0];
    EXPECT_TRUE(test::IsRotation(r));
    const Vec3 e = state.Work().perModelExtents[0];
    // The extents are measured afresh from the stored rotation, as rotation and extents must be
    // updated together.
    OrientModel scratch, check;
    check.points = Rectangle(60, 20);
    check.resultRotation = r;
    MeasureExtents(scratch, check);
    EXPECT_LT((check.extents - e).norm(), 1e-9);
    RandomSource::SetSeedOverride(std::nullopt);
}

}  // namespace
}  // namespace jov::orient
