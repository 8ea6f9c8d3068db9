// The mouse tools on a real scene under a camera state built on the CPU:
// selecting by a press, dragging on the platform, the one "Move" record of
// a release, and a press on empty space.
#include <QRect>
#include <QtMath>

#include <cmath>

#include "SceneEditFixture.h"

#include "Controller/Scene/SceneHelpers.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Raycasting/PickObject.h"

using sceneedit::SceneEditFixture;

namespace {
// The scene fixture plus a camera. Tests aim with view through At, while picking uses the current
// ViewState, so a test that changes the camera has to set both.
struct SceneMouseTools : SceneEditFixture {
    ViewState view;
    void SetUp() override {
        SceneEditFixture::SetUp();
        QMatrix4x4 modelView;
        // The eye is 200 mm above the middle of the plate and looks straight down, with y upwards
        // on the screen. At 30 degrees the view covers 2 x 200 x tan(15) = 107 mm of the plate's
        // plane in height and 143 mm in width, so the whole plate is visible at about 5.6 pixels
        // to the millimetre.
        modelView.lookAt({32, 20, 200}, {32, 20, 0}, {0, 1, 0});
        QMatrix4x4 projection;
        projection.perspective(30.0f, 800.0f / 600.0f, 1.0f, 5000.0f);
        view = ViewState::Make(modelView, projection, QSize(800, 600), 1.0);
        ViewState::SetCurrent(view);
    }
    void TearDown() override {
        // The current state is shared by the whole program, so it is put back to an empty one
        // before the scene is taken down.
        ViewState::SetCurrent(ViewState());
        SceneEditFixture::TearDown();
    }
    // The widget pixel (y downwards) where world appears.
    QPoint At(const QVector3D& world) const {
        const QRect rect(0, 0, 800, 600);
        const QVector3D w = world.project(view.modelView, view.projection, rect);
        // project counts y from the bottom, hence 600 - y. Rounding to a whole pixel shifts the
        // point by up to half a pixel, about 0.09 mm on the plate seen from above, so tests pick
        // the point again where they need it exactly.
        return QPoint(qRound(w.x()), qRound(600 - w.y()));
    }
};
}  // namespace

TEST_F(SceneMouseTools, APressSelectsAloneAndADragMovesOnThePlatformWithOneRecord) {
    ModelObject* a = AddCube(10, {5, 5, 0});
    ModelObject* b = AddCube(10, {40, 20, 0});
    // Selects b alone, so that the press on a has to replace a selection and not just add to an
    // empty one.
    Select({b});
    const QPoint press = At({10, 10, 10});
    scene->MousePress(press.x(), press.y());
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(scene->PickedId(), a->GetId());

    // This is where the ray through the pressed pixel meets the plate, not the point on top of the
    // cube. A drag is measured between such plate points.
    const QVector3D grabbed = PickPlatformPoint(press.x(), press.y());
    const QPoint target = At(grabbed + QVector3D(12, 4, 0));
    // Picked again from the rounded pixel, because the true distance dragged differs slightly from
    // (12, 4).
    const QVector3D dropped = PickPlatformPoint(target.x(), target.y());
    const QVector3D start = Min(a);
    scene->MouseDrag(target.x(), target.y());
    const QVector3D moved = Min(a) - start;
    EXPECT_NEAR(moved.x(), dropped.x() - grabbed.x(), 1e-3);
    EXPECT_NEAR(moved.y(), dropped.y() - grabbed.y(), 1e-3);
    // Exactly zero: a drag on the platform must not change the height at all.
    EXPECT_EQ(moved.z(), 0.0f);
    // Dragging changes the model directly, and the record is made when the button is released, so
    // a drag of many steps is undone in one.
    EXPECT_EQ(undo->MainStack()->count(), 0);

    scene->MouseRelease(target.x(), target.y());
    EXPECT_TRUE(scene->PickedId().isEmpty());
    ASSERT_EQ(undo->MainStack()->count(), 1);
    EXPECT_EQ(undo->MainStack()->command(0)->text(), "Move");
    undo->Undo(false);
    EXPECT_EQ(Min(a), start);
}

