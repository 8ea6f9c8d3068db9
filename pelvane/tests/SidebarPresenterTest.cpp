// The side bar presenter against the printer simulator: polling and the two
// job threads follow the side bar's visibility and the printer's status, and
// what the printer reports reaches the side bar.
#include "View/SidebarPresenter.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "Common/Translation.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterJobEstimationTimeLeft.h"
#include "Controller/Printer/PrinterJobMonitor.h"
#include "MainWindowFixture.h"
#include "OnlineTestSupport.h"
#include "PrinterJobTestSupport.h"
#include "View/Fonts/CustomFont.h"
#include "View/QRoundProgressBar.h"
#include "View/Sidebar.h"
#include "testing/TimeScale.h"

using jov::testing::PrinterSimulator;

namespace {

QString Text(const char* key) {
    return Translation::Instance()->GetText(key);
}

/// Processes events until done() holds; false after timeoutMs (scaled).
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    const int bound = jov::testing::ScaledMs(timeoutMs);
    while (!done()) {
        if (clock.elapsed() > bound) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

/// A side bar of its own on the main window's form, with a presenter that
/// follows a printer control connected to the simulator. Delays are short.
class SidebarPresenterSim : public pelvane_test::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(simulator.Start());
        control = std::make_unique<PrinterControlRefactoring>();
        control->SetStatusIntervalMs(40);
        sidebar = new Sidebar(window->Form(), window.get());
        presenter = std::make_unique<SidebarPresenter>(sidebar, control.get());
        presenter->SetTotalsWaitMs(0);
        presenter->JobMonitor()->SetIntervals(30, 60000);
        presenter->Estimator()->SetIntervalMs(30);
    }
    void TearDown() override {
        presenter.reset();
        control.reset();
        simulator.Stop();
        MainWindowFixture::TearDown();
    }
    void Connect(PrinterType type = PRINTER_ARVO120) {
        ASSERT_TRUE(printerjob::Connect(*control, simulator, type));
    }
    template <typename T = QLabel>
    T* Widget(const char* name) {
        return window->findChild<T*>(name);
    }
    QString LabelText(const char* name) { return Widget(name)->text(); }
    bool Polling() { return presenter->IsMonitoring(); }
    bool MonitorRuns() { return presenter->JobMonitor()->isRunning(); }
    bool EstimatorRuns() { return presenter->Estimator()->isRunning(); }
    bool ThreadsRun() { return MonitorRuns() && EstimatorRuns(); }
    bool NoThreadRuns() { return !MonitorRuns() && !EstimatorRuns(); }

    PrinterSimulator simulator;
    std::unique_ptr<PrinterControlRefactoring> control;
    Sidebar* sidebar = nullptr;  // the main window owns it
    std::unique_ptr<SidebarPresenter> presenter;
};

const std::vector<std::string> kPrinting = {"S1 L1 C10 T5", "S1 L2 C20 T10", "S1 L3 C30 T15"};

}  // namespace

TEST_F(SidebarPresenterSim, ANewPrinterIsShownWithItsCartridgeAndTankForItsTypeOnly) {
    Connect(PRINTER_ARVO120);
    EXPECT_EQ(LabelText("lb_PrinterName"), "Arvo120 vR");
    EXPECT_EQ(LabelText("lb_SN"), Text("L_SN") + ":SN0001");
    EXPECT_EQ(LabelText("lb_Version"), Text("L_VERSION").toLower() + ":1.0.3");
    EXPECT_FALSE(Widget("lb_ConnectType")->isHidden());
    EXPECT_EQ(LabelText("lb_PrinterStatus"), Text("L_IDLE"));
    EXPECT_FALSE(Widget<QFrame>("frame_Tank")->isHidden());
    EXPECT_EQ(LabelText("lb_Tank"), "TF");  // the simulator's tank 1
    EXPECT_FALSE(Widget<QFrame>("frame_ErrorCode")->isVisible());
    EXPECT_FALSE(Polling()) << "connecting starts no polling of its own here";

    // Another type hides the tank box; a tank report then changes only texts.
    SearchingResult other;
    other.type = PRINTER_ARVO150;
    control->ConnectToPrinter(other, false);
    EXPECT_TRUE(Widget<QFrame>("frame_Tank")->isHidden());
    emit control->signalPrinterTankChanged(TANK_ZQF);
    EXPECT_EQ(LabelText("lb_Tank"), "TZ");
    EXPECT_TRUE(Widget<QFrame>("frame_Tank")->isHidden());
}

