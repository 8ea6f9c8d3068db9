// A print-job file opened in the 3D view: its model comes into the scene,
// the job is offered for printing, and the print preview shows the model at
// two layers of the slice clip (screenshots for a reviewer).
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Jovvxn/PrintPrivewer.h"
#include "PrintJobFixture.h"
#include "Setting/PrinterSetting.h"
#include "View3DTestSupport.h"
#include "testing/MeshFixtures.h"
#include "testing/TimeScale.h"
#include "tests/WindowTestSupport.h"

namespace {

using pelvane_gui_test::SaveScreenshot;
using pelvane_gui_test::ViewEnvironment;

TEST(View3DPrintPreview, AnOpenedJobShowsItsModelAsThePreviewAtTwoLayers) {
    ViewEnvironment environment;
    const int savedType = PrinterSetting::Instance().GetPrinterType();
    PrinterSetting::Instance().SetPrinterType(5);  // Arvo120 vR, the job's model
    const jov::testing::Soup sphere = jov::testing::Sphere(8, 32, 16);
    const QVector<float> soup(sphere.corners.begin(), sphere.corners.end());
    const QString job = environment.File("sphere.vxn");
    ASSERT_TRUE(printjob::WriteJob(job, "Arvo120 vR", printjob::BinaryStl(soup)));

    auto view = ViewEnvironment::ShownView(QSize(800, 600));
    qRegisterMetaType<FileFormat>();
    QSignalSpy complete(view.get(), &View3DControl::signalImportComplete);
    QSignalSpy ready(view.get(), &View3DControl::signalReadyToPrint);
    QSignalSpy failed(view.get(), &View3DControl::signalErrorCode);
    ASSERT_TRUE(view->ImportFile(job));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); },
                                jov::testing::ScaledMs(30000)));
    ASSERT_TRUE(failed.isEmpty()) << failed[0][0].toInt();

    // The job's model, with all its triangles, offered for printing.
    SceneManager* scene = view->GetScene();
    const QList<ModelObject*> models = scene->GetModelObjects(true);
    ASSERT_EQ(1, models.size());
    // The facet array: a normal and a position per corner.
    EXPECT_EQ(soup.size() * 2, scene->GetModelVertices(models[0]->GetId()).size());
    const BoundingBox box = models[0]->GetBoundingBox();
    EXPECT_NEAR(16.0, box.SizeX(), 0.05);
    EXPECT_NEAR(16.0, box.SizeZ(), 0.05);
    ASSERT_EQ(1, ready.size());
    EXPECT_EQ(job, ready[0][0].toString());
    EXPECT_EQ(1u, ready[0][1].toUInt());
    EXPECT_EQ(1, scene->GetPrintPrivewer()->PreviewObjects().size());
    EXPECT_FALSE(view->IsPrintPreview());

    {
        // Shown at the next frame, not inside the call: the print page that
        // asks for it comes up first.
        pelvane_test::PaintCounter paints(view.get());
        view->SetPrintPreview(true);
        EXPECT_EQ(paints.Count(), 0);
        QTest::qWait(50);
        EXPECT_GE(paints.Count(), 1);
    }
    ASSERT_TRUE(view->IsPrintPreview());
    EXPECT_FALSE(models[0]->IsVisible());
    ModelObject* preview = scene->GetPrintPrivewer()->PreviewObjects().value(0);
    ASSERT_NE(nullptr, preview);
    EXPECT_TRUE(preview->IsVisible());
    const int index = UndoManager::Instance()->MainStackIndex();
    scene->Undo();
    EXPECT_EQ(index, UndoManager::Instance()->MainStackIndex());

    view->FocusSelection();  // the previews are the selection
    for (const int layer : {40, 120}) {
        view->SetSliceLayer(layer);
        QTest::qWait(50);
        const QImage frame = view->grabFramebuffer();
        EXPECT_FALSE(frame.isNull());
        EXPECT_TRUE(
            SaveScreenshot(frame, QStringLiteral("View3DPrintPreview_layer%1.png").arg(layer)));
    }
    view->SetSliceLayer(0);
    view->SetPrintPreview(false);
    EXPECT_TRUE(models[0]->IsVisible());
    EXPECT_FALSE(preview->IsVisible());
    PrinterSetting::Instance().SetPrinterType(savedType);
}

}  // namespace
