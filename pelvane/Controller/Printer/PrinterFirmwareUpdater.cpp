/*
 * Updates the firmware of a printer connected over USB: it fetches a record of the latest release,
 * asks the user, downloads and checks the image, and sends it in the sequence its target needs.
 * Start opens a run, and each step begins the next from its own answer, so the updater's thread
 * does not wait on the printer. Call puts a library call on the executor and brings the result
 * back. An accepted run closes through End, whose signals come from the event loop. Results and
 * buffers used on the executor are shared, because a call may go on after its time-out.
 */
#include "Controller/Printer/PrinterFirmwareUpdater.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>
#include <memory>
#include <mutex>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Common/UserAsker.h"
#include "Controller/Printer/ActionSync.h"
#include "Network/ServiceAccess.h"
#include "Network/UpdateSoftwareWrapper.h"

namespace {
constexpr int kQueryTimeoutMs = 15000;
constexpr qint64 kMaxRecordBytes = 64 * 1024;
// The whole image is read into memory, and this bound of 536870912 bytes also keeps its size
// within the int length that Checksum takes.
constexpr qint64 kMaxImageBytes = 512LL * 1024 * 1024;
// The panel image follows a head of this size; the library sends exactly the image.
constexpr int kPanelHeadBytes = 256;
constexpr int kPanelImageBytes = 21504;

// The transfer runs to its end: a cancel left registered by an earlier
// print-job send must not stop it.
bool KeepSending() {
    // False means go on. The function uses no updater state, so it can stay registered after the
    // transfer, where nothing here takes it back.
    return false;
}

// Every other status refuses the update, the one of a disconnected printer included.
bool AllowsUpdate(int status) {
    return status == PRINTER_STATUS_IDLE || status == PRINTER_STATUS_FINISH;
}

// "M_HAVE_NEW_VERSION" is a Yes / No question; any other key is a notice
// with OK, and gives false.
bool AskByKey(UserAsker* asker, const QString& key) {
    Translation* t = Translation::Instance();
    UserAsker::Question question;
    question.title = t->GetText("B_FW_UPGRADE");
    question.message = t->GetText(key);
    question.icon = UserAsker::INFORMATION;
    if (key == QLatin1String("M_HAVE_NEW_VERSION")) {
        question.buttons = UserAsker::YES | UserAsker::NO;
        question.yesText = t->GetText("B_YES");
        question.noText = t->GetText("B_NO");
        // Any answer but YES counts as a refusal.
        return UserAsker::AskThrough(asker, question) == UserAsker::YES;
    }
    question.buttons = UserAsker::YES;
    question.yesText = t->GetText("B_OK");
    UserAsker::AskThrough(asker, question);
    return false;
}
}  // namespace

// The transfer progress comes on the executor's thread, possibly while the
// updater goes: it is signalled only while the owner is set.
struct PrinterFirmwareUpdater::ProgressRelay {
    // Held during the whole emission, not just while owner is read, so the updater cannot be
    // destroyed in the middle of a signal.
    std::mutex mutex;
    PrinterFirmwareUpdater* owner = nullptr;
};

// The binding and the executor are not owned and may be null: Call then answers with its time-out
// value. The download has no parent and is deleted by the destructor.
PrinterFirmwareUpdater::PrinterFirmwareUpdater(JovConnectWrapper* binding, ActionSync* sync,
                                               bool silent, QObject* parent)
    : QObject(parent),
      binding_(binding),
      sync_(sync),
      silent_(silent),
      download_(new VerifiedDownload()),
      relay_(std::make_shared<ProgressRelay>()) {
    relay_->owner = this;
    // The default way back to a restarted printer; SetReconnect replaces it.
    reconnect_ = [this](const SearchingResult& printer, std::function<void(bool)> done) {
        ReconnectOverUsb(printer, std::move(done));
    };
    connect(download_, &VerifiedDownload::signalProgress, this,
            &PrinterFirmwareUpdater::signalProgressChanged);
    connect(download_, &VerifiedDownload::signalFinished, this,
            [this](VerifiedDownload::Result result) { OnDownloaded(static_cast<int>(result)); });
}

PrinterFirmwareUpdater::~PrinterFirmwareUpdater() {
    {
        // Waits for a progress signal being emitted on the executor's thread; a later report finds
        // no owner and is dropped. The relay itself lives on as long as the library's callback
        // holds it.
        std::lock_guard<std::mutex> lock(relay_->mutex);
        relay_->owner = nullptr;
    }
    delete download_;
}