TEST_F(SceneMouseTools, AClickWithoutMovingRecordsNothingAndEmptySpaceDeselects) {
    ModelObject* a = AddCube(10, {5, 5, 0});
    // Without a selection there is no gumball over the cube that could take the press.
    scene->ClearSelection();
    const QPoint on = At({10, 10, 10});
    scene->MousePress(on.x(), on.y());
    scene->MouseRelease(on.x(), on.y());
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(undo->MainStack()->count(), 0);

    // Clear of the cube, which covers 5 to 15 in x and y.
    const QPoint off = At({50, 35, 0});
    scene->MousePress(off.x(), off.y());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(scene->PickedId().isEmpty());
    // Nothing was picked, so the drag has no model to move and the release has nothing to record.
    scene->MouseDrag(off.x() + 30, off.y());
    scene->MouseRelease(off.x() + 30, off.y());
    EXPECT_EQ(undo->MainStack()->count(), 0);
}

TEST_F(SceneMouseTools, ADragWhereTheRayMissesThePlateLeavesTheModelWhereItIs) {
    // Seen from the side: the top of the view lies above the horizon.
    QMatrix4x4 modelView;
    // The eye is 4 mm above the plate and looks level along y, so the horizon is the middle row,
    // 300. A ray through a higher row climbs away and never meets the plate.
    modelView.lookAt({32, -150, 4}, {32, 20, 4}, {0, 0, 1});
    view = ViewState::Make(modelView, view.projection, QSize(800, 600), 1.0);
    ViewState::SetCurrent(view);
    ModelObject* cube = AddCube(10, {27, 15, 0});
    const QMatrix4x4 start = cube->GetMatrix();
    QVector3D unused;
    ASSERT_FALSE(PickPlatformPoint(400, 5, &unused)) << "the top row misses the plate";

    // Above eye height on the cube's face: that ray misses the plate too.
    const QPoint onCube = At({32, 15, 8});
    ASSERT_FALSE(PickPlatformPoint(onCube.x(), onCube.y(), &unused));
    scene->ClearSelection();  // no gumball over the cube
    scene->MousePress(onCube.x(), onCube.y());
    ASSERT_EQ(scene->PickedId(), cube->GetId());
    scene->MouseDrag(400, 5);
    EXPECT_EQ(cube->GetMatrix(), start) << "no jump towards the origin";
    scene->MouseRelease(400, 5);
    // The model was picked but never moved, so the release leaves no record.
    EXPECT_EQ(undo->MainStack()->count(), 0);

    // The grip is taken where the drag first meets the plate, and the model
    // follows from there.
    scene->ClearSelection();
    scene->MousePress(onCube.x(), onCube.y());
    ASSERT_EQ(scene->PickedId(), cube->GetId());
    scene->MouseDrag(400, 5);
    // Two points on the plate 10 mm apart in x at the same depth. They fall on the same row, about
    // 30 pixels below the horizon, so the drag between them runs purely along x.
    const QPoint a = At({32, 0, 0}), b = At({42, 0, 0});
    scene->MouseDrag(a.x(), a.y());
    EXPECT_EQ(cube->GetMatrix(), start) << "the first point on the plate is the grip";
    scene->MouseDrag(b.x(), b.y());
    // The cube started at x = 27. The wide tolerance takes in the rounding to whole pixels, which
    // at this flat angle also shifts the depth of the picked point.
    EXPECT_NEAR(Min(cube).x() - 27.0f, 10.0f, 0.5f);
    scene->MouseRelease(400, 5);
    EXPECT_EQ(undo->MainStack()->count(), 1) << "released off the plate, still one record";
}