TEST_F(SidebarPresenterSim, PollingAndThreadsStartAndStopWithTheSideBarsVisibility) {
    simulator.SetStatuses(kPrinting);
    Connect();
    // The job was sent while the side bar was hidden: nothing runs.
    window->SetSideBarHidden(true);
    EXPECT_FALSE(presenter->IsSidebarVisible());
    EXPECT_FALSE(Polling());
    EXPECT_TRUE(NoThreadRuns());
    emit control->signalPrinterStatusChanged(PRINTER_STATUS_PRINTING);
    EXPECT_TRUE(NoThreadRuns()) << "a printing report while hidden starts nothing";

    // Shown with an answering printer that prints: polling and both threads.
    window->SetSideBarHidden(false);
    EXPECT_TRUE(presenter->IsSidebarVisible());
    // Polling starts on the printer's answer.
    ASSERT_TRUE(WaitFor([&] { return Polling(); }));
    EXPECT_TRUE(ThreadsRun());
    ASSERT_TRUE(WaitFor([&] { return sidebar->IsPrintingVisible(); }));

    // Hidden during the print: all stops, the printing box keeps its state.
    window->SetSideBarHidden(true);
    EXPECT_FALSE(Polling());
    EXPECT_TRUE(NoThreadRuns());
    EXPECT_FALSE(Widget<QFrame>("frame_Printing")->isHidden());

    // The connection dialog: stop, then start again.
    window->SetSideBarHidden(false);
    presenter->StopMonitoring();
    EXPECT_TRUE(presenter->IsMonitoringStopped());
    EXPECT_FALSE(Polling());
    presenter->StartMonitoring();
    EXPECT_FALSE(presenter->IsMonitoringStopped());
    EXPECT_TRUE(Polling());
    EXPECT_TRUE(ThreadsRun());
}

TEST_F(SidebarPresenterSim, NothingStartsWithoutAPrinter) {
    presenter->StartMonitoring();
    EXPECT_FALSE(Polling());
    EXPECT_TRUE(NoThreadRuns());
    window->SetSideBarHidden(true);
    window->SetSideBarHidden(false);  // the printer does not answer
    pelvane_test::Settle();
    EXPECT_FALSE(Polling());
    EXPECT_TRUE(presenter->IsMonitoringStopped()) << "showing without a printer clears nothing";
}

TEST_F(SidebarPresenterSim, APrintShowsProgressTimesAndEndsWithTheJob) {
    simulator.SetStatuses(kPrinting);
    Connect();
    presenter->SetJobEstimation(1000, 3600);
    presenter->StartMonitoring();
    ASSERT_TRUE(WaitFor([&] { return sidebar->IsPrintingVisible(); }));
    ASSERT_TRUE(WaitFor([&] { return LabelText("lb_ElapsedTime") == "00h:00m:15s"; }));
    auto* ring = Widget<QRoundProgressBar>("RoundBar_PrintProgress");
    EXPECT_EQ(ring->value(), 30);
    EXPECT_EQ(Widget<QProgressBar>("pg_Resin")->value(), 100);  // the cartridge's 80 %
    // 3 s per layer, layer 3: the estimate falls below the total.
    ASSERT_TRUE(WaitFor([&] { return LabelText("lb_EstimatedTimeLeft") == "00h:59m:51s"; }));
    EXPECT_EQ(LabelText("lb_PrinterStatus"), Text("L_PRINTING2"));

    // A pause keeps the threads and the box and greys the ring.
    simulator.SetStatuses({"S2"});
    ASSERT_TRUE(WaitFor([&] { return sidebar->LastStatus() == PRINTER_STATUS_PAUSE; }));
    EXPECT_TRUE(ThreadsRun());
    EXPECT_TRUE(sidebar->IsPrintingVisible());
    EXPECT_EQ(ring->palette().color(QPalette::Highlight), QColor(171, 171, 171));

    // Finished: the box goes, both threads stop, polling goes on.
    simulator.SetStatuses({"S12"});
    ASSERT_TRUE(WaitFor([&] { return sidebar->LastStatus() == PRINTER_STATUS_FINISH; }));
    EXPECT_FALSE(sidebar->IsPrintingVisible());
    EXPECT_TRUE(NoThreadRuns());
    EXPECT_TRUE(Polling());
    // A report that was under way when the monitor stopped shows nothing.
    emit presenter->JobMonitor()->signalPrintingProgressUpdated(9, 90, 99);
    EXPECT_FALSE(sidebar->IsPrintingVisible());
}

TEST_F(SidebarPresenterSim, AnErrorShowsItsBoxAndLeavesTheThreadsRunning) {
    simulator.SetStatuses(kPrinting);
    Connect();
    presenter->StartMonitoring();
    ASSERT_TRUE(WaitFor([&] { return sidebar->IsPrintingVisible(); }));
    simulator.SetStatuses({"S3 E42"});
    ASSERT_TRUE(WaitFor([&] { return Widget<QFrame>("frame_ErrorCode")->isVisible(); }));
    // The printer's error code comes on its answer.
    const QString code = Text("L_ERROR_CODE") + ":" + PrinterControlRefactoring::ErrorCodeText(42);
    EXPECT_TRUE(WaitFor([&] { return LabelText("label_ErrorCode") == code; }));
    EXPECT_EQ(LabelText("label_ErrorCode"), code);
    EXPECT_FALSE(LabelText("label_Error_Description").isEmpty());
    EXPECT_TRUE(ThreadsRun());
    pelvane_test::Settle();
    pelvane_test::SaveScreenshot(Widget<QFrame>("sideBar"), "SidebarPresenter-error");

    simulator.SetStatuses({"S1 L4 C40 T20"});
    ASSERT_TRUE(WaitFor([&] { return !Widget<QFrame>("frame_ErrorCode")->isVisible(); }));
    EXPECT_EQ(LabelText("label_Error_Description"), "");
    EXPECT_EQ(LabelText("label_ErrorCode"), Text("L_ERROR_CODE") + ":");
}

