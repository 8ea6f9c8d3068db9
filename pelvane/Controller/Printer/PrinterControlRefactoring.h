#pragma once
// The printer-control facade the 3D view owns: the current printer, its
// connection and status, the cartridge, tank and print settings, and the
// firmware update. Every call into the connection library runs through the
// binding's executor (ActionSync). The status timer lives in a thread of
// its own; its results reach this object, on the GUI thread, by queued
// calls, so the GUI thread never waits on a reply while it polls.
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

#include "Controller/Printer/PrinterFirmwareUpdater.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Printer/ResinInfo.h"
#include "Controller/Printer/SearchingResult.h"
#include "Controller/Printer/TankType.h"
#include "Jovvxn/ResinData.h"

class ActionSync;
class JovConnectWrapper;
class QThread;
class QTimer;

class PrinterControlRefactoring : public QObject {
    Q_OBJECT

  public:
    /// Results of UpdateFirmwareAsync: PrinterFirmwareUpdater::Result.
    using FirmwareUpdateResult = PrinterFirmwareUpdater::Result;

    /// Added to a non-zero result of the connection library.
    static constexpr int kErrorBase = 0x2FFF;
    /// A connection that could not be made.
    static constexpr int kErrorConnectFailed = 12289;
    static constexpr int kStatusIntervalMs = 2000;
    /// Bound of one wait on the printer from the GUI thread or the status
    /// thread (the library's own read time-out is longer): with the status
    /// interval, a printer that stops answering shows as disconnected
    /// within 10 s. The GUI thread does not wait: it makes requests (the
    /// Async and Request forms) whose answers come later.
    static constexpr int kDefaultCallTimeoutMs = 5000;

    /// Binds the connection library of the application folder. When it
    /// cannot be loaded the facade has no binding and stays disconnected.
    explicit PrinterControlRefactoring(QObject* parent = nullptr);
    /// binding: not owned, outlives the facade; may be null.
    explicit PrinterControlRefactoring(JovConnectWrapper* binding, QObject* parent = nullptr);
    /// Stops the status timer.
    ~PrinterControlRefactoring() override;

    // ---- State ------------------------------------------------------------

    /// PrinterStatus as last read (the status timer's last tick, else the
    /// last answer); -1 not connected. Never asks the printer.
    int GetPrinterStatus() const;
    /// The status now: while the status timer runs its last status, else the
    /// printer is asked. done(status) comes by a queued call on context's
    /// thread; a printer that does not answer is disconnected and reported
    /// (a send holding the executor gives the status last read).
    void RequestPrinterStatus(QObject* context, std::function<void(int status)> done);
    /// Asks the printer for its status and sets the connection state from
    /// the answer; done(whether it answered), queued on context's thread.
    void CheckConnectionAsync(QObject* context, std::function<void(bool answered)> done);
    bool IsConnected() const;
    SearchingResult GetPrinter() const;
    /// PrinterType; 12 until a printer is chosen.
    int GetPrinterType() const;
    QString GetSerialNumber() const;
    /// The nickname of the current printer.
    QString GetPrinterName() const;
    ResinInfo GetResinInfo() const;
    TankType GetTankType() const;
    ResinData GetResinData() const;
    /// Stores the print settings of the next job; emits
    /// signalLayerHeightChanged with their layer height.
    void SetResinData(const ResinData& data);
    /// Layer height in mm of the current print settings.
    double GetLayerHeight() const;
    /// The engine firmware version read from the printer and the name of
    /// the last real printer.
    void GetEngineVersionAndName(QString& version, QString& name) const;
    /// Not owned by the caller; null when the library could not be loaded.
    JovConnectWrapper* GetConnectWrapper() const;
    /// The executor every library call runs through; null without binding.
    ActionSync* GetActionSync() const;

    // ---- Connection -------------------------------------------------------

