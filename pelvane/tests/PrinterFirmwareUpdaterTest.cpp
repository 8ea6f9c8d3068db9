/*
 * Runs whole firmware updates against two local HTTPS servers and a printer simulator, and checks
 * the result code, the order of the signals, the questions put to the user and the bytes the
 * printer ends up with. Most tests call StartPrinter and Serve, then MakeUpdater, whose
 * connections write the updater's signals into the fixture's lists, then RunToEnd, which starts
 * the run and turns the event loop until signalRunEnded. The lists belong to the fixture and not
 * to an updater, so a test that loops over cases must clear the ones it compares.
 */
#include "Controller/Printer/PrinterFirmwareUpdater.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>

#include "AnsweringAsker.h"
#include "BindingTestSupport.h"
#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/ActionSync.h"
#include "OnlineTestSupport.h"
#include "View/AskMessageBox.h"
#include "View/WindowServices.h"
#include "WindowTestSupport.h"
#include "testing/LocalHttpServer.h"
#include "testing/PrinterSimulator.h"
#include "testing/TimeScale.h"

namespace {

// The message of a question as the asker is given it.
QString Said(const char* key) {
    return Translation::Instance()->GetText(QString::fromLatin1(key));
}
using jov::testing::LocalHttpServer;
using jov::testing::PrinterSimulator;
using pelvane_test::HttpReply;
using pelvane_test::Sha256Hex;

// The connection library looks for printers on this machine only, and gives
// up on a silent one soon; it reads these as it starts.
const bool kLoopbackPrinters = [] {
    // The last argument 0 keeps a value that is already in the environment, so both settings can
    // be overridden from outside the test run.
    setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 0);
    setenv("JOV_CONNECT_READ_TIMEOUT_MS", std::to_string(jov::testing::ScaledMs(3000)).c_str(), 0);
    return true;
}();

// The same size and seed give the same bytes again, so a test can call this twice instead of
// keeping the image, once to serve it and once for the expected checksum.
std::string Bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Adds up the bytes and writes the sum as eight uppercase hex digits, the form the C field of the
// announcement is compared with. "AB" gives 65 + 66 = 131, written "00000083".
std::string Checksum(const std::string& bytes) {
    unsigned sum = 0;
    // The loop variable must be unsigned: a byte 0xFF has to add 255, where a signed char would
    // take 1 away.
    for (unsigned char c : bytes) sum += c;
    // Eight digits and the closing zero; a 32-bit sum never needs more.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", sum);
    return text;
}

