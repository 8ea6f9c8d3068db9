// Printer faults in the real main window, with its message boxes, against
// the printer simulator and the connection library's real read time-out
// (36 s): a printer switched off, one that stops answering or answers
// garbage, a search in the connection dialog beside a printer that answers
// with wrong command numbers, a cartridge read left unanswered at Print, a
// send that stalls or meets garbage send credits, and a send the user
// cancels. In each, a 10 ms timer on the GUI thread
// measures the longest gap of the event loop; it is written to the log and
// to the test's XML record ("longestGuiGapMs").
//
// The library reads its settings once per process, when it is first
// loaded: CTest runs each scenario in a process of its own, so these run
// with the real time-out and in parallel; in a run of many tests each
// scenario starts a process of its own (OwnProcess.h).
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Common/TimeExtension.h"
#include "Common/Translation.h"
#include "Controller/Printer/ActionSync.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterDataSender.h"
#include "Controller/Printer/PrinterFirmwareUpdater.h"
#include "Controller/Printer/PrinterJobMonitor.h"
#include "Controller/Printer/PrinterSearching.h"
#include "Controller/View3DControl.h"
#include "MainWindowFixture.h"
#include "MessageBoxRecorder.h"
#include "OnlineTestSupport.h"
#include "OwnProcess.h"
#include "PrintJobFixture.h"
#include "PrinterJobTestSupport.h"
#include "Setting/PrinterSetting.h"
#include "ToolPageTestSupport.h"
#include "UsbPrinterNode.h"
#include "View/AskMessageBox.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"
#include "View/PrinterSetting/PrinterConnectionPresenter.h"
#include "View/PrinterSetting/PrinterItemDelegate.h"
#include "View/PrinterSetting/PrinterWifiSetupForm.h"
#include "View/PrinterSetting/PrinterWifiSetupPresenter.h"
#include "View/Sidebar.h"
#include "View/SidebarPresenter.h"
#include "View/ToolBar/ToolPrint.h"
#include "View/um_progressbar.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {

using jov::testing::PrinterSimulator;
using pelvane_test::Settle;

QString Text(const char* key) {
    return Translation::Instance()->GetText(key);
}

/// The 250 ms bound on the GUI thread's longest gap. Under AddressSanitizer
/// every allocation takes the leak check's full unwinder, which makes the
/// GUI thread's own work (painting, the message boxes) several times slower
/// and its gaps reach 300-400 ms with no wait in them: there the gap is still
/// measured, logged and recorded, but not held to the bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kGuiGapBoundHolds = false;
#else
constexpr bool kGuiGapBoundHolds = true;
#endif

/// A GUI-thread timer that notes the longest pause between its ticks, less
/// the time the GUI thread was ready but waited for a processor: on a
/// loaded machine that grows whatever the program does, while a wait on
/// the printer or a worker still counts in full.
class GuiGapProbe {
  public:
    GuiGapProbe() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 wall = clock_.elapsed();
            const qint64 own = ownClock_.ElapsedMs();
            if (last_ >= 0 && wall - last_ > 100)
                qInfo().noquote() << QStringLiteral(
                                         "GUI-thread gap of %1 ms (%2 ms less the "
                                         "processor wait)")
                                         .arg(wall - last_)
                                         .arg(own - lastOwn_);
            if (last_ >= 0) longest_ = std::max(longest_, own - lastOwn_);
            last_ = wall;
            lastOwn_ = own;
        });
        clock_.start();
        timer_.start();
    }
    qint64 LongestMs() const { return longest_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    jov::testing::OwnClock ownClock_;
    qint64 last_ = -1;
    qint64 lastOwn_ = 0;
    qint64 longest_ = 0;
};

using pelvane_test::BoxRecorder;
using pelvane_test::RunFor;
using pelvane_test::RunUntil;

