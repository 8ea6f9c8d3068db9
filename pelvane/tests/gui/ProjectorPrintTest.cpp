// A print on a projector printer (the Zerin Ultrafine) in the real main
// window on the virtual X server, against the printer simulator on
// 127.0.0.1 whose cartridge holds the resin the user chooses: the resin is
// chosen in the slice page's print settings, two models are sliced into a
// real job, the print page sends it, the printer prints it layer by layer,
// and the side bar follows the print to its end, tells the end once and
// shows the printer idle again. Nothing else is said: no message box, no
// error in the log. Each step is grabbed into
// <build dir>/test-screenshots/ProjectorPrint_<resin>_*.png.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "Common/JovResinSettingsWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterJobMonitor.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/ModelInfo.h"
#include "Jovvxn/ResinData.h"
#include "Jovvxn/VexanFileReader.h"
#include "Setting/PrinterSetting.h"
#include "View/AskMessageBox.h"
#include "View/PrinterSetting/PrinterSettingForm.h"
#include "View/Sidebar.h"
#include "View/SidebarPresenter.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ToolPrint.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/main_jov.h"
#include "testing/MeshFixtures.h"
#include "testing/PrinterSimulator.h"
#include "testing/TimeScale.h"
#include "tests/AnsweringAsker.h"
#include "tests/MainWindowFixture.h"
#include "tests/PrinterJobTestSupport.h"
#include "tests/WindowTestSupport.h"
#include "tests/gui/View3DTestSupport.h"

namespace {

using jov::testing::PrinterSimulator;
using pelvane_gui_test::kSlowdown;
using pelvane_test::Settle;

constexpr int kTaskMs = 60000;

QString Text(const char* key) {
    return Translation::Instance()->GetText(QString::fromLatin1(key));
}

/// Confirms the program's message boxes as they show, keeping their texts.
class BoxAnswerer {
  public:
    BoxAnswerer() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            AskMessageBox* box = pelvane_test::FindTopLevel<AskMessageBox>();
            if (!box) return;
            QStringList texts;
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
            shown_ << texts.join(" | ");
            pelvane_test::ClickButton(box, "btn_Yes");
        });
        timer_.start();
    }
    const QStringList& Shown() const { return shown_; }

  private:
    QTimer timer_;
    QStringList shown_;
};

/// The warnings and errors the program logs while it lives, from any thread;
/// every line still goes on to the previous handler.
class LoggedFaults {
  public:
    LoggedFaults() {
        Lines().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& line) {
                if (type == QtWarningMsg || type == QtCriticalMsg) {
                    std::lock_guard lock(Mutex());
                    Lines() << line;
                }
                if (Previous()) Previous()(type, context, line);
            });
        Previous() = previous_;
    }
    ~LoggedFaults() {
        qInstallMessageHandler(previous_);
        Previous() = nullptr;
    }
    QStringList Matching(const char* part) const {
        std::lock_guard lock(Mutex());
        return Lines().filter(QLatin1String(part));
    }

  private:
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static QtMessageHandler& Previous() {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    QtMessageHandler previous_ = nullptr;
};

/// The side bar's status texts in the order they were shown, each stretch
/// once.
class StatusTrail {
  public:
    explicit StatusTrail(QLabel* label) : label_(label) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (shown_.isEmpty() || shown_.last() != label_->text()) shown_ << label_->text();
        });
        timer_.start();
    }
    const QStringList& Shown() const { return shown_; }

  private:
    QLabel* label_;
    QTimer timer_;
    QStringList shown_;
};

/// A resin the user chooses, and the resin id its cartridge reports.
struct Resin {
    const char* name;      // of the test
    const char* material;  // the material's text key, as the print settings show it
    const char* code;
    int cartridgeResinId;
};