// The firmware service and the file store are two HTTPS test servers; the
// printer is the simulator, reached over the network while the record says
// USB (the simulator has no USB side).
class FirmwareUpdate : public testing::Test {
  protected:
    // Starts both servers but no simulator, so a test whose run ends before the printer is needed
    // can leave StartPrinter out.
    void SetUp() override {
        (void)kLoopbackPrinters;
        service = pelvane_test::StartTlsServer();
        files = pelvane_test::StartTlsServer();
        ASSERT_TRUE(service && files);
        // Both servers are named in one call; a test that replaces one of them calls this again
        // with the pair.
        pelvane_test::TrustServers({service.get(), files.get()});
        // Only the service's host is a setting. The address of the image reaches the updater
        // through the record that Serve builds.
        JovConfigWrapper::Instance().setSettingsRegistry(
            PrinterFirmwareUpdater::HostSettingKey(),
            QString::fromStdString(service->HostAndPort()));
        binding.Load(TestLibraryPath("jovconnect"));
        printer.serialNumber = "SN0001";
        printer.type = PRINTER_ZERIN_1_0;
        // A record that says network ends the run before the service is asked, so USB is needed
        // for a run to get anywhere.
        printer.connection = CONNECTOR_USB;
    }
    // Puts a fresh simulator in place and makes it the chosen device. The order matters: the port
    // is known once the simulator runs, the search needs the port, and the choice needs the list
    // the search found.
    void StartPrinter() {
        simulator = std::make_unique<PrinterSimulator>();
        ASSERT_TRUE(simulator->Start());
        binding.API_SetUpdPort(simulator->UdpPort());
        QStringList ids;
        ASSERT_EQ(binding.API_GetDeviceList(CONNECTOR_NETWORK, ids, jov::testing::ScaledMs(500)),
                  0);
        ASSERT_EQ(ids, QStringList{"SN0001"});
        // Index 0 is SN0001, because the list was just checked to hold that one entry.
        ASSERT_EQ(binding.API_ChooseDevice(CONNECTOR_NETWORK, 0), 0);
    }
    // Sets what both servers answer: the record on the service, the image on the file store. An
    // empty digest means the image's true SHA-256, so a mismatch has to be asked for by passing
    // another. The default version 1.0.4 is newer than the 1.0.3 the runs start from.
    void Serve(const std::string& image, const std::string& target,
               const std::string& digest = std::string(), const std::string& version = "1.0.4",
               const std::string& minSoftware = "12.01.15.1") {
        const std::string url = "https://" + files->HostAndPort() + "/fw/image.bin";
        // The JSON is joined without escaping, so no argument may hold a quote or a backslash.
        service->SetReply({HttpReply(
            R"({"version":")" + version + R"(","url":")" + url + R"(","sha256":")" +
            (digest.empty() ? Sha256Hex(image) : digest) + R"(","minSoftwareVersion":")" +
            minSoftware + R"(","target":")" + target + R"("})")});
        files->SetReply({HttpReply(image)});
    }
    /// An updater whose user answers `yes` and whose printer comes back at
    /// once (with ownReconnect, else the updater's own reconnect over USB).
    std::unique_ptr<PrinterFirmwareUpdater> MakeUpdater(bool silent = false, bool yes = true,
                                                        bool ownReconnect = true) {
        auto updater = std::make_unique<PrinterFirmwareUpdater>(&binding, &sync, silent);
        // The asker is shared by the fixture, so each call replaces the answer given for an
        // earlier updater.
        asker.answerWith = [this, yes](const UserAsker::Question& question) {
            asked << question.message;
            return yes ? UserAsker::YES : UserAsker::NO;
        };
        updater->SetAsker(&asker);
        if (ownReconnect)
            updater->SetReconnect([this](const SearchingResult&, std::function<void(bool)> done) {
                // The count shows which runs waited for the printer to come back. The answer is
                // given inside the call itself, without a delay.
                ++reconnects;
                done(binding.API_ChooseDevice(CONNECTOR_NETWORK, 0) == 0);
            });
        QObject::connect(updater.get(), &PrinterFirmwareUpdater::signalDownloadFileStarting,
                         [this] { steps << "download"; });
        QObject::connect(updater.get(), &PrinterFirmwareUpdater::signalSendingFileStarting,
                         [this] { steps << "send"; });
        QObject::connect(updater.get(), &PrinterFirmwareUpdater::signalUpgradePrinterStarting,
                         [this] { steps << "upgrade"; });
        QObject::connect(updater.get(), &PrinterFirmwareUpdater::signalUpdateFinished,
                         [this](bool ok, bool failureTold) {
                             // A step and a told entry are added together, so told has one entry
                             // for each finish in steps.
                             steps << (ok ? "finished:ok" : "finished:failed");
                             told << failureTold;
                         });
        QObject::connect(updater.get(), &PrinterFirmwareUpdater::signalErrorOccurred,
                         [this](int code) { errors << code; });
        // Transfer progress comes from the executor's thread.
        QObject::connect(
            updater.get(), &PrinterFirmwareUpdater::signalProgressChanged, updater.get(),
            [this](int percent) { lastProgress = percent; }, Qt::DirectConnection);
        return updater;
    }
    /// Starts a run and waits for its end: its result; -1 when it answered
    /// during the start or not once.
    int RunToEnd(PrinterFirmwareUpdater& updater, const QString& version, int status) {
        // The spy has to exist before Start; otherwise an end signalled during the start would go
        // unseen and the wait below would run to its limit.
        QSignalSpy ended(&updater, &PrinterFirmwareUpdater::signalRunEnded);
        updater.Start(printer, version, status);
        if (!ended.isEmpty()) return -1;
        // The wait keeps the event loop turning, which queued signals and timers of the run depend
        // on; it returns as soon as an end is recorded.
        if (!QTest::qWaitFor([&] { return !ended.isEmpty(); }, jov::testing::ScaledMs(120000)))
            return -1;
        QCoreApplication::processEvents();  // a second end would be queued by now
        return ended.size() == 1 ? ended.at(0).at(0).toInt() : -1;
    }
    // Keeps the simulator's requests that belong to an update, in the order they came in, so the
    // tests need not list other traffic such as the search. Without a simulator the result is
    // empty.
    std::vector<std::string> FirmwareRequests() const {
        std::vector<std::string> found;
        if (!simulator) return found;
        // Searching backwards from position 0 can match only at the start of the line. The
        // prefixes differ from each other, so a line is added at most once.
        for (const std::string& line : simulator->Requests())
            for (const char* prefix : {"F106", "F160", "F506", "F507", "F807"})
                if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }

    // Stands first so that it is built before the servers, the binding and the other members, and
    // destroyed after them.
    pelvane_test::ScratchEnvironment env;
    std::unique_ptr<LocalHttpServer> service;
    std::unique_ptr<LocalHttpServer> files;
    std::unique_ptr<PrinterSimulator> simulator;
    JovConnectWrapper binding;
    // Shared by all updaters of one test, so an action still held after one case can touch the
    // next.
    ActionSync sync;
    SearchingResult printer;
    pelvane_test::AnsweringAsker asker;
    QStringList asked;  // the messages the user was shown
    QStringList steps;
    /// Per finish: whether its failure had been signalled already.
    QList<bool> told;
    QList<int> errors;
    // Atomic because the direct connection writes it on the executor's thread while the test reads
    // it on its own; -1 means no progress was reported.
    std::atomic<int> lastProgress{-1};
    // Raised only by the reconnect that MakeUpdater installs, and never reset, so it adds up over
    // the cases of a test.
    int reconnects = 0;
};

TEST_F(FirmwareUpdate, EachPartOfThePrinterGetsTheVerifiedImageByteForByte) {
    struct Case {
        const char* target;
        std::string image;
        int command;
        std::string received;  // what the printer must hold
        std::vector<std::string> requests;
    };
    const std::string engine = Bytes(10000, 1);
    // 256 + 21504 + 10 = 21770 bytes are served, but only the 21504 from offset 256 on may reach
    // the printer. The random bytes at both ends would show a wrong cut in the comparison and in
    // the checksum.
    const std::string panel = Bytes(256 + 21504 + 10, 2);
    const std::string android = Bytes(5000, 3);
    const std::string panelImage = panel.substr(256, 21504);
    // Each row names the command that carries the image and the exact requests expected. S is the
    // size sent and C the checksum of the bytes sent, so the panel's row uses the cut image and
    // not the file served.
    for (const Case& c : {
             Case{"engine", engine, 106, engine, {"F106 S10000 C" + Checksum(engine), "F807"}},
             Case{"panel", panel, 160, panelImage, {"F160 S21504 C" + Checksum(panelImage)}},
             Case{
                 "android", android, 506, android, {"F506 S5000 A0 C" + Checksum(android), "F507"}},
         }) {
        SCOPED_TRACE(c.target);
        StartPrinter();
        Serve(c.image, c.target);
        steps.clear();
        asked.clear();
        // Reset so that the 100 left by the case before cannot satisfy the check below.
        lastProgress = -1;
        auto updater = MakeUpdater();
        // The calling thread's event loop keeps running while the printer works.
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(10);
        EXPECT_EQ(RunToEnd(*updater, "1.0.3", PRINTER_STATUS_IDLE),
                  PrinterFirmwareUpdater::FW_SUCCEEDED);
        // At 10 ms a tick, more than 10 ticks mean the loop was served for about 100 ms of the
        // run; a run that blocked this thread would leave the count near zero.
        EXPECT_GT(ticks, 10);
        EXPECT_EQ(asked, QStringList{Said("M_HAVE_NEW_VERSION")});
        EXPECT_EQ(steps, (QStringList{"download", "send", "upgrade", "finished:ok"}));
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(lastProgress.load(), 100);
        const auto firmware = simulator->Firmware();
        // The count is asserted first because at() throws for a command that received nothing.
        ASSERT_EQ(firmware.count(c.command), 1u);
        const auto& got = firmware.at(c.command);
        // Built from the range and not from a C string, so zero bytes inside the image are
        // compared too.
        EXPECT_EQ(std::string(got.begin(), got.end()), c.received);
        EXPECT_EQ(FirmwareRequests(), c.requests);
        // The service was asked for the record of this model and version.
        ASSERT_FALSE(service->RequestLines().empty());
        // The service is kept over the cases, so the latest request is the one of this run. A
        // search within the line leaves the method and the protocol version open.
        EXPECT_NE(service->RequestLines().back().find(
                      "/Quorvix/Members/api2/CheckForFirmwareUpdates?type=0&version=1.0.3"),
                  std::string::npos);
        simulator->Stop();
    }
    EXPECT_EQ(reconnects, 1);  // the engine only
}

