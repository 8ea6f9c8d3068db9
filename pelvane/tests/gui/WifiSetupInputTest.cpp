// The Wi-Fi setup of a USB printer takes input whatever the printer does:
// each step is a request whose answer comes later, with the library's real
// time-outs and the printer control's own call bound. A printer that stops
// answering or answers garbage gives one message; the input probe's longest
// delay stays within 250 ms. So does the start-up wizard while its USB
// search waits for a silent or late printer. And a printer that went silent with its
// connection open connects again at the first try once it answers. Runs in
// a process of its own (the library reads its settings once).
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/ActionSync.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterSearching.h"
#include "GuiPauseProbe.h"
#include "PrinterJobTestSupport.h"
#include "UsbPrinterNode.h"
#include "View/Fonts/CustomFont.h"
#include "View/OnBoardingProcessPresenter.h"
#include "View/OnboardingProcess.h"
#include "View/PrinterSetting/PrinterWifiSetupForm.h"
#include "View/PrinterSetting/PrinterWifiSetupPresenter.h"
#include "testing/PrinterSimulator.h"
#include "testing/TimeScale.h"

namespace {

using jov::testing::PrinterSimulator;
using pelvane_gui_test::GuiPauseProbe;

const std::string& UsbFolder() {
    static const std::string folder = "/tmp/pelvane-wifi-usb-" + std::to_string(::getpid());
    return folder;
}

// The library reads its USB folder once per process, at its first load: set
// before any test of this process loads it (the folder exists only while a
// test puts a printer there).
const bool kUsbFolderSet = [] {
    ::setenv("JOV_CONNECT_USB_DIR", UsbFolder().c_str(), 1);
    return true;
}();

enum class Step { kJoin, kSearch };
enum class Printer { kHealthy, kSilent, kGarbage };

struct Case {
    const char* name;
    Step step;
    Printer printer;
    int messages;
};

class WifiSetupInput : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kUsbFolderSet);
        ::setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 1);
        ::mkdir(UsbFolder().c_str(), 0700);
    }
    static void TearDownTestSuite() { ::rmdir(UsbFolder().c_str()); }
};

TEST_P(WifiSetupInput, EveryStepIsARequestAndOneFaultOneMessage) {
    const Case& c = GetParam();
    Translation::Instance()->SetLanguage(0);
    PrinterSimulator::Options options;
    options.serial = "SN-WIFI";
    options.model = "Zerin Ultrafine";
    options.answerDiscovery = false;
    options.accessPoints = {{"Lab Net", "6", "3", "s3cr3t-key"}, {"Guest", "1", "1", ""}};
    PrinterSimulator printer(options);
    ASSERT_TRUE(printer.Start());
    pelvane_test::UsbPrinterNode node(UsbFolder(), printer.TcpPort());
    ASSERT_TRUE(node.Ok());

    PrinterControlRefactoring control;
    ASSERT_NE(control.GetConnectWrapper(), nullptr);
    // The USB search the connection dialog makes first.
    ASSERT_EQ(PrinterSearching().SearchHere(CONNECTOR_USB, PrinterSearching::kAllGroups).size(), 1);
    SearchingResult usb;
    usb.serialNumber = "SN-WIFI";
    usb.address = "SN-WIFI";
    usb.type = PRINTER_ZERIN_ULTRAFINE;
    usb.connection = CONNECTOR_USB;
    ASSERT_TRUE(printerjob::ConnectAndWait(control, usb, true));

    auto* form = new PrinterWifiSetupForm();
    form->setAttribute(Qt::WA_DeleteOnClose);
    PrinterWifiSetupPresenter presenter(form, &control);
    presenter.SetSettleMs(300);
    QSignalSpy pageErrors(&presenter, &PrinterWifiSetupPresenter::singalErrorOccurred);
    QSignalSpy controlErrors(&control, &PrinterControlRefactoring::signalErrorOccurred);
    form->move(200, 150);
    presenter.ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const auto idle = [form] {
        return QTest::qWaitFor([form] { return !form->IsBusy(); }, jov::testing::ScaledMs(60000));
    };
    ASSERT_TRUE(idle());
    auto* list = form->findChild<QComboBox*>("cb_WifiNetwork");
    auto* password = form->findChild<QLineEdit*>("text_Password");
    auto* connectButton = form->findChild<QPushButton*>("btn_ConnectPtr");
    if (c.step == Step::kJoin) {
        list->showPopup();
        ASSERT_TRUE(idle());
        ASSERT_EQ(list->count(), 2);
        list->hidePopup();
        list->setCurrentIndex(0);
        ASSERT_TRUE(idle());
        QTest::keyClicks(password, "s3cr3t-key");
    }
    ASSERT_EQ(pageErrors.count() + controlErrors.count(), 0);

    if (c.printer == Printer::kSilent) printer.SetSilent(true);
    if (c.printer == Printer::kGarbage)
        printer.InjectFault(0, PrinterSimulator::Fault::Garbage, 1000);
    GuiPauseProbe probe(QRect(form->mapToGlobal(QPoint(10, 10)), QSize(120, 40)));
    ASSERT_TRUE(probe.Start());
    QElapsedTimer clock;
    clock.start();
    if (c.step == Step::kJoin)
        QTest::mouseClick(connectButton, Qt::LeftButton);
    else
        list->showPopup();
    EXPECT_TRUE(form->IsBusy()) << "the answer comes later";
    ASSERT_TRUE(idle());
    const qint64 answeredMs = clock.elapsed();
    // A second message would come from the status timer's next tick.
    QTest::qWait(3000);
    probe.Stop();
    const int messages = pageErrors.count() + controlErrors.count();
    std::printf(
        "[ figures  ] %s: longest input delay %lld ms (%lld ms less the processor wait), %d "
        "message(s), answer after %lld ms\n",
        c.name, static_cast<long long>(probe.LongestDelayMs()),
        static_cast<long long>(probe.LongestOwnDelayMs()), messages,
        static_cast<long long>(answeredMs));
    EXPECT_LE(probe.LongestOwnDelayMs(), 250);
    EXPECT_GT(probe.Received(), 10);
    EXPECT_EQ(messages, c.messages);
    if (c.printer == Printer::kHealthy) {
        EXPECT_EQ(printer.JoinedSsid(), "Lab Net");
        EXPECT_EQ(connectButton->text(), Translation::Instance()->GetText("L_DISCONNECT"));
    } else {
        EXPECT_FALSE(control.IsConnected()) << "a printer without a usable reply is lost";
    }
    form->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    printer.SetSilent(false);
    printer.Stop();
    // The executor is free before the next case's printer comes.
    control.GetActionSync()->WaitForHeldAction(5000);
}