class ProjectorPrint : public pelvane_test::MainWindowFixture,
                       public testing::WithParamInterface<Resin> {
  protected:
    ProjectorPrint() : MainWindowFixture(OnScreen()) {}
    void SetUp() override {
        screenshotPrefix = QStringLiteral("ProjectorPrint_%1_").arg(GetParam().name);
        // As the program's start-up does: the professional resin is offered.
        JovResinSettingsWrapper::Instance().SetProfessional(true);
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        pelvane_gui_test::BuildJobsOnAShortDisk(view);
        ASSERT_NE(bar, nullptr);
        control = view->GetPrinterControl();
        ASSERT_NE(control->GetConnectWrapper(), nullptr);
        sidebarStatus = window->findChild<QLabel*>(QStringLiteral("lb_PrinterStatus"));
        ASSERT_NE(sidebarStatus, nullptr);
        answers = std::make_unique<BoxAnswerer>();
    }
    void TearDown() override {
        answers.reset();
        MainWindowFixture::TearDown();
        if (simulator) simulator->Stop();
    }

    /// The Zerin Ultrafine with the cartridge of the resin, connected, and
    /// the window following it as after the connection dialog.
    void ConnectPrinter() {
        PrinterSimulator::Options options;
        options.model = "Zerin Ultrafine";
        options.serial = "SN-DLP";
        options.printLayerMs = 20 * kSlowdown;
        // The finish is reported this long: a poll of the side bar must meet
        // it also on a loaded machine.
        options.finishMs *= kSlowdown;
        simulator = std::make_unique<PrinterSimulator>(options);
        ASSERT_TRUE(simulator->Start());
        simulator->SetResinId(GetParam().cartridgeResinId);
        ASSERT_TRUE(printerjob::Connect(*control, *simulator, PRINTER_ZERIN_ULTRAFINE));
        Settle();
        // A new printer type brings the wizard over the window; the choice
        // is made on the slice page here.
        if (QWidget* wizard = window->Onboarding()) wizard->close();
        Settle();
        window->GetSidebarPresenter()->StartMonitoring();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sidebarStatus->text() == Text("L_IDLE"); },
                                    10000 * kSlowdown))
            << sidebarStatus->text().toStdString();
    }

    /// A file dragged from a file manager and dropped on the 3D view.
    void Drop(const QString& path) {
        QSignalSpy imported(view, &View3DControl::signalImportComplete);
        QSignalSpy failed(view, &View3DControl::signalErrorCode);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = view->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        ASSERT_TRUE(enter.isAccepted()) << "the view refused the drag";
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &drop);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !imported.isEmpty() || !failed.isEmpty(); },
                                    kTaskMs * kSlowdown));
        ASSERT_TRUE(failed.isEmpty()) << failed.value(0).value(0).toInt();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->CurrentProgressBar() == nullptr; },
                                    kTaskMs * kSlowdown));
        Settle();
    }

    /// A torus and an L-shaped bracket, dropped on the view one after the
    /// other.
    void OpenModels() {
        const QString torus = env.File("torus.stl");
        const QString bracket = env.File("bracket.stl");
        ASSERT_TRUE(
            jov::testing::WriteBinaryStl(torus.toStdString(), jov::testing::Torus(9, 3, 48, 24)));
        ASSERT_TRUE(
            jov::testing::WriteBinaryStl(bracket.toStdString(), jov::testing::LShape(14, 5)));
        ASSERT_NO_FATAL_FAILURE(Drop(torus));
        ASSERT_NO_FATAL_FAILURE(Drop(bracket));
        QList<ModelInfo> models;
        view->GetModelMeshes(models, true);
        ASSERT_EQ(models.size(), 2);
        for (const ModelInfo& model : models)
            EXPECT_FALSE(model.outOfBoundary) << model.meshName.toStdString();
    }

    /// The slice page's print settings: the resin's material and code, then
    /// Next.
    void ChooseResin() {
        ASSERT_TRUE(bar->StepButton(3)->isEnabled());
        QTest::mouseClick(bar->StepButton(3), Qt::LeftButton);
        Settle();
        ToolSlice* slice = bar->SlicePage();
        ASSERT_TRUE(slice->isVisible());
        auto* edit = slice->findChild<QPushButton*>(QStringLiteral("btn_ptrEdit"));
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        Settle();
        auto* form = window->findChild<PrinterSettingForm*>();
        if (!form) form = pelvane_test::FindTopLevel<PrinterSettingForm>();
        ASSERT_TRUE(form && form->isVisible()) << "the print settings did not open";
        auto* material = form->findChild<QComboBox*>(QStringLiteral("cb_Material"));
        auto* code = form->findChild<QComboBox*>(QStringLiteral("cb_ResinModel"));
        ASSERT_TRUE(material && code);
        const int m = material->findText(Text(GetParam().material));
        ASSERT_GE(m, 0) << "no material " << GetParam().material;
        material->setCurrentIndex(m);
        Settle();
        const int c = code->findText(QString::fromLatin1(GetParam().code));
        ASSERT_GE(c, 0) << "no code " << GetParam().code;
        code->setCurrentIndex(c);
        Settle();
        Screenshot("1_resin_chosen");
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btn_PrinterNext")),
                          Qt::LeftButton);
        Settle();
        EXPECT_FALSE(form->isVisible());
        const ResinData chosen = control->GetResinData();
        EXPECT_EQ(MaterialCodeToText(chosen.materialCode), QLatin1String(GetParam().code));
    }

    /// Slices the scene into a job, which the print page then shows.
    void Slice() {
        ToolSlice* slice = bar->SlicePage();
        slice->SetAsker(
            [](const QString&, const QString&, const QString&, const QString&) { return 1; });
        QSignalSpy ready(view, &View3DControl::signalReadyToPrint);
        QSignalSpy ended(view, &View3DControl::signalJobBuildEnded);
        QSignalSpy errors(view, &View3DControl::signalErrorCode);
        QTest::mouseClick(slice->findChild<QPushButton*>(QStringLiteral("btn_sliceExecute")),
                          Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty() || !errors.isEmpty(); },
                                    kTaskMs * kSlowdown));
        ASSERT_TRUE(errors.isEmpty()) << "the build stopped with error " << errors[0][0].toInt();
        ASSERT_EQ(ready.count(), 1) << "the build ended without a job";
        job = ready[0][0].toString();
        ToolPrint* print = bar->PrintPage();
        ASSERT_TRUE(
            QTest::qWaitFor([print] { return print->isVisible(); }, jov::testing::ScaledMs(5000)));
        // The job names the resin the cartridge holds.
        VexanFileReader reader;
        ASSERT_EQ(reader.LoadHeader(job), 0);
        unsigned resinId = 0;
        float amount = 0;
        QString version;
        bool named = false;
        reader.GetFileArguments(resinId, amount, version, &named);
        reader.Close();
        EXPECT_TRUE(named);
        EXPECT_EQ(int(resinId), GetParam().cartridgeResinId);
        Screenshot("2_sliced");
    }

    pelvane_test::AnsweringAsker requestAsker{UserAsker::YES};  // outlives the window
    PrinterControlRefactoring* control = nullptr;
    QLabel* sidebarStatus = nullptr;
    std::unique_ptr<PrinterSimulator> simulator;
    /// The program's boxes, confirmed with their texts kept.
    std::unique_ptr<BoxAnswerer> answers;
    QString job;
};

}  // namespace

