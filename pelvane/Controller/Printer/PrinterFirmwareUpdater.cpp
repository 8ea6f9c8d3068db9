#include "Controller/Printer/PrinterFirmwareUpdater.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>
#include <memory>
#include <thread>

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
constexpr qint64 kMaxImageBytes = 512LL * 1024 * 1024;
// The panel image follows a head of this size; the library sends exactly the image.
constexpr int kPanelHeadBytes = 256;
constexpr int kPanelImageBytes = 21504;

// The transfer runs to its end: a cancel left registered by an earlier
// print-job send must not stop it.
bool KeepSending() {
    return false;
}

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
        return UserAsker::AskThrough(asker, question) == UserAsker::YES;
    }
    question.buttons = UserAsker::YES;
    question.yesText = t->GetText("B_OK");
    UserAsker::AskThrough(asker, question);
    return false;
}
}  // namespace

PrinterFirmwareUpdater::PrinterFirmwareUpdater(JovConnectWrapper* binding, ActionSync* sync,
                                               bool silent, QObject* parent)
    : QObject(parent),
      binding_(binding),
      sync_(sync),
      silent_(silent),
      download_(new VerifiedDownload()) {
    reconnect_ = [this](const SearchingResult& printer) { return ReconnectOverUsb(printer); };
    connect(download_, &VerifiedDownload::signalProgress, this,
            &PrinterFirmwareUpdater::signalProgressChanged);
}

PrinterFirmwareUpdater::~PrinterFirmwareUpdater() {
    delete download_;
}

void PrinterFirmwareUpdater::SetAsker(UserAsker* asker) {
    asker_ = asker;
}

void PrinterFirmwareUpdater::SetReconnect(std::function<bool(const SearchingResult&)> reconnect) {
    reconnect_ = std::move(reconnect);
}

QString PrinterFirmwareUpdater::HostSettingKey() {
    return QStringLiteral("FirmwareUpdateHost");
}

QString PrinterFirmwareUpdater::FirmwarePath() {
    return PathCombine(GetFirmwareDownloadFolderPath(), "firmware.bin");
}

bool PrinterFirmwareUpdater::ParseRecord(const QByteArray& json, Record& record) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonObject object = document.object();
    record.version = object.value("version").toString();
    record.url = QUrl(object.value("url").toString(), QUrl::StrictMode);
    record.sha256 = QByteArray::fromHex(object.value("sha256").toString().toLatin1());
    record.minSoftwareVersion = object.value("minSoftwareVersion").toString();
    const QString target = object.value("target").toString(QStringLiteral("engine"));
    if (target == QLatin1String("engine"))
        record.target = Target::Engine;
    else if (target == QLatin1String("panel"))
        record.target = Target::Panel;
    else if (target == QLatin1String("android"))
        record.target = Target::Android;
    else
        return false;
    if (record.version.isEmpty()) return false;
    for (const QString& part : record.version.split('.')) {
        bool ok = false;
        part.toUInt(&ok);
        if (!ok) return false;
    }
    return true;
}

QString PrinterFirmwareUpdater::Checksum(const char* data, int length) {
    quint32 sum = 0;
    for (int i = 0; i < length; ++i) sum += static_cast<unsigned char>(data[i]);
    return QStringLiteral("%1").arg(sum, 8, 16, QLatin1Char('0')).toUpper();
}

void PrinterFirmwareUpdater::CancelDownload() {
    qInfo() << "Cancel the firmware download.";
    download_->Cancel();
}

void PrinterFirmwareUpdater::ReportError(int code) {
    if (silent_) {
        qInfo() << "Firmware update error" << Qt::hex << code << "(silent).";
        return;
    }
    errorTold_ = true;
    emit signalErrorOccurred(code);
}

int PrinterFirmwareUpdater::Finish(int result) {
    const bool success = result == FW_SUCCEEDED;
    emit signalUpdateFinished(success, !success && errorTold_);
    return result;
}

void PrinterFirmwareUpdater::Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int PrinterFirmwareUpdater::Call(std::function<int()> call, int timeoutMs, int onTimeout) {
    if (binding_ == nullptr || sync_ == nullptr) return onTimeout;
    struct State {
        std::atomic<int> result{-1};
        std::atomic<bool> ended{false};
        std::atomic<bool> inTime{false};
    };
    // The action may outlive a wait that timed out: it keeps its own state.
    auto state = std::make_shared<State>();
    ActionSync* sync = sync_;
    std::thread runner([sync, state, call = std::move(call), timeoutMs] {
        const bool inTime = sync->Run([state, call] { state->result = call(); }, timeoutMs);
        state->inTime = inTime;
        state->ended = true;
    });
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (state->ended) loop.quit();
    });
    poll.start(10);
    if (!state->ended) loop.exec();
    runner.join();
    return state->inTime ? state->result.load() : onTimeout;
}