class PrinterFaultScenario : public pelvane_test::MainWindowFixture {
  protected:
    static void SetUpTestSuite() {
        libraryLoadedBefore_ = pelvane_test::LibraryLoaded("jovconnect");
        // Before the library is first loaded: the real read time-out.
        setenv("JOV_CONNECT_READ_TIMEOUT_MS", "36000", 1);
        setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 1);
    }
    void SetUp() override {
        savedType_ = PrinterSetting::Instance().GetPrinterType();
        // The real read time-out holds in a process of this test alone.
        const bool inPlace = pelvane_test::IsOwnProcess() ||
                             (pelvane_test::AloneInProcess() && !libraryLoadedBefore_);
        if (!inPlace) {
            ranElsewhere_ = true;
            pelvane_test::RunInOwnProcess(kOwnProcessMs);
            return;
        }
        ASSERT_FALSE(libraryLoadedBefore_) << "the connection library was loaded before the "
                                              "real read time-out was set";
        MainWindowFixture::SetUp();
        control = view->GetPrinterControl();
        ASSERT_NE(control->GetConnectWrapper(), nullptr);
        ASSERT_EQ(control->GetCallTimeoutMs(), PrinterControlRefactoring::kDefaultCallTimeoutMs);
        sidebarStatus = window->findChild<QLabel*>("lb_PrinterStatus");
        ASSERT_NE(sidebarStatus, nullptr);
    }
    void TearDown() override {
        if (ranElsewhere_) {
            MainWindowFixture::TearDown();
            return;
        }
        boxes.reset();
        probe.reset();
        watching.reset();
        if (control) control->StopStatusTimer();
        if (simulator) simulator->Stop();
        MainWindowFixture::TearDown();
        PrinterSetting::Instance().SetPrinterType(savedType_);
        if (!scenario.isEmpty()) {
            qInfo().noquote() << QStringLiteral("Longest GUI-thread gap in %1: %2 ms")
                                     .arg(scenario)
                                     .arg(longestGapMs);
        }
    }

    /// Whether the test ran in a process of its own, its result reported
    /// here; its body then does nothing more.
    bool RanElsewhere() const { return ranElsewhere_; }

    /// The simulator found and connected as the connection dialog does, and
    /// the window's monitoring started as when that dialog closes.
    void ConnectPrinter(PrinterSimulator::Options options = {},
                        PrinterType type = PRINTER_ZERIN_ULTRAFINE) {
        PrinterSetting::Instance().SetPrinterType(type);
        simulator = std::make_unique<PrinterSimulator>(std::move(options));
        ASSERT_TRUE(simulator->Start());
        ASSERT_TRUE(printerjob::Connect(*control, *simulator, type));
        window->GetSidebarPresenter()->StartMonitoring();
        ASSERT_TRUE(control->IsStatusTimerRunning());
        ASSERT_TRUE(RunUntil([&] { return sidebarStatus->text() != Text("L_UNCONNECTED"); }, 5000));
    }
    /// From here on the GUI thread is measured and message boxes recorded.
    void StartWatching(const char* name, int holdMs = 3000) {
        scenario = name;
        probe = std::make_unique<GuiGapProbe>();
        boxes = std::make_unique<BoxRecorder>(holdMs, [this] { return sidebarStatus->text(); });
        disconnectedAtMs = -1;
        sinceWatching.start();
        watching = std::make_unique<QObject>();
        QObject::connect(control, &PrinterControlRefactoring::signalConnectionChanged,
                         watching.get(), [this](bool connected) {
                             if (!connected && disconnectedAtMs < 0)
                                 disconnectedAtMs = sinceWatching.elapsed();
                         });
    }
    /// Ends the watch and holds its longest gap to the bound.
    void StopWatching() {
        longestGapMs = probe->LongestMs();
        RecordProperty("longestGuiGapMs", int(longestGapMs));
        probe.reset();
        watching.reset();
        if (kGuiGapBoundHolds) {
            EXPECT_LT(longestGapMs, 250);
        }
    }
    bool ShowsNotConnected() const { return sidebarStatus->text() == Text("L_UNCONNECTED"); }
    /// The fault (at the start of watching) is seen within 10 s, a poll's
    /// interval and its call's time-out and a slack: the window shows it,
    /// polling stops, and a message says so only after that.
    void ExpectDisconnectedWithin10s() {
        ASSERT_TRUE(RunUntil([&] { return ShowsNotConnected(); }, 15000))
            << "side bar: " << sidebarStatus->text().toStdString();
        EXPECT_GE(disconnectedAtMs, 0);
        EXPECT_LE(disconnectedAtMs,
                  jov::testing::BoundMs(PrinterControlRefactoring::kStatusIntervalMs +
                                            PrinterControlRefactoring::kDefaultCallTimeoutMs,
                                        3000));
        EXPECT_FALSE(control->IsConnected());
        EXPECT_FALSE(control->IsStatusTimerRunning());
        for (const QString& shown : boxes->ShownMeanwhile())
            EXPECT_EQ(shown, Text("L_UNCONNECTED")) << "the side bar while a box showed";
    }
    /// One message, also after twice the poll interval and more.
    void ExpectOneMessageAfterAWhile(int ms = 8000) {
        RunFor(ms);
        EXPECT_EQ(boxes->Count(), 1) << boxes->Messages().join(" | ").toStdString();
        EXPECT_FALSE(control->IsStatusTimerRunning());
        EXPECT_TRUE(ShowsNotConnected());
        for (const QString& shown : boxes->ShownMeanwhile())
            EXPECT_EQ(shown, Text("L_UNCONNECTED")) << "the side bar while a box showed";
    }

    PrinterControlRefactoring* control = nullptr;
    QLabel* sidebarStatus = nullptr;
    std::unique_ptr<PrinterSimulator> simulator;
    std::unique_ptr<GuiGapProbe> probe;
    std::unique_ptr<QObject> watching;  // the context of the watch's connections
    QElapsedTimer sinceWatching;
    qint64 disconnectedAtMs = -1;
    std::unique_ptr<BoxRecorder> boxes;
    QString scenario;
    qint64 longestGapMs = 0;

  private:
    /// The longest scenario takes about 30 s.
    static constexpr int kOwnProcessMs = 180000;
    static bool libraryLoadedBefore_;
    int savedType_ = PRINTER_NONE;
    bool ranElsewhere_ = false;
};

bool PrinterFaultScenario::libraryLoadedBefore_ = false;

/// The main window's message of the lost connection (12289).
QString LostConnectionMessage() {
    return QStringLiteral("3001\n") + Text("M_CONNECT_NO_DEVICE");
}

}  // namespace

TEST_F(PrinterFaultScenario, APrinterSwitchedOffGivesOneMessageAndConnectsAgainLater) {
    if (RanElsewhere()) return;
    ConnectPrinter();
    const unsigned short port = simulator->TcpPort();
    StartWatching("switched off while idle");
    simulator->Stop();
    ExpectDisconnectedWithin10s();
    ExpectOneMessageAfterAWhile();
    StopWatching();
    pelvane_test::SaveScreenshot(window.get(), "PrinterFaultScenario-switched-off");

    // Switched on again: a new search finds it and it connects as before.
    simulator = std::make_unique<PrinterSimulator>();
    ASSERT_TRUE(simulator->Start(port));
    ASSERT_TRUE(printerjob::Connect(*control, *simulator, PRINTER_ZERIN_ULTRAFINE));
    window->GetSidebarPresenter()->StartMonitoring();
    EXPECT_TRUE(control->IsStatusTimerRunning());
    EXPECT_TRUE(RunUntil([&] { return sidebarStatus->text() == Text("L_IDLE"); }, 5000));
    RunFor(3000);
    EXPECT_TRUE(control->IsConnected());
    EXPECT_EQ(boxes->Count(), 1);
}

