// Printer control against the printer simulator on 127.0.0.1, through the
// real connection library: search, connect, the status timer on its own
// thread, cartridge and tank changes, a printer that answers garbage or
// stops answering, and a job built by the print-job builder sent through
// PrinterDataSender, cancelled, and cut off by a printer that goes away.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <string>

#include "Common/JovConnectWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Controller/Printer/ActionSync.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterDataSender.h"
#include "Controller/Printer/PrinterParameterController.h"
#include "Controller/Printer/PrinterSearching.h"
#include "PrintJobFixture.h"
#include "PrinterJobTestSupport.h"
#include "jovfile/JovFile.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

using jov::testing::PrinterSimulator;

namespace {

// The library reads its settings once per process: discovery stays on the
// loopback, and a printer that stops answering is given up after 1.5 s.
const bool kLoopbackLibrary = [] {
    setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 1);
    setenv("JOV_CONNECT_READ_TIMEOUT_MS", std::to_string(jov::testing::ScaledMs(1500)).c_str(), 1);
    return true;
}();

// Processes events until done() holds or ms (scaled) have passed.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    const int bound = jov::testing::ScaledMs(ms);
    while (!done()) {
        if (clock.elapsed() > bound) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// A GUI-thread timer that notes the longest pause between its ticks.
class GuiPulse {
  public:
    GuiPulse() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            if (last_ >= 0) longest_ = std::max(longest_, now - last_);
            last_ = now;
            ++ticks_;
        });
        clock_.start();
        timer_.start();
    }
    qint64 Longest() const { return longest_; }
    int Ticks() const { return ticks_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1;
    qint64 longest_ = 0;
    int ticks_ = 0;
};

class PrinterControlSimulator : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kLoopbackLibrary);
        control_ = std::make_unique<PrinterControlRefactoring>();
        binding_ = control_->GetConnectWrapper();
        ASSERT_NE(binding_, nullptr) << "libjovconnect.so beside the tests";
        control_->SetStatusIntervalMs(150);
        control_->SetCallTimeoutMs(4000);
    }

    void TearDown() override {
        control_.reset();
        // A call given up on may still run in the library; let it end.
        if (binding_) binding_->GetExecutor()->Run([] {}, 0);
    }

    bool StartPrinter(PrinterSimulator::Options options) {
        simulator_ = std::make_unique<PrinterSimulator>(std::move(options));
        return simulator_->Start();
    }

    // The simulator as the network search reports it.
    SearchingResult Find(int group = PrinterSearching::kAllGroups) {
        binding_->API_SetUpdPort(simulator_->UdpPort());
        const QList<SearchingResult> found = PrinterSearching().Search(CONNECTOR_NETWORK, group);
        return found.size() == 1 ? found.first() : SearchingResult();
    }

    // A simulator found and connected, with calls bounded by boundMs.
    bool StartAndConnect(int boundMs) {
        if (!StartPrinter({})) return false;
        const SearchingResult printer = Find();
        if (printer.serialNumber.isEmpty()) return false;
        const bool connected = printerjob::ConnectAndWait(*control_, printer, true);
        control_->SetCallTimeoutMs(boundMs);
        return connected;
    }

    // The printer's error through the request, waited for here.
    bool ErrorMessage(QString& code, QString& message) {
        std::optional<bool> error;
        control_->RequestErrorMessage(control_.get(), [&](bool e, QString c, QString m) {
            error = e;
            code = c;
            message = m;
        });
        printerjob::WaitForAnswer([&] { return error.has_value(); });
        return error.value_or(false);
    }

    std::unique_ptr<PrinterControlRefactoring> control_;
    JovConnectWrapper* binding_ = nullptr;
    std::unique_ptr<PrinterSimulator> simulator_;
};

