/*
 * Connects a printer control to the simulator through the real connection library and writes small
 * print jobs with the formatting library. Connect discovers the simulator, builds a search result
 * from what it finds and hands it to ConnectAndWait, which starts the connection and lets
 * WaitForAnswer turn the event loop until the finish signal. WriteJob stands apart from these and
 * drives the formatting library's global state from API_Initial to API_Close.
 */
#include "PrinterJobTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include "PrintJobFixture.h"
#include "jovformatting/JovFormatting.h"
#include "testing/TimeScale.h"

namespace printerjob {

namespace {

// Before the connection library is first loaded: discovery goes to the
// loopback address and a silent printer is given up after 1.5 s (the
// printer control's own test sets the same).
const bool g_environment = [] {
    // The final 0 means that a value already in the environment wins over this one.
    setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 0);
    setenv("JOV_CONNECT_READ_TIMEOUT_MS", std::to_string(jov::testing::ScaledMs(1500)).c_str(), 0);
    return true;
}();

}  // namespace

bool Connect(PrinterControlRefactoring& control, jov::testing::PrinterSimulator& simulator,
             PrinterType type) {
    (void)g_environment;
    JovConnectWrapper* binding = control.GetConnectWrapper();
    if (!binding) return false;
    // Has to come before the device list, so that discovery asks on the simulator's own port.
    binding->API_SetUpdPort(simulator.UdpPort());
    QStringList ids;
    const int listed = binding->API_GetDeviceList(1, ids, jov::testing::ScaledMs(300));
    QString entry;
    const int info = binding->API_GetDeviceInfo(1, 0, 0, entry);
    if (listed != 0 || ids.isEmpty() || info != 0) return false;
    SearchingResult record;
    record.serialNumber = ids.front();
    record.type = type;
    record.connection = CONNECTOR_NETWORK;
    record.address = entry;
    return ConnectAndWait(control, record, false);
}

bool ConnectAndWait(PrinterControlRefactoring& control, const SearchingResult& printer,
                    bool startTimer) {
    bool finished = false;
    const QMetaObject::Connection connection =
        QObject::connect(&control, &PrinterControlRefactoring::signalConnectFinished,
                         [&finished](bool) { finished = true; });
    control.ConnectToPrinter(printer, startTimer);
    WaitForAnswer([&] { return finished; }, control.GetCallTimeoutMs() + 1000);
    // The lambda refers to a local variable. Without the disconnect, a connection that finishes
    // after the time-out would write to a dead stack slot.
    QObject::disconnect(connection);
    return finished && control.IsConnected();
}

bool WaitForAnswer(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    const int bound = jov::testing::ScaledMs(ms);
    while (!done() && clock.elapsed() < bound) {
        // The test's own loop, in slices, so that done() is looked at often.
        QEventLoop slice;
        QTimer::singleShot(5, &slice, &QEventLoop::quit);
        slice.exec();
    }
    // Asked once more after the loop, so an answer that came in the last slice still counts.
    return done();
}

bool WriteJob(const QString& path, const JobOptions& job) {
    const QByteArray model = printjob::BinaryStl(
        {0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 1, 10, 0, 1, 0, 10, 1, 0, 0, 1});
    if (API_Initial(job.model, 2, 0, job.calibrated, 0, 0, job.tank) != 0) return false;
    // The chain stops at the first call that returns non-zero; API_Close below still runs.
    bool ok = API_SetFile(reinterpret_cast<const jov_wchar*>(path.utf16())) == 0 &&
              API_SetSTL2(model.constData(), unsigned(model.size()), 10, 10, 10, 5, 5, 10, 0, 0,
                          -100) == 0 &&
              API_SetThreadNumber(1) == 0 && API_SetFileVersion(job.fileVersion) == 0;
    if (job.hardwareId[0] != '\0') ok = ok && API_SetHWID(job.hardwareId) == 0;
    API_SetResin("L_CLEAR A1", "A1", 0, 0.05f, 0);
    const int width = 3552, height = 3552;
    // 3552 x 3552 pixels of 4 bytes, 50,466,816 bytes in all, each 255.
    std::vector<unsigned char> image(std::size_t(width) * height * 4, 255);
    for (int i = 0; ok && i < 2; ++i) {
        printjob::AddParameters(QString::fromLatin1(job.model), i);
        // Both layers use the same buffer, so the threads must be done with it before the next
        // turn.
        ok = API_GenerateLayerDataThread3(i, 0, image.data(), int(image.size()), nullptr) == 0 &&
             API_WaitAllThreads2(60000) == 0;
    }
    ok = ok && API_GeneratePrintFile() == 0;
    API_Close();
    return ok;
}

}  // namespace printerjob
