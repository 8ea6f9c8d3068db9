// A user's walk through the tool bar's pages in the real main window on the
// virtual X server: a small box model opened through the open step's file
// dialog, moved on the position page by typed values, given automatic
// supports on the support page, sliced into a real job on the slice page,
// and sent from the print page to the printer simulator on 127.0.0.1, which
// must receive it complete. Each page is grabbed into
// <build dir>/test-screenshots/ToolWalk_*.png.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "Controller/Model/SupportObject.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ModelInfo.h"
#include "Engine/Model/ObjectIdList.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ToolPosition.h"
#include "View/ToolBar/ToolPrint.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/ToolBar/ToolSupport.h"
#include "View/main_jov.h"
#include "testing/TimeScale.h"
#include "tests/AnsweringAsker.h"
#include "tests/MainWindowFixture.h"
#include "tests/PrintJobFixture.h"
#include "tests/PrinterJobTestSupport.h"
#include "tests/WindowTestSupport.h"
#include "tests/gui/View3DTestSupport.h"

namespace {

using pelvane_gui_test::kSlowdown;

using jov::testing::PrinterSimulator;
using pelvane_test::Settle;

// The cartridge reply of a printer that holds the resin the job is built with.
const std::string kCartridge = "F105 OK S1 R80 C:Grey V4 P1 Q25";
constexpr int kImportMs = 20000;
constexpr int kSliceMs = 40000;
constexpr int kSendMs = 20000;

/// A binary STL of an lx x ly x lz box at the origin, its faces wound outwards.
QByteArray BoxStl(float lx, float ly, float lz) {
    const QVector3D c[8] = {{0, 0, 0},  {lx, 0, 0},  {lx, ly, 0},  {0, ly, 0},
                            {0, 0, lz}, {lx, 0, lz}, {lx, ly, lz}, {0, ly, lz}};
    // Two triangles per face, counter-clockwise seen from outside.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    QVector<float> soup;
    for (const auto& f : faces)
        for (int corner : {f[0], f[1], f[2], f[0], f[2], f[3]})
            soup << c[corner].x() << c[corner].y() << c[corner].z();
    return printjob::BinaryStl(soup);
}

class ToolWalk : public pelvane_test::MainWindowFixture {
  protected:
    ToolWalk() : MainWindowFixture(OnScreen()) {}
    void SetUp() override {
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
        screenshotPrefix = QStringLiteral("ToolWalk_");
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        pelvane_gui_test::BuildJobsOnAShortDisk(view);
        ASSERT_NE(bar, nullptr);
        // Every message box the main window shows is confirmed and counted.
        ConfirmBoxes();
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        if (simulator) simulator->Stop();
    }