// Once the connection dialog has been used, the printer's errors are still
// shown once: its presenter goes with the dialog and relays none of the
// printer control's own.
TEST_F(PrinterFaultScenario, APrinterSwitchedOffAfterTheDialogWasUsedGivesOneMessage) {
    if (RanElsewhere()) return;
    ConnectPrinter();
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier,
                      window->PrinterFrameHitRect().center());
    QPointer<PrinterConnectionPresenter> presenter = window->GetConnectionPresenter();
    ASSERT_FALSE(presenter.isNull());
    ASSERT_NE(presenter->Form(), nullptr);
    presenter->Form()->close();
    ASSERT_TRUE(RunUntil([&] { return presenter.isNull(); }, 2000))
        << "the presenter outlives its dialog";
    EXPECT_EQ(window->GetConnectionPresenter(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return control->IsStatusTimerRunning(); }, 2000));
    StartWatching("switched off after the connection dialog");
    simulator->Stop();
    ExpectDisconnectedWithin10s();
    ExpectOneMessageAfterAWhile();
    StopWatching();
}

TEST_F(PrinterFaultScenario, APrinterSwitchedOffMidPrintGivesOneMessage) {
    if (RanElsewhere()) return;
    ConnectPrinter();
    QElapsedTimer printing;
    printing.start();
    simulator->StartPrint(500, 1000);
    ASSERT_TRUE(RunUntil(
        [&] { return window->GetSidebarPresenter()->GetSidebar()->IsPrintingVisible(); }, 15000));
    // The printer's spent time shows as the elapsed time: a few seconds,
    // not the time left of a 500-layer job.
    RunFor(1500);
    const QString elapsed = window->findChild<QLabel*>("lb_ElapsedTime")->text();
    QStringList soFar;
    for (qint64 s = 0; s <= printing.elapsed() / 1000 + 1; ++s)
        soFar << TimeExtension::SecondToString(int(s));
    EXPECT_TRUE(soFar.contains(elapsed)) << elapsed.toStdString();
    StartWatching("switched off mid-print");
    simulator->Stop();
    ExpectDisconnectedWithin10s();
    EXPECT_FALSE(window->GetSidebarPresenter()->JobMonitor()->isRunning());
    ExpectOneMessageAfterAWhile();
    StopWatching();
}

TEST_F(PrinterFaultScenario, APrinterThatStopsAnsweringMidPrintGivesOneMessage) {
    if (RanElsewhere()) return;
    ConnectPrinter();
    simulator->StartPrint(500, 1000);
    ASSERT_TRUE(RunUntil(
        [&] { return window->GetSidebarPresenter()->GetSidebar()->IsPrintingVisible(); }, 15000));
    StartWatching("stops answering mid-print");
    simulator->InjectFault(0, PrinterSimulator::Fault::Silence, 1000000);
    ExpectDisconnectedWithin10s();
    EXPECT_FALSE(window->GetSidebarPresenter()->JobMonitor()->isRunning());
    EXPECT_FALSE(window->GetSidebarPresenter()->GetSidebar()->IsPrintingVisible());
    ExpectOneMessageAfterAWhile();
    StopWatching();
}

TEST_F(PrinterFaultScenario, APrinterThatAnswersGarbageGivesOneMessage) {
    if (RanElsewhere()) return;
    ConnectPrinter();
    StartWatching("answers garbage");
    simulator->InjectFault(0, PrinterSimulator::Fault::Garbage, 1000000);
    ExpectDisconnectedWithin10s();
    ExpectOneMessageAfterAWhile();
    StopWatching();
}

// The connection dialog hides itself (it is not closed) when the printer it
// connects is of another type: polling starts all the same, so a printer that
// is switched off afterwards shows as such.
TEST_F(PrinterFaultScenario, ConnectingAnotherTypeThroughTheDialogStartsPolling) {
    if (RanElsewhere()) return;
    simulator = std::make_unique<PrinterSimulator>();
    ASSERT_TRUE(simulator->Start());
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier,
                      window->PrinterFrameHitRect().center());
    ASSERT_NE(window->GetConnectionPresenter(), nullptr);
    ASSERT_NE(control->GetPrinterType(), PRINTER_ARVO120);
    // What the dialog does with the printer picked: connect, no timer.
    ASSERT_TRUE(printerjob::Connect(*control, *simulator, PRINTER_ARVO120));
    Settle();
    EXPECT_TRUE(control->IsStatusTimerRunning());
    StartWatching("switched off after a type change in the dialog");
    simulator->Stop();
    ExpectDisconnectedWithin10s();
    StopWatching();
}

