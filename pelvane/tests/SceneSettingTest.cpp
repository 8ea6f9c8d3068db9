/*
 * Checks the scene-wide settings and the small helpers for keys, move limits and the face arrow.
 * The settings are reached through Instance() and the key flags through free functions, so both
 * outlive a single test: the tests that change the volume or the units put the saved values back,
 * and the key test releases what it pressed. The move limits and the arrow holder are built
 * locally and share nothing between tests.
 */
#include <gtest/gtest.h>

#include "Controller/Model/ArrowObject.h"
#include "Controller/Scene/SceneHelpers.h"
#include "Controller/Scene/SceneSetting.h"
#include "Setting/EditorSetting.h"

TEST(SceneSetting, StartsWithTheDefaultVolumeAndCentresANewOne) {
    SceneSetting* setting = SceneSetting::Instance();
    // Copied by value, because the platform is resized below and the old size is needed to restore
    // it. The checks on this copy hold only if nothing resized the platform earlier in the run.
    const PlatformRecord saved = *setting->GetPlatform();
    EXPECT_EQ(saved.width, 64.0);
    EXPECT_EQ(saved.depth, 40.0);
    EXPECT_EQ(saved.height, 120.0);
    EXPECT_EQ(saved.center, QVector3D(32, 20, 0));
    EXPECT_EQ(setting->GetZoomStep(), 600);
    EXPECT_EQ(setting->GetThumbnailSize(), QSize(432, 432));

    setting->SetPlatformSize(100, 60, 150);
    // The centre is half the width and half the depth at height zero: 100 by 60 gives (50, 30, 0).
    EXPECT_EQ(setting->GetPlatform()->center, QVector3D(50, 30, 0));
    EXPECT_EQ(setting->PlatformHeight(), 150.0);
    setting->SetPlatformSize(saved.width, saved.depth, saved.height);
}

TEST(SceneSetting, PaletteHoldsTheTwentyNineColours) {
    const QColor* c = SceneSetting::Instance()->GetColors();
    const QColor expected[SceneSetting::kColorCount] = {
        {100, 100, 100}, {0, 130, 230},        {178, 34, 34},   {178, 34, 34},   {100, 100, 100},
        {211, 211, 211}, {199, 199, 199, 128}, {100, 100, 100}, {0, 0, 255},     {197, 197, 197},
        {0, 100, 0},     {0, 230, 120},        {255, 255, 0},   {100, 216, 126}, {0, 100, 0},
        {230, 44, 24},   {185, 85, 36},        QColor(),        {255, 255, 0},   {255, 140, 0},
        {185, 85, 36},   {220, 220, 220},      {245, 245, 245}, {255, 140, 0},   {245, 245, 245},
        {135, 206, 235}, {255, 0, 0},          {220, 220, 220}, {0, 0, 0}};
    for (int i = 0; i < SceneSetting::kColorCount; ++i) {
        EXPECT_EQ(c[i], expected[i]) << "entry " << i;
    }
    EXPECT_FALSE(c[17].isValid()) << "entry 17 is never assigned";
}

TEST(SceneSetting, GridStepFollowsTheEditorUnits) {
    EditorSetting* editor = EditorSetting::Instance();
    const EditorSetting::Units saved = editor->GetUnits();
    editor->SetUnits(EditorSetting::INCH);
    // The step is in millimetres, one inch being 25.4. Reading it again through GetGridStep shows
    // that the update also stored it.
    EXPECT_DOUBLE_EQ(SceneSetting::Instance()->UpdateGridStep(), 25.4);
    EXPECT_DOUBLE_EQ(SceneSetting::Instance()->GetGridStep(), 25.4);
    editor->SetUnits(EditorSetting::MM);
    EXPECT_DOUBLE_EQ(SceneSetting::Instance()->UpdateGridStep(), 10.0);
    EXPECT_DOUBLE_EQ(SceneSetting::Instance()->GetGridStep(), 10.0);
    editor->SetUnits(saved);
}