TEST_F(PrinterControlSimulator, SearchConnectPollAndCartridgeAndTankChanges) {
    PrinterSimulator::Options options;
    options.serial = "SN0005";
    options.model = "Arvo120 vR";
    options.tankType = 1;
    ASSERT_TRUE(StartPrinter(options));

    const SearchingResult printer = Find(1);
    ASSERT_EQ(printer.serialNumber, "SN0005");
    EXPECT_EQ(printer.type, PRINTER_ARVO120);
    EXPECT_EQ(printer.connection, CONNECTOR_NETWORK);
    EXPECT_EQ(printer.address, QString("127.0.0.1:%1").arg(simulator_->TcpPort()));
    EXPECT_EQ(printer.name, "Lab Printer");

    QSignalSpy connection(control_.get(), &PrinterControlRefactoring::signalConnectionChanged);
    QSignalSpy typeChanged(control_.get(), &PrinterControlRefactoring::signalPrinterTypeChanged);
    QSignalSpy printerChanged(control_.get(), &PrinterControlRefactoring::signalPrinterChanged);
    QSignalSpy tank(control_.get(), &PrinterControlRefactoring::signalPrinterTankChanged);
    QSignalSpy errors(control_.get(), &PrinterControlRefactoring::signalErrorOccurred);
    std::vector<QString> resinSerials;
    QObject::connect(control_.get(), &PrinterControlRefactoring::signalPrinterResinChanged,
                     [&](ResinInfo* info) { resinSerials.push_back(info->serialNumber); });
    std::vector<int> statuses;
    std::vector<QThread*> statusThreads;
    QObject::connect(control_.get(), &PrinterControlRefactoring::signalPrinterStatusChanged,
                     [&](PrinterStatus status) {
                         statuses.push_back(status);
                         statusThreads.push_back(QThread::currentThread());
                     });

    ASSERT_TRUE(printerjob::ConnectAndWait(*control_, printer, true));
    EXPECT_TRUE(control_->IsStatusTimerRunning());
    ASSERT_EQ(connection.count(), 1);
    EXPECT_TRUE(connection.at(0).at(0).toBool());
    ASSERT_EQ(typeChanged.count(), 1);
    EXPECT_EQ(printerChanged.count(), 1);
    EXPECT_EQ(control_->GetSerialNumber(), "SN0005");
    EXPECT_EQ(control_->GetTankType(), 1) << "read when connecting an Arvo120 vR";
    EXPECT_EQ(control_->GetResinInfo().serialNumber, "25");
    EXPECT_EQ(control_->GetResinInfo().remaining, 350);
    EXPECT_EQ(control_->GetPrinterName(), "Lab Printer");
    printerjob::ConnectAndWait(*control_, printer, true);
    EXPECT_EQ(printerChanged.count(), 1) << "the current printer is not connected again";
    control_->Reconnect(true);
    printerjob::WaitForAnswer([&] { return printerChanged.count() == 2; });
    EXPECT_EQ(printerChanged.count(), 2) << "Reconnect connects the current printer again";
    EXPECT_EQ(typeChanged.count(), 1);
    EXPECT_EQ(connection.count(), 1) << "still connected";
    EXPECT_TRUE(control_->IsStatusTimerRunning());
    EXPECT_EQ(control_->GetSerialNumber(), "SN0005");

    // Polls that take 600 ms each leave the GUI thread free.
    GuiPulse pulse;
    simulator_->InjectFault(102, PrinterSimulator::Fault::Late, 3);
    simulator_->SetStatuses({"S1 L3 C1 T100 R300"});
    ASSERT_TRUE(WaitUntil([&] { return !statuses.empty() && statuses.back() == 1; }, 8000));
    EXPECT_LT(pulse.Longest(), 300) << "the GUI thread waited on a reply";
    EXPECT_GT(pulse.Ticks(), 50);
    for (QThread* thread : statusThreads) EXPECT_EQ(thread, qApp->thread());
    EXPECT_EQ(control_->GetPrinterStatus(), PRINTER_STATUS_PRINTING) << "the timer's status";

    // A new cartridge and another tank: one signal each.
    PrinterSimulator::Resin resin;
    resin.q = "26";
    resin.remaining = 120;
    simulator_->SetResin(resin);
    simulator_->SetTankType(2);
    ASSERT_TRUE(WaitUntil([&] { return !resinSerials.empty() && tank.count() > 0; }, 4000));
    WaitUntil([] { return false; }, 600);  // a few more ticks
    EXPECT_EQ(resinSerials, std::vector<QString>{"26"});
    ASSERT_EQ(tank.count(), 1);
    EXPECT_EQ(tank.at(0).at(0).value<TankType>(), TANK_UNKNOWN);
    EXPECT_EQ(control_->GetResinInfo().remaining, 120);

    // An Arvo120 vR takes a nickname; the printer's reading comes back.
    bool ok = false;
    control_->SetNickName("Bench 2", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(control_->GetPrinterName(), "Bench 2");
    EXPECT_EQ(simulator_->Nickname(), "Bench 2");

    // The printer's parameters through the same binding.
    PrinterParameterController parameters(binding_);
    std::vector<int> parameterErrors;
    parameters.SetErrorCallback([&](int code) { parameterErrors.push_back(code); });
    EXPECT_EQ(parameters.SetZCompensation(true), 0);
    EXPECT_TRUE(parameters.GetZCompensation());
    EXPECT_EQ(parameters.SetLaserPower(87), 0);
    EXPECT_EQ(parameters.GetLaserPower(), 87);
    EXPECT_TRUE(parameterErrors.empty());

    // A printer error: its code in the message key's form.
    simulator_->SetStatuses({"S3 E26"});
    ASSERT_TRUE(WaitUntil([&] { return statuses.back() == PRINTER_STATUS_ERROR; }, 4000));
    QString code, message;
    EXPECT_TRUE(ErrorMessage(code, message));
    EXPECT_EQ(code, "101A");
    EXPECT_FALSE(message.isEmpty());
    // A code without a text of its own: the general text, with the code.
    Translation::Instance()->LoadLanguageFile(QCoreApplication::applicationDirPath() + "/en.xml");
    EXPECT_TRUE(ErrorMessage(code, message));
    Translation::Instance()->LoadLanguageFile(QString());
    EXPECT_EQ(message, "The printer reports error 101A.");
    EXPECT_EQ(errors.count(), 0);

    // Garbage for a status: disconnected, with a message, the data reset.
    simulator_->SetReply("F102", "F102 OK Sx");
    ASSERT_TRUE(WaitUntil([&] { return !control_->IsConnected(); }, 4000));
    ASSERT_EQ(connection.count(), 2);
    EXPECT_FALSE(connection.at(1).at(0).toBool());
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(control_->IsStatusTimerRunning());
    EXPECT_EQ(statuses.back(), PRINTER_STATUS_UNCONNECTED);
    EXPECT_EQ(control_->GetPrinterStatus(), -1);
    const SearchingResult reset = control_->GetPrinter();
    EXPECT_TRUE(reset.serialNumber.isEmpty());
    EXPECT_EQ(reset.connection, CONNECTOR_VIRTUAL);
    EXPECT_EQ(reset.type, PRINTER_ARVO120) << "a disconnection keeps the type";
    EXPECT_EQ(control_->GetTankType(), TANK_UNKNOWN);
    EXPECT_EQ(control_->GetResinInfo().resinId, -1);
    EXPECT_EQ(control_->GetResinInfo().remaining, 0);
    EXPECT_TRUE(control_->GetPrinterName().isEmpty());
}

// A discovery answer that names a port nobody listens on yields no row (an
// empty serial number, no model, no name, and a box when clicked).
TEST_F(PrinterControlSimulator, ADiscoveryAnswerNamingADeadPortListsNoPrinter) {
    PrinterSimulator gone;
    ASSERT_TRUE(gone.Start());
    const unsigned short deadPort = gone.TcpPort();
    gone.Stop();
    PrinterSimulator::Options options;
    options.discoveryTcpPort = deadPort;
    ASSERT_TRUE(StartPrinter(options));
    binding_->API_SetUpdPort(simulator_->UdpPort());
    const QList<SearchingResult> found =
        PrinterSearching().Search(CONNECTOR_NETWORK, PrinterSearching::kAllGroups);
    EXPECT_GE(simulator_->DiscoveryRequests(), 1);
    for (const SearchingResult& printer : found)
        ADD_FAILURE() << "listed: serial '" << printer.serialNumber.toStdString() << "' type "
                      << int(printer.type) << " at " << printer.address.toStdString();
}

TEST_F(PrinterControlSimulator, APrinterThatStopsAnsweringIsGivenUpWithinTheBound) {
    ASSERT_TRUE(StartAndConnect(400));

    QSignalSpy connection(control_.get(), &PrinterControlRefactoring::signalConnectionChanged);
    QSignalSpy errors(control_.get(), &PrinterControlRefactoring::signalErrorOccurred);
    GuiPulse pulse;
    simulator_->InjectFault(102, PrinterSimulator::Fault::Silence, 100);
    ASSERT_TRUE(WaitUntil([&] { return connection.count() > 0; }, 3000));
    EXPECT_FALSE(connection.at(0).at(0).toBool());
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), PrinterControlRefactoring::kErrorConnectFailed);
    EXPECT_LT(pulse.Longest(), jov::testing::BoundMs(400, 200))
        << "the GUI thread waited past the bound";

    // A query of the GUI thread is bounded too, and a silent printer
    // counts as gone.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(control_->CheckConnection());
    EXPECT_LT(clock.elapsed(), jov::testing::BoundMs(400, 1100));
}

