// Support editing drawn on a real context (Mesa under the virtual X server):
// a box floating over the plate with automatic supports from the support
// library, and the view in each editing mode with what the mode placed
// through the view's mouse path. The checks compare regions of frames; the
// frames are saved for a reviewer.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRect>
#include <QSignalSpy>
#include <QTest>
#include <QVector4D>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "Controller/Model/SceneObjectList.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportContactArea.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportModeBase.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Camera/CameraHolder.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Model/BoundingBox.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"
#include "View3DTestSupport.h"
#include "testing/TimeScale.h"
#include "tests/ViewPoint.h"

namespace {

using pelvane_gui_test::SaveScreenshot;
using pelvane_gui_test::ViewEnvironment;

// A box of 12 x 12 x 8 mm whose underside is 8 mm over the plate.
const QVector3D kLower(26, 14, 8);
const QVector3D kUpper(38, 26, 16);
const QVector3D kCentre(32, 20, 8);

using PixelTest = std::function<bool(QRgb)>;

bool ConeColoured(QRgb p) {
    return qRed(p) > qGreen(p) + 40 && qGreen(p) > qBlue(p) + 10;
}
bool TreeColoured(QRgb p) {
    return qGreen(p) > qRed(p) + 30 && qGreen(p) > qBlue(p) + 30;
}
bool SelectedYellow(QRgb p) {
    return qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) + 90 < qGreen(p);
}

class SupportEditingDraw : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
        ClearStacks();
        SupportEntrySnapshot().clear();
        view = ViewEnvironment::ShownView(QSize(480, 360));
        scene = view->GetScene();
        control = scene->GetSupportControl();
        FailOnExportErrors();
        // Leaving the user mode with changed points reverts them, generating nothing.
        QObject::connect(control, &SupportControl::signalAskUserChangeSupport, control,
                         [](bool& answer) { answer = false; });
        view->AddModel(ModelMesh{kUpper, kLower}, true);
        ASSERT_EQ(scene->GetSelectedIds().size(), 1);
        modelId = scene->GetSelectedIds().first();
    }
    void TearDown() override {
        if (scene) scene->ChangeSupportMode(NOTSUPPORT);
        ClearStacks();
        SupportEntrySnapshot().clear();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void ClearStacks() {
        UndoManager::Instance()->Clear(true);
        UndoManager::Instance()->Clear(false);
    }

    /// A failed export would leave the automatic generation waiting.
    void FailOnExportErrors() {
        QObject::connect(view.get(), &View3DControl::signalExportFailed, control, [this](int code) {
            ADD_FAILURE() << "the model export failed: " << code;
            control->SetExportDone();
        });
    }

    SupportData* Data() const { return ObjectIdList::Find(SupportDataRegistry(), modelId); }
    template <typename Object>
    static QList<Object*> VisibleOf(const QList<Object*>& objects) {
        QList<Object*> visible;
        for (Object* object : objects) {
            if (object->IsVisible() && !object->IsEditing()) visible << object;
        }
        return visible;
    }
    QList<SupportObject*> Supports(SupportMode kind) const {
        return VisibleOf(Data()->GetSupportObjects(kind));
    }

    QImage Frame() { return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }
    /// From below, fitted to the model: the view the support modes pick in.
    void LookFromBelow() { Look(6); }
    /// From the front, fitted to the model and what stands under it.
    QImage FrontFrame() {
        Look(1);
        return Frame();
    }
    /// The camera view fitted to one fixed box around the model and the gap
    /// under it, so that frames of one view compare pixel by pixel.
    void Look(int cameraView) {
        view->SetCameraView(cameraView);
        scene->GetCameraHolder()->FitToBox(
            BoundingBox(kUpper + QVector3D(2, 2, 1), QVector3D(kLower.x() - 2, kLower.y() - 2, 0)));
        Frame();
    }
    static QPointF Screen(const QVector3D& world) { return pelvane_test::ViewPoint(world); }
    /// The view's rectangle around the world box.
    static QRect ScreenRect(const QVector3D& lo, const QVector3D& hi) {
        QRectF rect;
        for (int corner = 0; corner < 8; ++corner) {
            const QVector3D p(corner & 1 ? hi.x() : lo.x(), corner & 2 ? hi.y() : lo.y(),
                              corner & 4 ? hi.z() : lo.z());
            const QPointF s = Screen(p);
            rect = rect.isNull() ? QRectF(s, QSizeF(1, 1)) : rect.united(QRectF(s, QSizeF(1, 1)));
        }
        return rect.toAlignedRect();
    }
    /// The gap between the plate and the model's underside, seen from the front.
    static QRect Gap() {
        return ScreenRect(QVector3D(kLower.x(), kLower.y(), 0.3f),
                          QVector3D(kUpper.x(), kUpper.y(), kLower.z() - 0.3f));
    }
    static int Count(const QImage& image, QRect region, const PixelTest& test) {
        region &= image.rect();
        int n = 0;
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) n += test(image.pixel(x, y));
        }
        return n;
    }
    static int Differing(const QImage& a, const QImage& b, QRect region) {
        region &= a.rect();
        int n = 0;
        for (int y = region.top(); y <= region.bottom(); ++y) {
            for (int x = region.left(); x <= region.right(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                         std::abs(qBlue(p) - qBlue(q)) >
                     40;
            }
        }
        return n;
    }

    void SendMouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
        QMouseEvent event(type, at, view->mapToGlobal(at.toPoint()), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    /// The pointer moves over the world point and clicks there.
    void ClickAt(const QVector3D& world) {
        const QPointF at = Screen(world);
        SendMouse(QEvent::MouseMove, at, Qt::NoButton);
        SendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        SendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }

    /// The automatic mode with supports generated for the model.
    void GenerateAutomatic() {
        scene->ChangeSupportMode(AUTO);
        ASSERT_EQ(control->GetMode(), AUTO);
        QSignalSpy finished(scene, &SceneManager::signalGenerateFinished);
        ASSERT_TRUE(scene->GenerateSupports(AUTO));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !finished.isEmpty(); }, jov::testing::ScaledMs(60000)));
        ASSERT_TRUE(finished.first().at(1).toBool());
        ASSERT_FALSE(Supports(AUTO).isEmpty());
    }

    ViewEnvironment environment;
    std::unique_ptr<View3DControl> view;
    SceneManager* scene = nullptr;
    SupportControl* control = nullptr;
    QString modelId;
};