void PrinterFirmwareUpdater::SetAsker(UserAsker* asker) {
    asker_ = asker;
}

// An empty function is accepted, but an engine update then ends as a failed transfer once the
// printer has taken the image, since AwaitEngine has no way to see it return.
void PrinterFirmwareUpdater::SetReconnect(Reconnect reconnect) {
    reconnect_ = std::move(reconnect);
}

QString PrinterFirmwareUpdater::HostSettingKey() {
    return QStringLiteral("FirmwareUpdateHost");
}

QString PrinterFirmwareUpdater::FirmwarePath() {
    return PathCombine(GetFirmwareDownloadFolderPath(), "firmware.bin");
}

bool PrinterFirmwareUpdater::ParseRecord(const QByteArray& json, Record& record) {
    return ParseFirmwareRecord(json, record);
}

// Adds the bytes as unsigned values, modulo 2^32, and writes the sum as 8 upper-case hexadecimal
// digits. The bytes FF 01 give 255 + 1 = 256, so "00000100"; no bytes give "00000000". Without the
// cast, a platform with signed char would count FF as -1.
QString PrinterFirmwareUpdater::Checksum(const char* data, int length) {
    quint32 sum = 0;
    for (int i = 0; i < length; ++i) sum += static_cast<unsigned char>(data[i]);
    return QStringLiteral("%1").arg(sum, 8, 16, QLatin1Char('0')).toUpper();
}

// Ends nothing by itself: the run closes when the download reports Cancelled to OnDownloaded.
void PrinterFirmwareUpdater::CancelDownload() {
    qInfo() << "Cancel the firmware download.";
    download_->Cancel();
}

// A silent run only logs, and errorTold_ stays false, so the final signalUpdateFinished tells the
// owner that no message was shown.
void PrinterFirmwareUpdater::ReportError(int code) {
    if (silent_) {
        qInfo() << "Firmware update error" << Qt::hex << code << "(silent).";
        return;
    }
    errorTold_ = true;
    emit signalErrorOccurred(code);
}

// Used when a call brought no answer, as opposed to an answer that reports a failure. In both
// modes errorTold_ ends up true, so the owner does not add a second message, and done closes the
// run as a failed transfer.
void PrinterFirmwareUpdater::PrinterLost(const char* step, Done done) {
    qWarning() << "Firmware update: the printer does not answer" << step;
    // The lost printer shows before the message about it.
    emit signalPrinterLost();
    if (silent_)
        errorTold_ = true;  // the owner says the lost connection
    else
        ReportError(kPrinterNotAnswering);
    done(FW_FAILED_TRANSFER);
}

// Closes a run from the event loop, so Start never signals the end before it has returned. Until
// the timer fires running_ stays set and another Start is refused. The timer is bound to this
// object, so nothing is signalled once the updater is gone.
void PrinterFirmwareUpdater::End(int result) {
    QTimer::singleShot(0, this, [this, result] {
        // Cleared before the signals, so that a slot of theirs can start the next run.
        running_ = false;
        // A run that ended before its download, such as one with no newer version or a declined
        // question, gives signalRunEnded alone.
        if (downloadStarted_) {
            const bool success = result == FW_SUCCEEDED;
            emit signalUpdateFinished(success, !success && errorTold_);
        }
        emit signalRunEnded(result);
    });
}

// Runs call on the executor and passes its result to next on this object's thread. Every outcome
// but an answer in time becomes onTimeout, also when the executor was not free. As call may still
// run when the updater is gone, it must own its data and must not capture this; next may, because
// the request is bound to this object.
void PrinterFirmwareUpdater::Call(std::function<int()> call, int timeoutMs,
                                  std::function<void(int)> next, int onTimeout) {
    if (binding_ == nullptr || sync_ == nullptr) {
        // Deferred so that next never runs inside Call, the same as with a real request.
        QTimer::singleShot(0, this, [next = std::move(next), onTimeout] { next(onTimeout); });
        return;
    }
    // The action may outlive a request that timed out: it keeps its own result.
    auto result = std::make_shared<std::atomic<int>>(-1);
    sync_->Post([result, call = std::move(call)] { *result = call(); }, timeoutMs, this,
                [result, next = std::move(next), onTimeout](ActionSync::Outcome outcome) {
                    next(outcome == ActionSync::Outcome::kAnswered ? result->load() : onTimeout);
                });
}