// The status call the program gave up on is ended in the library too: once
// the printer answers again the first connect works, within a second or
// two, not after the library's 36 s read time-out and its retries.
TEST(SilentPrinterBack, TheFirstConnectAfterItAnswersAgainWorks) {
    ::setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 1);
    PrinterSimulator::Options options;
    options.serial = "SN-BACK";
    options.model = "Zerin Ultrafine";
    PrinterSimulator printer(options);
    ASSERT_TRUE(printer.Start());
    PrinterControlRefactoring control;
    JovConnectWrapper* binding = control.GetConnectWrapper();
    ASSERT_NE(binding, nullptr);
    binding->GetExecutor()->WaitForHeldAction(5000);
    binding->API_SetUpdPort(printer.UdpPort());
    const QList<SearchingResult> found =
        PrinterSearching().Search(CONNECTOR_NETWORK, PrinterSearching::kAllGroups);
    ASSERT_EQ(found.size(), 1);
    control.SetStatusIntervalMs(500);
    ASSERT_TRUE(printerjob::ConnectAndWait(control, found.first(), true));

    // Silent with the connection open: the status timer's call gives up at
    // the program's bound and the connection is lost.
    printer.SetSilent(true);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !control.IsConnected(); }, jov::testing::ScaledMs(20000)));
    const qint64 lostMs = clock.elapsed();

    printer.SetSilent(false);
    clock.restart();
    binding->API_SetUpdPort(printer.UdpPort());
    const QList<SearchingResult> again =
        PrinterSearching().Search(CONNECTOR_NETWORK, PrinterSearching::kAllGroups);
    ASSERT_EQ(again.size(), 1) << "the search finds it";
    const qint64 searchMs = clock.elapsed();
    QSignalSpy errors(&control, &PrinterControlRefactoring::signalErrorOccurred);
    clock.restart();
    printerjob::ConnectAndWait(control, again.first(), true);
    const qint64 connectMs = clock.elapsed();
    std::printf(
        "[ figures  ] silent printer back: lost after %lld ms, search %lld ms, "
        "first connect %s in %lld ms\n",
        static_cast<long long>(lostMs), static_cast<long long>(searchMs),
        control.IsConnected() ? "worked" : "failed", static_cast<long long>(connectMs));
    EXPECT_TRUE(control.IsConnected()) << "the first connect works";
    EXPECT_EQ(errors.count(), 0);
    EXPECT_LT(connectMs, jov::testing::ScaledMs(2000));
}