TEST_F(PrinterControlSimulator, ParameterCallsGoThroughTheBoundAndARefusalIsNoValue) {
    ASSERT_TRUE(StartAndConnect(400));
    PrinterParameterController parameters([this](PrinterParameterController::Call call) {
        return control_->CallPrinter(std::move(call));
    });
    std::vector<int> codes;
    parameters.SetErrorCallback([&](int code) { codes.push_back(code); });
    ASSERT_EQ(parameters.SetLaserPower(66), 0);
    EXPECT_EQ(parameters.GetLaserPower(), 66);
    EXPECT_TRUE(codes.empty());

    // A printer that refuses the read gives no value, and says so.
    simulator_->InjectFault(189, PrinterSimulator::Fault::NotOk);
    simulator_->InjectFault(140, PrinterSimulator::Fault::NotOk);
    EXPECT_EQ(parameters.GetLaserPower(), 0);
    EXPECT_FALSE(parameters.GetZCompensation());
    EXPECT_EQ(codes, (std::vector<int>{0x3000, 0x3000}));

    // A silent printer holds the dialog no longer than the bound.
    codes.clear();
    simulator_->InjectFault(189, PrinterSimulator::Fault::Silence, 100);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(parameters.GetLaserPower(), 0);
    EXPECT_LT(clock.elapsed(), jov::testing::BoundMs(400, 1100));
    EXPECT_EQ(codes, (std::vector<int>{0x3000}));
}

