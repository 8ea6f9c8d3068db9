// What a user feels of the main window while it talks to the printer: the
// input probe (pointer motion through the X server every 30 ms) measures the
// longest input delay of each scenario against the printer simulator with
// the connection library's real time-outs, beside the message boxes shown
// and the time until the side bar says "Not Connected". Each scenario runs
// in a process of its own (the library reads its settings once).
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Common/Translation.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/View3DControl.h"
#include "GuiPauseProbe.h"
#include "MainWindowFixture.h"
#include "MessageBoxRecorder.h"
#include "PrintJobFixture.h"
#include "PrinterJobTestSupport.h"
#include "Setting/PrinterSetting.h"
#include "ToolPageTestSupport.h"
#include "View/PrinterSetting/menu_Light_Strength_Tuning.h"
#include "View/SidebarPresenter.h"
#include "View/ToolBar/ToolPrint.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {

using jov::testing::PrinterSimulator;
using pelvane_gui_test::GuiPauseProbe;
using pelvane_test::BoxRecorder;
using pelvane_test::RunFor;
using pelvane_test::RunUntil;
using pelvane_test::Settle;

constexpr qint64 kInputBoundMs = 250;

QString Text(const char* key) {
    return Translation::Instance()->GetText(key);
}

class PrinterInputDelay : public pelvane_test::MainWindowFixture {
  protected:
    PrinterInputDelay() : MainWindowFixture(OnScreen()) {}
    static void SetUpTestSuite() {
        // Before the library is first loaded: the real read time-out.
        setenv("JOV_CONNECT_READ_TIMEOUT_MS", "36000", 1);
        setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 1);
        folder_ = new jov::testing::TempFolder("input-delay");
        const QString failed = printjob::BuildTetraJob(Folder(), Job());
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static QString Folder() { return QString::fromStdString(folder_->Path()); }
    static QString Job() { return Folder() + "/tetra.vxn"; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        control = view->GetPrinterControl();
        ASSERT_NE(control->GetConnectWrapper(), nullptr);
        ASSERT_EQ(control->GetCallTimeoutMs(), PrinterControlRefactoring::kDefaultCallTimeoutMs);
        sidebarStatus = window->findChild<QLabel*>("lb_PrinterStatus");
        ASSERT_NE(sidebarStatus, nullptr);
        page = window->findChild<ToolPrint*>();
        if (!page) {
            page = new ToolPrint(window.get());
            page->hide();
        }
    }
    void TearDown() override {
        probe.reset();
        recorder.reset();
        if (control) control->StopStatusTimer();
        if (simulator) simulator->Stop();
        MainWindowFixture::TearDown();
    }

    /// The printer type chosen already (as after the first run), so that a
    /// connect opens no wizard for a new type.
    void ChooseType(PrinterType type) {
        PrinterSetting::Instance().SetPrinterType(type);
        SearchingResult chosen;
        chosen.type = type;
        chosen.connection = CONNECTOR_VIRTUAL;
        control->ConnectToPrinter(chosen, false);
        if (QWidget* wizard = window->Onboarding()) wizard->close();
        Settle();
    }
    void StartPrinter(PrinterSimulator::Options options = {}) {
        simulator = std::make_unique<PrinterSimulator>(std::move(options));
        ASSERT_TRUE(simulator->Start());
    }
    /// Connected as the connection dialog leaves it, with the monitoring on.
    void ConnectPrinter(PrinterSimulator::Options options = {},
                        PrinterType type = PRINTER_ZERIN_ULTRAFINE) {
        ChooseType(type);
        StartPrinter(std::move(options));
        ASSERT_TRUE(printerjob::Connect(*control, *simulator, type));
        window->GetSidebarPresenter()->StartMonitoring();
        ASSERT_TRUE(RunUntil([&] { return !ShowsNotConnected(); }, 5000));
    }
    /// Connected to a printer with the job's resin; the page shows the job.
    void ReadyToPrint(PrinterSimulator::Options options = {}) {
        ConnectPrinter(std::move(options));
        simulator->SetReply("F105", "F105 OK S1 R80 C:Grey V4 P1 Q25");
        view->SetReadyToPrint(Job(), 1);
        Settle();
        ASSERT_TRUE(pelvane_test::ReadPrintFile(page, Job()));
        page->show();
        Settle();
        ASSERT_TRUE(RunUntil([&] { return PrintButton()->isEnabled(); }, 5000));
    }
    static PrinterSimulator::Options SmallBlocks() {
        PrinterSimulator::Options options;
        options.credits = {2048};
        return options;
    }
    QPushButton* PrintButton() { return page->findChild<QPushButton*>("btn_Print"); }
    bool ShowsNotConnected() const { return sidebarStatus->text() == Text("L_UNCONNECTED"); }

