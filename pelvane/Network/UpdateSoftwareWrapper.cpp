/*
 * Updates the program in two stages. A check probes the network, fetches the latest-version record
 * and compares versions; an update then downloads the installer named by that record and hands it
 * to starter_. StartUpdate works from the stored record, so a check must have succeeded before it.
 * Each check has a number in check_, by which late answers of a replaced check are recognised, and
 * request_ owns its network objects, so deleting it ends them. Results leave as signals.
 */
#include "Network/UpdateSoftwareWrapper.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/ProgressDisplay.h"
#include "Common/Translation.h"
#include "Common/UserAsker.h"
#include "Network/ServiceAccess.h"
#include "Network/WebRequestTool.h"

namespace {
constexpr int kProbeTimeoutMs = 10000;
constexpr int kQueryTimeoutMs = 15000;
// 1,800,000 ms, half an hour for the whole installer and not for each piece.
constexpr int kDownloadTimeoutMs = 30 * 60 * 1000;
constexpr qint64 kMaxRecordBytes = 64 * 1024;
}  // namespace

// Parts are compared as numbers and missing ones count as 0: "1.10" is newer than "1.9", and "2.0"
// equals "2".
bool IsNewerVersion(const QString& current, const QString& other) {
    const QStringList a = current.split('.');
    const QStringList b = other.split('.');
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        bool okA = true, okB = true;
        const qulonglong x = i < a.size() ? a[i].toULongLong(&okA) : 0;
        const qulonglong y = i < b.size() ? b[i].toULongLong(&okB) : 0;
        // A part that is no number stops the comparison with false, so no update is offered. An
        // earlier difference has already decided: "2.x" is newer than "1.0".
        if (!okA || !okB) return false;
        if (x != y) return y > x;
    }
    return false;
}

UpdateSoftwareWrapper::UpdateSoftwareWrapper(int silent)
    : silent_(silent), progress_(ProgressDisplay::Create()), download_(new VerifiedDownload()) {
    // The installer is started detached so that it can outlive this program. SetInstallerStarter
    // may replace this.
    starter_ = [](const QString& path) { return QProcess::startDetached(path, QStringList()); };
    connect(download_, &VerifiedDownload::signalProgress, this, [this](int percent) {
        if (progress_) progress_->SetValue(percent);
    });
    connect(download_, &VerifiedDownload::signalFinished, this,
            [this](VerifiedDownload::Result result) { OnDownloaded(static_cast<int>(result)); });
}

UpdateSoftwareWrapper::~UpdateSoftwareWrapper() {
    // The display goes first because its cancel callback calls into download_, which has no parent
    // and is deleted here by hand.
    progress_.reset();
    delete download_;
}

QString UpdateSoftwareWrapper::HostSettingKey() {
    return QStringLiteral("SoftwareUpdateHost");
}

QString UpdateSoftwareWrapper::WebSiteSettingKey() {
    return QStringLiteral("WebSiteHost");
}

void UpdateSoftwareWrapper::SetExtraCaCertificates(const QList<QSslCertificate>& certificates) {
    ServiceAccess::SetExtraCaCertificates(certificates);
}

void UpdateSoftwareWrapper::SetInstallerStarter(std::function<bool(const QString&)> starter) {
    starter_ = std::move(starter);
}

QString UpdateSoftwareWrapper::InstallerPath() {
    return PathCombine(GetFirmwareDownloadFolderPath(), "setup.exe");
}

// Gives 1 just for the setting "1"; other values and a failed read give 0. Query chooses the app
// name by it.
int UpdateSoftwareWrapper::Edition() {
    try {
        return JovConfigWrapper::Instance().getSystemSettings(
                   QStringLiteral("CurrentPelvaneSupportedPrinterGroup")) == QLatin1String("1")
                   ? 1
                   : 0;
    } catch (const char*) {
        return 0;
    }
}

bool UpdateSoftwareWrapper::ParseRecord(const QByteArray& json, Record& record) {
    return ParseUpdateRecord(json, record);
}

void UpdateSoftwareWrapper::StartCheck(const QString& currentVersion) {
    // deleteLater leaves the old request alive until the event loop runs, so its answers can still
    // arrive; the new number in check_ makes them void.
    if (request_) request_->deleteLater();
    request_ = new QObject(this);
    const quint64 check = ++check_;
    currentVersion_ = currentVersion;
    // Forgets the earlier record, so StartUpdate cannot install from it while this check runs or
    // after it fails.
    haveRecord_ = false;
    failureTold_ = false;
    ProbeNetwork(check);
}

void UpdateSoftwareWrapper::ProbeNetwork(quint64 check) {
    const QUrl site = ServiceAccess::ServiceUrl(ServiceAccess::Setting(WebSiteSettingKey()), "/");
    if (site.isEmpty()) {
        // Deferred so that signalCheckFinished comes after StartCheck has returned, as it does
        // when a request is made.
        QTimer::singleShot(0, request_, [this] {
            qInfo() << "No network available.";
            EndCheck(false, QString(), QString());
        });
        return;
    }
    auto* tool = new WebRequestTool();
    tool->setParent(request_);
    // Both connections below hold their own copy of the handler, so the flag has to be shared.
    auto gotData = std::make_shared<bool>(false);
    // The tool goes with its first piece or its end.
    const auto probed = [this, tool, check, gotData] {
        QObject::disconnect(tool, nullptr, nullptr, nullptr);
        tool->deleteLater();
        if (check != check_) return;
        if (!*gotData) {
            qInfo() << "No network available.";
            EndCheck(false, QString(), QString());
            return;
        }
        Query(check);
    };
    connect(tool, &WebRequestTool::signalGetResponse, tool,
            [gotData, probed](const QByteArray& piece) {
                *gotData = *gotData || !piece.isEmpty();
                probed();
            });
    connect(tool, &WebRequestTool::signalResponseFinished, tool, probed);
    tool->Get(QNetworkRequest(site), kProbeTimeoutMs);
}