// A search in the connection dialog while connected to a printer that
// answers with wrong command numbers (each call to it holds the connection
// for the read time-out, twice): the search runs beside the window, which
// shows its progress and takes the user's input, and it finds the printer
// that answers on the network.
TEST_F(PrinterFaultScenario, ASearchBesideAPrinterWithWrongNumbersFindsTheOtherPrinter) {
    if (RanElsewhere()) return;
    ConnectPrinter();
    const int group = JovConfigWrapper::Instance().GetSupportedPrinterGroup();
    PrinterSimulator::Options options;
    options.serial = "SN-OTHER";
    options.model = group == 0 ? "Zerin Ultrafine" : "Arvo100 vR";
    PrinterSimulator other(options);
    ASSERT_TRUE(other.Start());
    simulator->InjectFault(0, PrinterSimulator::Fault::ForeignNumber, 1000000);
    // A poll meets the fault first: it holds the executor and the library's
    // connection.
    RunFor(2500);
    // The dialog stops polling as it opens; the search is what is watched.
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier,
                      window->PrinterFrameHitRect().center());
    Settle();
    StartWatching("network search beside a printer with wrong command numbers");
    PrinterConnectionPresenter* presenter = window->GetConnectionPresenter();
    ASSERT_NE(presenter, nullptr);
    PrinterConnectionForm* form = presenter->Form();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    control->GetConnectWrapper()->API_SetUpdPort(other.UdpPort());

    QElapsedTimer search;
    search.start();
    jov::testing::OwnClock click;
    QTest::mouseClick(form->findChild<QPushButton*>("btn_Scan"), Qt::LeftButton);
    EXPECT_LT(click.ElapsedMs(), 250) << "the click returns while the search runs";
    ASSERT_TRUE(presenter->IsSearching());
    auto* progress = form->findChild<QProgressBar*>("pg_Search");
    auto* card = form->findChild<QLabel*>("label");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(card->text(), Text("L_SEARCHING_PRINTERS"));
    EXPECT_FALSE(form->findChild<QPushButton*>("btn_Scan")->isEnabled());
    RunFor(1500);
    EXPECT_TRUE(presenter->IsSearching());
    EXPECT_GT(progress->value(), 0);
    pelvane_test::SaveScreenshot(form, "PrinterFaultScenario-searching");

    // Input meanwhile is handled at once: a virtual printer picked with the
    // keyboard enables its connect button.
    auto* chooser = form->findChild<QComboBox*>("cb_VirtualPrinter");
    auto* connectVirtual = form->findChild<QPushButton*>("btn_ConnectVirtual");
    ASSERT_FALSE(connectVirtual->isEnabled());
    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_Down);
    Settle();
    EXPECT_TRUE(connectVirtual->isEnabled());
    EXPECT_TRUE(presenter->IsSearching()) << "handled during the search";

    ASSERT_TRUE(RunUntil([&] { return !presenter->IsSearching(); },
                         2 * PrinterConnectionPresenter::kSearchBoundMs + 5000));
    const qint64 searchMs = search.elapsed();
    RunFor(1000);
    StopWatching();
    qInfo().noquote() << QStringLiteral("The search took %1 ms").arg(searchMs);
    auto* list = form->findChild<QListView*>("list_Printer");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(PrinterItemDelegate::ItemData(list->model()->index(0, 0)).serialNumber,
              QStringLiteral("SN-OTHER"));
    EXPECT_TRUE(form->findChild<QPushButton*>("btn_Scan")->isEnabled());
    EXPECT_FALSE(progress->isVisible());
    // A search says nothing of its own.
    EXPECT_EQ(boxes->Count(), 0) << boxes->Messages().join(" | ").toStdString();
    pelvane_test::SaveScreenshot(form, "PrinterFaultScenario-search-found");
}