    /// Connects to printer (nothing when it is the current one; a virtual
    /// printer only becomes current) and starts the status timer when
    /// startTimer is set. A real printer is connected by one request: the
    /// call returns at once and signalConnectFinished tells the end; a later
    /// connect supersedes one under way. Failures: signalErrorOccurred(12289).
    void ConnectToPrinter(const SearchingResult& printer, bool startTimer);
    /// A connect was started and its answer has not come yet.
    bool IsConnecting() const { return connecting_; }
    /// Connects the current printer again; nothing for a virtual printer.
    void Reconnect(bool startTimer);
    /// ConnectToPrinter with the status timer.
    void SetPrinter(const SearchingResult& printer);

    void StartStatusTimer();
    void StopStatusTimer();
    bool IsStatusTimerRunning() const;

    // ---- Queries and settings ----------------------------------------------

    /// Asks the printer's error: done(true, code, message) only when the
    /// status last read is an error (3) and the printer confirms it; code is
    /// "1" and the error code in upper-case hexadecimal, at least 3 digits;
    /// message the translated text of the printer-error key of that code.
    /// Queued on context's thread.
    void RequestErrorMessage(QObject* context,
                             std::function<void(bool error, QString code, QString message)> done);
    /// Only for printer types 4, 5, 6 and 8: sends name and reads it back;
    /// done(true) when both succeeded (signalPrinterNameChanged first);
    /// other types give no answer.
    void SetNickNameAsync(const QString& name, QObject* context, std::function<void(bool ok)> done);
    /// Whether the printer reported open mode when it was connected (asked
    /// only of the models that offer it on such a printer); false while not
    /// connected.
    bool IsOpenModeSupported() const;
    /// The waiting forms of the above, for callers that may wait (not the
    /// GUI thread).
    bool CheckConnection();
    void SetNickName(const QString& name, bool& ok);

    /// Starts the firmware update of the current printer and returns;
    /// done(FirmwareUpdateResult) comes later on the facade's thread, unless
    /// context is gone first (a null context: no answer). The result is 0
    /// unless the printer is connected over USB; while an update runs
    /// another gives 1 (FW_STATE_NOT_ALLOWED).
    void UpdateFirmwareAsync(bool silent, QObject* context, std::function<void(int result)> done);
    /// Stops a running firmware download.
    void CancelFirmwareDownload();

    /// Outcomes of a call that did not give the library's result.
    enum : int {
        kNoBinding = -0x7FFF0001,  ///< no library
        kBusy = -0x7FFF0002,       ///< another caller kept the executor past the bound
        kNoAnswer = -0x7FFF0003,   ///< the call ran past the bound
    };
    /// Whether a result is one of the outcomes above.
    static bool IsNoResult(int result) {
        return result == kNoBinding || result == kBusy || result == kNoAnswer;
    }

    /// Runs call on the printer's executor without waiting, bounded by the
    /// call time-out from now: done gets the library's result or one of the
    /// outcomes above, on context's thread by a queued call, unless context
    /// is gone first. call must own what it writes: after the bound it may
    /// still run.
    void AskAsync(std::function<int(JovConnectWrapper&)> call, QObject* context,
                  std::function<void(int)> done);
    /// AskAsync with the results of CallPrinter: an outcome above is 1.
    void CallPrinterAsync(std::function<int(JovConnectWrapper&)> call, QObject* context,
                          std::function<void(int)> done);

    /// Runs call on the printer's executor, bounded by the call time-out:
    /// its result, or 1 (the library's "no usable reply") when there is no
    /// library or no answer in time. call must own what it writes.
    int CallPrinter(std::function<int(JovConnectWrapper&)> call);

    /// A caller found that the printer does not answer: disconnects (with
    /// the log line what and result), signalling no error of its own.
    void LoseConnection(const char* what, int result);

    /// Suppressed errors are not signalled.
    void SetErrorsSuppressed(bool suppressed) { errorsSuppressed_ = suppressed; }
    bool AreErrorsSuppressed() const { return errorsSuppressed_; }
    /// Bound of every wait on the printer; at least 1 ms.
    void SetCallTimeoutMs(int ms);
    int GetCallTimeoutMs() const { return callTimeoutMs_; }
    /// Interval of the status timer; tests shorten it.
    void SetStatusIntervalMs(int ms) { statusIntervalMs_ = ms; }