TEST_F(FirmwareUpdate, AWrongDigestSendsNothingAndDeletesTheFile) {
    StartPrinter();
    const std::string image = Bytes(10000, 4);
    // A well-formed SHA-256 of other text, so the record itself is acceptable and only the
    // comparison with the downloaded bytes can fail.
    Serve(image, "engine", Sha256Hex("another image"));
    pelvane_test::LogRecorder log;
    auto updater = MakeUpdater();
    EXPECT_EQ(RunToEnd(*updater, "1.0.3", PRINTER_STATUS_IDLE), PrinterFirmwareUpdater::FW_FAILED);
    EXPECT_EQ(files->RequestLines().size(), 1u);  // it was downloaded
    EXPECT_FALSE(QFile::exists(PrinterFirmwareUpdater::FirmwarePath()));
    EXPECT_TRUE(FirmwareRequests().empty());
    EXPECT_TRUE(simulator->Firmware().empty());
    // The missing "send" places the check between the download and the first word to the printer.
    EXPECT_EQ(steps, (QStringList{"download", "finished:failed"}));
    // A bad image is reported with the same code as a service that fails.
    EXPECT_EQ(errors, QList<int>{PrinterFirmwareUpdater::kServiceUnavailable});
    EXPECT_EQ(told, QList<bool>{true}) << "the error was the fault's message";
    EXPECT_TRUE(log.All().contains("SHA-256 does not match")) << log.All().toStdString();
}

TEST_F(FirmwareUpdate, APrinterThatRefusesTheImageIsBusy) {
    StartPrinter();
    // The refusal answers the announcement, so no image bytes follow and the simulator stores
    // nothing.
    simulator->SetReply("F106", "F106 ERR");
    Serve(Bytes(2000, 5), "engine");
    auto updater = MakeUpdater();
    // A printer that has finished a job may be updated, as an idle one may.
    EXPECT_EQ(RunToEnd(*updater, "1.0.3", PRINTER_STATUS_FINISH),
              PrinterFirmwareUpdater::FW_FAILED_TRANSFER);
    EXPECT_EQ(errors, QList<int>{PrinterFirmwareUpdater::kPrinterBusy});
    EXPECT_TRUE(simulator->Firmware().empty());
    // "send" is signalled before the printer has agreed; "upgrade" is not reached when it refuses.
    EXPECT_EQ(steps, (QStringList{"download", "send", "finished:failed"}));
    EXPECT_EQ(told, QList<bool>{true});
}