void UpdateSoftwareWrapper::Query(quint64 check) {
    QUrlQuery query;
    query.addQueryItem("app", Edition() == 1 ? "com.quorvix.RDV" : "com.quorvix.zerinA");
    // QUrlQuery expects values already encoded: a plus sign would stay as it is and could be read
    // as a space, so "1.2+3" is sent as "1.2%2B3".
    query.addQueryItem("version", QString::fromLatin1(QUrl::toPercentEncoding(currentVersion_)));
    const QUrl url = ServiceAccess::ServiceUrl(ServiceAccess::Setting(HostSettingKey()),
                                               "/Quorvix/Members/api2/CheckForUpdates", query);
    // Without a host setting the check takes the same path as a failed request, so the error is
    // reported in one place.
    if (url.isEmpty()) {
        OnRecord(check, false, QByteArray());
        return;
    }
    ServiceAccess::FetchSmallAsync(
        url, kQueryTimeoutMs, kMaxRecordBytes, request_,
        [this, check](bool ok, const QByteArray& body) { OnRecord(check, ok, body); });
}

void UpdateSoftwareWrapper::OnRecord(quint64 check, bool ok, const QByteArray& body) {
    if (check != check_) return;
    Record record;
    if (!ok || !ParseRecord(body, record)) {
        // Reported before EndCheck, so failureTold_ is up to date when the handlers of
        // signalCheckFinished run.
        ReportError("Get lastest version failed.");
        EndCheck(false, QString(), QString());
        return;
    }
    qInfo().noquote() << "Got lastest version:" + record.version;
    // Stored before the signal goes out, so a handler may call StartUpdate directly.
    record_ = record;
    haveRecord_ = true;
    EndCheck(IsNewerVersion(currentVersion_, record.version), record.version, record.description);
}

void UpdateSoftwareWrapper::EndCheck(bool newer, const QString& latestVersion,
                                     const QString& releaseNote) {
    // Cleared before the emit: a handler that calls StartCheck creates a new request_, which must
    // not be deleted here.
    if (request_) {
        request_->deleteLater();
        request_ = nullptr;
    }
    emit signalCheckFinished(newer, latestVersion, releaseNote);
}

void UpdateSoftwareWrapper::ReportError(const QString& logLine) {
    qWarning().noquote() << logLine;
    // In silent mode the failure is only logged and failureTold_ stays false.
    if (silent_ == 1) {
        qInfo() << "There is an error message but silent.";
        return;
    }
    failureTold_ = true;
    Translation* t = Translation::Instance();
    UserAsker::Question notice;
    notice.title = t->GetText("B_SW_UPGRADE");
    notice.message = t->GetText("M_ONLINE_SERVICE_UNAVAILABLE");
    notice.yesText = t->GetText("B_OK");
    UserAsker::AskThrough(asker_, notice);
}

void UpdateSoftwareWrapper::StartUpdate() {
    if (!haveRecord_) {
        ReportError("Failed to download software update file.");
        // Sent through the event loop, so the caller hears of a refusal after StartUpdate returns,
        // just as with a real download.
        QTimer::singleShot(0, this, [this] { emit signalUpdateFinished(false); });
        return;
    }
    // VerifiedDownload makes the same test; making it here refuses the record before the progress
    // display opens.
    if (!ServiceAccess::IsSecureAddress(record_.url) || record_.sha256.size() != 32) {
        ReportError(
            "Refused the software update file: the record names no https address or no SHA-256.");
        QTimer::singleShot(0, this, [this] { emit signalUpdateFinished(false); });
        return;
    }
    Translation* t = Translation::Instance();
    if (progress_) {
        // The callback just cancels; the display is closed in OnDownloaded once the Cancelled
        // result comes back.
        progress_->Start(DOWNLOAD_FW_UPDATE_FILE, t->GetText("B_SW_UPGRADE"),
                         t->GetText("L_DOWNLOADING"), true, [this] {
                             qInfo() << "Cancel...";
                             download_->Cancel();
                         });
    }
    download_->Start(record_.url, record_.sha256, InstallerPath(), kDownloadTimeoutMs);
}

void UpdateSoftwareWrapper::OnDownloaded(int result) {
    // Closed for every result, and before any error notice is shown.
    if (progress_) progress_->Close();
    // The user asked for this end, so no error is reported.
    if (result == static_cast<int>(VerifiedDownload::Result::Cancelled)) {
        qInfo() << "Downloading software update file was been cancelled.";
        emit signalUpdateFinished(false);
        return;
    }
    if (result != static_cast<int>(VerifiedDownload::Result::Done)) {
        ReportError("Failed to download software update file.");
        emit signalUpdateFinished(false);
        return;
    }
    const QString target = InstallerPath();
    // A newly saved file has no execute permission on systems that use one, and the installer
    // could not be started there.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qInfo() << "Start to install sw.";
    // True means that starter_ reported a start, not that the installation has finished; a missing
    // file or an empty starter_ gives false.
    emit signalUpdateFinished(QFile::exists(target) && starter_ && starter_(target));
}
