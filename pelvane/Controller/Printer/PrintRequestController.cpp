#include "Controller/Printer/PrintRequestController.h"

#include <QDebug>
#include <QStringList>

#include <memory>

#include "Common/JovConnectWrapper.h"
#include "Common/Translation.h"
#include "Common/UserAsker.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterModels.h"
#include "Jovvxn/VexanFileReader.h"

namespace {

// The first component of a dotted number; false when it is none.
bool MajorVersion(const QString& version, long long& major) {
    const QStringList parts = version.trimmed().split('.');
    if (parts.isEmpty()) return false;
    for (const QString& part : parts) {
        bool ok = false;
        part.toLongLong(&ok);
        if (!ok) return false;
    }
    major = parts.front().toLongLong();
    return true;
}

}  // namespace

PrintRequestController::PrintRequestController(PrinterControlRefactoring* control,
                                               const QString& printJobPath, QObject* parent)
    : QObject(parent), control_(control), path_(printJobPath) {}

int PrintRequestController::CartridgeReadCode(int result) {
    if (IsConnectionLoss(result)) return kNotConnected;
    return result >= 10 && result <= 14 ? result + kLibraryErrorBase : kNoCartridgeTag;
}

bool PrintRequestController::IsConnectionLoss(int result) {
    return result == kNoUsableReply || result == kNoDevice;
}

bool PrintRequestController::NeedsReposition(const SensorFlags& flags) {
    return !flags[SENSOR_ZLT];
}

bool PrintRequestController::ResinMismatches(std::optional<unsigned> jobResinId,
                                             int cartridgeResinId) {
    return jobResinId && static_cast<long long>(*jobResinId) != cartridgeResinId;
}

bool PrintRequestController::ResinAmountShort(float jobAmount, int cartridgeTotal,
                                              int remainPercent) {
    if (cartridgeTotal <= 0) return false;
    const double left = double(cartridgeTotal) * std::max(remainPercent, 0) / 100.0;
    return double(jobAmount) > left;
}

bool PrintRequestController::FileVersionFits(const QString& fileVersion,
                                             const QString& printerVersion) {
    long long printerMajor = 0, fileMajor = 0;
    if (!MajorVersion(printerVersion, printerMajor)) return true;
    return MajorVersion(fileVersion, fileMajor) && fileMajor <= printerMajor;
}

bool PrintRequestController::HardwareIdMatches(const QString& jobHardwareId,
                                               const QString& printerIdentity) {
    QString job = jobHardwareId.trimmed();
    if (job.isEmpty()) return true;
    QString printer = printerIdentity.trimmed();
    job.remove(':');
    printer.remove(':');
    return job.compare(printer, Qt::CaseInsensitive) == 0;
}