// The engine that is not back: told so by the reconnect, or not found over
// USB (the simulator has none) by the updater's own until its bound.
TEST_F(FirmwareUpdate, AnEngineThatDoesNotComeBackFails) {
    for (const bool ownReconnect : {true, false}) {
        SCOPED_TRACE(ownReconnect ? "told by the reconnect" : "not found over USB");
        StartPrinter();
        Serve(Bytes(2000, 8), "engine");
        steps.clear();
        told.clear();
        auto updater = MakeUpdater(false, true, ownReconnect);
        // Replaces the reconnect that MakeUpdater has just installed, so the counter stays at 0 in
        // this test.
        if (ownReconnect)
            updater->SetReconnect(
                [](const SearchingResult&, std::function<void(bool)> done) { done(false); });
        // The shortened limits keep the second case brief: 300 with a poll every 50 leaves room
        // for about six tries before the updater gives up.
        PrinterFirmwareUpdater::Limits limits;
        limits.command = 5000;
        limits.reconnect = 300;
        limits.reconnectPoll = 50;
        updater->SetLimits(limits);
        EXPECT_EQ(RunToEnd(*updater, "1.0.3", PRINTER_STATUS_IDLE),
                  PrinterFirmwareUpdater::FW_FAILED_TRANSFER);
        // "upgrade" is there because the image was accepted; the failure comes only afterwards.
        EXPECT_EQ(steps, (QStringList{"download", "send", "upgrade", "finished:failed"}));
        EXPECT_EQ(told, QList<bool>{false}) << "no message yet: the finish says it";
        // F807, which follows the image in a successful engine update, must not be sent to an
        // engine that is not back.
        EXPECT_EQ(FirmwareRequests(),
                  std::vector<std::string>{"F106 S2000 C" + Checksum(Bytes(2000, 8))});
        simulator->Stop();
    }
}

// A printer that goes silent with its connection open, at the announcement
// or once it took the image: the run ends at the command limit as a lost
// printer, told once, whether or not the run is silent.
TEST_F(FirmwareUpdate, APrinterThatStopsAnsweringIsLostAtTheCommandLimit) {
    struct Case {
        const char* name;
        bool afterTheImage;
        bool silentRun;
        QStringList steps;
    };
    // The steps tell the moments apart: silence at the announcement stops the run before
    // "upgrade", silence after the image stops it behind that step.
    for (const Case& c :
         {Case{"at the announcement", false, false, {"download", "send", "finished:failed"}},
          Case{"after the image", true, false, {"download", "send", "upgrade", "finished:failed"}},
          Case{"after the image, a silent run",
               true,
               true,
               {"download", "send", "upgrade", "finished:failed"}}}) {
        SCOPED_TRACE(c.name);
        StartPrinter();
        if (c.afterTheImage) {
            // Once the image is in, nothing more is answered.
            simulator->Stop();
            // The options are handed over at construction, so the running simulator cannot be
            // changed; its successor has to be announced, searched and chosen anew.
            PrinterSimulator::Options options;
            options.silentAfterFirmware = true;
            simulator = std::make_unique<PrinterSimulator>(options);
            ASSERT_TRUE(simulator->Start());
            binding.API_SetUpdPort(simulator->UdpPort());
            QStringList ids;
            ASSERT_EQ(binding.API_GetDeviceList(CONNECTOR_NETWORK, ids, 500), 0);
            ASSERT_EQ(binding.API_ChooseDevice(CONNECTOR_NETWORK, 0), 0);
        } else {
            // Set only after StartPrinter, because the search and the choice of the device need
            // answers.
            simulator->SetSilent(true);
        }
        Serve(Bytes(3000, 11), "engine");
        steps.clear();
        told.clear();
        errors.clear();
        auto updater = MakeUpdater(c.silentRun);
        int lost = 0;
        QObject::connect(updater.get(), &PrinterFirmwareUpdater::signalPrinterLost,
                         [&lost] { ++lost; });
        PrinterFirmwareUpdater::Limits limits;
        limits.command = 1000;
        updater->SetLimits(limits);
        EXPECT_EQ(RunToEnd(*updater, "1.0.3", PRINTER_STATUS_IDLE),
                  PrinterFirmwareUpdater::FW_FAILED_TRANSFER);
        EXPECT_EQ(lost, 1);
        EXPECT_EQ(steps, c.steps);
        // A silent run reports no error code, yet signalPrinterLost still comes once and the
        // finish still counts the failure as told.
        EXPECT_EQ(errors, c.silentRun ? QList<int>()
                                      : QList<int>{PrinterFirmwareUpdater::kPrinterNotAnswering});
        EXPECT_EQ(told, QList<bool>{true}) << "no second message at the finish";
        EXPECT_EQ(reconnects, 0) << "a silent printer is not waited for";
        // The image counts as received when the silence began after it, even though the run
        // failed.
        EXPECT_EQ(simulator->Firmware().size(), c.afterTheImage ? 1u : 0u);
        simulator->SetSilent(false);
        simulator->Stop();
        // The cases share sync, so an action still held is waited for before the next updater uses
        // it.
        sync.WaitForHeldAction(5000);
    }
}