TEST_P(ProjectorPrint, ThePrintOfTheChosenResinRunsToItsEndAndTheEndIsTold) {
    const QDeadlineTimer deadline(180000 * kSlowdown);
    LoggedFaults logged;
    ASSERT_NO_FATAL_FAILURE(ConnectPrinter());
    // The side bar names the cartridge as the print settings name the resin.
    auto* cartridge = window->findChild<QLabel*>(QStringLiteral("lb_Resin"));
    ASSERT_NE(cartridge, nullptr);
    EXPECT_EQ(cartridge->toolTip(),
              Text(GetParam().material) + " - " + QLatin1String(GetParam().code));
    ASSERT_NO_FATAL_FAILURE(OpenModels());
    ASSERT_NO_FATAL_FAILURE(ChooseResin());
    ASSERT_NO_FATAL_FAILURE(Slice());

    // Print: the checks pass (the cartridge holds the job's resin) and the
    // job reaches the printer whole.
    ToolPrint* print = bar->PrintPage();
    print->SetRequestAsker(&requestAsker);
    auto* button = print->findChild<QPushButton*>(QStringLiteral("btn_Print"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 15000 * kSlowdown))
        << "Print stayed disabled";
    StatusTrail trail(sidebarStatus);
    QSignalSpy sent(view, &View3DControl::signalSendingPrintDataFinished);
    QSignalSpy errors(print, &ToolPrint::signalErrorOccurred);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !sent.isEmpty() || !errors.isEmpty(); }, kTaskMs * kSlowdown));
    ASSERT_TRUE(errors.isEmpty()) << "print error " << errors.value(0).value(0).toInt() << ": "
                                  << answers->Shown().join(" / ").toStdString();
    ASSERT_TRUE(simulator->WaitForJobEnd(1));
    const std::vector<PrinterSimulator::Job> jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].complete);
    EXPECT_EQ(jobs[0].error, "");
    EXPECT_TRUE(requestAsker.messages.isEmpty())
        << "the pre-print checks asked: " << requestAsker.messages.join('|').toStdString();

    // The side bar follows the print, then tells its end and shows the
    // printer idle again.
    Sidebar* sidebar = window->GetSidebarPresenter()->GetSidebar();
    ASSERT_TRUE(
        QTest::qWaitFor([sidebar] { return sidebar->IsPrintingVisible(); }, 30000 * kSlowdown))
        << "the side bar never showed the print";
    Screenshot("3_printing");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebarStatus->text() == Text("L_FINISH"); },
                                kTaskMs * kSlowdown))
        << "the side bar never told the end: " << trail.Shown().join(" > ").toStdString();
    EXPECT_FALSE(sidebar->IsPrintingVisible());
    EXPECT_FALSE(window->GetSidebarPresenter()->JobMonitor()->isRunning());
    Screenshot("4_finished");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sidebarStatus->text() == Text("L_IDLE"); }, 30000 * kSlowdown))
        << trail.Shown().join(" > ").toStdString();
    Screenshot("5_idle");
    EXPECT_TRUE(button->isEnabled()) << "the next job can be sent";

    // Printing, finished once, idle: the end is told once and nothing else is
    // said.
    const QStringList shown = trail.Shown();
    const int printing = shown.indexOf(Text("L_PRINTING2"));
    const int finished = shown.indexOf(Text("L_FINISH"));
    ASSERT_GE(printing, 0) << shown.join(" > ").toStdString();
    EXPECT_GT(finished, printing) << shown.join(" > ").toStdString();
    EXPECT_EQ(shown.count(Text("L_FINISH")), 1) << shown.join(" > ").toStdString();
    EXPECT_EQ(shown.last(), Text("L_IDLE"));
    EXPECT_TRUE(answers->Shown().isEmpty()) << answers->Shown().join(" / ").toStdString();
    EXPECT_TRUE(logged.Matching("OnErrorOccurred").isEmpty())
        << logged.Matching("OnErrorOccurred").join(" / ").toStdString();
    EXPECT_FALSE(deadline.hasExpired());
}

INSTANTIATE_TEST_SUITE_P(Resins, ProjectorPrint,
                         testing::Values(Resin{"Grey_E2", "L_GREY", "E2", 22},
                                         Resin{"Professional_P3", "L_PROFESSIONAL", "P3", 19}),
                         [](const auto& info) { return std::string(info.param.name); });