    /// From here on input is measured and message boxes are recorded.
    void StartWatching(const char* name, int holdMs = 1000) {
        scenario = name;
        // The screen's centre, where a message box opens: a modal box keeps
        // input from the window beneath it by design, and the probe's
        // motions then reach the box.
        const QPoint centre = QApplication::primaryScreen()->geometry().center();
        const QRect area(centre - QPoint(60, 30), QSize(120, 60));
        ASSERT_TRUE(window->geometry().contains(area)) << "the window covers the centre";
        probe = std::make_unique<GuiPauseProbe>(area);
        ASSERT_TRUE(probe->Start()) << "no second X connection";
        recorder = std::make_unique<BoxRecorder>(holdMs, [this] { return sidebarStatus->text(); });
        watch.start();
        notConnectedAtMs = -1;
        QObject::connect(control, &PrinterControlRefactoring::signalConnectionChanged, probe.get(),
                         [this](bool connected) {
                             if (!connected && notConnectedAtMs < 0)
                                 notConnectedAtMs = watch.elapsed();
                         });
    }
    /// The figures of the scenario: logged, recorded and held to the bound.
    void StopWatching() {
        const qint64 longest = probe->LongestDelayMs();
        // Held to the delay less the GUI thread's waits for a processor: on
        // a loaded machine those grow whatever the program does, while a
        // wait on the printer or a worker still counts in full.
        const qint64 own = probe->LongestOwnDelayMs();
        pelvane_test::SaveScreenshot(window.get(), ScreenshotName());
        EXPECT_GT(probe->Received(), 10) << "the probe's motions did not arrive";
        probe.reset();
        qInfo().noquote() << QStringLiteral(
                                 "Input delay | %1 | longest %2 ms (%5 ms less the processor "
                                 "wait) | boxes %3 | Not Connected after %4 ms")
                                 .arg(scenario)
                                 .arg(longest)
                                 .arg(recorder->Count())
                                 .arg(notConnectedAtMs)
                                 .arg(own);
        RecordProperty("longestInputDelayMs", int(longest));
        RecordProperty("longestInputDelayOwnMs", int(own));
        RecordProperty("boxes", recorder->Count());
        RecordProperty("notConnectedAfterMs", int(notConnectedAtMs));
        // The other threads a move passes (the probe's mover, the X server)
        // still wait for a processor in it: on a loaded machine the bound
        // grows with the time scale, far below a printer's time-outs.
        EXPECT_LE(own, jov::testing::ScaledMs(kInputBoundMs))
            << scenario.toStdString() << ", " << longest << " ms in all";
    }
    QString ScreenshotName(const QString& suffix = QString()) const {
        return QStringLiteral("PrinterInputDelay-") +
               QString(scenario).replace(' ', '-').replace(',', QString()) + suffix;
    }
    void PressPrint() {
        jov::testing::OwnClock click;
        QTest::mouseClick(PrintButton(), Qt::LeftButton);
        EXPECT_LT(click.ElapsedMs(), kInputBoundMs) << "the click waited";
        // The page says a check runs and Print cannot be pressed twice.
        if (page->IsPrintStarting()) {
            EXPECT_FALSE(PrintButton()->isEnabled());
            EXPECT_EQ(page->findChild<QLabel*>("lb_Status")->text(), Text("L_PRINT_CHECKING"));
            pelvane_test::SaveScreenshot(window.get(), ScreenshotName("-checking"));
        }
    }
    /// A Print that loses the printer: one message, the side bar and the page
    /// say "Not Connected", nothing sent.
    void ExpectOneLostPrinter() {
        ASSERT_TRUE(RunUntil([&] { return ShowsNotConnected(); }, 15000));
        ASSERT_TRUE(RunUntil([&] { return !page->IsPrintStarting(); }, 15000));
        RunFor(3000);
        StopWatching();
        EXPECT_EQ(recorder->Count(), 1) << recorder->Messages().join(" | ").toStdString();
        for (const QString& shown : recorder->ShownMeanwhile())
            EXPECT_EQ(shown, Text("L_UNCONNECTED")) << "the side bar while a box showed";
        EXPECT_EQ(page->findChild<QLabel*>("lb_Status")->text(), Text("L_UNCONNECTED"));
        EXPECT_FALSE(PrintButton()->isEnabled());
        EXPECT_TRUE(simulator->Jobs().empty());
    }