// The automatic supports fill the gap under the model, in the automatic mode
// and after it, and change nothing away from it; every one of them is in the
// scene's drawn objects.
TEST_F(SupportEditingDraw, GeneratedSupportsStandUnderTheModel) {
    view->SetModelSelected(0, false);
    Look(0);
    const QImage bare = Frame();
    SaveScreenshot(bare, "support-model-only.png");
    view->SetModelSelected(0, true);
    GenerateAutomatic();
    Look(0);
    const QImage automatic = Frame();
    SaveScreenshot(automatic, "support-mode-auto.png");
    scene->ChangeSupportMode(NOTSUPPORT);
    view->SetModelSelected(0, false);
    Look(0);
    const QImage generated = Frame();
    SaveScreenshot(generated, "support-generated.png");

    const QList<SupportObject*> supports = Supports(AUTO);
    ASSERT_FALSE(supports.isEmpty());
    for (const SupportObject* support : supports)
        EXPECT_TRUE(scene->Objects().ContainsId(support->GetId()));
    const QRect gap = Gap();
    const int area = gap.width() * gap.height();
    ASSERT_GT(area, 400);
    EXPECT_GT(Differing(bare, automatic, gap), area / 20);
    EXPECT_GT(Differing(bare, generated, gap), area / 20);
    // Nothing changes away from the space under the model.
    const QRect under = ScreenRect(QVector3D(kLower.x() - 3, kLower.y() - 3, 0),
                                   QVector3D(kUpper.x() + 3, kUpper.y() + 3, kLower.z()));
    EXPECT_EQ(Differing(bare, generated, bare.rect()), Differing(bare, generated, under));
}

// Points placed with the mouse on the underside show as symbols there.
TEST_F(SupportEditingDraw, UserModeShowsThePlacedPoints) {
    scene->ChangeSupportMode(USER);
    ASSERT_EQ(control->GetMode(), USER);
    LookFromBelow();
    const QImage before = Frame();
    const QList<QVector3D> points = {kCentre + QVector3D(-3, -3, 0), kCentre + QVector3D(3, 0, 0),
                                     kCentre + QVector3D(-1, 4, 0)};
    for (const QVector3D& point : points) ClickAt(point);
    const QImage after = Frame();
    SaveScreenshot(after, "support-mode-user.png");

    const QList<SymbolObject*> symbols = VisibleOf(Data()->GetSymbolObjects(USER));
    ASSERT_EQ(symbols.size(), points.size());
    for (const SymbolObject* symbol : symbols)
        EXPECT_TRUE(scene->Objects().ContainsId(symbol->GetId()));
    // Light symbols on the underside, at each point.
    const auto light = [](QRgb p) { return qRed(p) > 225 && qGreen(p) > 225 && qBlue(p) > 225; };
    const QRect underside = ScreenRect(kLower, QVector3D(kUpper.x(), kUpper.y(), kLower.z()));
    EXPECT_EQ(Count(before, underside, light), 0);
    for (const QVector3D& point : points) {
        const QPoint at = Screen(point).toPoint();
        EXPECT_GT(Count(after, QRect(at - QPoint(4, 4), QSize(9, 9)), light), 20)
            << point.x() << ", " << point.y();
    }
}