// The print page, with a job built by the program's own pipeline.
class PrinterFaultAtPrint : public PrinterFaultScenario {
  protected:
    static void SetUpTestSuite() {
        PrinterFaultScenario::SetUpTestSuite();
        folder_ = new jov::testing::TempFolder("fault-print");
        const QString failed = printjob::BuildTetraJob(Folder(), Folder() + "/tetra.vxn");
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static QString Folder() { return QString::fromStdString(folder_->Path()); }

    void SetUp() override {
        PrinterFaultScenario::SetUp();
        if (RanElsewhere() || HasFatalFailure()) return;
        // The tool bar's page where it makes one, else one of the test's own.
        page = window->findChild<ToolPrint*>();
        if (!page) {
            page = new ToolPrint(window.get());
            page->hide();
        }
    }
    /// Connected to a printer with the job's resin; the page shows the job.
    void ReadyToPrint(PrinterSimulator::Options options = {}) {
        ConnectPrinter(std::move(options));
        simulator->SetReply("F105", "F105 OK S1 R80 C:Grey V4 P1 Q25");
        const QString job = Folder() + "/tetra.vxn";
        view->SetReadyToPrint(job, 1);
        Settle();
        ASSERT_TRUE(pelvane_test::ReadPrintFile(page, job));
        page->show();
        Settle();
        ASSERT_TRUE(RunUntil([&] { return PrintButton()->isEnabled(); }, 5000));
        if (simulatorFault.command != 0)
            simulator->InjectFault(simulatorFault.command, simulatorFault.fault,
                                   simulatorFault.times);
    }
    /// Small send credits: a job takes many blocks, so there is a send to
    /// stall or cancel after the first one.
    static PrinterSimulator::Options SmallBlocks() {
        PrinterSimulator::Options options;
        options.credits = {2048};
        return options;
    }
    QPushButton* PrintButton() { return page->findChild<QPushButton*>("btn_Print"); }
    /// Presses Print as the user does; the click returns at once, the checks
    /// go on by their answers.
    void PressPrint() {
        jov::testing::OwnClock click;
        QTest::mouseClick(PrintButton(), Qt::LeftButton);
        EXPECT_LT(click.ElapsedMs(), 250) << "the click waited";
    }

    void ExpectSendEndsAsALostConnection(const char* name);
    /// After a Print that lost the printer the page says so, as the side
    /// bar does, and Print is off.
    void ExpectPageShowsNotConnected() {
        EXPECT_EQ(page->findChild<QLabel*>("lb_Status")->text(), Text("L_UNCONNECTED"));
        EXPECT_FALSE(PrintButton()->isEnabled());
    }

    /// The fault the printer meets once the page is ready (command 0: none).
    struct {
        int command = 0;
        PrinterSimulator::Fault fault = PrinterSimulator::Fault::Silence;
        int times = 1;
    } simulatorFault;
    ToolPrint* page = nullptr;
    static jov::testing::TempFolder* folder_;
};

jov::testing::TempFolder* PrinterFaultAtPrint::folder_ = nullptr;

TEST_F(PrinterFaultAtPrint, AnUnansweredCartridgeReadIsALostConnection) {
    if (RanElsewhere()) return;
    ReadyToPrint();
    StartWatching("cartridge read unanswered at Print", 500);
    simulator->ClearReplies();
    simulator->InjectFault(105, PrinterSimulator::Fault::Silence, 1000000);
    PressPrint();
    ExpectDisconnectedWithin10s();
    RunFor(4000);
    StopWatching();
    ASSERT_EQ(boxes->Count(), 1) << boxes->Messages().join(" | ").toStdString();
    EXPECT_EQ(boxes->Messages()[0], LostConnectionMessage());
    EXPECT_EQ(window->CurrentProgressBar(), nullptr);
    EXPECT_TRUE(simulator->Jobs().empty());
    ExpectPageShowsNotConnected();
}

// A send the printer holds up: it ends within the bound as the lost
// connection, with one message, while the side bar showed it sending.
void PrinterFaultAtPrint::ExpectSendEndsAsALostConnection(const char* name) {
    ReadyToPrint(SmallBlocks());
    QSignalSpy finished(view, &View3DControl::signalSendingPrintDataFinished);
    QElapsedTimer sinceStart;
    sinceStart.start();
    PressPrint();
    // From the send's start: the click itself opens the progress window.
    StartWatching(name, 500);
    ASSERT_TRUE(RunUntil([&] { return sidebarStatus->text() == Text("L_SENDING_JOB"); }, 3000))
        << sidebarStatus->text().toStdString();
    pelvane_test::SaveScreenshot(
        window.get(), QStringLiteral("PrinterFaultScenario-") + QString(name).replace(' ', '-'));
    // The sender's stall time (10 s) and a slack for the checks and the
    // first block.
    const int boundMs = jov::testing::BoundMs(10000, 5000);
    ASSERT_TRUE(pelvane_test::RunUntilUnscaled([&] { return finished.count() == 1; }, boundMs));
    EXPECT_LT(sinceStart.elapsed(), boundMs);
    ASSERT_TRUE(RunUntil([&] { return ShowsNotConnected(); }, 2000));
    RunFor(4000);
    StopWatching();
    ASSERT_EQ(boxes->Count(), 1) << boxes->Messages().join(" | ").toStdString();
    EXPECT_EQ(boxes->Messages()[0], LostConnectionMessage());
    EXPECT_FALSE(control->IsStatusTimerRunning());
    ExpectPageShowsNotConnected();
}

TEST_F(PrinterFaultAtPrint, ASendThatStallsEndsWithinTheBoundAsALostConnection) {
    if (RanElsewhere()) return;
    // The printer takes the first block, then reads nothing more.
    simulatorFault = {117, PrinterSimulator::Fault::Stall, 1};
    ExpectSendEndsAsALostConnection("send stalls");
}

// Each credit query is answered with a line that is no reply: the library
// reads on for a reply of its own, each read up to the read time-out.
TEST_F(PrinterFaultAtPrint, GarbageSendCreditsEndTheSendWithinTheBoundAsALostConnection) {
    if (RanElsewhere()) return;
    simulatorFault = {117, PrinterSimulator::Fault::Garbage, 1000000};
    ExpectSendEndsAsALostConnection("garbage send credits");
}

TEST_F(PrinterFaultAtPrint, CancelEndsAStalledSendAtOnce) {
    if (RanElsewhere()) return;
    ReadyToPrint(SmallBlocks());
    simulator->InjectFault(117, PrinterSimulator::Fault::Stall, 1);
    QSignalSpy finished(view, &View3DControl::signalSendingPrintDataFinished);
    PressPrint();
    StartWatching("cancel of a stalled send", 500);
    ASSERT_TRUE(RunUntil([&] { return sidebarStatus->text() == Text("L_SENDING_JOB"); }, 3000));
    RunFor(1500);
    ASSERT_EQ(finished.count(), 0);
    um_progressbar* progress = window->CurrentProgressBar();
    ASSERT_NE(progress, nullptr);
    // The send's end, timed where it happens (on the sender's thread).
    QElapsedTimer sinceCancel;
    std::atomic<qint64> endedAfterMs{-1};
    QObject::connect(
        view, &View3DControl::signalSendingPrintDataFinished, view,
        [&] { endedAfterMs = sinceCancel.elapsed(); }, Qt::DirectConnection);
    sinceCancel.start();
    view->ProgressCanceled(PRINT);
    ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }, 10000));
    EXPECT_GE(endedAfterMs.load(), 0);
    EXPECT_LT(endedAfterMs.load(), jov::testing::ScaledMs(1000)) << "the send ends at once";
    ASSERT_TRUE(RunUntil([&] { return ShowsNotConnected(); }, 10000));
    RunFor(3000);
    StopWatching();
    // One cause, one message: the printer that stopped taking data is the
    // lost connection; the cancel that ended the send says nothing more.
    ASSERT_EQ(boxes->Count(), 1) << boxes->Messages().join(" | ").toStdString();
    EXPECT_EQ(boxes->Messages()[0], LostConnectionMessage());
    ExpectPageShowsNotConnected();
}

TEST_F(PrinterFaultAtPrint, ACancelledSendSaysSoAndIsNoError) {
    if (RanElsewhere()) return;
    ReadyToPrint(SmallBlocks());
    QSignalSpy progress(view, &View3DControl::signalProgressPercentage);
    QSignalSpy finished(view, &View3DControl::signalSendingPrintDataFinished);
    PressPrint();
    StartWatching("cancel of a working send", 500);
    ASSERT_TRUE(RunUntil([&] { return progress.count() >= 2; }, 10000));
    ASSERT_EQ(finished.count(), 0);
    view->ProgressCanceled(PRINT);
    ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }, 2000));
    RunFor(1500);
    StopWatching();
    ASSERT_EQ(boxes->Count(), 1) << boxes->Messages().join(" | ").toStdString();
    EXPECT_EQ(boxes->Messages()[0], Text("M_PRINT_CANCELLED"));
    EXPECT_TRUE(control->IsConnected());
}

