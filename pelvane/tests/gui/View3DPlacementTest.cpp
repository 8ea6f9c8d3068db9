// The Ultrafine's scenes of real-shaped models imported from STL files into
// the 3D view on the virtual X server: a cone of 35.25 x 35.25 mm and an M3
// nut arranged, oriented and pasted; an M3 screw and a bunny too large for
// the printer, scaled to fit and arranged. Every model that can lie on the
// 64 x 40 plate ends on it; screenshots of each step go to
// <build dir>/test-screenshots/.
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Controller/Model/ModelObject.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Setting/PrinterSetting.h"
#include "View3DTestSupport.h"
#include "testing/MeshFixtures.h"
#include "testing/TimeScale.h"
#include "tests/AnsweringAsker.h"

namespace {

using pelvane_gui_test::SaveScreenshot;
using pelvane_gui_test::ViewEnvironment;

// Drives a shown view through import, arranging, orienting, copying and pasting, and checks the
// models' bounding boxes after the steps. Each test turns generated triangle soups into STL files
// and passes them to Import, which hands back the new model for the later steps to work on. Those
// steps act on the view's selection, so Select comes before orienting or copying. The printer type
// and the undo history are singletons that outlive a test, so the fixture sets them before the
// view exists and puts the type back afterwards.
class View3DPlacement : public testing::Test {
  protected:
    void SetUp() override {
        savedType = PrinterSetting::Instance().GetPrinterType();
        PrinterSetting::Instance().SetPrinterType(PRINTER_ZERIN_ULTRAFINE);
        UndoManager::Instance()->Clear(false);
        view = ViewEnvironment::ShownView(QSize(900, 640));
        double volume[3];
        View3DControl::PlatformSizeOf(PRINTER_ZERIN_ULTRAFINE, volume);
        view->ResetWorkspace(volume[0], volume[1], volume[2]);
    }
    void TearDown() override {
        // The view goes first, so that it no longer exists when the history is cleared and the
        // printer type changes back.
        view.reset();
        UndoManager::Instance()->Clear(false);
        PrinterSetting::Instance().SetPrinterType(savedType);
    }

    /// Writes the soup, scaled so that its footprint's larger side is size
    /// mm, as an STL file and imports it as a user would; the new model.
    ModelObject* Import(jov::testing::Soup soup, double size, const QString& name) {
        // Corners are a flat x, y, z sequence, so i % 3 names the axis; z is left out because only
        // the footprint decides the scale.
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (std::size_t i = 0; i < soup.corners.size(); ++i) {
            if (i % 3 == 2) continue;
            lo[i % 3] = std::min(lo[i % 3], soup.corners[i]);
            hi[i % 3] = std::max(hi[i % 3], soup.corners[i]);
        }
        // A size of 0 keeps the soup's own dimensions. Otherwise one factor applies to z as well,
        // which keeps the proportions: a footprint of 20 x 10 with size 40 gets factor 2 and
        // becomes 40 x 20.
        if (size > 0) {
            const double factor = size / std::max(hi[0] - lo[0], hi[1] - lo[1]);
            for (float& v : soup.corners) v = float(v * factor);
        }
        const QString path = environment.File(name);
        EXPECT_TRUE(jov::testing::WriteBinaryStl(path.toStdString(), soup));
        const QList<ModelObject*> before = view->GetScene()->GetModelObjects(true);
        // Both spies exist before the import starts, so a signal sent during the call itself is
        // counted too. Either one ends the wait, and a failed import does not run into the
        // timeout.
        QSignalSpy complete(view.get(), &View3DControl::signalImportComplete);
        QSignalSpy failed(view.get(), &View3DControl::signalErrorCode);
        EXPECT_TRUE(view->ImportFile(path));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); },
                                    jov::testing::ScaledMs(30000)));
        EXPECT_TRUE(failed.isEmpty()) << name.toStdString();
        // The new model is the one that was not in the list taken before the import. Without one
        // the test is marked failed and null returned, so callers must check the pointer before
        // using it.
        for (ModelObject* m : view->GetScene()->GetModelObjects(true)) {
            if (!before.contains(m)) return m;
        }
        ADD_FAILURE() << name.toStdString() << " not imported";
        return nullptr;
    }
    void Select(const QList<ModelObject*>& models) {
        view->GetScene()->ClearSelection();
        for (ModelObject* m : models) m->SetSelected(true);
    }
    void Shot(const QString& name) {
        view->repaint();
        QCoreApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(view->grabFramebuffer(), "View3DPlacement_" + name + ".png"));
    }
    /// On the 64 x 40 plate, on the platform and not drawn red.
    static void ExpectOnThePlate(const ModelObject* m, const char* what) {
        // The 0.01 mm of slack lets a model that fills a whole side of the plate pass despite
        // rounding.
        const BoundingBox box = m->GetBoundingBox();
        EXPECT_GE(box.GetMin().x(), -0.01f) << what;
        EXPECT_GE(box.GetMin().y(), -0.01f) << what;
        EXPECT_LE(box.GetMax().x(), 64.01f) << what;
        EXPECT_LE(box.GetMax().y(), 40.01f) << what;
        EXPECT_NEAR(box.GetMin().z(), 0.0f, 1e-4f) << what;
        EXPECT_FALSE(m->IsOutOfBoundary()) << what;
    }

    ViewEnvironment environment;
    std::unique_ptr<View3DControl> view;
    int savedType = PRINTER_NONE;
};