// Cones placed with the mouse stand in the gap in the cone colour.
TEST_F(SupportEditingDraw, ConeModeDrawsThePlacedCones) {
    scene->ChangeSupportMode(CONE);
    ASSERT_EQ(control->GetMode(), CONE);
    const QImage before = FrontFrame();
    LookFromBelow();
    ClickAt(kCentre + QVector3D(-3, 0, 0));
    ClickAt(kCentre + QVector3D(3, 2, 0));
    const QImage after = FrontFrame();
    SaveScreenshot(after, "support-mode-cone.png");

    ASSERT_EQ(Supports(CONE).size(), 2);
    const QRect gap = Gap();
    EXPECT_EQ(Count(before, gap, ConeColoured), 0);
    EXPECT_GT(Count(after, gap, ConeColoured), gap.width() * gap.height() / 50);
}

// A trunk placed on the plate under the model, then a branch from the
// underside down to it: each shows in the tree colours where it stands.
TEST_F(SupportEditingDraw, TreeModeDrawsTheTrunkAndTheBranch) {
    scene->ChangeSupportMode(TREE);
    ASSERT_EQ(control->GetMode(), TREE);
    const QImage before = FrontFrame();
    LookFromBelow();
    const QVector3D foot(kCentre.x(), kCentre.y(), 0.0f);
    ClickAt(foot);
    const QImage trunk = FrontFrame();
    SaveScreenshot(trunk, "support-mode-tree.png");
    ASSERT_EQ(Supports(TREE).size(), 1);
    const QRect low = ScreenRect(QVector3D(foot.x() - 1, foot.y() - 1, 0.2f),
                                 QVector3D(foot.x() + 1, foot.y() + 1, 1.8f));
    EXPECT_EQ(Count(before, low, TreeColoured), 0);
    EXPECT_GT(Count(trunk, low, TreeColoured), low.width() * low.height() / 4);

    scene->ChangeSupportMode(TREEBRANCH);
    ASSERT_EQ(control->GetMode(), TREEBRANCH);
    LookFromBelow();
    const QVector3D contact = kCentre + QVector3D(3, 0, 0);
    ClickAt(contact);
    const QImage branch = FrontFrame();
    SaveScreenshot(branch, "support-mode-treebranch.png");
    ASSERT_EQ(Supports(TREE).size(), 2);
    // The upper half of the branch, clear of the trunk.
    const QRect upper = ScreenRect(QVector3D(contact.x() - 1.5f, contact.y() - 0.5f, 5.0f),
                                   QVector3D(contact.x() + 0.5f, contact.y() + 0.5f, 7.5f));
    EXPECT_EQ(Count(trunk, upper, TreeColoured), 0);
    EXPECT_GT(Count(branch, upper, [](QRgb p) { return TreeColoured(p) || SelectedYellow(p); }),
              20);
}

// A cone picked in the contact-area mode shows selected; a new contact size
// replaces it by a cone with the wider contact.
TEST_F(SupportEditingDraw, ContactAreaModeShowsThePickedAndChangedCone) {
    scene->ChangeSupportMode(CONE);
    LookFromBelow();
    const QVector3D top = kCentre;
    ClickAt(top);
    ASSERT_EQ(Supports(CONE).size(), 1);
    SupportObject* placed = Supports(CONE).first();
    scene->ChangeSupportMode(CONTACTAREA);
    ASSERT_EQ(control->GetMode(), CONTACTAREA);
    const QImage unpicked = FrontFrame();
    LookFromBelow();
    ClickAt(QVector3D(top.x(), top.y(), 0.5f));
    EXPECT_EQ(SupportContactArea::Instance()->GetSelectedId(), placed->GetId());
    const QImage picked = FrontFrame();
    SaveScreenshot(picked, "support-mode-contactarea-picked.png");
    const QRect gap = Gap();
    EXPECT_EQ(Count(unpicked, gap, SelectedYellow), 0);
    EXPECT_GT(Count(picked, gap, SelectedYellow), gap.width() * gap.height() / 100);

    const double before = placed->GetSupportInfo().contactSize;
    scene->ChangeContactArea(12);
    const QImage changed = FrontFrame();
    SaveScreenshot(changed, "support-mode-contactarea.png");
    const QList<SupportObject*> cones = Supports(CONE);
    ASSERT_EQ(cones.size(), 1);
    EXPECT_NE(cones.first(), placed);
    EXPECT_NE(cones.first()->GetSupportInfo().contactSize, before);
    EXPECT_TRUE(scene->Objects().ContainsId(cones.first()->GetId()));
    EXPECT_GT(Differing(picked, changed, gap), 20);
}

}  // namespace
