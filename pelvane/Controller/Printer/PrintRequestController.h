#pragma once
// The checks before one print, in order; the first that fails ends the
// chain and is reported through signalErrorOccurred (nothing is reported
// when the user declined a question):
//   1. printer status: not connected 12289, not idle 12292;
//   2. the job's header (the codes of VexanFileReader::Load);
//   3. type 5: the sensors (8454 when the platform must be repositioned);
//   4. the resin cartridge (8449 another resin; a failed read as
//      CartridgeReadCode) and the resin amount (a question when the job
//      needs more than is left), both skipped for type 4 while the
//      cartridge data report resin id 27;
//   5. the job's file version against the printer's (8448);
//   6. type 5: the calibration hardware id (8450) and the tank (8451);
//   7. the floater-clean alert (a question).
// A failed printer query k is reported as k + 0x2FFF; a printer that does
// not answer (or is gone) is a lost connection (12289), which disconnects
// the printer control. Runs on the GUI thread without waiting: each printer
// query is a request on the printer control's executor, within its call
// bound, the job is read on a pool thread, and the next check runs on the
// queued answer.
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class JovConnectWrapper;
class PrinterControlRefactoring;
class UserAsker;
class VexanFileReader;

class PrintRequestController : public QObject {
    Q_OBJECT

  public:
    enum Code : int {
        kFileIncompatible = 0x2100,
        kResinMismatch = 0x2101,
        kCalibrationMismatch = 0x2102,
        kTankMismatch = 0x2103,
        kNeedReposition = 0x2106,
        kNotConnected = 0x3001,
        kNoCartridgeTag = 0x300A,
        kNotIdle = 0x3004,
    };
    /// Offset added to a failed result of the connection library.
    static constexpr int kLibraryErrorBase = 0x2FFF;
    /// Results of the connection library: no usable reply, no device.
    static constexpr int kNoUsableReply = 1;
    static constexpr int kNoDevice = 2;
    /// The cartridge resin for which type 4 skips the cartridge checks.
    static constexpr int kUncheckedResinId = 27;

    /// The thirteen flags of the type 5 sensor query, in its order.
    enum Sensor : int {
        SENSOR_C_T,
        SENSOR_C_B,
        SENSOR_ZLT,
        SENSOR_ZLB,
        SENSOR_V_S,
        SENSOR_L_S,
        SENSOR_W_H,
        SENSOR_Y_H,
        SENSOR_Y_F,
        SENSOR_C_P,
        SENSOR_C_LI,
        SENSOR_P_S,
        SENSOR_T_T,
        SENSOR_COUNT
    };
    using SensorFlags = std::array<bool, SENSOR_COUNT>;

    static const char* ResinAmountQuestionKey() { return "M_PRINT_RESIN_NOT_ENOUGH"; }
    static const char* FloaterCleanQuestionKey() { return "M_PRINT_CLEAN_FLOATER"; }

    /// control: not owned, must outlive the controller.
    PrintRequestController(PrinterControlRefactoring* control, const QString& printJobPath,
                           QObject* parent = nullptr);

    /// Starts the checks and returns; signalFinished ends them, once. Nothing
    /// while they run.
    void Start();
    /// The checks were started and have not finished.
    bool IsRunning() const { return running_; }
    /// Who answers the questions (Yes / No, the warning icon, titled
    /// "W_QueryBox"); null (the default) for the installed asker.
    void SetAsker(UserAsker* asker) { asker_ = asker; }

    // The rules of the checks.
    /// The code of a failed cartridge read k: the lost connection (12289)
    /// when the printer gave no usable reply (1) or is gone (2), k + 0x2FFF
    /// for 10 to 14, else 0x300A.
    static int CartridgeReadCode(int result);
    /// Whether a query's result k means the printer did not answer.
    static bool IsConnectionLoss(int result);
    /// The platform is not at its upper limit.
    static bool NeedsReposition(const SensorFlags& flags);
    /// The job names a resin other than the cartridge's. Both are resin ids
    /// of the cartridge numbering (position 1 of the job's power row; 0 is a
    /// resin too); a job that names none (no number) matches any cartridge.
    static bool ResinMismatches(std::optional<unsigned> jobResinId, int cartridgeResinId);
    /// The job needs more resin than the cartridge holds: total times the
    /// remaining percent; an unknown total (0 or less) never asks.
    static bool ResinAmountShort(float jobAmount, int cartridgeTotal, int remainPercent);
    /// The job's format major version is not above the printer firmware's
    /// major version. A printer version that is no dotted number cannot be
    /// judged and passes; a job version that is none fails.
    static bool FileVersionFits(const QString& fileVersion, const QString& printerVersion);
    /// Equal once colons are removed, ignoring case; a job without a
    /// hardware id matches.
    static bool HardwareIdMatches(const QString& jobHardwareId, const QString& printerIdentity);
    /// The tank number a job stores as text; a text that is no number is 0.
    static int JobTank(const QString& text);
    /// The resin-level floater reports resin on it.
    static bool NeedsFloaterClean(const SensorFlags& flags);

  signals:
    void signalErrorOccurred(int code);
    /// The end of the checks: whether every one passed.
    void signalFinished(bool passed);

  private:
    struct Job {
        std::optional<unsigned> resinId;
        float resinAmount = 0;
        QString fileVersion;
        QString tank;
        QString hardwareId;
        bool calibrated = false;
    };

    /// A read of the job: the reader's code, and the job when it is 0.
    struct JobRead {
        int code = 0;
        Job job;
    };

    struct Cartridge {
        int status = 0, remain = 0, resinId = -1, total = 0, percent = 0;
        QString color, serial, name, expiry, lot, last;
    };
    struct Info {
        QString version, name, model, identity, extra;
    };

    /// The steps, each on the answer of the one before.
    void OnStatus(int status);
    void OnJobRead(const JobRead& read);
    void ReadSensors();
    void ReadCartridge();
    void ReadCartridgeAmount(std::shared_ptr<Cartridge> cartridge);
    void ReadPrinterInfo();
    void ReadTank();
    void Finish(bool passed);

    void Fail(int code);
    /// A failed query: code, or the lost connection when the printer did
    /// not answer (said once, by whoever saw it first).
    void FailQuery(int result, int code);
    /// Runs call on the printer and next on its result (1 for no answer).
    void Query(std::function<int(JovConnectWrapper&)> call, std::function<void(int)> next);
    /// Reads the job at path with reader (on a pool thread).
    static JobRead ReadJob(VexanFileReader& reader, const QString& path);
    bool Ask(const char* key);

    PrinterControlRefactoring* control_;
    QString path_;
    UserAsker* asker_ = nullptr;
    bool running_ = false;
    Job job_;
    SensorFlags sensors_{};
};