void PrinterFirmwareUpdater::Start(const SearchingResult& printer,
                                   const QString& currentFirmwareVersion, int printerStatus) {
    // Only the new request is answered here; the running one keeps its state and ends later with
    // its own result.
    if (running_) {
        qWarning() << "Firmware update: one is running already.";
        QTimer::singleShot(0, this, [this] { emit signalRunEnded(FW_STATE_NOT_ALLOWED); });
        return;
    }
    running_ = true;
    errorTold_ = false;
    downloadStarted_ = false;
    printer_ = printer;
    if (printer.connection != CONNECTOR_USB) {
        End(FW_NOT_ON_USB);
        return;
    }
    if (!AllowsUpdate(printerStatus)) {
        qInfo() << "Firmware update: the printer state" << printerStatus << "does not allow it.";
        End(FW_STATE_NOT_ALLOWED);
        return;
    }
    // The service compares against this version, so a blank one, or one of spaces only, ends the
    // run before a request is made.
    currentVersion_ = currentFirmwareVersion.trimmed();
    if (currentVersion_.isEmpty()) {
        qWarning() << "Firmware update: the printer gave no firmware version.";
        End(FW_NO_VERSION);
        return;
    }
    // A missing host setting is not an error: the run ends as if there were nothing newer, without
    // a message.
    const QString host = ServiceAccess::Setting(HostSettingKey());
    if (host.isEmpty()) {
        qInfo() << "Firmware update: no firmware service is set.";
        End(FW_NO_NEWER);
        return;
    }
    QUrlQuery query;
    query.addQueryItem("type", QString::number(static_cast<int>(printer.type)));
    // Encoded by hand because QUrlQuery leaves a plus sign as it is, and many servers read that as
    // a space: "1.2+3" goes out as "1.2%2B3".
    query.addQueryItem("version", QString::fromLatin1(QUrl::toPercentEncoding(currentVersion_)));
    const QUrl url =
        ServiceAccess::ServiceUrl(host, "/Quorvix/Members/api2/CheckForFirmwareUpdates", query);
    // Takes the same path as a failed fetch, and just as late, so OnRecord is the one place that
    // reports an unreachable service.
    if (url.isEmpty()) {
        QTimer::singleShot(0, this, [this] { OnRecord(false, QByteArray()); });
        return;
    }
    ServiceAccess::FetchSmallAsync(url, kQueryTimeoutMs, kMaxRecordBytes, this,
                                   [this](bool ok, const QByteArray& body) { OnRecord(ok, body); });
}

// Decides whether the record leads to a download. The order matters: the user is asked to install
// only a version that is newer and that this program is new enough to handle.
void PrinterFirmwareUpdater::OnRecord(bool ok, const QByteArray& body) {
    Record record;
    if (ok && !ParseRecord(body, record)) {
        qWarning() << "The firmware record is not valid.";
        ok = false;
    }
    if (!ok) {
        qWarning() << "Firmware update: the firmware record could not be read.";
        ReportError(kServiceUnavailable);
        End(FW_FAILED);
        return;
    }
    qInfo().noquote() << "Latest firmware:" << record.version << "printer:" << currentVersion_;
    if (!IsNewerVersion(currentVersion_, record.version)) {
        End(FW_NO_NEWER);
        return;
    }
    QString software;
    // A version that cannot be read stays empty. The next check then refuses a record that names a
    // minimum program version, but lets one without a minimum pass.
    try {
        software = JovConfigWrapper::Instance().GetSoftwareVersion();
    } catch (const char*) {
    }
    if (!record.minSoftwareVersion.isEmpty() &&
        (software.isEmpty() || IsNewerVersion(software, record.minSoftwareVersion))) {
        qInfo().noquote() << "The firmware needs the program version" << record.minSoftwareVersion;
        AskByKey(asker_, QStringLiteral("M_UPGRADE_SW_FIRST"));
        End(FW_NO_NEWER);
        return;
    }
    if (!AskByKey(asker_, QStringLiteral("M_HAVE_NEW_VERSION"))) {
        End(FW_DECLINED);
        return;
    }
    // Kept only after consent. OnDownloaded checks the file against this record, and Transfer
    // takes the target from it.
    record_ = record;
    downloadStarted_ = true;
    emit signalDownloadFileStarting();
    download_->Start(record.url, record.sha256, FirmwarePath(), limits_.download);
}