    template <typename T>
    T* Child(QWidget* page, const char* name) {
        T* child = page->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    void Click(QWidget* page, const char* name) {
        auto* button = Child<QPushButton>(page, name);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    /// Replaces a field's text as typed and ends it with Return.
    void Type(QWidget* page, const char* name, const QString& text) {
        auto* edit = Child<QLineEdit>(page, name);
        ASSERT_TRUE(edit);
        ASSERT_TRUE(edit->isEnabled()) << name;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        Settle();
    }
    ModelInfo OnlyModel() {
        QList<ModelInfo> infos;
        view->GetModelMeshes(infos, true);
        EXPECT_EQ(infos.size(), 1);
        return infos.value(0);
    }
    int AutoSupports(const QString& id) {
        SupportData* data = ObjectIdList::Find(SupportDataRegistry(), id);
        int count = 0;
        if (data)
            for (SupportObject* support : data->GetSupportObjects(AUTO))
                if (support->IsVisible()) ++count;
        return count;
    }
    static int MainSteps() { return UndoManager::Instance()->MainStack()->count(); }

    /// The printer is connected first, as a user picks it before slicing.
    void ConnectPrinter() {
        simulator = std::make_unique<PrinterSimulator>();
        ASSERT_TRUE(simulator->Start());
        simulator->SetReply("F105", kCartridge);
        ASSERT_TRUE(
            printerjob::Connect(*view->GetPrinterControl(), *simulator, PRINTER_ZERIN_ULTRAFINE));
        Settle();
        // A new printer type brings the wizard over the window; the walk
        // keeps the settings it has, as at the start.
        if (QWidget* wizard = window->Onboarding()) wizard->close();
        Settle();
    }
    /// The open step's file dialog, answered by typing the path of a box.
    void OpenBox() {
        const QString model = env.File("box 12x12x8.stl");
        QFile file(model);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BoxStl(12, 12, 8));
        file.close();
        QSignalSpy imported(view, &View3DControl::signalImportComplete);
        QSignalSpy failed(view, &View3DControl::signalErrorCode);
        auto answered = pelvane_test::WhenShown<QFileDialog>([model](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                dialog->reject();
                return;
            }
            name->setText(model);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(bar->StepButton(0), Qt::LeftButton);
        ASSERT_TRUE(*answered) << "the open step showed no file dialog";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !imported.isEmpty() || !failed.isEmpty(); },
                                    jov::testing::ScaledMs(kImportMs)))
            << "!imported.isEmpty() || !failed.isEmpty()";
        ASSERT_TRUE(failed.isEmpty()) << failed.value(0).value(0).toInt();
        Settle();
        const ModelInfo opened = OnlyModel();
        EXPECT_NEAR(opened.meshSize.x(), 12, 0.01);
        EXPECT_NEAR(opened.meshSize.z(), 8, 0.01);
    }
    /// The position step shows its page on Move; typed values move the
    /// model 5 mm along x and lift it to 5 mm, one undo step each.
    void MoveOnPositionPage() {
        const ModelInfo opened = OnlyModel();
        ASSERT_TRUE(bar->StepButton(1)->isEnabled());
        QTest::mouseClick(bar->StepButton(1), Qt::LeftButton);
        Settle();
        ToolPosition* position = bar->PositionPage();
        ASSERT_TRUE(position->isVisible());
        EXPECT_EQ(bar->GetPageStep(), ToolBar::POSITION);
        const int steps = MainSteps();
        const float x = opened.modelBox.GetMin().x() + 5;
        Type(position, "edit_movXval", QString::number(x, 'f', 2));
        Type(position, "edit_movZval", QStringLiteral("5"));
        const ModelInfo moved = OnlyModel();
        EXPECT_NEAR(moved.modelBox.GetMin().x(), x, 0.01);
        EXPECT_NEAR(moved.modelBox.GetMin().y(), opened.modelBox.GetMin().y(), 0.01);
        EXPECT_NEAR(moved.modelBox.GetMin().z(), 5, 0.01);
        EXPECT_EQ(MainSteps(), steps + 2);
        EXPECT_EQ(Child<QLineEdit>(position, "edit_movZval")->text(), QStringLiteral("5.00"));
    }
    /// The support step's page generates automatic supports for the model.
    void GenerateSupports() {
        const ModelInfo before = OnlyModel();
        ASSERT_TRUE(bar->StepButton(2)->isEnabled());
        QTest::mouseClick(bar->StepButton(2), Qt::LeftButton);
        Settle();
        ToolSupport* support = bar->SupportPage();
        ASSERT_TRUE(support->isVisible());
        EXPECT_FALSE(bar->PositionPage()->isVisible());
        EXPECT_EQ(support->GetSupportMode(), AUTO);
        const int steps = MainSteps();
        ASSERT_NO_FATAL_FAILURE(Click(support, "btn_sup_gen"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !support->IsGenerating(); },
                                    jov::testing::ScaledMs(30000)))
            << "!support->IsGenerating()";
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->CurrentProgressBar() == nullptr; },
                                    jov::testing::ScaledMs(5000)))
            << "window->CurrentProgressBar() == nullptr";
        EXPECT_TRUE(support->isEnabled());
        EXPECT_GT(AutoSupports(before.id), 0);
        EXPECT_EQ(MainSteps(), steps + 1) << "one generation step";
        // The model with its supports reaches from the plate to the model's
        // top and, in x and y, no further than a little past the model.
        const ModelInfo after = OnlyModel();
        const BoundingBox& model = after.modelBox;
        EXPECT_NEAR(after.totalBox.GetMin().z(), 0, 0.05);
        EXPECT_NEAR(after.totalBox.GetMax().z(), model.GetMax().z(), 0.05);
        EXPECT_GE(after.totalBox.GetMin().x(), model.GetMin().x() - 2);
        EXPECT_GE(after.totalBox.GetMin().y(), model.GetMin().y() - 2);
        EXPECT_LE(after.totalBox.GetMax().x(), model.GetMax().x() + 2);
        EXPECT_LE(after.totalBox.GetMax().y(), model.GetMax().y() + 2);
        EXPECT_FALSE(after.outOfBoundary) << "the supported model is inside the build area";
    }
    /// The slice step's page (grabbed as shot) builds a real job from the connected printer's
    /// settings, which the main window hands to the print page. questions
    /// collects what the page asked about unsupported models (answered Yes).
    void Slice(const char* shot, QStringList* questions, QString* job) {
        ASSERT_TRUE(bar->StepButton(3)->isEnabled());
        QTest::mouseClick(bar->StepButton(3), Qt::LeftButton);
        Settle();
        ToolSlice* slice = bar->SlicePage();
        ASSERT_TRUE(slice->isVisible());
        EXPECT_FALSE(Child<QLabel>(slice, "lb_PrinterName")->text().isEmpty());
        Screenshot(shot);
        slice->SetAsker([questions](const QString& title, const QString& message, const QString&,
                                    const QString&) {
            *questions << title + "|" + message;
            return 1;
        });
        QSignalSpy ready(view, &View3DControl::signalReadyToPrint);
        QSignalSpy ended(view, &View3DControl::signalJobBuildEnded);
        QSignalSpy errors(view, &View3DControl::signalErrorCode);
        ASSERT_NO_FATAL_FAILURE(Click(slice, "btn_sliceExecute"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty() || !errors.isEmpty(); },
                                    jov::testing::ScaledMs(kSliceMs)))
            << "!ended.isEmpty()";
        ASSERT_TRUE(errors.isEmpty()) << "the build stopped with error " << errors[0][0].toInt();
        ASSERT_EQ(ready.count(), 1) << "the build ended without a job";
        *job = ready[0][0].toString();
        EXPECT_TRUE(QFileInfo(*job).isFile()) << job->toStdString();
        EXPECT_GT(QFileInfo(*job).size(), 0);

        ToolPrint* print = bar->PrintPage();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return print->isVisible(); }, jov::testing::ScaledMs(5000)))
            << "print->isVisible()";
        EXPECT_EQ(bar->GetPageStep(), ToolBar::PRINT);
        EXPECT_FALSE(slice->isVisible());
        EXPECT_EQ(print->GetPrintFilePath(), *job);
        const PrintInfo& info = print->GetPrintInfo();
        ASSERT_GT(info.layerHeightMm, 0);
        EXPECT_NEAR(info.layerCount, info.zSizeMm / info.layerHeightMm, 1);
        EXPECT_EQ(Child<QLabel>(print, "lb_LayerH")->text(),
                  QString::number(info.layerHeightMm) + QStringLiteral(" mm"));
        EXPECT_EQ(Child<QLabel>(print, "lb_XValue")->text(), QString::number(info.xSizeMm, 'f', 2));
        EXPECT_EQ(Child<QLabel>(print, "lb_ZValue")->text(), QString::number(info.zSizeMm, 'f', 2));
        EXPECT_NE(Child<QLabel>(print, "lb_Time")->text(), QStringLiteral("00h:00m:00s"));
    }
    /// The print page's button, once the status timer found the printer
    /// idle, sends the job; the simulator must receive it complete.
    void Print() {
        ToolPrint* print = bar->PrintPage();
        PrinterControlRefactoring* control = view->GetPrinterControl();
        print->SetRequestAsker(&requestAsker);
        control->StartStatusTimer();
        auto* button = Child<QPushButton>(print, "btn_Print");
        ASSERT_TRUE(button);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return button->isEnabled(); }, jov::testing::ScaledMs(10000)))
            << "button->isEnabled()";
        QSignalSpy sent(view, &View3DControl::signalSendingPrintDataFinished);
        QSignalSpy errors(print, &ToolPrint::signalErrorOccurred);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sent.isEmpty() || !errors.isEmpty(); },
                                    jov::testing::ScaledMs(kSendMs)))
            << "!sent.isEmpty() || !errors.isEmpty()";
        ASSERT_TRUE(errors.isEmpty()) << errors.value(0).value(0).toInt();
        ASSERT_TRUE(simulator->WaitForJobEnd(1));
        const std::vector<PrinterSimulator::Job> jobs = simulator->Jobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_TRUE(jobs[0].complete);
        EXPECT_FALSE(jobs[0].cancelled);
        EXPECT_EQ(jobs[0].error, "");
        EXPECT_GE(jobs[0].frameCount, std::size_t(print->GetPrintInfo().layerCount));
        EXPECT_TRUE(requestAsker.messages.isEmpty())
            << "the pre-print checks asked: " << requestAsker.messages.join('|').toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !print->IsBusy(); }, jov::testing::ScaledMs(5000)))
            << "!print->IsBusy()";
    }

    pelvane_test::AnsweringAsker requestAsker{UserAsker::YES};  // outlives the window
    std::unique_ptr<PrinterSimulator> simulator;
};

}  // namespace