TEST_F(FirmwareUpdate, TheUserIsAskedWithTheProgramsBoxes) {
    pelvane_test::EnglishTexts english;
    // The updaters here are built without MakeUpdater and get no asker of their own, so their
    // questions go to the one installed for the windows.
    MessageBoxAsker boxes;
    pelvane_test::InstalledAsker windowAsker(&boxes);
    Serve(Bytes(1000, 9), "engine");
    // The first minimum is met by the running software and leads to the yes-or-no question; the
    // second is not and leads to a notice to update the software first.
    for (const char* minSoftware : {"12.01.15.1", "13.0"}) {
        PrinterFirmwareUpdater updater(&binding, &sync, false);
        QString title, message;
        // Set up before the run, since the box appears while RunToEnd is waiting and has to be
        // answered from there.
        auto shown = pelvane_test::WhenShown<AskMessageBox>([&](AskMessageBox* box) {
            title = box->findChild<QLabel*>("lb_Title")->text();
            message = box->findChild<QLabel*>("lb_Message")->text();
            pelvane_test::SaveScreenshot(box, QString("firmware-update-ask-%1").arg(minSoftware));
            // The question shows a No button and is declined with it; the notice has none visible
            // and is closed with Yes.
            pelvane_test::ClickButton(
                box, box->findChild<QPushButton*>("btn_No")->isVisible() ? "btn_No" : "btn_Yes");
        });
        Serve(Bytes(1000, 9), "engine", {}, "1.0.4", minSoftware);
        const int result = RunToEnd(updater, "1.0.3", PRINTER_STATUS_IDLE);
        // Without a box, title and message would be empty and the comparisons below would mislead.
        ASSERT_TRUE(*shown);
        Translation* t = Translation::Instance();
        EXPECT_EQ(title, t->GetText("B_FW_UPGRADE"));
        if (std::string(minSoftware) == "13.0") {
            // Pressing Yes on the notice does not start the update: the run still ends as if there
            // were no newer version.
            EXPECT_EQ(result, PrinterFirmwareUpdater::FW_NO_NEWER);
            EXPECT_EQ(message, t->GetText("M_UPGRADE_SW_FIRST"));
        } else {
            EXPECT_EQ(result, PrinterFirmwareUpdater::FW_DECLINED);
            EXPECT_EQ(message, t->GetText("M_HAVE_NEW_VERSION"));
        }
    }
}