// Handles the end of the download. A cancel reports no error, since the user asked for it, yet it
// ends as FW_FAILED; signalUpdateFinished then carries failureTold false.
void PrinterFirmwareUpdater::OnDownloaded(int result) {
    if (result == static_cast<int>(VerifiedDownload::Result::Cancelled)) {
        qInfo() << "Downloading the firmware file was cancelled.";
        End(FW_FAILED);
        return;
    }
    if (result != static_cast<int>(VerifiedDownload::Result::Done)) {
        qWarning() << "Failed to download the firmware file.";
        ReportError(kServiceUnavailable);
        End(FW_FAILED);
        return;
    }
    const QString path = FirmwarePath();
    QFile file(path);
    QByteArray image;
    // A file that cannot be opened or is too large leaves image empty and takes the same way out
    // as a wrong hash. The hash is taken over the bytes in memory, the same ones that are sent, so
    // a later change on the disk has no effect.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxImageBytes) image = file.readAll();
    file.close();
    // What is sent is what was checked.
    if (image.isEmpty() || ServiceAccess::Sha256Hex(image) != record_.sha256.toHex()) {
        QFile::remove(path);
        qWarning() << "The firmware file changed after its check; deleted, nothing is sent.";
        End(FW_FAILED);
        return;
    }
    Transfer(image);
}

// Prepares the library's callbacks and hands the image to the sequence of its target. Both
// callbacks must be set before the first send, or an old cancel could stop it and its progress
// would be lost.
void PrinterFirmwareUpdater::Transfer(const QByteArray& image) {
    emit signalSendingFileStarting();
    emit signalProgressChanged(0);
    if (auto cancel =
            binding_ ? binding_->Resolve<void (*)(bool (*)())>("API_RegisterSendDataCancelCallback")
                     : nullptr)
        cancel(&KeepSending);
    // The callback captures the relay and not this, because the library may call it while the
    // updater is being destroyed.
    if (binding_)
        binding_->API_RegisterSendDataUpdateCallback([relay = relay_](int total, int sent) {
            // A total of zero would divide by zero. The product is formed in 64 bits: 30000000
            // sent of 60000000 makes 3000000000, too large for an int, before the division gives
            // 50.
            if (total <= 0) return;
            std::lock_guard<std::mutex> lock(relay->mutex);
            if (relay->owner)
                emit relay->owner->signalProgressChanged(
                    static_cast<int>(static_cast<qint64>(sent) * 100 / total));
        });
    // Every transfer must finish through this function, whatever its result, so that the progress
    // callback is withdrawn before the run ends.
    Done done = [this](int result) {
        if (binding_) binding_->API_RegisterSendDataUpdateCallback({});
        qInfo() << "Firmware update result:" << result;
        End(result);
    };
    switch (record_.target) {
        case Target::Engine:
            TransferEngine(image, std::move(done));
            return;
        case Target::Panel:
            TransferPanel(image, std::move(done));
            return;
        case Target::Android:
            TransferAndroid(image, std::move(done));
            return;
    }
    // Reached only by a target value outside the cases above; done has not been moved from on this
    // path.
    done(FW_FAILED_TRANSFER);
}

// Announces size and checksum, sends the image, then waits for the printer to restart. A refused
// announcement is reported as a busy printer, while a refused image is only logged, so failureTold
// stays false for it.
void PrinterFirmwareUpdater::TransferEngine(const QByteArray& image, Done done) {
    // Shared by the announcement and the send, so the bytes stay valid for a call that runs past
    // its time-out.
    auto data = std::make_shared<const QByteArray>(image);
    JovConnectWrapper* b = binding_;
    const QString sum = Checksum(data->constData(), data->size());
    const auto announced = [this, b, data, done](int result) {
        if (result == kNoAnswer) {
            PrinterLost("to the engine firmware announcement.", done);
            return;
        }
        if (result != 0) {
            qWarning() << "The printer did not take the engine firmware announcement.";
            ReportError(kPrinterBusy);
            done(FW_FAILED_TRANSFER);
            return;
        }
        Call([b, data] { return b->API_SendFWData(data->constData(), data->size()); }, limits_.send,
             [this, b, done](int sent) {
                 if (sent == kNoAnswer) {
                     PrinterLost("while it takes the engine firmware.", done);
                     return;
                 }
                 if (sent != 0) {
                     qWarning() << "Sending the engine firmware failed.";
                     done(FW_FAILED_TRANSFER);
                     return;
                 }
                 emit signalUpgradePrinterStarting();
                 // A printer that went silent with its connection open after
                 // taking the image is lost now, not after the restart's
                 // wait; one that restarts (its connection closed) fails
                 // this at once and is waited for.
                 auto status = std::make_shared<int>(-1);
                 Call([b, status] { return b->API_GetPrinterStatus(status.get()); },
                      limits_.command,
                      [this, b, done](int read) {
                          // Only silence counts here. Any other result, zero or an error, goes on
                          // to the wait for the restart.
                          if (read == kNoAnswer) {
                              PrinterLost("after it took the engine firmware.", done);
                              return;
                          }
                          AwaitEngine(b, done);
                      });
             });
    };
    Call([b, data, sum] { return b->API_SetFWUpdateFileInfo_Engine(data->size(), sum); },
         limits_.command, announced);
}

