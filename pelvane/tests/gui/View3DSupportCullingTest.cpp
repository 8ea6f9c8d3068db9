// The supports a frame leaves out (hidden by the models, or outside the
// view) on a real context (Mesa under the virtual X server), single- and
// multisampled as the main window draws: a slab standing on a grid of cone
// supports, one of them selected and one hidden by the user. Frames that
// leave supports out are the frames that draw them all, pixel for pixel,
// and a pick still finds a support that the frame left out.
#include <QCoreApplication>
#include <QImage>
#include <QObject>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "Controller/Model/SupportObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Controller/Support/SupportStructures.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Camera/CameraHolder.h"
#include "Engine/Draw/DrawPacer.h"
#include "Engine/Model/BoundingBox.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"
#include "Engine/Raycasting/PickResult.h"
#include "Engine/Raycasting/RaycastingSupport.h"
#include "View3DTestSupport.h"
#include "tests/ViewPoint.h"

namespace {

using pelvane_gui_test::SaveScreenshot;
using pelvane_gui_test::ViewEnvironment;

// A slab of 14.4 x 18 x 4 mm whose underside is 10 mm over the plate, on
// 12 x 20 cones.
constexpr int kColumns = 12;
constexpr int kRows = 20;
constexpr float kPitchX = 1.2f;
constexpr float kPitchY = 0.9f;
const QVector3D kLower(20, 14, 10);
const QVector3D kUpper(20 + kColumns * kPitchX, 14 + kRows * kPitchY, 14);

QVector3D ContactPoint(int column, int row) {
    return QVector3D(kLower.x() + kPitchX * (0.5f + float(column)),
                     kLower.y() + kPitchY * (0.5f + float(row)), kLower.z());
}

int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

/// The parameter: the view's samples per pixel (0: not multisampled).
class View3DSupportCulling : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
        ClearStacks();
        view = std::make_unique<View3DControl>();
        if (GetParam() > 0) {
            QSurfaceFormat format = view->format();
            format.setSamples(GetParam());
            view->setFormat(format);
        }
        view->resize(480, 360);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        scene = view->GetScene();
        view->AddModel(ModelMesh{kUpper, kLower}, true);
        ASSERT_EQ(scene->GetSelectedIds().size(), 1);
        modelId = scene->GetSelectedIds().first();
        view->makeCurrent();
        SupportConeStructure cones;
        cones.SetModelId(modelId);
        QObject::connect(&cones, &SupportStrucutreBase::signalAddObject, scene,
                         &SceneManager::OnAddObject);
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column)
                cones.AddAtPoint(ContactPoint(column, row), QVector3D(0, 0, -1), 0.5, false);
        }
        view->doneCurrent();
        const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
        ASSERT_NE(data, nullptr);
        supports = data->GetSupportObjects(CONE);
        ASSERT_EQ(supports.size(), kColumns * kRows);
        // The front row's middle cone selected, the one beside it hidden.
        supports[kColumns / 2]->SetSelected(true);
        SupportObject* hidden = supports[kColumns / 2 + 1];
        hidden->SetHidden(true);
        hidden->SetVisible(false);
    }
    void TearDown() override {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearStacks();
    }
    static void ClearStacks() {
        UndoManager::Instance()->Clear(true);
        UndoManager::Instance()->Clear(false);
    }
    QImage Frame() { return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
    /// The camera view fitted to the slab and the cones under it.
    void Look(int cameraView, double orbit = 0.0) {
        view->SetCameraView(cameraView);
        if (orbit != 0.0) {
            scene->BeginCameraDrag();
            scene->OrbitCamera(0.0, orbit);
        }
        scene->GetCameraHolder()->FitToBox(
            BoundingBox(kUpper + QVector3D(1, 1, 1), QVector3D(kLower.x() - 1, kLower.y() - 1, 0)));
    }
    /// A frame that draws every support.
    QImage FrameOfAll() {
        scene->SetSupportCullingMinCorners(std::numeric_limits<std::int64_t>::max());
        return Frame();
    }
    /// A frame that leaves out what it can, however few the supports.
    QImage FrameCulled() {
        scene->SetSupportCullingMinCorners(0);
        return Frame();
    }

    ViewEnvironment environment;
    std::unique_ptr<View3DControl> view;
    SceneManager* scene = nullptr;
    QString modelId;
    QList<SupportObject*> supports;
};

TEST_P(View3DSupportCulling, FramesLeavingSupportsOutAreTheFramesDrawingThemAll) {
    struct Case {
        const char* name;
        int cameraView;
        double orbit;
        bool someCulled;
    };
    // From the top the slab hides the grid but its edge; from higher than the
    // default some of the rows behind the front.
    const Case cases[] = {{"default", 0, 0.0, false},
                          {"front", 1, 0.0, false},
                          {"top", 5, 0.0, true},
                          {"default, from higher", 0, 0.4, true},
                          {"bottom", 6, 0.0, false}};
    for (const Case& c : cases) {
        Look(c.cameraView, c.orbit);
        const QImage all = FrameOfAll();
        EXPECT_EQ(scene->CulledSupports(), 0) << c.name;
        const QImage culled = FrameCulled();
        const int left = scene->CulledSupports();
        if (c.someCulled) {
            EXPECT_GT(left, 0) << c.name;
        }
        EXPECT_LT(left, supports.size()) << c.name;
        EXPECT_EQ(DifferentPixels(all, culled), 0)
            << c.name << ", " << left << " supports left out";
        const QString name = QString::fromLatin1(c.name).replace(", ", "_").replace(' ', '_');
        SaveScreenshot(
            culled, QStringLiteral("view3d_support_culling_%1_%2.png").arg(name).arg(GetParam()));
    }
}

TEST_P(View3DSupportCulling, APickFindsASupportTheFrameLeftOut) {
    Look(5);
    FrameCulled();
    ASSERT_GT(scene->CulledSupports(), 0);
    // From the top, the middle of the grid lies under the middle of the slab.
    const int index = (kRows / 2) * kColumns + kColumns / 2;
    const QPointF at = pelvane_test::ViewPoint(ContactPoint(kColumns / 2, kRows / 2));
    RaycastingSupport caster(CONE, modelId);
    PickResult hit;
    ASSERT_TRUE(caster.Intersect(float(at.x()), float(at.y()), &hit));
    EXPECT_EQ(hit.ids, QList<QString>{supports[index]->GetId()});
}

// The pacing of the frame: a chunk closes at every kChunkCorners corners on
// the view's context, and nothing happens without a context.
TEST_P(View3DSupportCulling, ThePacerClosesAChunkEveryChunkOfCorners) {
    view->makeCurrent();
    {
        DrawPacer pacer(QOpenGLContext::currentContext());
        pacer.Drew(DrawPacer::kChunkCorners - 1);
        EXPECT_EQ(pacer.Chunks(), 0);
        pacer.Drew(1);
        pacer.Drew(2 * DrawPacer::kChunkCorners);
        pacer.Drew(DrawPacer::kChunkCorners);
        EXPECT_EQ(pacer.Chunks(), 3);
    }
    view->doneCurrent();
    DrawPacer none(nullptr);
    none.Drew(10 * DrawPacer::kChunkCorners);
    EXPECT_EQ(none.Chunks(), 0);
}

INSTANTIATE_TEST_SUITE_P(View3DSamples, View3DSupportCulling, testing::Values(0, 4));

}  // namespace