    PrinterControlRefactoring* control = nullptr;
    QLabel* sidebarStatus = nullptr;
    ToolPrint* page = nullptr;
    std::unique_ptr<PrinterSimulator> simulator;
    std::unique_ptr<GuiPauseProbe> probe;
    std::unique_ptr<BoxRecorder> recorder;
    QElapsedTimer watch;
    qint64 notConnectedAtMs = -1;
    QString scenario;

  private:
    static jov::testing::TempFolder* folder_;
};

jov::testing::TempFolder* PrinterInputDelay::folder_ = nullptr;

// A printer silent on one read of the checks: the read is given up after
// the call bound, as a lost printer, with one message.
TEST_F(PrinterInputDelay, PrintWithThePrinterSilentOnTheCartridgeRead) {
    ReadyToPrint();
    StartWatching("Print, silent on the cartridge read");
    simulator->ClearReplies();
    simulator->InjectFault(105, PrinterSimulator::Fault::Silence, 1000000);
    PressPrint();
    ExpectOneLostPrinter();
}

TEST_F(PrinterInputDelay, PrintWithThePrinterSilentOnTheIdentityRead) {
    ReadyToPrint();
    StartWatching("Print, silent on the identity read");
    simulator->InjectFault(101, PrinterSimulator::Fault::Silence, 1000000);
    PressPrint();
    ExpectOneLostPrinter();
}

TEST_F(PrinterInputDelay, PrintWithThePrinterRefusingAtTheClick) {
    ReadyToPrint();
    StartWatching("Print, printer switched off at the click");
    simulator->Stop();
    PressPrint();
    ExpectOneLostPrinter();
}

// Every line answered after 4.5 s: each read stays within the bound; the
// window takes input all along.
TEST_F(PrinterInputDelay, PrintWithEveryLineAnsweredLate) {
    PrinterSimulator::Options options;
    options.lateReplyMs = 4500;
    ReadyToPrint(options);
    StartWatching("Print, every line answered after 4.5 s");
    simulator->InjectFault(0, PrinterSimulator::Fault::Late, 1000000);
    PressPrint();
    ASSERT_TRUE(RunUntil([&] { return !page->IsPrintStarting(); }, 60000));
    RunFor(2000);
    StopWatching();
}

TEST_F(PrinterInputDelay, PrintOnAHealthyPrinter) {
    ReadyToPrint();
    QSignalSpy finished(view, &View3DControl::signalSendingPrintDataFinished);
    StartWatching("Print on a healthy printer");
    PressPrint();
    ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }, 30000));
    RunFor(500);
    StopWatching();
    EXPECT_EQ(recorder->Count(), 0) << recorder->Messages().join(" | ").toStdString();
    ASSERT_EQ(simulator->Jobs().size(), 1u);
}

// While a send holds the printer, the settings menu and the side bar are
// answered from the state last read.
TEST_F(PrinterInputDelay, SettingsMenuAndSideBarDuringAnUpload) {
    ReadyToPrint(SmallBlocks());
    QSignalSpy progress(view, &View3DControl::signalProgressPercentage);
    QSignalSpy finished(view, &View3DControl::signalSendingPrintDataFinished);
    PressPrint();
    ASSERT_TRUE(RunUntil([&] { return progress.count() >= 1; }, 10000));
    StartWatching("settings menu and side bar during an upload");
    for (int i = 0; i < 3 && finished.count() == 0; ++i) {
        jov::testing::OwnClock step;
        QMetaObject::invokeMethod(window->Menu(), "OnMenuSettingShow");
        window->SetSideBarHidden(true);
        window->SetSideBarHidden(false);
        EXPECT_LT(step.ElapsedMs(), kInputBoundMs) << "the menu or the side bar waited";
        RunFor(300);
    }
    ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }, 60000));
    RunFor(1000);
    StopWatching();
    EXPECT_EQ(recorder->Count(), 0) << recorder->Messages().join(" | ").toStdString();
    EXPECT_TRUE(control->IsConnected());
}