    // ---- Rules ------------------------------------------------------------

    /// The raw status of the printer as a PrinterStatus.
    static int MapPrinterStatus(int raw);
    /// The discovery port of a printer type.
    static int UdpPortForType(int type);
    /// "1" followed by code in upper-case hexadecimal, zero-filled to at
    /// least 3 digits; empty for a negative code.
    static QString ErrorCodeText(int code);
    /// Whether the printer type takes a nickname.
    static bool TakesNickName(int type);

  signals:
    void signalErrorOccurred(int code);
    /// false at every disconnection, true when a connection is made.
    void signalConnectionChanged(bool connected);
    /// The end of a ConnectToPrinter: whether the printer is connected.
    void signalConnectFinished(bool connected);
    void signalPrinterStatusChanged(PrinterStatus status);
    void signalPrinterChanged(const SearchingResult& printer);
    /// The current printer took a new nickname (SetNickName).
    void signalPrinterNameChanged(const QString& name);
    void signalPrinterTypeChanged(PrinterType type);
    /// The facade's own copy, valid during the call.
    void signalPrinterResinChanged(ResinInfo* info);
    void signalPrinterTankChanged(TankType type);
    void signalLayerHeightChanged(double heightMm);
    void signalDownloadFileStarting();
    void signalSendingFileStarting();
    void signalUpgradePrinterStarting();
    /// failureTold: see PrinterFirmwareUpdater::signalUpdateFinished.
    void signalUpdateFinished(bool success, bool failureTold = false);
    void signalProgressChanged(int percent);

  private:
    struct Poll;

    /// Runs call on the executor and waits for it, bounded by the call
    /// time-out: its result or one of the outcomes above. For the waiting
    /// forms only, which the window never calls. call must own what it
    /// writes: after a time-out it may still run.
    int Ask(std::function<int(JovConnectWrapper&)> call);
    /// signalErrorOccurred for the result unless errors are suppressed.
    void ReportError(int result);
    /// The connection-state setter.
    void SetConnected(bool connected);
    /// The answers of status reads: the state they set.
    int ApplyStatusAnswer(int result, int raw);
    bool ApplyCheckAnswer(int result);
    /// The text of a printer error code.
    static QString ErrorText(const QString& code);
    void ResetPrinterData();
    void MakeCurrent(const SearchingResult& printer);
    /// One tick of the status timer, on its thread.
    void PollOnce();
    /// The results of a tick, on the GUI thread.
    void ApplyPoll(const Poll& poll);
    /// The connection is lost: log it and disconnect.
    void Disconnected(const char* what, int result);

    JovConnectWrapper* binding_ = nullptr;
    PrinterFirmwareUpdater* firmwareUpdater_ = nullptr;  ///< while an update runs

    SearchingResult printer_;
    QString printerName_;
    QString lastPrinterName_;
    QString engineVersion_;
    ResinInfo resinInfo_;
    TankType tankType_ = TANK_UNKNOWN;
    ResinData resinData_;
    bool connected_ = false;
    /// The printer reported open mode when it was connected.
    bool openModeSupported_ = false;
    bool connecting_ = false;
    /// Number of the last connect started: an older answer is dropped.
    unsigned connectNumber_ = 0;
    std::atomic<bool> errorsSuppressed_{false};
    std::atomic<int> callTimeoutMs_{kDefaultCallTimeoutMs};
    int statusIntervalMs_ = kStatusIntervalMs;

    QThread* statusThread_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    /// Set while the status timer stops: its tick stops waiting.
    std::atomic<bool> stopping_{false};
    /// The mapped status of the last tick, read by GetPrinterStatus.
    std::atomic<int> timerStatus_{PRINTER_STATUS_UNCONNECTED};
    /// The mapped status the timer reported last; none yet after a start.
    int lastTimerStatus_ = kNoStatus;
    static constexpr int kNoStatus = -100;
    /// The status last read outside the timer.
    int lastStatus_ = PRINTER_STATUS_UNCONNECTED;
};