TEST_F(View3DPlacement, AConeAndANutAreArrangedOrientedAndPastedOnTheUltrafinesPlate) {
    ModelObject* cone = Import(jov::testing::Cone(10, 12, 64), 35.25, "cone.stl");
    ModelObject* nut = Import(jov::testing::HexNut(5.5f, 2.4f, 1.6f, 4), 0, "nut.stl");
    ASSERT_TRUE(cone && nut);
    // This leaves 40 - 35.25 = 4.75 mm of the plate's depth free, but 64 - 35.25 = 28.75 mm of its
    // width.
    EXPECT_NEAR(cone->GetBoundingBox().SizeY(), 35.25, 0.05);

    view->AutoPosition();
    Shot("1_cone_and_nut_arranged");
    ExpectOnThePlate(cone, "arranged cone");
    ExpectOnThePlate(nut, "arranged nut");
    const QRectF a = cone->GetBoundingBox().ToRectF(), b = nut->GetBoundingBox().ToRectF();
    // The boxes must be apart in x, whichever comes first; touching edges pass.
    EXPECT_TRUE(a.right() <= b.left() || b.right() <= a.left()) << "side by side";

    // Taken after arranging and before orienting, which may turn a model but must keep its centre
    // in x and y. The height is not compared, since turning can change it.
    const QVector3D coneAt = cone->GetBoundingBox().GetCenter();
    const QVector3D nutAt = nut->GetBoundingBox().GetCenter();
    Select({cone, nut});
    view->AutoRotate();
    // Orienting can still be running when AutoRotate returns, so the boxes are read only once it
    // has ended.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !view->IsOrienting(); }, 60000 * pelvane_gui_test::kSlowdown));
    Shot("2_cone_and_nut_oriented");
    for (const auto& [m, at, what] :
         {std::tuple(cone, coneAt, "oriented cone"), std::tuple(nut, nutAt, "oriented nut")}) {
        ExpectOnThePlate(m, what);
        EXPECT_NEAR(m->GetBoundingBox().GetCenter().x(), at.x(), 1e-3) << what;
        EXPECT_NEAR(m->GetBoundingBox().GetCenter().y(), at.y(), 1e-3) << what;
    }

    // With the nut alone selected the paste adds one model, 2 + 1 = 3; the cone and the first nut
    // are checked again along with the copy.
    Select({nut});
    view->Copy();
    view->Paste();
    Shot("3_nut_pasted");
    const QList<ModelObject*> models = view->GetScene()->GetModelObjects(true);
    ASSERT_EQ(models.size(), 3);
    for (const ModelObject* m : models) ExpectOnThePlate(m, "after the paste");
}

TEST_F(View3DPlacement, ABunnyTooLargeIsScaledToFitAndArrangedBesideAScrew) {
    // Installed before the imports, because the question about scaling comes up during one of
    // them.
    pelvane_test::AnsweringAsker yes(UserAsker::YES);
    const pelvane_test::InstalledAsker installed(&yes);
    ModelObject* screw =
        Import(jov::testing::Screw(3, 10, 0.5f, 0.27f, 5.5f, 3, 24), 0, "screw.stl");
    ModelObject* bunny = Import(jov::testing::Bunny(10, 72, 36), 200, "bunny.stl");
    ASSERT_TRUE(screw && bunny);
    // One question for two imports: the screw, at its own size, raises none.
    ASSERT_EQ(yes.questions.size(), 1u) << "too large: scale to fit?";
    EXPECT_NEAR(bunny->GetBoundingBox().SizeY(), 40.0, 1e-3) << "scaled to the plate's depth";
    ExpectOnThePlate(screw, "the screw");
    Shot("4_bunny_scaled_to_fit");

    view->AutoPosition();
    Shot("5_bunny_and_screw_arranged");
    ExpectOnThePlate(bunny, "arranged bunny");
    ExpectOnThePlate(screw, "arranged screw");
}

}  // namespace