TEST_F(ToolWalk, OpensPositionsSupportsSlicesAndPrintsAModel) {
    const QDeadlineTimer deadline(90000 * kSlowdown);
    ASSERT_NO_FATAL_FAILURE(ConnectPrinter());
    ASSERT_NO_FATAL_FAILURE(OpenBox());
    Screenshot("1_open");
    ASSERT_NO_FATAL_FAILURE(MoveOnPositionPage());
    Screenshot("2_position");
    ASSERT_NO_FATAL_FAILURE(GenerateSupports());
    Screenshot("3_support");
    QStringList questions;
    QString job;
    ASSERT_NO_FATAL_FAILURE(Slice("4_slice", &questions, &job));
    EXPECT_TRUE(questions.isEmpty())
        << "the model has supports: " << questions.join(";").toStdString();
    // The 8 mm box over 5 mm of supports.
    EXPECT_NEAR(bar->PrintPage()->GetPrintInfo().zSizeMm, 13, 0.05);
    Screenshot("5_print");
    ASSERT_NO_FATAL_FAILURE(Print());
    Screenshot("6_sent");
    EXPECT_EQ(boxes->Count(), 0) << "a message box showed during the walk";
    EXPECT_FALSE(deadline.hasExpired()) << "the walk took over " << 90 * kSlowdown << " s";
}

// The same walk for a model printed straight off the plate: no supports, so
// the slice page asks once before slicing.
TEST_F(ToolWalk, SlicesAndPrintsAModelWithoutSupports) {
    const QDeadlineTimer deadline(90000 * kSlowdown);
    ASSERT_NO_FATAL_FAILURE(ConnectPrinter());
    ASSERT_NO_FATAL_FAILURE(OpenBox());
    QStringList questions;
    QString job;
    ASSERT_NO_FATAL_FAILURE(Slice("unsupported_slice", &questions, &job));
    // Only the ZQF tank (0) asks about models without supports.
    const int tank = view->GetPrinterControl()->GetResinData().tankType;
    EXPECT_EQ(questions.size(), tank == 0 ? 1 : 0) << "tank " << tank;
    EXPECT_NEAR(bar->PrintPage()->GetPrintInfo().zSizeMm, 8, 0.05);
    Screenshot("unsupported_print");
    ASSERT_NO_FATAL_FAILURE(Print());
    Screenshot("unsupported_sent");
    EXPECT_EQ(boxes->Count(), 0) << "a message box showed during the walk";
    EXPECT_FALSE(deadline.hasExpired()) << "the walk took over " << 90 * kSlowdown << " s";
}