TEST_F(SceneMouseTools, TheFaceArrowFollowsTheSelectedModelsSurface) {
    AddCube(10, {5, 5, 0});
    const QPoint top = At({10, 10, 10});
    // Straight down the middle the ray meets the gumball's top, on its X ring.
    EXPECT_TRUE(scene->MouseHover(top.x(), top.y())) << "X ring highlighted";
    // The result says whether the hover changed something to draw, so a second hover on the same
    // pixel returns false.
    EXPECT_FALSE(scene->MouseHover(top.x(), top.y())) << "unchanged, arrow hidden";
    // The arrow tool hides the gumball, so the same pixel now reaches the cube's top face, whose
    // normal points along +z.
    scene->SetArrowMode(true);
    ASSERT_TRUE(scene->MouseHover(top.x(), top.y()));
    EXPECT_NEAR(scene->ArrowDirection().z(), 1.0f, 1e-4);
    const QPoint empty = At({50, 35, 0});
    EXPECT_FALSE(scene->MouseHover(empty.x(), empty.y()));
}

namespace {
/// The point of the gumball's Z ring at angle degrees from +x.
QVector3D OnZRing(const QVector3D& centre, double radius, double degrees) {
    // Angles run from +x towards +y at the height of the centre, so 45 degrees is equally far
    // along both axes.
    const double a = qDegreesToRadians(degrees);
    return centre + QVector3D(float(radius * std::cos(a)), float(radius * std::sin(a)), 0.0f);
}
}  // namespace

TEST_F(SceneMouseTools, ADragOnARingTurnsTheSelectionByWholeDegreesAsOneRotateRecord) {
    ModelObject* cube = AddCube(10, {5, 5, 0});
    const QMatrix4x4 start = cube->GetMatrix();
    GumballObject* gumball = scene->Gumball();
    ASSERT_TRUE(gumball->IsVisible());
    const QVector3D centre = gumball->GetPosition();
    ASSERT_EQ(centre, QVector3D(10, 10, 5));

    // The other two rings cross the Z ring at 0 and 90 degrees and appear edge-on from above, so
    // 45 degrees is the spot farthest from both.
    const QPoint press = At(OnZRing(centre, gumball->GetRadius(), 45));
    scene->MousePress(press.x(), press.y());
    EXPECT_EQ(scene->PickedId(), gumball->GetId());
    EXPECT_EQ(gumball->GetHighlight(), QVector3D(0, 0, 1));
    EXPECT_TRUE(cube->IsSelected()) << "a ring press keeps the selection";

    // 75 - 45 = 30 degrees of dragging, before rounding to pixels and to whole degrees.
    const QPoint turned = At(OnZRing(centre, gumball->GetRadius(), 75));
    scene->MouseDrag(turned.x(), turned.y());
    const QMatrix4x4 once = cube->GetRotateScaleMatrix();
    // Whole degrees about z only, near the 30 degrees dragged through.
    const double degrees = qRadiansToDegrees(std::atan2(once(1, 0), once(0, 0)));
    EXPECT_NEAR(std::abs(degrees), 30.0, 1.5);
    EXPECT_NEAR(degrees, std::round(degrees), 1e-3);
    EXPECT_NEAR(once(2, 2), 1.0f, 1e-6);
    EXPECT_EQ(gumball->GetPosition(), centre) << "held still during the drag";
    // The same pixel again turns no further.
    scene->MouseDrag(turned.x(), turned.y());
    // The turn is measured from the last position handled, so a repeated event adds nothing.
    EXPECT_TRUE(qFuzzyCompare(cube->GetRotateScaleMatrix(), once));
    EXPECT_EQ(undo->MainStack()->count(), 0);

    scene->MouseRelease(turned.x(), turned.y());
    EXPECT_TRUE(scene->PickedId().isEmpty());
    ASSERT_EQ(undo->MainStack()->count(), 1);
    EXPECT_EQ(undo->MainStack()->command(0)->text(), "Rotate");
    // The states kept for undoing the drag must be gone once it has ended, or the next drag would
    // start with old ones.
    EXPECT_TRUE(scene->SavedStates().isEmpty());
    undo->Undo(false);
    // Compared with a tolerance, as the matrix has been through float rotations.
    EXPECT_TRUE(qFuzzyCompare(cube->GetMatrix(), start));
}