// The user's Cancel on the progress window during the upload: the window's
// own handler returns before anything closes it, the send ends as
// cancelled with its one message, and the printer stays connected.
TEST_F(PrinterFaultAtPrint, CancelOnTheProgressWindowDuringAnUploadEndsItOnce) {
    if (RanElsewhere()) return;
    ReadyToPrint(SmallBlocks());
    QSignalSpy progress(view, &View3DControl::signalProgressPercentage);
    QSignalSpy finished(view, &View3DControl::signalSendingPrintDataFinished);
    PressPrint();
    StartWatching("Cancel on the progress window during an upload", 500);
    ASSERT_TRUE(RunUntil([&] { return progress.count() >= 2; }, 10000));
    ASSERT_EQ(finished.count(), 0);
    QPointer<um_progressbar> window_ = window->CurrentProgressBar();
    ASSERT_FALSE(window_.isNull());
    int closings = 0;
    QObject::connect(window_, &um_progressbar::signalClosing, [&closings] { ++closings; });
    auto* cancel = window_->findChild<QPushButton*>("btn_progress_cancel");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    jov::testing::OwnClock click;
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_LT(click.ElapsedMs(), 250) << "the click waits for nothing";
    ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }, 2000));
    RunFor(1500);
    StopWatching();
    EXPECT_TRUE(window_.isNull());
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(window->CurrentProgressBar(), nullptr);
    ASSERT_EQ(boxes->Count(), 1) << boxes->Messages().join(" | ").toStdString();
    EXPECT_EQ(boxes->Messages()[0], Text("M_PRINT_CANCELLED"));
    EXPECT_TRUE(control->IsConnected());
    for (const PrinterSimulator::Job& job : simulator->Jobs()) EXPECT_FALSE(job.complete);
}

// A job the printer stops reading near its end, its socket left open while
// it serves the next connection: the send ends at its watchdog's bound (or
// at once on Cancel) as the lost connection, with one message, and its call
// in the library ends too, so that the first reconnect works.
struct NearEndStall {
    const char* name;
    bool cancel;  // the user cancels a second after the printer stopped reading
};

class UploadStalledNearItsEnd : public PrinterFaultAtPrint,
                                public ::testing::WithParamInterface<NearEndStall> {};

TEST_P(UploadStalledNearItsEnd, EndsAsALostConnectionAndTheFirstReconnectWorks) {
    if (RanElsewhere()) return;
    const NearEndStall& c = GetParam();
    PrinterSimulator::Options options;
    // Blocks small enough that the job's last layers take blocks of their own.
    options.credits = {256};
    options.stallJobAtPercent = 95;
    ReadyToPrint(options);
    const SearchingResult printer = control->GetPrinter();
    QSignalSpy finished(view, &View3DControl::signalSendingPrintDataFinished);
    PressPrint();
    StartWatching(c.name, 500);
    ASSERT_TRUE(RunUntil([&] { return simulator->StalledConnections() == 1; }, 60000))
        << "the printer did not stop reading";
    ASSERT_EQ(simulator->Jobs().size(), 1u);
    qInfo().noquote() << QStringLiteral("Stalled after %1 frames, %2 bytes")
                             .arg(simulator->Jobs()[0].frameCount)
                             .arg(simulator->Jobs()[0].frameBytes);
    EXPECT_FALSE(simulator->Jobs()[0].complete);
    QElapsedTimer sinceStall;
    sinceStall.start();
    QElapsedTimer sinceCancel;
    if (c.cancel) {
        RunFor(1000);
        ASSERT_EQ(finished.count(), 0);
        sinceCancel.start();
        view->ProgressCanceled(PRINT);
    }
    ASSERT_TRUE(RunUntil([&] { return finished.count() == 1; }, 30000));
    if (c.cancel)
        EXPECT_LT(sinceCancel.elapsed(),
                  jov::testing::BoundMs(PrinterDataSender::kCancelEndMs, 1500));
    else
        EXPECT_LT(sinceStall.elapsed(),
                  jov::testing::BoundMs(PrinterDataSender::kDefaultStallMs, 3000));
    ASSERT_TRUE(RunUntil([&] { return ShowsNotConnected(); }, 2000));
    // The connection is released: the library closed its end, and the
    // executor is free (the printer still holds its end open).
    EXPECT_TRUE(RunUntil([&] { return simulator->StalledConnectionsClosedByPeer(); }, 2000));
    EXPECT_TRUE(control->GetActionSync()->WaitForHeldAction(0));
    RunFor(2000);
    ExpectPageShowsNotConnected();
    pelvane_test::SaveScreenshot(
        window.get(), QStringLiteral("PrinterFaultScenario-") + QString(c.name).replace(' ', '-'));

    // The user connects again: the first try reaches the printer and works.
    const int connectionsBefore = simulator->Connections();
    ASSERT_TRUE(printerjob::ConnectAndWait(*control, printer, true)) << "the first reconnect";
    EXPECT_GT(simulator->Connections(), connectionsBefore) << "the printer saw the reconnect";
    EXPECT_TRUE(RunUntil([&] { return sidebarStatus->text() == Text("L_IDLE"); }, 5000))
        << sidebarStatus->text().toStdString();
    RunFor(3000);
    StopWatching();
    EXPECT_TRUE(control->IsConnected());
    EXPECT_EQ(simulator->StalledConnections(), 1);
    ASSERT_EQ(boxes->Count(), 1) << boxes->Messages().join(" | ").toStdString();
    EXPECT_EQ(boxes->Messages()[0], LostConnectionMessage());
    for (const QString& shown : boxes->ShownMeanwhile())
        EXPECT_EQ(shown, Text("L_UNCONNECTED")) << "the side bar while the box showed";
}

INSTANTIATE_TEST_SUITE_P(Sends, UploadStalledNearItsEnd,
                         ::testing::Values(NearEndStall{"stalled at 95 percent", false},
                                           NearEndStall{"stalled at 95 percent and cancelled",
                                                        true}),
                         [](const ::testing::TestParamInfo<NearEndStall>& info) {
                             return info.param.cancel ? std::string("Cancelled")
                                                      : std::string("AtTheWatchdogsBound");
                         });

// ---- A printer on USB: the Wi-Fi page and the firmware update ----------------