// Light-strength OK on a printer that has gone silent: the write is given
// up after the bound, the printer is lost, one message.
TEST_F(PrinterInputDelay, LightStrengthOkOnASilentPrinter) {
    ConnectPrinter({}, PrinterType(5));
    QMetaObject::invokeMethod(window->Menu(), "OnightStrengthTuningClicked");
    auto* tuning = pelvane_test::FindTopLevel<menu_Light_Strength_Tuning>();
    if (tuning == nullptr) tuning = window->findChild<menu_Light_Strength_Tuning*>();
    ASSERT_NE(tuning, nullptr);
    auto* slider = tuning->findChild<QSlider*>("slider_LSTscaling");
    ASSERT_TRUE(RunUntil([&] { return slider->isEnabled(); }, 10000)) << "the read came";
    StartWatching("light-strength OK on a silent printer");
    simulator->InjectFault(188, PrinterSimulator::Fault::Silence, 1000000);
    simulator->InjectFault(102, PrinterSimulator::Fault::Silence, 1000000);
    QTest::mouseClick(tuning->findChild<QPushButton*>("btn_LST_OK"), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return ShowsNotConnected(); }, 20000));
    RunFor(8000);
    StopWatching();
    EXPECT_EQ(recorder->Count(), 1) << recorder->Messages().join(" | ").toStdString();
}

TEST_F(PrinterInputDelay, ConnectToAHealthyPrinter) {
    ChooseType(PRINTER_ZERIN_ULTRAFINE);
    StartPrinter();
    JovConnectWrapper* binding = control->GetConnectWrapper();
    binding->API_SetUpdPort(simulator->UdpPort());
    QStringList ids;
    QString entry;
    ASSERT_EQ(binding->API_GetDeviceList(1, ids, jov::testing::ScaledMs(300)), 0);
    ASSERT_EQ(binding->API_GetDeviceInfo(1, 0, 0, entry), 0);
    SearchingResult printer;
    printer.serialNumber = ids.value(0);
    printer.type = PRINTER_ZERIN_ULTRAFINE;
    printer.connection = CONNECTOR_NETWORK;
    printer.address = entry;
    QSignalSpy finished(control, &PrinterControlRefactoring::signalConnectFinished);
    StartWatching("Connect to a healthy printer");
    jov::testing::OwnClock click;
    control->ConnectToPrinter(printer, true);
    EXPECT_LT(click.ElapsedMs(), kInputBoundMs) << "the connect waited";
    ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }, 10000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    RunFor(500);
    StopWatching();
    EXPECT_TRUE(control->IsConnected());
    EXPECT_EQ(recorder->Count(), 0);
}

// The printer switched off in the middle of the upload: one message, and the
// side bar says "Not Connected" before it shows.
TEST_F(PrinterInputDelay, APrinterLostDuringAnUpload) {
    ReadyToPrint(SmallBlocks());
    QSignalSpy progress(view, &View3DControl::signalProgressPercentage);
    QSignalSpy finished(view, &View3DControl::signalSendingPrintDataFinished);
    PressPrint();
    ASSERT_TRUE(RunUntil([&] { return progress.count() >= 2; }, 10000));
    ASSERT_EQ(finished.count(), 0);
    StartWatching("printer lost during an upload");
    simulator->Stop();
    ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return ShowsNotConnected(); }, 20000));
    RunFor(8000);
    StopWatching();
    ASSERT_EQ(recorder->Count(), 1) << recorder->Messages().join(" | ").toStdString();
    for (const QString& shown : recorder->ShownMeanwhile())
        EXPECT_EQ(shown, Text("L_UNCONNECTED")) << "the side bar while the box showed";
    EXPECT_FALSE(control->IsStatusTimerRunning());
}

}  // namespace