bool PrinterFirmwareUpdater::QueryRecord(const SearchingResult& printer, const QString& version,
                                         Record& record, bool& serviceSet) {
    const QString host = ServiceAccess::Setting(HostSettingKey());
    serviceSet = !host.isEmpty();
    if (!serviceSet) return false;
    QUrlQuery query;
    query.addQueryItem("type", QString::number(static_cast<int>(printer.type)));
    query.addQueryItem("version", QString::fromLatin1(QUrl::toPercentEncoding(version)));
    const QUrl url =
        ServiceAccess::ServiceUrl(host, "/Quorvix/Members/api2/CheckForFirmwareUpdates", query);
    QByteArray body;
    if (url.isEmpty() || !ServiceAccess::FetchSmall(url, kQueryTimeoutMs, kMaxRecordBytes, body))
        return false;
    if (!ParseRecord(body, record)) {
        qWarning() << "The firmware record is not valid.";
        return false;
    }
    return true;
}

int PrinterFirmwareUpdater::Run(const SearchingResult& printer,
                                const QString& currentFirmwareVersion, int printerStatus) {
    errorTold_ = false;
    if (printer.connection != CONNECTOR_USB) return FW_NOT_ON_USB;
    if (!AllowsUpdate(printerStatus)) {
        qInfo() << "Firmware update: the printer state" << printerStatus << "does not allow it.";
        return FW_STATE_NOT_ALLOWED;
    }
    const QString current = currentFirmwareVersion.trimmed();
    if (current.isEmpty()) {
        qWarning() << "Firmware update: the printer gave no firmware version.";
        return FW_NO_VERSION;
    }
    Record record;
    bool serviceSet = false;
    if (!QueryRecord(printer, current, record, serviceSet)) {
        if (!serviceSet) {
            qInfo() << "Firmware update: no firmware service is set.";
            return FW_NO_NEWER;
        }
        qWarning() << "Firmware update: the firmware record could not be read.";
        ReportError(kServiceUnavailable);
        return FW_FAILED;
    }
    qInfo().noquote() << "Latest firmware:" << record.version << "printer:" << current;
    if (!IsNewerVersion(current, record.version)) return FW_NO_NEWER;
    QString software;
    try {
        software = JovConfigWrapper::Instance().GetSoftwareVersion();
    } catch (const char*) {
    }
    if (!record.minSoftwareVersion.isEmpty() &&
        (software.isEmpty() || IsNewerVersion(software, record.minSoftwareVersion))) {
        qInfo().noquote() << "The firmware needs the program version" << record.minSoftwareVersion;
        AskByKey(asker_, QStringLiteral("M_UPGRADE_SW_FIRST"));
        return FW_NO_NEWER;
    }
    if (!AskByKey(asker_, QStringLiteral("M_HAVE_NEW_VERSION"))) return FW_DECLINED;

    emit signalDownloadFileStarting();
    const QString path = FirmwarePath();
    const VerifiedDownload::Result downloaded =
        download_->Run(record.url, record.sha256, path, limits_.download);
    if (downloaded == VerifiedDownload::Result::Cancelled) {
        qInfo() << "Downloading the firmware file was cancelled.";
        return Finish(FW_FAILED);
    }
    if (downloaded != VerifiedDownload::Result::Done) {
        qWarning() << "Failed to download the firmware file.";
        ReportError(kServiceUnavailable);
        return Finish(FW_FAILED);
    }
    QFile file(path);
    QByteArray image;
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxImageBytes) image = file.readAll();
    file.close();
    // What is sent is what was checked.
    if (image.isEmpty() || ServiceAccess::Sha256Hex(image) != record.sha256.toHex()) {
        QFile::remove(path);
        qWarning() << "The firmware file changed after its check; deleted, nothing is sent.";
        return Finish(FW_FAILED);
    }
    return Finish(Transfer(printer, record, image));
}

int PrinterFirmwareUpdater::Transfer(const SearchingResult& printer, const Record& record,
                                     const QByteArray& image) {
    emit signalSendingFileStarting();
    emit signalProgressChanged(0);
    if (auto cancel =
            binding_ ? binding_->Resolve<void (*)(bool (*)())>("API_RegisterSendDataCancelCallback")
                     : nullptr)
        cancel(&KeepSending);
    if (binding_)
        binding_->API_RegisterSendDataUpdateCallback([this](int total, int sent) {
            if (total > 0)
                emit signalProgressChanged(
                    static_cast<int>(static_cast<qint64>(sent) * 100 / total));
        });
    int result = FW_FAILED_TRANSFER;
    switch (record.target) {
        case Target::Engine:
            result = TransferEngine(printer, image);
            break;
        case Target::Panel:
            result = TransferPanel(image);
            break;
        case Target::Android:
            result = TransferAndroid(image);
            break;
    }
    if (binding_) binding_->API_RegisterSendDataUpdateCallback({});
    qInfo() << "Firmware update result:" << result;
    return result;
}