// Succeeds once the printer is connected again. The warm-up skip that follows is a convenience:
// its failure, or no answer to it, is logged and the update still counts as done.
void PrinterFirmwareUpdater::AwaitEngine(JovConnectWrapper* b, Done done) {
    const QPointer<PrinterFirmwareUpdater> self(this);
    const auto back = [this, self, b, done](bool reconnected) {
        // A function given to SetReconnect may answer after the updater is gone, and unlike Call
        // it is not bound to this object.
        if (!self) return;
        if (!reconnected) {
            qWarning() << "The printer did not come back after its engine update.";
            done(FW_FAILED_TRANSFER);
            return;
        }
        Call([b] { return b->API_SkipSLAWarmup(); }, limits_.command,
             [done](int skipped) {
                 if (skipped != 0) qWarning() << "The printer did not take the warm-up skip.";
                 done(FW_SUCCEEDED);
             });
    };
    if (!reconnect_) {
        back(false);
        return;
    }
    reconnect_(printer_, back);
}

// Sends an image of fixed size and then polls until the panel reports its end. The checksum covers
// only bytes 256 to 21759 of the file, without the head, though the send is given the whole file.
void PrinterFirmwareUpdater::TransferPanel(const QByteArray& image, Done done) {
    // The file needs at least 256 + 21504 = 21760 bytes, or the checksum would read past its end.
    // A shorter one fails before the printer is asked anything.
    if (image.size() < kPanelHeadBytes + kPanelImageBytes) {
        qWarning() << "The panel firmware file is too short.";
        done(FW_FAILED);
        return;
    }
    auto data = std::make_shared<const QByteArray>(image);
    JovConnectWrapper* b = binding_;
    const QString sum = Checksum(data->constData() + kPanelHeadBytes, kPanelImageBytes);
    // The answer is read only after a call that ended in time.
    auto answer = std::make_shared<QString>();
    Call([b, sum,
          answer] { return b->API_StartFWUpdateFileInfo_LCM(kPanelImageBytes, sum, *answer); },
         limits_.command,
         [this, b, data, answer, done](int started) {
             if (started == kNoAnswer) {
                 PrinterLost("to the panel update's start.", done);
                 return;
             }
             // A zero result is not enough: the printer must also have answered START, otherwise
             // no image is sent.
             if (started != 0 || *answer != QLatin1String("START")) {
                 qWarning() << "The printer did not start the panel update.";
                 ReportError(kPrinterBusy);
                 done(FW_FAILED_TRANSFER);
                 return;
             }
             Call([b, data] { return b->API_SendFWPanelData(data->constData(), data->size()); },
                  limits_.send,
                  [this, done](int sent) {
                      if (sent == kNoAnswer) {
                          PrinterLost("while it takes the panel firmware.", done);
                          return;
                      }
                      if (sent != 0) {
                          qWarning() << "Sending the panel firmware failed.";
                          done(FW_FAILED_TRANSFER);
                          return;
                      }
                      emit signalUpgradePrinterStarting();
                      // Started once, after the image was taken, so the limit in PollPanel covers
                      // all the polls together and not each one.
                      panelClock_.start();
                      PollPanel(done);
                  });
         });
}

