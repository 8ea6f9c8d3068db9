// The 3D view's default view on a real context (Mesa under the virtual X
// server): for every printer model and view shape, the plate as drawn (the
// build volume and the marker frame around the plate) lies inside the view,
// as the view's own matrices project it, after a change of printer and
// after the reset button.
#include <QImage>
#include <QPointF>
#include <QTest>
#include <QVector3D>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Common/JovConfigWrapper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Draw/OrientationDrawImplementor.h"
#include "View3DTestSupport.h"

namespace {

using pelvane_gui_test::SaveScreenshot;
using pelvane_gui_test::ViewEnvironment;

// The frame is drawn 2 px wide: each of its points keeps this many pixels
// from the view's edges, so that the whole line shows.
constexpr double kEdgePx = 3.0;

/// Every point the plate's drawing has a corner at: the build volume's
/// corners and the marker frame's path.
std::vector<QVector3D> PlateCorners(double w, double d, double h) {
    std::vector<QVector3D> points;
    for (int c = 0; c < 8; ++c)
        points.emplace_back((c & 1) ? w : 0.0, (c & 2) ? d : 0.0, (c & 4) ? h : 0.0);
    for (const QPointF& p : OrientationDrawImplementor::FramePath(float(w), float(d)))
        points.emplace_back(p.x(), p.y(), OrientationDrawImplementor::kFrameZMm);
    return points;
}

/// The pixel (x right, y down, logical pixels) at which the view's last draw
/// put a world point.
QPointF PixelOf(const QVector3D& point, const ViewState& state) {
    const QVector3D ndc = (state.projection * state.modelView).map(point);
    const double width = state.viewport[2] / state.devicePixelRatio;
    const double height = state.viewport[3] / state.devicePixelRatio;
    return {(ndc.x() + 1.0) * 0.5 * width, (1.0 - ndc.y()) * 0.5 * height};
}

class View3DDefaultView : public testing::Test {
  protected:
    /// The corners of the plate that the view's last draw leaves outside its
    /// edges (less than kEdgePx inside), as "(x, y, z) at (px, py)".
    std::vector<std::string> CornersOutside(double w, double d, double h) {
        view->repaint();
        const ViewState& state = ViewState::Current();
        const double width = state.viewport[2] / state.devicePixelRatio;
        const double height = state.viewport[3] / state.devicePixelRatio;
        std::vector<std::string> outside;
        for (const QVector3D& corner : PlateCorners(w, d, h)) {
            const QPointF pixel = PixelOf(corner, state);
            if (pixel.x() >= kEdgePx && pixel.x() <= width - kEdgePx && pixel.y() >= kEdgePx &&
                pixel.y() <= height - kEdgePx)
                continue;
            outside.push_back(QString("(%1, %2, %3) at (%4, %5)")
                                  .arg(corner.x())
                                  .arg(corner.y())
                                  .arg(corner.z())
                                  .arg(pixel.x(), 0, 'f', 1)
                                  .arg(pixel.y(), 0, 'f', 1)
                                  .toStdString());
        }
        return outside;
    }

    ViewEnvironment environment;
    std::unique_ptr<View3DControl> view;
};

}  // namespace

TEST_F(View3DDefaultView, ShowsTheWholePlateOfEveryPrinterModel) {
    // The view in the main window at its smallest (1366 x 768 less the tool
    // column, the side bar and the menu bar), a wide and a tall one.
    const QSize sizes[] = {{992, 728}, {1500, 520}, {560, 820}};
    for (const QSize& size : sizes) {
        view = ViewEnvironment::ShownView(size);
        ASSERT_TRUE(view->isVisible());
        for (int type = PRINTER_ZERIN_1_0; type < int(PrinterModels().size()); ++type) {
            double volume[3];
            View3DControl::PlatformSizeOf(type, volume);
            SCOPED_TRACE(QString("%1 (%2 x %3 x %4) in %5 x %6")
                             .arg(JovConfigWrapper::PrinterNameOf(type))
                             .arg(volume[0])
                             .arg(volume[1])
                             .arg(volume[2])
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            // A change of printer makes the scene again, in the default view.
            emit view->GetPrinterControl()->signalPrinterTypeChanged(PrinterType(type));
            QTest::qWait(10);
            std::vector<std::string> outside = CornersOutside(volume[0], volume[1], volume[2]);
            EXPECT_TRUE(outside.empty()) << "after the printer change: " << outside.front();
            if (size == sizes[0]) {
                SaveScreenshot(view->grabFramebuffer(),
                               QString("View3DDefaultView-%1.png").arg(type));
            }

            // The reset button after turning and zooming.
            view->GetScene()->BeginCameraDrag();
            view->GetScene()->OrbitCamera(1.1, -0.4);
            view->Zoom(-2400);
            view->SetCameraView(0);
            outside = CornersOutside(volume[0], volume[1], volume[2]);
            EXPECT_TRUE(outside.empty()) << "after the reset button: " << outside.front();
        }
        view.reset();
    }
}