TEST_F(SceneMouseTools, AClickOnARingRecordsNothingAndKeepsWhatCanBeRedone) {
    ModelObject* cube = AddCube(10, {5, 5, 0});
    // A complete move that is then undone, to leave a step that can be redone.
    scene->Move(0, 0, 0, PRESS);
    scene->Move(5, 0, 0, MOVING);
    scene->Move(0, 0, 0, RELEASE);
    undo->Undo(false);
    ASSERT_TRUE(undo->CanRedo(false));
    const QMatrix4x4 start = cube->GetMatrix();

    GumballObject* gumball = scene->Gumball();
    const QPoint ring = At(OnZRing(gumball->GetPosition(), gumball->GetRadius(), 45));
    scene->MousePress(ring.x(), ring.y());
    ASSERT_EQ(scene->PickedId(), gumball->GetId());
    // A drag event on the pressed pixel itself, which amounts to a turn of 0 degrees.
    scene->MouseDrag(ring.x(), ring.y());
    scene->MouseRelease(ring.x(), ring.y());
    // Pushing a record would throw away the undone move and leave the count at 1 as well, so this
    // check is the one that tells the two cases apart.
    EXPECT_TRUE(undo->CanRedo(false)) << "the move can still be redone";
    EXPECT_EQ(undo->MainStack()->count(), 1);
    EXPECT_TRUE(scene->SavedStates().isEmpty());
    EXPECT_EQ(cube->GetMatrix(), start);
}

TEST_F(SceneMouseTools, LeavingTheArrowToolShowsTheGumballOnlyOverASelection) {
    AddCube(10, {5, 5, 0});
    scene->SetArrowMode(true);
    // Hidden although the cube is still selected: the arrow tool outranks the selection.
    EXPECT_FALSE(scene->Gumball()->IsVisible());
    scene->SetArrowMode(false);
    EXPECT_TRUE(scene->Gumball()->IsVisible());
    scene->ClearSelection();
    scene->SetArrowMode(true);
    scene->SetArrowMode(false);
    EXPECT_FALSE(scene->Gumball()->IsVisible()) << "nothing selected";
}

TEST_F(SceneMouseTools, HoverHighlightsARingOnceAndControlPressesPickModels) {
    ModelObject* cube = AddCube(10, {5, 5, 0});
    GumballObject* gumball = scene->Gumball();
    const QPoint ring = At(OnZRing(gumball->GetPosition(), gumball->GetRadius(), 45));
    EXPECT_TRUE(scene->MouseHover(ring.x(), ring.y()));
    EXPECT_EQ(gumball->GetHighlight(), QVector3D(0, 0, 1));
    EXPECT_FALSE(scene->MouseHover(ring.x(), ring.y())) << "no change, no repaint";
    const QPoint away = At({50, 35, 0});
    // Leaving the ring clears its highlight, which is a change to draw, so this returns true.
    EXPECT_TRUE(scene->MouseHover(away.x(), away.y()));
    EXPECT_EQ(gumball->GetHighlight(), QVector3D());

    // With Control held a press on the ring is a press on empty space.
    SetKeyPressed(Qt::Key_Control);
    scene->MousePress(ring.x(), ring.y());
    SetKeyReleased(Qt::Key_Control);
    EXPECT_TRUE(scene->PickedId().isEmpty());
    EXPECT_FALSE(cube->IsSelected());
    EXPECT_FALSE(gumball->IsVisible());
    // A hidden gumball is never hit.
    EXPECT_FALSE(scene->MouseHover(ring.x(), ring.y()));
}