int PrintRequestController::JobTank(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

bool PrintRequestController::NeedsFloaterClean(const SensorFlags& flags) {
    return flags[SENSOR_L_S];
}

bool PrintRequestController::Fail(int code) {
    qWarning() << "Print request failed:" << code;
    emit signalErrorOccurred(code);
    return false;
}

bool PrintRequestController::FailQuery(int result, int code) {
    if (!IsConnectionLoss(result)) return Fail(code);
    // The printer is gone: the printer control shows it and says so once;
    // when it already has, nothing more is said.
    if (!control_->IsConnected()) return false;
    control_->LoseConnection("Print request: the printer does not answer:", result);
    return Fail(kNotConnected);
}

int PrintRequestController::Query(std::function<int(JovConnectWrapper&)> call) {
    return control_->CallPrinter(std::move(call));
}

bool PrintRequestController::Ask(const char* key) {
    Translation* t = Translation::Instance();
    UserAsker::Question question;
    question.title = t->GetText("W_QueryBox");
    question.message = t->GetText(QString::fromLatin1(key));
    question.buttons = UserAsker::YES | UserAsker::NO;
    question.icon = UserAsker::WARNING;
    const bool yes = UserAsker::AskThrough(asker_, question) == UserAsker::YES;
    if (!yes) qInfo() << "Print request declined:" << key;
    return yes;
}

bool PrintRequestController::ReadJob(Job& job) {
    VexanFileReader reader;
    const int code = reader.Load(path_);
    if (code != 0) return Fail(code);
    unsigned resinId = 0;
    bool named = false;
    reader.GetFileArguments(resinId, job.resinAmount, job.fileVersion, &named);
    if (named) job.resinId = resinId;
    int layers = 0, quality = 0, calibrated = 0;
    QString model, qualityWord;
    float height = 0, seconds = 0, amount = 0;
    reader.GetPrintInfo2(layers, model, job.tank, job.hardwareId, height, quality, qualityWord,
                         seconds, amount, calibrated);
    job.calibrated = calibrated != 0;
    reader.Close();
    return true;
}

bool PrintRequestController::CheckCartridge(const Job& job) {
    struct Cartridge {
        int status = 0, remain = 0, resinId = -1, total = 0, percent = 0;
        QString color, serial, name, expiry, lot, last;
    };
    auto c = std::make_shared<Cartridge>();
    int result = Query([c](JovConnectWrapper& binding) {
        return binding.API_GetResinInfo2(&c->status, &c->remain, c->color, &c->resinId, c->serial);
    });
    if (result != 0) return FailQuery(result, CartridgeReadCode(result));
    if (c->resinId < 0) return Fail(kNoCartridgeTag);
    if (ResinMismatches(job.resinId, c->resinId)) return Fail(kResinMismatch);
    result = Query([c](JovConnectWrapper& binding) {
        return binding.API_GetResinInfo(&c->status, &c->total, c->name, &c->percent, c->expiry,
                                        c->lot, c->last);
    });
    if (result != 0) return FailQuery(result, CartridgeReadCode(result));
    if (ResinAmountShort(job.resinAmount, c->total, c->percent))
        return Ask(ResinAmountQuestionKey());
    return true;
}

bool PrintRequestController::Request() {
    const int status = control_->GetPrinterStatus();
    if (status == PRINTER_STATUS_UNCONNECTED) return Fail(kNotConnected);
    if (status != PRINTER_STATUS_IDLE) return Fail(kNotIdle);
    if (!control_->GetConnectWrapper()) return Fail(kNotConnected);

    Job job;
    if (!ReadJob(job)) return false;

    const int type = control_->GetPrinterType();
    SensorFlags sensors{};
    if (PrinterModelOf(type).family == PrinterFamily::Av120) {
        // Each flag comes back as the text "0" or "1".
        using Texts = std::array<std::array<char, 2>, SENSOR_COUNT>;
        auto texts = std::make_shared<Texts>();
        const int result = Query([texts](JovConnectWrapper& binding) {
            char* flags[SENSOR_COUNT];
            for (int i = 0; i < SENSOR_COUNT; ++i) flags[i] = (*texts)[std::size_t(i)].data();
            return binding.API_GetSensorStatusAV120(flags);
        });
        if (result != 0) return FailQuery(result, result + kLibraryErrorBase);
        for (int i = 0; i < SENSOR_COUNT; ++i)
            sensors[std::size_t(i)] = (*texts)[std::size_t(i)][0] == '1';
        if (NeedsReposition(sensors)) return Fail(kNeedReposition);
    }

    const bool skipCartridge = PrinterModelOf(type).skipsUncheckedCartridge &&
                               control_->GetResinInfo().resinId == kUncheckedResinId;
    if (!skipCartridge && !CheckCartridge(job)) return false;

    struct Info {
        QString version, name, model, identity, extra;
    };
    auto info = std::make_shared<Info>();
    const int infoResult = Query([info](JovConnectWrapper& binding) {
        return binding.API_GetPrinterInfo(info->version, info->name, info->model, info->identity,
                                          info->extra);
    });
    if (infoResult != 0) return FailQuery(infoResult, infoResult + kLibraryErrorBase);
    if (!FileVersionFits(job.fileVersion, info->version)) return Fail(kFileIncompatible);

    if (PrinterModelOf(type).family == PrinterFamily::Av120) {
        if (job.calibrated && !HardwareIdMatches(job.hardwareId, info->identity))
            return Fail(kCalibrationMismatch);
        auto tank = std::make_shared<int>(TANK_UNKNOWN);
        const int result = Query(
            [tank](JovConnectWrapper& binding) { return binding.API_GetTankType(tank.get()); });
        if (result != 0) return FailQuery(result, result + kLibraryErrorBase);
        if (*tank != JobTank(job.tank)) return Fail(kTankMismatch);
        if (NeedsFloaterClean(sensors) && !Ask(FloaterCleanQuestionKey())) return false;
    }
    return true;
}