TEST_F(SidebarPresenterSim, FailedTotalsQueriesAreRetriedAndThreeInARowStopTheMonitor) {
    simulator.SetStatuses(kPrinting);
    Connect();
    // Two failures, then a success: the box comes with the third report.
    simulator.InjectFault(107, PrinterSimulator::Fault::NotOk, 2);
    presenter->StartMonitoring();
    ASSERT_TRUE(WaitFor([&] { return sidebar->IsPrintingVisible(); }));
    EXPECT_TRUE(MonitorRuns());

    // A new job whose totals cannot be read: three failures stop the monitor.
    presenter->StopMonitoring();
    sidebar->SetPrintingVisible(false);
    simulator.SetReply("F107", "F107 ERR");
    const auto totalsQueries = [&] {
        const auto requests = simulator.Requests();
        return std::count(requests.begin(), requests.end(), std::string("F107"));
    };
    const long before = totalsQueries();
    pelvane_test::LogRecorder log;
    presenter->StartMonitoring();
    ASSERT_TRUE(WaitFor([&] { return !MonitorRuns(); }));
    EXPECT_TRUE(EstimatorRuns()) << "only the monitor is stopped";
    // The next report of printing starts the monitor again, and it gives
    // up again: one warning for every three failed queries.
    pelvane_test::Settle();
    presenter->StopMonitoring();
    EXPECT_FALSE(sidebar->IsPrintingVisible());
    const long failed = totalsQueries() - before;
    EXPECT_GE(failed, 3);
    EXPECT_EQ(log.All().count("GetTotalLayerAndTime() return false"), failed / 3);
}

TEST_F(SidebarPresenterSim, ALostPrinterResetsTheSideBarAndStopsEverything) {
    simulator.SetStatuses(kPrinting);
    Connect();
    presenter->StartMonitoring();
    ASSERT_TRUE(WaitFor([&] { return sidebar->IsPrintingVisible(); }));
    simulator.Stop();
    ASSERT_TRUE(WaitFor([&] { return !control->IsConnected(); }, 20000));
    pelvane_test::Settle();
    EXPECT_FALSE(Polling());
    EXPECT_TRUE(NoThreadRuns());
    EXPECT_FALSE(sidebar->IsPrintingVisible());
    EXPECT_FALSE(Widget<QFrame>("frame_ErrorCode")->isVisible());
    EXPECT_TRUE(Widget("lb_ConnectType")->isHidden());
    EXPECT_EQ(LabelText("lb_SN"), Text("L_SN") + ":");
    EXPECT_EQ(LabelText("lb_PrinterStatus"), Text("L_UNCONNECTED"));
    EXPECT_EQ(LabelText("lb_Resin"), Text("L_UNKNOWN_RESIN"));
    EXPECT_EQ(Widget<QProgressBar>("pg_Resin")->value(), 12);
}

TEST_F(SidebarPresenterSim, ALanguageChangeShowsTheLastSignalledCartridgeAgain) {
    Connect();
    ResinInfo cartridge;
    cartridge.resinId = 0;
    cartridge.remaining = 40;
    cartridge.serialNumber = "C1";
    emit control->signalPrinterResinChanged(&cartridge);
    const QString grey = SidebarPresenter::ResinNameOf(cartridge, control->GetPrinterType());
    ASSERT_FALSE(grey.isEmpty());
    EXPECT_EQ(Widget("lb_Resin")->toolTip(), grey + " - A1");
    EXPECT_EQ(Widget<QProgressBar>("pg_Resin")->value(), 46);

    simulator.Stop();
    control->CheckConnection();  // the facade notices and reports the loss
    EXPECT_EQ(LabelText("lb_Resin"), Text("L_UNKNOWN_RESIN"));

    CustomFont::Instance().SetLanguageIndex(1);
    Translation::Instance()->SetLanguage(1);
    EXPECT_EQ(Widget("lb_Resin")->toolTip(),
              SidebarPresenter::ResinNameOf(cartridge, control->GetPrinterType()) + " - A1");
    EXPECT_EQ(LabelText("lb_PrinterStatus"), Text("L_UNCONNECTED"));
    CustomFont::Instance().SetLanguageIndex(0);
    Translation::Instance()->SetLanguage(0);
}