TEST(SceneHelpers, ModifierFlagsFollowOnlyTheirOwnKeys) {
    EXPECT_FALSE(IsControlPressed());
    SetKeyPressed(Qt::Key_Control);
    EXPECT_TRUE(IsControlPressed());
    SetKeyReleased(Qt::Key_A);
    SetKeyReleased(Qt::Key_Shift);
    EXPECT_TRUE(IsControlPressed()) << "releasing another key leaves Control pressed";
    SetKeyReleased(Qt::Key_Control);
    EXPECT_FALSE(IsControlPressed());
    SetKeyPressed(Qt::Key_Shift);
    SetKeyPressed(Qt::Key_Alt);
    EXPECT_TRUE(IsShiftPressed());
    EXPECT_TRUE(IsAltPressed());
    EXPECT_FALSE(IsControlPressed());
    SetKeyReleased(Qt::Key_Shift);
    SetKeyReleased(Qt::Key_Alt);
    EXPECT_FALSE(IsShiftPressed() || IsAltPressed());
}

TEST(SceneHelpers, MoveBoundaryBringsAnObjectBackOntoItsEdge) {
    // The second vector widens the volume on both sides: x runs from 0 - 50 to 64 + 50, while z
    // gets no margin and ends at 120.
    const MoveBoundary boundary(QVector3D(64, 40, 120), QVector3D(50, 50, 0));
    EXPECT_EQ(boundary.minX, -50.0f);
    EXPECT_EQ(boundary.maxX, 114.0f);
    EXPECT_EQ(boundary.maxY, 90.0f);
    EXPECT_EQ(boundary.maxZ, 120.0f);
    // Only the edge in the direction of travel counts, and only if the object already reaches it
    // before the move. So -100 passes from inside, whereas -1 with min at -90 becomes -50 - (-90)
    // = 40, and 3 with max at 120 becomes 114 - 120 = -6. A zero delta corrects nothing.
    const struct {
        float delta, min, max, expected;
    } x[] = {
        {-100, 10, 20, -100},  // inside: not shortened
        {-1, -90, -80, 40},    // beyond the edge: back onto it
        {-1, -50, -40, 0},     // on the edge: stays
        {5, -90, -80, 5},      // moving back in is free
        {1, 100, 114, 0},     {3, 100, 120, -6}, {0, -90, -80, 0},
    };
    for (const auto& c : x) {
        EXPECT_EQ(boundary.ClampDeltaX(c.delta, c.min, c.max), c.expected)
            << c.delta << " " << c.min << " " << c.max;
    }
    EXPECT_EQ(boundary.ClampDeltaY(-1, -60, -50), 10.0f);
    EXPECT_EQ(boundary.ClampDeltaY(2, 80, 91), -1.0f);
}

TEST(SceneHelpers, FaceArrowStartsHiddenAndRemembersTheLastNormal) {
    FaceArrowHolder holder;
    ArrowObject* arrow = holder.CreateArrow();
    EXPECT_FALSE(holder.IsVisible());
    EXPECT_EQ(holder.GetArrowId(), arrow->GetId());
    holder.SetVisible(true);
    EXPECT_TRUE(arrow->IsVisible());
    holder.PointAlong(QVector3D(1, 2, 3), QVector3D(1, 0, 0));
    EXPECT_EQ(holder.GetDirection(), QVector3D(1, 0, 0));
    // Mapping the origin through the matrix yields the arrow's position, which must be the first
    // argument.
    EXPECT_EQ(arrow->GetMatrix().map(QVector3D()), QVector3D(1, 2, 3));
    // Release makes the holder forget the arrow without deleting it, so the test deletes it
    // through its own pointer at the end.
    holder.Release();
    EXPECT_EQ(holder.GetArrow(), nullptr);
    EXPECT_FALSE(holder.IsVisible());
    holder.PointAlong(QVector3D(), QVector3D(0, 1, 0));  // no arrow: no crash
    delete arrow;
}
