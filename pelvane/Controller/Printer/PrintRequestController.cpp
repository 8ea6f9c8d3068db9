/*
 * Runs the checks that come before a print as a chain of asynchronous steps, each started from the
 * answer to the one before. The chain goes from printer status to job file, cartridge, resin
 * amount and printer information; the Av120 family adds a sensor check before the cartridge and a
 * tank check at the end. The job and sensor flags read early are kept in members for the later
 * steps. Every path must end in Finish exactly once, because that releases the running flag and
 * reports the result.
 */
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
    // Every component has to be a number, not just the first: "2.x" is refused, and so is an empty
    // text, which splits into one empty part. The output is written only on success.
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

// Results 10 to 14 keep their identity, shifted by kLibraryErrorBase. Any other result that is not
// a connection loss is reported as a missing cartridge tag.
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
    // A job that names no resin never mismatches. Widening to long long keeps a negative cartridge
    // id negative; compared as unsigned, -1 would turn into a large positive id.
    return jobResinId && static_cast<long long>(*jobResinId) != cartridgeResinId;
}

bool PrintRequestController::ResinAmountShort(float jobAmount, int cartridgeTotal,
                                              int remainPercent) {
    // Without a known total there is nothing to compare, so the amount is not called short.
    // Otherwise a total of 1000 at 25 percent leaves 250: a job of 250 passes and one of 251 is
    // short. A negative percentage counts as 0.
    if (cartridgeTotal <= 0) return false;
    const double left = double(cartridgeTotal) * std::max(remainPercent, 0) / 100.0;
    return double(jobAmount) > left;
}

bool PrintRequestController::FileVersionFits(const QString& fileVersion,
                                             const QString& printerVersion) {
    long long printerMajor = 0, fileMajor = 0;
    // The two unreadable cases differ: an unreadable printer version lets the file pass, an
    // unreadable file version does not. Only the first component counts, so file 2.9 fits printer
    // 2.1 but file 3.0 does not.
    if (!MajorVersion(printerVersion, printerMajor)) return true;
    return MajorVersion(fileVersion, fileMajor) && fileMajor <= printerMajor;
}

bool PrintRequestController::HardwareIdMatches(const QString& jobHardwareId,
                                               const QString& printerIdentity) {
    QString job = jobHardwareId.trimmed();
    // A job without a hardware id matches any printer. Otherwise colons and letter case are
    // ignored, so "0A:1b" equals "0a1B".
    if (job.isEmpty()) return true;
    QString printer = printerIdentity.trimmed();
    job.remove(':');
    printer.remove(':');
    return job.compare(printer, Qt::CaseInsensitive) == 0;
}

int PrintRequestController::JobTank(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    // Text that is not a whole decimal number becomes 0, and ReadTank compares that 0 with the
    // printer's tank type.
    return ok ? value : 0;
}

bool PrintRequestController::NeedsFloaterClean(const SensorFlags& flags) {
    return flags[SENSOR_L_S];
}

void PrintRequestController::Finish(bool passed) {
    // Cleared before the signal, so a directly connected slot can call Start again at once.
    running_ = false;
    emit signalFinished(passed);
}

void PrintRequestController::Fail(int code) {
    qWarning() << "Print request failed:" << code;
    // The error goes out before the finish signal. The request still counts as running at this
    // point, so a Start called from this signal does nothing.
    emit signalErrorOccurred(code);
    Finish(false);
}

void PrintRequestController::FailQuery(int result, int code) {
    // Only a connection loss gets the special treatment below; every other result is reported
    // under the code the caller chose.
    if (!IsConnectionLoss(result)) return Fail(code);
    // The printer is gone: the printer control shows it and says so once;
    // when it already has, nothing more is said.
    if (!control_->IsConnected()) return Finish(false);
    control_->LoseConnection("Print request: the printer does not answer:", result);
    Fail(kNotConnected);
}