// Asks once whether the panel is done, and asks again after a pause until it says FINISH or time
// runs out. Each poll has its own answer string, so a late call cannot write into the next one's.
void PrinterFirmwareUpdater::PollPanel(Done done) {
    JovConnectWrapper* b = binding_;
    auto answer = std::make_shared<QString>();
    Call([b, answer] { return b->API_FinishFWUpdateFileInfo_LCM(*answer); }, limits_.command,
         [this, answer, done](int result) {
             if (result == kNoAnswer) {
                 PrinterLost("while its panel updates.", done);
                 return;
             }
             if (result == 0 && *answer == QLatin1String("FINISH")) {
                 done(FW_SUCCEEDED);
                 return;
             }
             // Looked at only after an answer that was not FINISH, so a panel that finishes late
             // but is seen to have finished still succeeds. An error result is not final: it is
             // polled again until the limit.
             if (panelClock_.elapsed() >= limits_.panelFinish) {
                 qWarning() << "The panel did not finish its update in time.";
                 done(FW_FAILED_TRANSFER);
                 return;
             }
             QTimer::singleShot(limits_.panelPoll, this, [this, done] { PollPanel(done); });
         });
}

// Announces, sends, and then starts the upgrade with a separate call. Success means that the
// printer accepted that start: unlike the engine sequence, this one does not wait for a restart or
// for the upgrade's end.
void PrinterFirmwareUpdater::TransferAndroid(const QByteArray& image, Done done) {
    auto data = std::make_shared<const QByteArray>(image);
    JovConnectWrapper* b = binding_;
    const QString sum = Checksum(data->constData(), data->size());
    const auto announced = [this, b, data, done](int result) {
        if (result == kNoAnswer) {
            PrinterLost("to the firmware announcement.", done);
            return;
        }
        if (result != 0) {
            qWarning() << "The printer did not take the firmware announcement.";
            ReportError(kPrinterBusy);
            done(FW_FAILED_TRANSFER);
            return;
        }
        Call([b, data] { return b->API_SendFWDataAndroid(data->constData(), data->size()); },
             limits_.send,
             [this, b, done](int sent) {
                 if (sent == kNoAnswer) {
                     PrinterLost("while it takes the firmware.", done);
                     return;
                 }
                 if (sent != 0) {
                     qWarning() << "Sending the firmware failed.";
                     done(FW_FAILED_TRANSFER);
                     return;
                 }
                 emit signalUpgradePrinterStarting();
                 Call([b] { return b->API_StartFWUpgradeProcess(); }, limits_.command,
                      [this, done](int upgrading) {
                          if (upgrading == kNoAnswer) {
                              PrinterLost("to the upgrade's start.", done);
                              return;
                          }
                          if (upgrading != 0) {
                              qWarning() << "The printer did not start its upgrade.";
                              done(FW_FAILED_TRANSFER);
                              return;
                          }
                          done(FW_SUCCEEDED);
                      });
             });
    };
    Call([b, data, sum] { return b->API_SetFWUpdateFileInfo_Android(data->size(), 0, sum); },
         limits_.command, announced);
}

// Starts the clock that bounds all the attempts together; TryReconnect must not restart it, or a
// printer that stays away would be tried for ever.
void PrinterFirmwareUpdater::ReconnectOverUsb(const SearchingResult& printer,
                                              std::function<void(bool)> done) {
    reconnectClock_.start();
    TryReconnect(printer.serialNumber, std::move(done));
}

// Makes one attempt and calls itself again after a failure, through timers and queued answers, so
// the stack does not grow. The limit is checked only between attempts: one begun just before it
// may end after it and still succeed.
void PrinterFirmwareUpdater::TryReconnect(const QString& serial, std::function<void(bool)> done) {
    if (reconnectClock_.elapsed() >= limits_.reconnect) {
        done(false);
        return;
    }
    JovConnectWrapper* b = binding_;
    // The pause comes before every attempt, the first included, so that attempts refused at once
    // do not follow each other without a gap.
    QTimer::singleShot(limits_.reconnectPoll, this, [this, b, serial, done] {
        Call([b, serial] { return b->API_ConnectDeviceBySN(CONNECTOR_USB, serial); },
             limits_.command,
             [this, b, serial, done](int connected) {
                 // No answer is treated like a refusal here and is not reported as a lost printer,
                 // since silence is expected while it restarts.
                 if (connected != 0) {
                     TryReconnect(serial, done);
                     return;
                 }
                 // An opened connection alone does not prove that the printer is ready; it counts
                 // as back only when it also answers a status read.
                 auto status = std::make_shared<int>(-1);
                 Call([b, status] { return b->API_GetPrinterStatus(status.get()); },
                      limits_.command,
                      [this, serial, done](int read) {
                          if (read == 0)
                              done(true);
                          else
                              TryReconnect(serial, done);
                      });
             });
    });
}
