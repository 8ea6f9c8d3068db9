#include "Network/UpdateSoftwareWrapper.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "View/AskMessageBox.h"
#include "View/um_progressbar.h"

namespace {
constexpr int kQueryTimeoutMs = 15000;
constexpr qint64 kMaxRecordBytes = 64 * 1024;

QList<QSslCertificate>& ExtraCaCertificates() {
    static QList<QSslCertificate> certificates;
    return certificates;
}

QNetworkRequest SecureRequest(const QUrl& url) {
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!ExtraCaCertificates().isEmpty())
        tls.setCaCertificates(tls.caCertificates() + ExtraCaCertificates());
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QString ReadSetting(const QString& key) {
    try {
        return JovConfigWrapper::Instance().getSettingsRegistry(key, QString()).trimmed();
    } catch (const char* message) {
        qWarning() << message;
        return QString();
    }
}

int Edition() {
    try {
        return JovConfigWrapper::Instance().GetSupportedPrinterGroup();
    } catch (const char*) {
        return 0;
    }
}
}  // namespace

bool IsNewerVersion(const QString& current, const QString& other) {
    const QStringList a = current.split('.');
    const QStringList b = other.split('.');
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        bool okA = true, okB = true;
        const long long x = i < a.size() ? a[i].toLongLong(&okA) : 0;
        const long long y = i < b.size() ? b[i].toLongLong(&okB) : 0;
        if (!okA || !okB) return false;
        if (x != y) return y > x;
    }
    return false;
}

UpdateSoftwareWrapper::UpdateSoftwareWrapper(int silent) : silent_(silent) {
    starter_ = [](const QString& path) { return QProcess::startDetached(path, QStringList()); };
}

UpdateSoftwareWrapper::~UpdateSoftwareWrapper() {
    delete progress_;
}

QString UpdateSoftwareWrapper::HostSettingKey() {
    return QStringLiteral("SoftwareUpdateHost");
}

void UpdateSoftwareWrapper::SetExtraCaCertificates(const QList<QSslCertificate>& certificates) {
    ExtraCaCertificates() = certificates;
}

void UpdateSoftwareWrapper::SetInstallerStarter(std::function<bool(const QString&)> starter) {
    starter_ = std::move(starter);
}

QString UpdateSoftwareWrapper::InstallerPath() {
    return PathCombine(GetFirmwareDownloadFolderPath(), "setup");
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

bool UpdateSoftwareWrapper::CheckNewVersionAvailable(const QString& currentVersion,
                                                     QString& latestVersion, QString& releaseNote) {
    latestVersion.clear();
    releaseNote.clear();
    haveRecord_ = false;
    const QString host = ReadSetting(HostSettingKey());
    if (host.isEmpty()) {
        qInfo() << "No network available."
                << "(no update service host is set)";
        return false;
    }
    QUrl url;
    url.setScheme("https");
    url.setAuthority(host, QUrl::StrictMode);
    url.setPath("/Quorvix/Members/api2/CheckForUpdates");
    QUrlQuery query;
    query.addQueryItem("app", Edition() == 1 ? "com.quorvix.RDV" : "com.quorvix.zerinA");
    query.addQueryItem("version", QString::fromLatin1(QUrl::toPercentEncoding(currentVersion)));
    url.setQuery(query);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || host.contains('/')) {
        qWarning() << "Get lastest version failed."
                   << "(the update service host setting is not a host)";
        return false;
    }

    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(SecureRequest(url));
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timeout.start(kQueryTimeoutMs);
    if (!reply->isFinished()) loop.exec();
    const QByteArray body = reply->read(kMaxRecordBytes);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status == 200;
    if (!ok) qWarning() << "Update query failed:" << reply->errorString();
    reply->deleteLater();
    Record record;
    if (!ok || !ParseRecord(body, record)) {
        qWarning() << "Get lastest version failed.";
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
    AskMessageBox box(t->GetText("B_SW_UPGRADE"), QString(),
                      t->GetText("M_ONLINE_SERVICE_UNAVAILABLE"), AskMessageBox::YES,
                      AskMessageBox::NO_ICON);
    box.SetYesButtonText(t->GetText("B_OK"));
    box.Exec();
}

UpdateSoftwareWrapper::DownloadResult UpdateSoftwareWrapper::Download(const QUrl& url,
                                                                      const QByteArray& sha256,
                                                                      const QString& target) {
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) return DownloadResult::Failed;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(SecureRequest(url));
    bool cancelled = false;
    bool writeFailed = false;
    QEventLoop loop;
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray data = reply->readAll();
        hash.addData(data);
        if (file.write(data) != data.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, &loop, [this](qint64 received, qint64 total) {
        if (progress_ && total > 0) progress_->SetValue(static_cast<int>(received * 100 / total));
    });
    QMetaObject::Connection cancel;
    if (progress_)
        cancel = connect(progress_, &um_progressbar::signalCancelProgress, &loop, [&] {
            qInfo() << "Cancel...";
            cancelled = true;
            reply->abort();
        });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    if (reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        hash.addData(rest);
        writeFailed = writeFailed || file.write(rest) != rest.size();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool received = reply->error() == QNetworkReply::NoError && status == 200;
    if (!received && !cancelled) qWarning() << "Download failed:" << reply->errorString();
    reply->deleteLater();
    if (cancelled) {
        file.cancelWriting();
        qInfo() << "Downloading software update file was been cancelled.";
        return DownloadResult::Cancelled;
    }
    if (!received || writeFailed) {
        file.cancelWriting();
        return DownloadResult::Failed;
    }
    if (hash.result() != sha256) {
        file.cancelWriting();
        qWarning()
            << "Refused the software update file: its SHA-256 does not match the service record.";
        return DownloadResult::Failed;
    }
    if (!file.commit()) return DownloadResult::Failed;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return DownloadResult::Done;
}

bool UpdateSoftwareWrapper::Update() {
    if (!haveRecord_) {
        ReportError("Failed to download software update file.");
        return false;
    }
    if (record_.url.scheme() != "https" || record_.url.host().isEmpty() ||
        record_.sha256.size() != 32) {
        ReportError(
            "Refused the software update file: the record names no https address or no SHA-256.");
        return false;
    }
    Translation* t = Translation::Instance();
    delete progress_;
    progress_ = new um_progressbar(nullptr);
    progress_->SetProgressInfo(t->GetText("B_SW_UPGRADE"), t->GetText("L_DOWNLOADING"), 0, 100,
                               true);
    progress_->SetValue(0);
    progress_->StartProgress(DOWNLOAD_FW_UPDATE_FILE, 0, true, false);
    progress_->show();
    const QString target = InstallerPath();
    const DownloadResult result = Download(record_.url, record_.sha256, target);
    progress_->hide();
    if (result == DownloadResult::Cancelled) return false;
    if (result != DownloadResult::Done) {
        ReportError("Failed to download software update file.");
        return false;
    }
    qInfo() << "Start to install sw.";
    return QFile::exists(target) && starter_ && starter_(target);
}