// A ZUF job of 200 layers built by the print-job builder from a 10 mm cube.
QString BuildJob(const jov::testing::TempFolder& folder) {
    const QString model = QString::fromStdString(folder.File("cube.stl"));
    QFile file(model);
    if (!file.open(QIODevice::WriteOnly)) return {};
    QVector<float> soup;
    const float lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
    const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        for (int k : f)
            for (int axis = 0; axis < 3; ++axis) soup << (corner[k][axis] ? hi[axis] : lo[axis]);
    file.write(printjob::BinaryStl(soup));
    file.close();
    const QString job = QString::fromStdString(folder.File("cube.vxn"));
    QProcess builder;
    builder.start(PathCombine(GetApplicationDirPath(), "pelvane-make-job"),
                  {model, "--printer", "Zerin Ultrafine", "--layer-height", "0.05", job});
    if (!builder.waitForFinished(jov::testing::ScaledMs(120000)) || builder.exitCode() != 0)
        return {};
    return job;
}

// The layers of a job as the container library reads them back.
std::vector<std::vector<unsigned char>> JobLayers(const QString& path) {
    std::vector<std::vector<unsigned char>> layers;
    LockContainer();
    if (Load(path.toStdU16String()) == 0) {
        for (int i = 0; i < GetLayerCount(); ++i) {
            std::vector<unsigned char> data, bytes;
            std::vector<uint16_t> shorts;
            std::vector<float> floats;
            int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
            if (ReadLayer(i, data, a, b, c, d, e, bytes, shorts, floats, f) != 0) break;
            layers.push_back(data);
        }
        Close();
    }
    UnlockContainer();
    return layers;
}

struct SendResult {
    std::atomic<bool> finished{false};
    std::atomic<int> error{-1};
    std::atomic<int> origin{-1};
    std::atomic<float> highest{0};
    std::atomic<int> reports{0};
};

// A sender whose finished callback and progress land in result; each
// progress report waits pauseMs, as the view's does for a network printer.
std::unique_ptr<PrinterDataSender> Send(JovConnectWrapper* binding, const QString& job,
                                        const std::shared_ptr<SendResult>& result, int pauseMs) {
    auto sender = std::make_unique<PrinterDataSender>(binding);
    sender->SetFinishedCallback([result](int error, PrinterDataSender::CancelFrom origin) {
        result->error = error;
        result->origin = origin;
        result->finished = true;
    });
    sender->SendFileAsync(job, [result, pauseMs](float percent) {
        if (percent > result->highest) result->highest = percent;
        ++result->reports;
        if (pauseMs > 0) QThread::msleep(static_cast<unsigned long>(pauseMs));
    });
    return sender;
}