// The wizard's USB search answers later: meanwhile the list says it
// searches and input goes on; then the printer found, or the virtual
// printers for one that never answers.
TEST(WizardSearch, ASilentOrLatePrinterHoldsNoInput) {
    ASSERT_TRUE(kUsbFolderSet);
    ::mkdir(UsbFolder().c_str(), 0700);
    // The program shows the wizard from its main window, which has loaded
    // the fonts and the settings libraries by then: so does the test, so
    // that the probe measures the wizard alone.
    CustomFont::Instance();
    JovConfigWrapper::Instance();
    JovResinSettingsWrapper::Instance();
    struct Case {
        const char* name;
        bool silent;  // else late: its identity comes after 4.5 s
        bool found;
    };
    for (const Case& c :
         {Case{"a silent printer", true, false}, Case{"a late printer", false, true}}) {
        SCOPED_TRACE(c.name);
        PrinterSimulator::Options options;
        options.serial = "SN-WIZ";
        options.model = "Zerin Ultrafine";
        options.answerDiscovery = false;
        options.lateReplyMs = 4500;
        PrinterSimulator printer(options);
        ASSERT_TRUE(printer.Start());
        if (c.silent)
            printer.SetSilent(true);
        else
            printer.InjectFault(101, PrinterSimulator::Fault::Late, 1);
        pelvane_test::UsbPrinterNode node(UsbFolder(), printer.TcpPort());
        ASSERT_TRUE(node.Ok());
        QWidget parent;
        parent.setGeometry(100, 100, 900, 700);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        // Made before the probe starts: the form's own making is no wait.
        auto* wizard = new OnboardingProcess(&parent);
        wizard->setAttribute(Qt::WA_DeleteOnClose);
        GuiPauseProbe probe(QRect(parent.mapToGlobal(QPoint(10, 10)), QSize(120, 40)));
        ASSERT_TRUE(probe.Start());
        QElapsedTimer clock;
        clock.start();
        jov::testing::OwnClock showing;
        wizard->show();
        const qint64 showMs = showing.ElapsedMs();
        auto* printers = wizard->findChild<QComboBox*>("cb_SelectPrinter");
        ASSERT_NE(printers, nullptr);
        EXPECT_TRUE(wizard->IsSearching());
        EXPECT_EQ(printers->currentText(),
                  Translation::Instance()->GetText("L_SEARCHING_PRINTERS"));
        EXPECT_FALSE(wizard->findChild<QPushButton*>("btn_Start")->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([wizard] { return !wizard->IsSearching(); },
                                    jov::testing::ScaledMs(30000)));
        const qint64 answerMs = clock.elapsed();
        probe.Stop();
        std::printf(
            "[ figures  ] wizard search, %s: longest input delay %lld ms (%lld ms less the "
            "processor wait), show %lld ms, answer after %lld ms\n",
            c.name, static_cast<long long>(probe.LongestDelayMs()),
            static_cast<long long>(probe.LongestOwnDelayMs()), static_cast<long long>(showMs),
            static_cast<long long>(answerMs));
        EXPECT_LE(probe.LongestOwnDelayMs(), 250);
        EXPECT_LT(showMs, 250);
        EXPECT_TRUE(wizard->findChild<QPushButton*>("btn_Start")->isEnabled());
        if (c.found) {
            EXPECT_EQ(printers->count(), 1);
            EXPECT_FALSE(wizard->Model()->IsVirtualPrinter());
        } else {
            EXPECT_GT(printers->count(), 1);
            EXPECT_TRUE(wizard->Model()->IsVirtualPrinter());
        }
        wizard->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        printer.SetSilent(false);
        printer.Stop();
    }
    ::rmdir(UsbFolder().c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Printers, WifiSetupInput,
    ::testing::Values(Case{"join on a healthy printer", Step::kJoin, Printer::kHealthy, 0},
                      Case{"join on a silent printer", Step::kJoin, Printer::kSilent, 1},
                      Case{"search after the printer went silent", Step::kSearch, Printer::kSilent,
                           1},
                      Case{"search on a garbage printer", Step::kSearch, Printer::kGarbage, 1}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

}  // namespace