void PrintRequestController::Query(std::function<int(JovConnectWrapper&)> call,
                                   std::function<void(int)> next) {
    control_->CallPrinterAsync(std::move(call), this, std::move(next));
}

bool PrintRequestController::Ask(const char* key) {
    Translation* t = Translation::Instance();
    UserAsker::Question question;
    question.title = t->GetText("W_QueryBox");
    question.message = t->GetText(QString::fromLatin1(key));
    question.buttons = UserAsker::YES | UserAsker::NO;
    question.icon = UserAsker::WARNING;
    // Any answer other than YES counts as a no.
    const bool yes = UserAsker::AskThrough(asker_, question) == UserAsker::YES;
    if (!yes) qInfo() << "Print request declined:" << key;
    return yes;
}

PrintRequestController::JobRead PrintRequestController::ReadJob(VexanFileReader& reader,
                                                                const QString& path) {
    // Works only on its arguments and returns everything by value, because it runs away from the
    // thread that owns the controller.
    JobRead read;
    read.code = reader.Load(path);
    if (read.code != 0) return read;
    Job& job = read.job;
    unsigned resinId = 0;
    bool named = false;
    reader.GetFileArguments(resinId, job.resinAmount, job.fileVersion, &named);
    // The id is stored only if the file names one; an empty optional is what makes ResinMismatches
    // let the job pass.
    if (named) job.resinId = resinId;
    int layers = 0, quality = 0, calibrated = 0;
    QString model, qualityWord;
    float height = 0, seconds = 0, amount = 0;
    // The call fills many outputs, but only tank, hardware id and the calibrated flag are kept for
    // later checks.
    reader.GetPrintInfo2(layers, model, job.tank, job.hardwareId, height, quality, qualityWord,
                         seconds, amount, calibrated);
    job.calibrated = calibrated != 0;
    reader.Close();
    return read;
}

void PrintRequestController::Start() {
    // A second call during a running request is ignored, so two chains never share job_ and
    // sensors_.
    if (running_) return;
    running_ = true;
    control_->RequestPrinterStatus(this, [this](int status) { OnStatus(status); });
}

void PrintRequestController::OnStatus(int status) {
    if (status == PRINTER_STATUS_UNCONNECTED) return Fail(kNotConnected);
    if (status != PRINTER_STATUS_IDLE) return Fail(kNotIdle);
    if (!control_->GetConnectWrapper()) return Fail(kNotConnected);
    // The job is read off this thread (its load may wait for the container);
    // the checks go on with its answer.
    const QString path = path_;
    // The reading lambda captures a copy of the path and not the controller; only the answer
    // lambda uses members.
    VexanFileReader::ReadAsync(
        this, [path](VexanFileReader& reader) { return ReadJob(reader, path); },
        [this](const JobRead& read) { OnJobRead(read); });
}

void PrintRequestController::OnJobRead(const JobRead& read) {
    if (read.code != 0) return Fail(read.code);
    job_ = read.job;
    // Resets the flags from an earlier request; families that skip ReadSensors go on with all of
    // them false.
    sensors_ = SensorFlags{};
    if (PrinterModelOf(control_->GetPrinterType()).family == PrinterFamily::Av120)
        return ReadSensors();
    ReadCartridge();
}

void PrintRequestController::ReadSensors() {
    // Each flag comes back as the text "0" or "1".
    using Texts = std::array<std::array<char, 2>, SENSOR_COUNT>;
    // Both lambdas hold the shared buffer, so it outlives this function and stays valid until the
    // answer has been handled. The same pattern is used for the other queries.
    auto texts = std::make_shared<Texts>();
    Query(
        [texts](JovConnectWrapper& binding) {
            char* flags[SENSOR_COUNT];
            // The binding takes an array of pointers, each aimed at a two-character buffer: the
            // digit and its terminator.
            for (int i = 0; i < SENSOR_COUNT; ++i) flags[i] = (*texts)[std::size_t(i)].data();
            return binding.API_GetSensorStatusAV120(flags);
        },
        [this, texts](int result) {
            if (result != 0) return FailQuery(result, result + kLibraryErrorBase);
            for (int i = 0; i < SENSOR_COUNT; ++i)
                sensors_[std::size_t(i)] = (*texts)[std::size_t(i)][0] == '1';
            if (NeedsReposition(sensors_)) return Fail(kNeedReposition);
            ReadCartridge();
        });
}

