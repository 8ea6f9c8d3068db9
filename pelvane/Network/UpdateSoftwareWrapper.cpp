#include "Network/UpdateSoftwareWrapper.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrlQuery>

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
constexpr int kDownloadTimeoutMs = 30 * 60 * 1000;
constexpr qint64 kMaxRecordBytes = 64 * 1024;
}  // namespace

bool IsNewerVersion(const QString& current, const QString& other) {
    const QStringList a = current.split('.');
    const QStringList b = other.split('.');
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        bool okA = true, okB = true;
        const qulonglong x = i < a.size() ? a[i].toULongLong(&okA) : 0;
        const qulonglong y = i < b.size() ? b[i].toULongLong(&okB) : 0;
        if (!okA || !okB) return false;
        if (x != y) return y > x;
    }
    return false;
}

UpdateSoftwareWrapper::UpdateSoftwareWrapper(int silent)
    : silent_(silent), progress_(ProgressDisplay::Create()), download_(new VerifiedDownload()) {
    starter_ = [](const QString& path) { return QProcess::startDetached(path, QStringList()); };
    connect(download_, &VerifiedDownload::signalProgress, this, [this](int percent) {
        if (progress_) progress_->SetValue(percent);
    });
}

UpdateSoftwareWrapper::~UpdateSoftwareWrapper() {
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
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonObject object = document.object();
    record.version = object.value("version").toString();
    record.description = object.value("description").toString();
    record.url = QUrl(object.value("url").toString(), QUrl::StrictMode);
    record.sha256 = QByteArray::fromHex(object.value("sha256").toString().toLatin1());
    const QStringList parts = record.version.split('.');
    for (const QString& part : parts) {
        bool ok = false;
        part.toUInt(&ok);
        if (!ok) return false;
    }
    return !record.version.isEmpty();
}

// The first data or the end of a GET of the web site tells whether there
// is a network.
bool UpdateSoftwareWrapper::NetworkAvailable() {
    const QUrl site = ServiceAccess::ServiceUrl(ServiceAccess::Setting(WebSiteSettingKey()), "/");
    if (site.isEmpty()) return false;
    WebRequestTool tool;
    QEventLoop loop;
    bool gotData = false;
    connect(&tool, &WebRequestTool::signalGetResponse, &loop, [&](const QByteArray& piece) {
        gotData = gotData || !piece.isEmpty();
        loop.quit();
    });
    connect(&tool, &WebRequestTool::signalResponseFinished, &loop, &QEventLoop::quit);
    tool.Get(QNetworkRequest(site), kProbeTimeoutMs);
    loop.exec();
    return gotData;
}

bool UpdateSoftwareWrapper::CheckNewVersionAvailable(const QString& currentVersion,
                                                     QString& latestVersion, QString& releaseNote) {
    latestVersion.clear();
    releaseNote.clear();
    haveRecord_ = false;
    if (!NetworkAvailable()) {
        qInfo() << "No network available.";
        return false;
    }
    QUrlQuery query;
    query.addQueryItem("app", Edition() == 1 ? "com.quorvix.RDV" : "com.quorvix.zerinA");
    query.addQueryItem("version", QString::fromLatin1(QUrl::toPercentEncoding(currentVersion)));
    const QUrl url = ServiceAccess::ServiceUrl(ServiceAccess::Setting(HostSettingKey()),
                                               "/Quorvix/Members/api2/CheckForUpdates", query);
    QByteArray body;
    Record record;
    if (url.isEmpty() || !ServiceAccess::FetchSmall(url, kQueryTimeoutMs, kMaxRecordBytes, body) ||
        !ParseRecord(body, record)) {
        ReportError("Get lastest version failed.");
        return false;
    }
    qInfo().noquote() << "Got lastest version:" + record.version;
    record_ = record;
    haveRecord_ = true;
    latestVersion = record.version;
    releaseNote = record.description;
    return IsNewerVersion(currentVersion, record.version);
}

void UpdateSoftwareWrapper::ReportError(const QString& logLine) {
    qWarning().noquote() << logLine;
    if (silent_ == 1) {
        qInfo() << "There is an error message but silent.";
        return;
    }
    Translation* t = Translation::Instance();
    UserAsker::Question notice;
    notice.title = t->GetText("B_SW_UPGRADE");
    notice.message = t->GetText("M_ONLINE_SERVICE_UNAVAILABLE");
    notice.yesText = t->GetText("B_OK");
    UserAsker::AskThrough(asker_, notice);
}

bool UpdateSoftwareWrapper::Update() {
    if (!haveRecord_) {
        ReportError("Failed to download software update file.");
        return false;
    }
    if (!ServiceAccess::IsSecureAddress(record_.url) || record_.sha256.size() != 32) {
        ReportError(
            "Refused the software update file: the record names no https address or no SHA-256.");
        return false;
    }
    Translation* t = Translation::Instance();
    if (progress_) {
        progress_->Start(DOWNLOAD_FW_UPDATE_FILE, t->GetText("B_SW_UPGRADE"),
                         t->GetText("L_DOWNLOADING"), true, [this] {
                             qInfo() << "Cancel...";
                             download_->Cancel();
                         });
    }
    const QString target = InstallerPath();
    const VerifiedDownload::Result result =
        download_->Run(record_.url, record_.sha256, target, kDownloadTimeoutMs);
    if (progress_) progress_->Close();
    if (result == VerifiedDownload::Result::Cancelled) {
        qInfo() << "Downloading software update file was been cancelled.";
        return false;
    }
    if (result != VerifiedDownload::Result::Done) {
        ReportError("Failed to download software update file.");
        return false;
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qInfo() << "Start to install sw.";
    return QFile::exists(target) && starter_ && starter_(target);
}