namespace {

const std::string& UsbFolder() {
    static const std::string folder = "/tmp/pelvane-fault-usb-" + std::to_string(::getpid());
    return folder;
}

/// The main window with a printer on USB (the simulator behind a relayed
/// pseudo-terminal), connected as the connection dialog connects it.
class PrinterFaultOverUsb : public PrinterFaultScenario {
  protected:
    static void SetUpTestSuite() {
        PrinterFaultScenario::SetUpTestSuite();
        // Read once, as the library is first loaded.
        setenv("JOV_CONNECT_USB_DIR", UsbFolder().c_str(), 1);
    }
    void SetUp() override {
        ::mkdir(UsbFolder().c_str(), 0700);
        PrinterFaultScenario::SetUp();
    }
    void TearDown() override {
        if (simulator) simulator->SetSilent(false);
        if (control) control->GetActionSync()->WaitForHeldAction(5000);
        PrinterFaultScenario::TearDown();
        node.reset();
        ::rmdir(UsbFolder().c_str());
    }
    void ConnectUsbPrinter(PrinterSimulator::Options options = {}) {
        options.serial = "SN-USB";
        options.model = "Zerin Ultrafine";
        options.answerDiscovery = false;
        PrinterSetting::Instance().SetPrinterType(PRINTER_ZERIN_ULTRAFINE);
        simulator = std::make_unique<PrinterSimulator>(std::move(options));
        ASSERT_TRUE(simulator->Start());
        node = std::make_unique<pelvane_test::UsbPrinterNode>(UsbFolder(), simulator->TcpPort());
        ASSERT_TRUE(node->Ok());
        ASSERT_EQ(PrinterSearching().SearchHere(CONNECTOR_USB, PrinterSearching::kAllGroups).size(),
                  1);
        usb.serialNumber = "SN-USB";
        usb.address = "SN-USB";
        usb.type = PRINTER_ZERIN_ULTRAFINE;
        usb.connection = CONNECTOR_USB;
        ASSERT_TRUE(printerjob::ConnectAndWait(*control, usb, false));
        window->GetSidebarPresenter()->StartMonitoring();
        ASSERT_TRUE(RunUntil([&] { return sidebarStatus->text() == Text("L_IDLE"); }, 5000));
    }
    /// Once the printer answers again, the first connect works.
    void ExpectTheFirstReconnectWorks() {
        simulator->SetSilent(false);
        ASSERT_TRUE(printerjob::ConnectAndWait(*control, usb, true)) << "the first reconnect";
        EXPECT_TRUE(RunUntil([&] { return sidebarStatus->text() == Text("L_IDLE"); }, 5000))
            << sidebarStatus->text().toStdString();
    }

    std::unique_ptr<pelvane_test::UsbPrinterNode> node;
    SearchingResult usb;
};

// The Wi-Fi page of a printer that dies, or that ignores the access-point
// search, while the user opens the list of access points: the loss shows
// as on every other page, within the status poll's bound, with one message;
// the Join the user then presses says nothing more.
struct WifiPageFault {
    const char* name;
    bool silent;  // else only the search (F190) goes unanswered
};

class WifiPageLosesThePrinter : public PrinterFaultOverUsb,
                                public ::testing::WithParamInterface<WifiPageFault> {};

TEST_P(WifiPageLosesThePrinter, ShowsTheLossWithinThePollsBoundWithOneMessage) {
    if (RanElsewhere()) return;
    const WifiPageFault& c = GetParam();
    ConnectUsbPrinter();
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier,
                      window->PrinterFrameHitRect().center());
    PrinterConnectionPresenter* presenter = window->GetConnectionPresenter();
    ASSERT_NE(presenter, nullptr);
    auto* setWifi = presenter->Form()->findChild<QPushButton*>("btn_SetWifi");
    ASSERT_NE(setWifi, nullptr);
    ASSERT_TRUE(setWifi->isVisible() && setWifi->isEnabled());
    QTest::mouseClick(setWifi, Qt::LeftButton);
    auto* wifi = window->findChild<PrinterWifiSetupForm*>();
    ASSERT_NE(wifi, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !wifi->IsBusy(); }, 10000));
    auto* list = wifi->findChild<QComboBox*>("cb_WifiNetwork");
    auto* password = wifi->findChild<QLineEdit*>("text_Password");
    auto* join = wifi->findChild<QPushButton*>("btn_ConnectPtr");
    ASSERT_TRUE(list && password && join);

    StartWatching(c.name, 500);
    if (c.silent)
        simulator->SetSilent(true);
    else
        simulator->InjectFault(190, PrinterSimulator::Fault::Silence, 1000000);
    QElapsedTimer sinceSearch;
    sinceSearch.start();
    jov::testing::OwnClock showing;
    list->showPopup();
    EXPECT_LT(showing.ElapsedMs(), 250) << "the search is a request";
    EXPECT_TRUE(wifi->IsBusy());
    ASSERT_TRUE(RunUntil([&] { return ShowsNotConnected(); }, 40000))
        << sidebarStatus->text().toStdString();
    const qint64 lostMs = sinceSearch.elapsed();
    qInfo().noquote() << QStringLiteral("%1: lost after %2 ms").arg(c.name).arg(lostMs);
    // The status poll's bound: its interval, its call's time-out and a slack.
    EXPECT_LE(lostMs, jov::testing::BoundMs(PrinterControlRefactoring::kStatusIntervalMs +
                                                PrinterControlRefactoring::kDefaultCallTimeoutMs,
                                            1000));
    EXPECT_FALSE(control->IsConnected());
    ASSERT_TRUE(RunUntil([&] { return !wifi->IsBusy(); }, 10000));
    list->hidePopup();
    pelvane_test::SaveScreenshot(window.get(), QStringLiteral("PrinterFaultScenario-wifi-") +
                                                   QString(c.name).replace(' ', '-'));

    // Join afterwards: no second message.
    password->setFocus();
    QTest::keyClicks(password, "secret");
    QTest::mouseClick(join, Qt::LeftButton);
    RunFor(4000);
    ASSERT_TRUE(RunUntil([&] { return !wifi->IsBusy(); }, 10000));
    RunFor(1000);
    StopWatching();
    ASSERT_EQ(boxes->Count(), 1) << boxes->Messages().join(" | ").toStdString();
    EXPECT_EQ(boxes->Messages()[0], LostConnectionMessage());
    for (const QString& shown : boxes->ShownMeanwhile())
        EXPECT_EQ(shown, Text("L_UNCONNECTED")) << "the side bar while the box showed";

    wifi->close();
    presenter->Form()->close();
    pelvane_test::Settle();
    ExpectTheFirstReconnectWorks();
    RunFor(2000);
    EXPECT_EQ(boxes->Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, WifiPageLosesThePrinter,
                         ::testing::Values(WifiPageFault{"Wi-Fi page printer dies", true},
                                           WifiPageFault{"Wi-Fi page search ignored", false}),
                         [](const ::testing::TestParamInfo<WifiPageFault>& info) {
                             return info.param.silent ? std::string("PrinterDies")
                                                      : std::string("SearchIgnored");
                         });

