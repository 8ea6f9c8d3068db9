// The mouse tools on a real scene under a camera state built on the CPU:
// selecting by a press, dragging on the platform, the one "Move" record of
// a release, and a press on empty space.
#include <QRect>

#include "SceneEditFixture.h"

#include "Engine/Camera/ViewState.h"
#include "Engine/Raycasting/PickObject.h"

using sceneedit::SceneEditFixture;

namespace {
struct SceneMouseTools : SceneEditFixture {
    ViewState view;
    void SetUp() override {
        SceneEditFixture::SetUp();
        QMatrix4x4 modelView;
        modelView.lookAt({32, 20, 200}, {32, 20, 0}, {0, 1, 0});
        QMatrix4x4 projection;
        projection.perspective(30.0f, 800.0f / 600.0f, 1.0f, 5000.0f);
        view = ViewState::Make(modelView, projection, QSize(800, 600), 1.0);
        ViewState::SetCurrent(view);
    }
    void TearDown() override {
        ViewState::SetCurrent(ViewState());
        SceneEditFixture::TearDown();
    }
    // The widget pixel (y downwards) where world appears.
    QPoint At(const QVector3D& world) const {
        const QRect rect(0, 0, 800, 600);
        const QVector3D w = world.project(view.modelView, view.projection, rect);
        return QPoint(qRound(w.x()), qRound(600 - w.y()));
    }
};
}  // namespace

TEST_F(SceneMouseTools, APressSelectsAloneAndADragMovesOnThePlatformWithOneRecord) {
    ModelObject* a = AddCube(10, {5, 5, 0});
    ModelObject* b = AddCube(10, {40, 20, 0});
    Select({b});
    const QPoint press = At({10, 10, 10});
    scene->MousePress(press.x(), press.y());
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(scene->PickedId(), a->GetId());

    const QVector3D grabbed = PickPlatformPoint(press.x(), press.y());
    const QPoint target = At(grabbed + QVector3D(12, 4, 0));
    const QVector3D dropped = PickPlatformPoint(target.x(), target.y());
    const QVector3D start = Min(a);
    scene->MouseDrag(target.x(), target.y());
    const QVector3D moved = Min(a) - start;
    EXPECT_NEAR(moved.x(), dropped.x() - grabbed.x(), 1e-3);
    EXPECT_NEAR(moved.y(), dropped.y() - grabbed.y(), 1e-3);
    EXPECT_EQ(moved.z(), 0.0f);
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
    scene->ClearSelection();
    const QPoint on = At({10, 10, 10});
    scene->MousePress(on.x(), on.y());
    scene->MouseRelease(on.x(), on.y());
    EXPECT_TRUE(a->IsSelected());
    EXPECT_EQ(undo->MainStack()->count(), 0);

    const QPoint off = At({50, 35, 0});
    scene->MousePress(off.x(), off.y());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(scene->PickedId().isEmpty());
    scene->MouseDrag(off.x() + 30, off.y());
    scene->MouseRelease(off.x() + 30, off.y());
    EXPECT_EQ(undo->MainStack()->count(), 0);
}

TEST_F(SceneMouseTools, TheFaceArrowFollowsTheSelectedModelsSurface) {
    AddCube(10, {5, 5, 0});
    const QPoint top = At({10, 10, 10});
    EXPECT_FALSE(scene->MouseHover(top.x(), top.y())) << "arrow hidden";
    scene->SetArrowMode(true);
    ASSERT_TRUE(scene->MouseHover(top.x(), top.y()));
    EXPECT_NEAR(scene->ArrowDirection().z(), 1.0f, 1e-4);
    const QPoint empty = At({50, 35, 0});
    EXPECT_FALSE(scene->MouseHover(empty.x(), empty.y()));
}
