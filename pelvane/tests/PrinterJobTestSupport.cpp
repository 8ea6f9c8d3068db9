#include "PrinterJobTestSupport.h"

#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

#include "PrintJobFixture.h"
#include "jovformatting/JovFormatting.h"

namespace printerjob {

namespace {

// Before the connection library is first loaded: discovery goes to the
// loopback address and a silent printer is given up after 1.5 s (the
// printer control's own test sets the same).
const bool g_environment = [] {
    setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 0);
    setenv("JOV_CONNECT_READ_TIMEOUT_MS", "1500", 0);
    return true;
}();

void AddParameters(const QString& model, int layer) {
    if (model == QLatin1String("Zerin 1.0A")) {
        API_AddPrintParameterLSU(100 + layer, 2, 3, 0, 0, 0, 0, 0, 0, 10, 1);
    } else if (model == QLatin1String("Arvo150 vR")) {
        API_AddPrintParameterAV150vR(100 + layer, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 0, 0, 0x44, 0,
                                     0x44, 0, 25, 25);
    } else if (model == QLatin1String("Arvo120 vR")) {
        API_AddPrintParameterAV120vR(1000, 4, 50, 0, 4, 0, 0, 4, 50, 0, 0, 10.0, 200, 1, 1, 1);
    } else {
        API_AddPrintParameterDLP(1000, 4, 50, 0, 4, 0, 0, 4, 50, 0, 0, 10.0, 200, 1, 1, 0);
    }
}

}  // namespace

bool Connect(PrinterControlRefactoring& control, jov::testing::PrinterSimulator& simulator,
             PrinterType type) {
    (void)g_environment;
    JovConnectWrapper* binding = control.GetConnectWrapper();
    if (!binding) return false;
    binding->API_SetUpdPort(simulator.UdpPort());
    QStringList ids;
    const int listed = binding->API_GetDeviceList(1, ids, 300);
    QString entry;
    const int info = binding->API_GetDeviceInfo(1, 0, 0, entry);
    if (listed != 0 || ids.isEmpty() || info != 0) return false;
    SearchingResult record;
    record.serialNumber = ids.front();
    record.type = type;
    record.connection = CONNECTOR_NETWORK;
    record.address = entry;
    control.ConnectToPrinter(record, false);
    return control.IsConnected();
}

bool WriteJob(const QString& path, const JobOptions& job) {
    const QByteArray model = printjob::BinaryStl(
        {0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 1, 10, 0, 1, 0, 10, 1, 0, 0, 1});
    if (API_Initial(job.model, 2, 0, job.calibrated, 0, 0, job.tank) != 0) return false;
    bool ok = API_SetFile(reinterpret_cast<const jov_wchar*>(path.utf16())) == 0 &&
              API_SetSTL2(model.constData(), unsigned(model.size()), 10, 10, 10, 5, 5, 10, 0, 0,
                          -100) == 0 &&
              API_SetThreadNumber(1) == 0 && API_SetFileVersion(job.fileVersion) == 0;
    if (job.hardwareId[0] != '\0') ok = ok && API_SetHWID(job.hardwareId) == 0;
    API_SetResin("L_CLEAR A1", "A1", 0, 0.05f, 0);
    const int width = 3552, height = 3552;
    std::vector<unsigned char> image(std::size_t(width) * height * 4, 255);
    for (int i = 0; ok && i < 2; ++i) {
        AddParameters(QString::fromLatin1(job.model), i);
        ok = API_GenerateLayerDataThread3(i, 0, image.data(), int(image.size()), nullptr) == 0 &&
             API_WaitAllThreads2(60000) == 0;
    }
    ok = ok && API_GeneratePrintFile() == 0;
    API_Close();
    return ok;
}

}  // namespace printerjob