// The firmware update of a printer that goes silent, its connection open:
// at the update's start, or once it has taken the image. Each of its waits
// is bounded: the printer shows as lost within the status poll's bound of
// the request it left unanswered, with one message that says so.
struct FirmwareFault {
    const char* name;
    bool afterTheImage;  // else silent from the start
};

class FirmwareUpdateLosesThePrinter : public PrinterFaultOverUsb,
                                      public ::testing::WithParamInterface<FirmwareFault> {
  protected:
    void SetUp() override {
        PrinterFaultOverUsb::SetUp();
        if (RanElsewhere() || HasFatalFailure()) return;
        service = pelvane_test::StartTlsServer();
        files = pelvane_test::StartTlsServer();
        ASSERT_TRUE(service && files);
        pelvane_test::TrustServers({service.get(), files.get()});
        ASSERT_TRUE(JovConfigWrapper::Instance().setSettingsRegistry(
            PrinterFirmwareUpdater::HostSettingKey(),
            QString::fromStdString(service->HostAndPort())));
        const std::string image(20000, '\x5a');
        const std::string url = "https://" + files->HostAndPort() + "/fw/image.bin";
        service->SetReply(
            {pelvane_test::HttpReply(R"({"version":"1.0.4","url":")" + url + R"(","sha256":")" +
                                     pelvane_test::Sha256Hex(image) + R"(","target":"engine"})")});
        files->SetReply({pelvane_test::HttpReply(image)});
    }
    void TearDown() override {
        if (!RanElsewhere())
            JovConfigWrapper::Instance().setSettingsRegistry(
                PrinterFirmwareUpdater::HostSettingKey(), QString());
        PrinterFaultOverUsb::TearDown();
    }
    bool Asked(const char* number) const {
        for (const std::string& line : simulator->Requests())
            if (line.rfind(number, 0) == 0) return true;
        return false;
    }

    std::unique_ptr<jov::testing::LocalHttpServer> service;
    std::unique_ptr<jov::testing::LocalHttpServer> files;
};

TEST_P(FirmwareUpdateLosesThePrinter, ShowsTheLossWithinThePollsBoundWithOneMessage) {
    if (RanElsewhere()) return;
    const FirmwareFault& c = GetParam();
    PrinterSimulator::Options options;
    options.silentAfterFirmware = c.afterTheImage;
    ConnectUsbPrinter(options);
    // The box that asks whether to update stands a moment, then Yes.
    StartWatching(c.name, 300);
    if (!c.afterTheImage) simulator->SetSilent(true);
    // What the window calls when the user checks for updates.
    control->UpdateFirmwareAsync(false, nullptr, {});
    // From the request the printer leaves unanswered.
    const char* unanswered = c.afterTheImage ? "F102" : "F106";
    ASSERT_TRUE(RunUntil(
        [&] { return c.afterTheImage ? !simulator->Firmware().empty() : Asked("F106"); }, 30000))
        << "the update did not reach the printer";
    QElapsedTimer sinceSilent;
    sinceSilent.start();
    ASSERT_TRUE(RunUntil([&] { return ShowsNotConnected(); }, 200000))
        << sidebarStatus->text().toStdString();
    const qint64 lostMs = sinceSilent.elapsed();
    qInfo().noquote() << QStringLiteral("%1: lost after %2 ms").arg(c.name).arg(lostMs);
    // The status poll's bound: its interval, its call's time-out and a slack.
    EXPECT_LE(lostMs, jov::testing::BoundMs(PrinterControlRefactoring::kStatusIntervalMs +
                                                PrinterControlRefactoring::kDefaultCallTimeoutMs,
                                            1000));
    EXPECT_TRUE(Asked(unanswered));
    ASSERT_TRUE(RunUntil([&] { return window->CurrentProgressBar() == nullptr; }, 5000))
        << "the update's progress window stays";
    pelvane_test::SaveScreenshot(
        window.get(), QStringLiteral("PrinterFaultScenario-") + QString(c.name).replace(' ', '-'));
    RunFor(4000);
    StopWatching();
    EXPECT_FALSE(control->IsConnected());
    EXPECT_FALSE(control->IsStatusTimerRunning());
    ASSERT_EQ(boxes->Count(), 2) << boxes->Messages().join(" | ").toStdString();
    EXPECT_EQ(boxes->Messages()[0], Text("M_HAVE_NEW_VERSION")) << "the question";
    EXPECT_EQ(boxes->Messages()[1], QStringLiteral("4202\n") + Text("M_FW_PRINTER_NOT_ANSWERING"));
    EXPECT_EQ(boxes->ShownMeanwhile()[1], Text("L_UNCONNECTED"));
    ExpectTheFirstReconnectWorks();
    RunFor(2000);
    EXPECT_EQ(boxes->Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Faults, FirmwareUpdateLosesThePrinter,
                         ::testing::Values(FirmwareFault{"firmware silent after the image", true},
                                           FirmwareFault{"firmware silent at the start", false}),
                         [](const ::testing::TestParamInfo<FirmwareFault>& info) {
                             return info.param.afterTheImage ? std::string("AfterTheImage")
                                                             : std::string("AtTheStart");
                         });

}  // namespace