void PrintRequestController::ReadCartridge() {
    // Both conditions must hold: a model that allows skipping, and a current resin set to the
    // unchecked id. The chain then goes straight to the printer information, without the mismatch
    // and amount checks.
    const bool skip = PrinterModelOf(control_->GetPrinterType()).skipsUncheckedCartridge &&
                      control_->GetResinInfo().resinId == kUncheckedResinId;
    if (skip) return ReadPrinterInfo();
    auto c = std::make_shared<Cartridge>();
    Query(
        [c](JovConnectWrapper& binding) {
            return binding.API_GetResinInfo2(&c->status, &c->remain, c->color, &c->resinId,
                                             c->serial);
        },
        [this, c](int result) {
            if (result != 0) return FailQuery(result, CartridgeReadCode(result));
            // A successful call can still deliver a negative id, which stands for no tag. This
            // test comes before the comparison, so such a cartridge is not reported as a wrong
            // resin.
            if (c->resinId < 0) return Fail(kNoCartridgeTag);
            if (ResinMismatches(job_.resinId, c->resinId)) return Fail(kResinMismatch);
            ReadCartridgeAmount(c);
        });
}

void PrintRequestController::ReadCartridgeAmount(std::shared_ptr<Cartridge> cartridge) {
    Query(
        [c = cartridge](JovConnectWrapper& binding) {
            return binding.API_GetResinInfo(&c->status, &c->total, c->name, &c->percent, c->expiry,
                                            c->lot, c->last);
        },
        [this, c = cartridge](int result) {
            if (result != 0) return FailQuery(result, CartridgeReadCode(result));
            // The question appears only when the amount is short. Declining ends the request
            // without an error signal, as it is the user's choice and not a failure.
            if (ResinAmountShort(job_.resinAmount, c->total, c->percent) &&
                !Ask(ResinAmountQuestionKey()))
                return Finish(false);
            ReadPrinterInfo();
        });
}

void PrintRequestController::ReadPrinterInfo() {
    auto info = std::make_shared<Info>();
    Query(
        [info](JovConnectWrapper& binding) {
            return binding.API_GetPrinterInfo(info->version, info->name, info->model,
                                              info->identity, info->extra);
        },
        [this, info](int result) {
            if (result != 0) return FailQuery(result, result + kLibraryErrorBase);
            if (!FileVersionFits(job_.fileVersion, info->version)) return Fail(kFileIncompatible);
            // Other families are done here; calibration and tank are checked for the Av120 family
            // only.
            if (PrinterModelOf(control_->GetPrinterType()).family != PrinterFamily::Av120)
                return Finish(true);
            // The hardware id matters only for a calibrated job; an uncalibrated one may run on
            // any printer.
            if (job_.calibrated && !HardwareIdMatches(job_.hardwareId, info->identity))
                return Fail(kCalibrationMismatch);
            ReadTank();
        });
}

void PrintRequestController::ReadTank() {
    auto tank = std::make_shared<int>(TANK_UNKNOWN);
    Query([tank](JovConnectWrapper& binding) { return binding.API_GetTankType(tank.get()); },
          [this, tank](int result) {
              if (result != 0) return FailQuery(result, result + kLibraryErrorBase);
              if (*tank != JobTank(job_.tank)) return Fail(kTankMismatch);
              // Uses the flags ReadSensors stored earlier in this request. The question comes
              // last, so the user is not asked about cleaning for a job that another check would
              // refuse.
              if (NeedsFloaterClean(sensors_) && !Ask(FloaterCleanQuestionKey()))
                  return Finish(false);
              Finish(true);
          });
}