TEST_F(FirmwareUpdate, TheFlowStopsEarlyWithItsResultCode) {
    const std::string image = Bytes(1000, 6);
    // A row names only what differs from the defaults, in the order of the fields, as designated
    // initializers require. Each row must set result, since the default -1 is also what RunToEnd
    // returns when no proper end came.
    struct Case {
        const char* name;
        int connection = CONNECTOR_USB;
        int status = PRINTER_STATUS_IDLE;
        QString version = "1.0.3";
        std::string recordVersion = "1.0.4";
        std::string minSoftware = "12.01.15.1";
        std::string serviceReply = {};  // empty: the record
        bool hostSet = true;
        bool yes = true;
        bool silent = false;
        int result = -1;
        QStringList asked = {};
        QList<int> errors = {};
        int serviceRequests = 1;
    };
    const std::string notFound = HttpReply("", "404 Not Found");
    // A valid record but for the http address. The user is asked first, and the address is refused
    // only after the yes, without a connection to the file store.
    const std::string plainUrl =
        HttpReply(R"({"version":"1.0.4","url":"http://)" + files->HostAndPort() +
                  R"(/x","sha256":")" + Sha256Hex(image) + R"("})");
    const int unavailable = PrinterFirmwareUpdater::kServiceUnavailable;
    const QStringList question{Said("M_HAVE_NEW_VERSION")};
    // The result codes are written as plain numbers, so a renumbered enum fails here. 4 covers the
    // same version, software that is too old and a missing host; 6 is the user's no.
    const std::vector<Case> cases = {
        {.name = "on the network",
         .connection = CONNECTOR_NETWORK,
         .result = 0,
         .serviceRequests = 0},
        {.name = "printing", .status = PRINTER_STATUS_PRINTING, .result = 1, .serviceRequests = 0},
        {.name = "not connected",
         .status = PRINTER_STATUS_UNCONNECTED,
         .result = 1,
         .serviceRequests = 0},
        {.name = "no version", .version = " ", .result = 3, .serviceRequests = 0},
        {.name = "same version", .recordVersion = "1.0.3", .result = 4},
        {.name = "software first",
         .minSoftware = "12.2",
         .result = 4,
         .asked = QStringList{Said("M_UPGRADE_SW_FIRST")}},
        {.name = "declined", .yes = false, .result = 6, .asked = question},
        {.name = "no service host", .hostSet = false, .result = 4, .serviceRequests = 0},
        {.name = "service fails",
         .serviceReply = notFound,
         .result = 5,
         .errors = QList<int>{unavailable}},
        {.name = "service fails, silent", .serviceReply = notFound, .silent = true, .result = 5},
        {.name = "image over http",
         .serviceReply = plainUrl,
         .result = 5,
         .asked = question,
         .errors = QList<int>{unavailable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(image, "engine", {}, c.recordVersion, c.minSoftware);
        // Replaces the record Serve has just set, for the cases that bring their own reply.
        if (!c.serviceReply.empty()) service->SetReply({c.serviceReply});
        // Written in each case, because the one without a host clears it for those that follow.
        JovConfigWrapper::Instance().setSettingsRegistry(
            PrinterFirmwareUpdater::HostSettingKey(),
            c.hostSet ? QString::fromStdString(service->HostAndPort()) : QString());
        // The list of requests grows over the cases, so only the difference belongs to this run.
        const std::size_t before = service->RequestLines().size();
        asked.clear();
        errors.clear();
        printer.connection = c.connection;
        auto updater = MakeUpdater(c.silent, c.yes);
        EXPECT_EQ(RunToEnd(*updater, c.version, c.status), c.result);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(static_cast<int>(service->RequestLines().size() - before), c.serviceRequests);
    }
    EXPECT_EQ(files->ConnectionCount(), 0);  // nothing was downloaded
}

TEST_F(FirmwareUpdate, CancelStopsTheDownload) {
    LocalHttpServer::Options slow;
    slow.pauseMs = 500;
    // The new server has another address, so it must be in place before Serve writes that address
    // into the record, and it has to be trusted again.
    files = pelvane_test::StartTlsServer(slow);
    ASSERT_TRUE(files);
    pelvane_test::TrustServers({service.get(), files.get()});
    StartPrinter();
    const std::string image = Bytes(3000, 7);
    Serve(image, "engine");
    const std::string reply = HttpReply(image);
    // The body has 3000 bytes, so the first piece carries the head and 1000 of them, and the last
    // 2000 follow after the 500 ms pause. The cancel at 100 ms falls into that pause.
    files->SetReply({reply.substr(0, reply.size() - 2000), reply.substr(reply.size() - 2000)});
    auto updater = MakeUpdater();
    // The timer starts with the download and not with the run, so the time spent on the record and
    // the question does not matter.
    QObject::connect(
        updater.get(), &PrinterFirmwareUpdater::signalDownloadFileStarting, updater.get(),
        [&] { QTimer::singleShot(100, updater.get(), [&] { updater->CancelDownload(); }); });
    // A cancel has the same result code as a failed download; only the missing error sets it
    // apart.
    EXPECT_EQ(RunToEnd(*updater, "1.0.3", PRINTER_STATUS_IDLE), PrinterFirmwareUpdater::FW_FAILED);
    EXPECT_TRUE(errors.isEmpty());  // a cancel is no error
    EXPECT_EQ(told, QList<bool>{false});
    EXPECT_TRUE(simulator->Firmware().empty());
    EXPECT_FALSE(QFile::exists(PrinterFirmwareUpdater::FirmwarePath()));
}
// Start returns before the service or the printer answers, and the thread
// that started the update handles its timers and input while the service
// holds back its record or the printer its answer to the announcement.
TEST_F(FirmwareUpdate, TheCallingThreadIsFreeWhileAStepWaits) {
    struct Case {
        const char* name;
        bool lateService;
        QString waitingAfter;  // the last step signalled while the answer is awaited
    };
    // An empty waitingAfter means no step has been signalled yet, which is the state while the
    // record is awaited.
    for (const Case& c : {Case{"the service answers late", true, QString()},
                          Case{"the printer answers late", false, QString("send")}}) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Options slow;
        slow.pauseMs = c.lateService ? 800 : 20;
        // A fresh server for each case lets the request count below start from zero.
        service = pelvane_test::StartTlsServer(slow);
        ASSERT_TRUE(service);
        pelvane_test::TrustServers({service.get(), files.get()});
        JovConfigWrapper::Instance().setSettingsRegistry(
            PrinterFirmwareUpdater::HostSettingKey(),
            QString::fromStdString(service->HostAndPort()));
        StartPrinter();
        const std::string image = Bytes(2000, 10);
        Serve(image, "engine");
        const std::string record =
            HttpReply(R"({"version":"1.0.4","url":"https://)" + files->HostAndPort() +
                      R"(/fw/image.bin","sha256":")" + Sha256Hex(image) + R"("})");
        // The head at once, the body after the pause.
        service->SetReply({record.substr(0, 20), record.substr(20)});
        if (!c.lateService)
            simulator->InjectFault(106, PrinterSimulator::Fault::Late);  // the announcement
        steps.clear();
        auto updater = MakeUpdater();
        // Ticks and a key press handled while the answer is awaited.
        int ticksWaiting = 0;
        QLineEdit edit;
        // Differs from both expected values, so a key press that is never handled fails the check.
        QString typedWhile = "not typed";
        QObject::connect(&edit, &QLineEdit::textChanged,
                         [&] { typedWhile = steps.isEmpty() ? QString() : steps.last(); });
        bool waiting = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const QString last = steps.isEmpty() ? QString() : steps.last();
            // Ticks before or after the awaited moment are not counted, so a loop that is free
            // only at other times does not pass.
            if (last != c.waitingAfter) return;
            if (!waiting) {
                waiting = true;
                // Posted once, at the first tick of the wait. The event queue takes ownership of
                // the event, which is why it is created with new and not deleted here.
                QCoreApplication::postEvent(
                    &edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
            }
            ++ticksWaiting;
        });
        tick.start(10);
        QSignalSpy ended(updater.get(), &PrinterFirmwareUpdater::signalRunEnded);
        updater->Start(printer, "1.0.3", PRINTER_STATUS_IDLE);
        // Checked before the event loop turns again, so a step seen here could only come from
        // inside Start.
        EXPECT_TRUE(steps.isEmpty()) << "the start waited for the service";
        EXPECT_TRUE(ended.isEmpty());
        EXPECT_TRUE(updater->IsRunning());
        // A second start meanwhile is refused and leaves the run alone.
        updater->Start(printer, "1.0.3", PRINTER_STATUS_IDLE);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ended.size() == 2; }, jov::testing::ScaledMs(60000)));
        // The refused start ends first, while the real run is still waiting; the order of the two
        // ends is part of the check.
        EXPECT_EQ(ended.at(0).at(0).toInt(), PrinterFirmwareUpdater::FW_STATE_NOT_ALLOWED);
        EXPECT_EQ(ended.at(1).at(0).toInt(), PrinterFirmwareUpdater::FW_SUCCEEDED);
        EXPECT_FALSE(updater->IsRunning());
        // One request for two starts: the refused one never reached the service.
        EXPECT_EQ(service->RequestLines().size(), 1u);
        EXPECT_EQ(steps, (QStringList{"download", "send", "upgrade", "finished:ok"}));
        EXPECT_EQ(typedWhile, c.waitingAfter);
        EXPECT_EQ(edit.text(), "a");
        // 800 or 600 ms of waiting: many ticks of 10 ms, however loaded.
        EXPECT_GT(ticksWaiting, 5);
        simulator->Stop();
    }
}
}  // namespace