int PrinterFirmwareUpdater::TransferEngine(const SearchingResult& printer,
                                           const QByteArray& image) {
    auto data = std::make_shared<const QByteArray>(image);
    JovConnectWrapper* b = binding_;
    const QString sum = Checksum(data->constData(), data->size());
    if (Call([b, data, sum] { return b->API_SetFWUpdateFileInfo_Engine(data->size(), sum); },
             limits_.command) != 0) {
        qWarning() << "The printer did not take the engine firmware announcement.";
        ReportError(kPrinterBusy);
        return FW_FAILED_TRANSFER;
    }
    if (Call([b, data] { return b->API_SendFWData(data->constData(), data->size()); },
             limits_.send) != 0) {
        qWarning() << "Sending the engine firmware failed.";
        return FW_FAILED_TRANSFER;
    }
    emit signalUpgradePrinterStarting();
    if (!reconnect_ || !reconnect_(printer)) {
        qWarning() << "The printer did not come back after its engine update.";
        return FW_FAILED_TRANSFER;
    }
    if (Call([b] { return b->API_SkipSLAWarmup(); }, limits_.command) != 0)
        qWarning() << "The printer did not take the warm-up skip.";
    return FW_SUCCEEDED;
}

int PrinterFirmwareUpdater::TransferPanel(const QByteArray& image) {
    if (image.size() < kPanelHeadBytes + kPanelImageBytes) {
        qWarning() << "The panel firmware file is too short.";
        return FW_FAILED;
    }
    auto data = std::make_shared<const QByteArray>(image);
    JovConnectWrapper* b = binding_;
    const QString sum = Checksum(data->constData() + kPanelHeadBytes, kPanelImageBytes);
    auto answer = std::make_shared<QString>();
    // The answer is read only after a call that ended in time.
    auto ask = [this, answer](auto call) {
        auto out = std::make_shared<QString>();
        const int r = Call([call, out] { return call(*out); }, limits_.command);
        if (r == 0) *answer = *out;
        return r;
    };
    const int started = ask([b, sum](QString& out) {
        return b->API_StartFWUpdateFileInfo_LCM(kPanelImageBytes, sum, out);
    });
    if (started != 0 || *answer != QLatin1String("START")) {
        qWarning() << "The printer did not start the panel update.";
        ReportError(kPrinterBusy);
        return FW_FAILED_TRANSFER;
    }
    if (Call([b, data] { return b->API_SendFWPanelData(data->constData(), data->size()); },
             limits_.send) != 0) {
        qWarning() << "Sending the panel firmware failed.";
        return FW_FAILED_TRANSFER;
    }
    emit signalUpgradePrinterStarting();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        answer->clear();
        if (ask([b](QString& out) { return b->API_FinishFWUpdateFileInfo_LCM(out); }) == 0 &&
            *answer == QLatin1String("FINISH"))
            return FW_SUCCEEDED;
        if (clock.elapsed() >= limits_.panelFinish) break;
        Pause(limits_.panelPoll);
    }
    qWarning() << "The panel did not finish its update in time.";
    return FW_FAILED_TRANSFER;
}

int PrinterFirmwareUpdater::TransferAndroid(const QByteArray& image) {
    auto data = std::make_shared<const QByteArray>(image);
    JovConnectWrapper* b = binding_;
    const QString sum = Checksum(data->constData(), data->size());
    if (Call([b, data, sum] { return b->API_SetFWUpdateFileInfo_Android(data->size(), 0, sum); },
             limits_.command) != 0) {
        qWarning() << "The printer did not take the firmware announcement.";
        ReportError(kPrinterBusy);
        return FW_FAILED_TRANSFER;
    }
    if (Call([b, data] { return b->API_SendFWDataAndroid(data->constData(), data->size()); },
             limits_.send) != 0) {
        qWarning() << "Sending the firmware failed.";
        return FW_FAILED_TRANSFER;
    }
    emit signalUpgradePrinterStarting();
    if (Call([b] { return b->API_StartFWUpgradeProcess(); }, limits_.command) != 0) {
        qWarning() << "The printer did not start its upgrade.";
        return FW_FAILED_TRANSFER;
    }
    return FW_SUCCEEDED;
}

bool PrinterFirmwareUpdater::ReconnectOverUsb(const SearchingResult& printer) {
    JovConnectWrapper* b = binding_;
    const QString serial = printer.serialNumber;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limits_.reconnect) {
        Pause(limits_.reconnectPoll);
        if (Call([b, serial] { return b->API_ConnectDeviceBySN(CONNECTOR_USB, serial); },
                 limits_.command) != 0)
            continue;
        auto status = std::make_shared<int>(-1);
        if (Call([b, status] { return b->API_GetPrinterStatus(status.get()); }, limits_.command) ==
            0)
            return true;
    }
    return false;
}