TEST_F(PrinterControlSimulator, AJobArrivesByteForByteIsCancelledAndIsCutOff) {
    jov::testing::TempFolder folder("printer-control-job");
    const QString job = BuildJob(folder);
    ASSERT_FALSE(job.isEmpty()) << "the print-job builder failed";
    const auto layers = JobLayers(job);
    ASSERT_GE(layers.size(), 100u);

    PrinterSimulator::Options options;
    options.model = "Zerin Ultrafine";
    options.serial = "SN0004";
    options.credits = {2048};
    ASSERT_TRUE(StartPrinter(options));
    const SearchingResult printer = Find();
    ASSERT_EQ(printer.type, PRINTER_ZERIN_ULTRAFINE);
    ASSERT_TRUE(printerjob::ConnectAndWait(*control_, printer, true));
    QSignalSpy connection(control_.get(), &PrinterControlRefactoring::signalConnectionChanged);

    // The whole job, every layer as the file holds it.
    auto whole = std::make_shared<SendResult>();
    auto sender = Send(control_->GetConnectWrapper(), job, whole, 0);
    ASSERT_TRUE(WaitUntil([&] { return whole->finished.load(); }, 30000));
    EXPECT_EQ(whole->error, 0);
    EXPECT_EQ(whole->origin, PrinterDataSender::NOT_CANCELLED);
    EXPECT_FLOAT_EQ(whole->highest, 100.0f);
    ASSERT_TRUE(simulator_->WaitForJobEnd(1));
    std::vector<PrinterSimulator::Job> jobs = simulator_->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].complete);
    EXPECT_EQ(jobs[0].error, "");
    ASSERT_EQ(jobs[0].frames.size(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i)
        ASSERT_EQ(jobs[0].frames[i], layers[i]) << "layer " << i;
    EXPECT_TRUE(control_->IsConnected()) << "polls skipped while the job was sent";

    // A cancel in the middle stops the send.
    auto cancelled = std::make_shared<SendResult>();
    sender = Send(control_->GetConnectWrapper(), job, cancelled, 20);
    ASSERT_TRUE(WaitUntil([&] { return cancelled->reports >= 2; }, 10000));
    sender->Cancel(PrinterDataSender::CANCEL_FROM_VIEW);
    ASSERT_TRUE(WaitUntil([&] { return cancelled->finished.load(); }, 10000));
    EXPECT_NE(cancelled->error, 0);
    EXPECT_EQ(cancelled->origin, PrinterDataSender::CANCEL_FROM_VIEW);
    EXPECT_LT(cancelled->highest, 100.0f);
    jobs = simulator_->Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_FALSE(jobs[1].complete);
    EXPECT_LT(jobs[1].frames.size(), layers.size());
    WaitUntil([] { return false; }, 400);  // polls again after the send
    EXPECT_TRUE(control_->IsConnected());

    // The printer goes away in the middle of the next job.
    auto cut = std::make_shared<SendResult>();
    GuiPulse pulse;
    sender = Send(control_->GetConnectWrapper(), job, cut, 20);
    ASSERT_TRUE(WaitUntil([&] { return cut->reports >= 2; }, 10000));
    simulator_->Stop();
    ASSERT_TRUE(WaitUntil([&] { return cut->finished.load(); }, 10000));
    EXPECT_NE(cut->error, 0);
    ASSERT_TRUE(WaitUntil([&] { return connection.count() > 0; }, 10000));
    EXPECT_FALSE(connection.last().at(0).toBool());
    EXPECT_FALSE(control_->IsConnected());
    EXPECT_LT(pulse.Longest(), 1000);
    sender.reset();

    // Without the printer a parameter read fails and says so once.
    PrinterParameterController parameters(binding_);
    std::vector<int> codes;
    parameters.SetErrorCallback([&](int code) { codes.push_back(code); });
    EXPECT_EQ(parameters.GetLaserPower(), 0);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_GT(codes[0], 0x2FFF);
}

}  // namespace
