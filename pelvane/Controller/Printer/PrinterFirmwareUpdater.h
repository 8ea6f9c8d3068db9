#pragma once
// The firmware update of a printer on USB: asks the maker's firmware service
// for the record of the printer's model, offers a newer version to the user,
// downloads the image over HTTPS, checks its SHA-256 against the record and
// transfers it with the connection library.
//
// The service is reached only when the setting "FirmwareUpdateHost" names a
// host (empty by default: no request, no newer firmware). Its record, a JSON
// object answered to
//   GET https://<host>/Quorvix/Members/api2/CheckForFirmwareUpdates?type=<PrinterType>&version=<v>
// holds "version" (dotted numbers), "url" (https address of the image),
// "sha256" (hex digest of the image), "minSoftwareVersion" (the least program
// version the image needs; optional) and "target": "engine" (default),
// "panel" (a 256-byte head, then the 21504-byte panel image) or "android".
//
// The update is a sequence of steps started by Start: each step continues on
// a queued answer (the service's reply, the download's end, a printer call
// posted to the given ActionSync, a timer), so the calling thread never
// waits; each step is bounded.
// The check field of the transfer announcements is the 32-bit sum of the
// bytes sent, as 8 upper-case hex digits.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

#include "Controller/Printer/SearchingResult.h"
#include "Network/ServiceReplies.h"

class ActionSync;
class JovConnectWrapper;
class UserAsker;
class VerifiedDownload;

class PrinterFirmwareUpdater : public QObject {
    Q_OBJECT

  public:
    /// Results of a run (signalRunEnded).
    enum Result {
        FW_NOT_ON_USB = 0,
        FW_STATE_NOT_ALLOWED = 1,
        FW_NO_VERSION = 3,
        FW_NO_NEWER = 4,
        FW_FAILED = 5,
        FW_DECLINED = 6,
        FW_FAILED_TRANSFER = 7,
        FW_SUCCEEDED = 8,
    };
    /// Error codes reported through signalErrorOccurred unless silent.
    static constexpr int kServiceUnavailable = 0x4200;
    static constexpr int kPrinterBusy = 0x4201;
    /// The printer stopped answering during the update.
    static constexpr int kPrinterNotAnswering = 0x4202;

    using Target = FirmwareTarget;
    using Record = FirmwareRecord;

    /// Time limits of the steps, in milliseconds. A printer call that does
    /// not end within its limit (a printer that went silent, its connection
    /// open) ends the run at once as a lost printer (signalPrinterLost);
    /// only the reconnects while the engine restarts are tried again.
    struct Limits {
        int command = 30000;        ///< one announcement or query
        int send = 15 * 60 * 1000;  ///< one image transfer
        int download = 30 * 60 * 1000;
        int panelFinish = 180000;  ///< asking the panel until it reports "FINISH"
        int panelPoll = 1000;
        int reconnect = 180000;  ///< the engine's restart
        int reconnectPoll = 2000;
    };

    /// binding and sync are not owned and must outlive the updater.
    PrinterFirmwareUpdater(JovConnectWrapper* binding, ActionSync* sync, bool silent,
                           QObject* parent = nullptr);
    ~PrinterFirmwareUpdater() override;

    /// Starts the whole flow for printer, whose firmware reports
    /// currentFirmwareVersion and whose PrinterStatus is printerStatus, and
    /// returns: signalRunEnded tells the result later, through the event
    /// loop. While a run is under way another start gives
    /// FW_STATE_NOT_ALLOWED and leaves that run alone.
    void Start(const SearchingResult& printer, const QString& currentFirmwareVersion,
               int printerStatus);
    /// Between a Start and its signalRunEnded.
    bool IsRunning() const { return running_; }
    /// Stops a running download (the run then ends with FW_FAILED).
    void CancelDownload();

    /// Who answers (not owned): "M_HAVE_NEW_VERSION" asks whether to update,
    /// "M_UPGRADE_SW_FIRST" is only shown. Null (the default) for the
    /// installed asker.
    void SetAsker(UserAsker* asker);
    /// Waits for the engine to come back after its update and reconnects,
    /// then calls done(whether it is back), on the updater's thread; the
    /// default reconnects to the printer's serial number over USB.
    using Reconnect =
        std::function<void(const SearchingResult& printer, std::function<void(bool back)> done)>;
    void SetReconnect(Reconnect reconnect);
    void SetLimits(const Limits& limits) { limits_ = limits; }

    static QString HostSettingKey();
    /// Where the image is downloaded: in the firmware download folder.
    static QString FirmwarePath();
    static bool ParseRecord(const QByteArray& json, Record& record);
    /// The check field of the transfer announcements for these bytes.
    static QString Checksum(const char* data, int length);

  signals:
    void signalDownloadFileStarting();
    void signalSendingFileStarting();
    void signalUpgradePrinterStarting();
    /// The end of a run that went as far as the download: failureTold, a
    /// failure whose cause has been signalled already, so that the user is
    /// told one fault once. Comes before signalRunEnded.
    void signalUpdateFinished(bool success, bool failureTold = false);
    /// The end of every run, with its Result.
    void signalRunEnded(int result);
    void signalProgressChanged(int percent);
    void signalErrorOccurred(int code);
    /// A printer call got no answer within its limit: the owner shows the
    /// printer as lost. Comes before the run's message about it (none when
    /// silent: the owner's message of the lost connection is then the one).
    void signalPrinterLost();

  private:
    struct ProgressRelay;
    using Done = std::function<void(int result)>;

    /// Ends the run with result, told through the event loop.
    void End(int result);
    void ReportError(int code);
    /// Ends the run with a printer that does not answer in step.
    void PrinterLost(const char* step, Done done);
    void OnRecord(bool ok, const QByteArray& body);
    void OnDownloaded(int result);
    void Transfer(const QByteArray& image);
    void TransferEngine(const QByteArray& image, Done done);
    /// Waits for the engine to come back after taking its image.
    void AwaitEngine(JovConnectWrapper* b, Done done);
    void TransferPanel(const QByteArray& image, Done done);
    void PollPanel(Done done);
    void TransferAndroid(const QByteArray& image, Done done);
    void ReconnectOverUsb(const SearchingResult& printer, std::function<void(bool)> done);
    void TryReconnect(const QString& serial, std::function<void(bool)> done);
    /// Posts call to the executor; next gets its result, or onTimeout when
    /// it did not end in time, through the event loop.
    void Call(std::function<int()> call, int timeoutMs, std::function<void(int)> next,
              int onTimeout = kNoAnswer);
    /// Call's result for a printer call that did not end in time.
    static constexpr int kNoAnswer = -0x7FFF0003;

    JovConnectWrapper* binding_;
    ActionSync* sync_;
    bool silent_;
    /// An error has been signalled during this run.
    bool errorTold_ = false;
    bool running_ = false;
    /// The run went as far as the download: its end is a finish.
    bool downloadStarted_ = false;
    SearchingResult printer_;
    QString currentVersion_;
    Record record_;
    QElapsedTimer panelClock_;
    QElapsedTimer reconnectClock_;
    Limits limits_;
    VerifiedDownload* download_;
    UserAsker* asker_ = nullptr;
    Reconnect reconnect_;
    /// What the transfer progress of the executor's thread reaches.
    std::shared_ptr<ProgressRelay> relay_;
};
