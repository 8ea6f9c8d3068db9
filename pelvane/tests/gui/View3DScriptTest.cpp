// A scripted session in the real main window on the virtual X server: a
// generated cube is shown, picked with a click, moved by dragging it over
// the plate, turned by dragging the gumball's Z ring, scaled as the scale
// page does, and undone back to where it started. A screenshot of each step
// goes to <build dir>/test-screenshots/.
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>

#include "Controller/Model/GumballObject.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Raycasting/PickObject.h"
#include "View3DTestSupport.h"
#include "tests/MainWindowFixture.h"

namespace {

using pelvane_gui_test::SaveScreenshot;

class View3DScript : public pelvane_test::MainWindowFixture {
  protected:
    View3DScript() : MainWindowFixture(Recorded()) {}

    void SetUp() override {
        MainWindowFixture::SetUp();
        window->resize(1200, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        Paint();
    }

    /// Draws a frame, so that the casters read this frame's camera.
    void Paint() {
        view->repaint();
        QCoreApplication::processEvents();
    }
    /// The widget pixel where world appears in the last frame.
    QPoint Pixel(const QVector3D& world) const {
        const ViewState& state = ViewState::Current();
        const QVector3D w = world.project(state.modelView, state.projection,
                                          QRect(0, 0, view->width(), view->height()));
        return QPoint(qRound(w.x()), qRound(view->height() - w.y()));
    }
    void Shot(const char* name) {
        Paint();
        const QImage frame = view->grabFramebuffer();
        EXPECT_FALSE(frame.isNull());
        // Blended shapes (the height-limit rectangle) leave the frame opaque:
        // the window would show through it.
        const int translucent = ComposedDifferences(frame);
        EXPECT_EQ(translucent, 0) << name;
        SaveScreenshot(window->grab().toImage(), QString("script_%1_window.png").arg(name));
        SaveScreenshot(frame, QString("script_%1.png").arg(name));
    }
    /// Sampled pixels where the window, as composed on the screen, differs
    /// from the view's own frame: a frame left translucent by blended shapes
    /// (the height-limit rectangle) lets the window show through it.
    int ComposedDifferences(const QImage& frame) const {
        const QImage composed = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage own = frame.convertToFormat(QImage::Format_RGB32);
        const QPoint origin = view->mapTo(window.get(), QPoint(0, 0));
        // The view tool's buttons lie over the view's right edge.
        constexpr int kToolColumn = 100;
        int count = 0;
        for (int y = 0; y < own.height(); y += 4) {
            for (int x = 0; x < own.width() - kToolColumn; x += 4) {
                const QRgb a = own.pixel(x, y);
                const QRgb b = composed.pixel(origin.x() + x, origin.y() + y);
                count += std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 ||
                         std::abs(qBlue(a) - qBlue(b)) > 8;
            }
        }
        return count;
    }
    /// A left-button drag through steps moves, as a hand would.
    void Drag(QPoint from, QPoint to, int steps = 8) {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
        Paint();
    }
    void Hover(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    }
    QUndoStack* MainStack() const { return UndoManager::Instance()->MainStack(); }
};

/// The angle about z that a rotate/scale matrix turns by, in degrees.
double TurnAboutZ(const QMatrix4x4& m) {
    return qRadiansToDegrees(std::atan2(double(m(1, 0)), double(m(0, 0))));
}

TEST_F(View3DScript, ACubeIsPickedMovedTurnedScaledAndUndoneInTheMainWindow) {
    // A 20 mm cube standing on the middle of the 64 x 40 plate.
    view->AddModel(ModelMesh{QVector3D(42, 30, 20), QVector3D(22, 10, 0)}, false);
    SceneManager* scene = view->GetScene();
    ModelObject* cube = scene->GetModelObjects(true).value(0);
    ASSERT_NE(cube, nullptr);
    const QMatrix4x4 start = cube->GetMatrix();
    Shot("1_cube");

    // Pick: a click on the cube's near side, clear of the gumball's sphere.
    const QPoint onCube = Pixel({40, 30, 2});
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onCube);
    Paint();
    ASSERT_TRUE(cube->IsSelected());
    GumballObject* gumball = scene->Gumball();
    ASSERT_TRUE(gumball->IsVisible());
    EXPECT_EQ(MainStack()->count(), 0) << "a click records nothing";
    Shot("2_picked");

    // Move: drag the cube 10 mm along x over the plate.
    const QVector3D grabbed = PickPlatformPoint(onCube.x(), onCube.y());
    const QPoint target = Pixel(grabbed + QVector3D(10, 0, 0));
    const QVector3D before = cube->GetBoundingBox().GetMin();
    Drag(onCube, target);
    const QVector3D moved = cube->GetBoundingBox().GetMin() - before;
    EXPECT_NEAR(moved.x(), 10.0f, 0.5f);
    EXPECT_NEAR(moved.y(), 0.0f, 0.5f);
    EXPECT_EQ(moved.z(), 0.0f);
    ASSERT_EQ(MainStack()->count(), 1);
    EXPECT_EQ(MainStack()->command(0)->text(), "Move");
    Shot("3_moved");

    // Turn: hover the Z ring on the side facing the camera, then drag it
    // 30 degrees along the ring.
    const QVector3D centre = gumball->GetPosition();
    const double radius = gumball->GetRadius();
    const auto onRing = [&](double degrees) {
        const double a = qDegreesToRadians(degrees);
        return centre + QVector3D(float(radius * std::cos(a)), float(radius * std::sin(a)), 0.0f);
    };
    Hover(Pixel(onRing(135)));
    EXPECT_EQ(gumball->GetHighlight(), QVector3D(0, 0, 1));
    Shot("4_ring_highlighted");
    Drag(Pixel(onRing(135)), Pixel(onRing(165)));
    const double turned = TurnAboutZ(cube->GetRotateScaleMatrix());
    EXPECT_NEAR(std::abs(turned), 30.0, 2.0);
    EXPECT_NEAR(turned, std::round(turned), 1e-3) << "whole degrees";
    EXPECT_TRUE(cube->IsSelected());
    ASSERT_EQ(MainStack()->count(), 2);
    EXPECT_EQ(MainStack()->command(1)->text(), "Rotate");
    Shot("5_turned");

    // Scale: the scale page's three phases, to 1.5 times the imported size.
    view->Scale(1, 1, 1, PRESS);
    view->Scale(1.5, 1.5, 1.5, MOVING);
    view->Scale(1.5, 1.5, 1.5, RELEASE);
    EXPECT_NEAR(cube->GetBoundingBox().SizeZ(), 30.0, 1e-3);
    EXPECT_NEAR(cube->GetBoundingBox().GetMin().z(), 0.0, 1e-3) << "stays on the plate";
    ASSERT_EQ(MainStack()->count(), 3);
    EXPECT_EQ(MainStack()->command(2)->text(), "Scale");
    Shot("6_scaled");

    // Undo all three: the cube is back where it started.
    for (int i = 0; i < 3; ++i) view->Undo();
    const QMatrix4x4 end = cube->GetMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(end.constData()[i], start.constData()[i], 1e-4) << "element " << i;
    Shot("7_undone");
}

}  // namespace
