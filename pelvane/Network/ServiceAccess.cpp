#include "Network/ServiceAccess.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

#include "Common/JovConfigWrapper.h"
#include "Network/WebRequestTool.h"

namespace ServiceAccess {
namespace {
QList<QSslCertificate>& ExtraCertificates() {
    static QList<QSslCertificate> certificates;
    return certificates;
}
}  // namespace

void SetExtraCaCertificates(const QList<QSslCertificate>& certificates) {
    ExtraCertificates() = certificates;
}

bool IsSecureAddress(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

QNetworkRequest SecureRequest(const QNetworkRequest& request) {
    QNetworkRequest secure(request);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!ExtraCertificates().isEmpty())
        tls.setCaCertificates(tls.caCertificates() + ExtraCertificates());
    secure.setSslConfiguration(tls);
    secure.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::ManualRedirectPolicy);
    return secure;
}

QNetworkRequest SecureRequest(const QUrl& url) {
    return SecureRequest(QNetworkRequest(url));
}

QString Setting(const QString& key) {
    try {
        return JovConfigWrapper::Instance().getSettingsRegistry(key, QString()).trimmed();
    } catch (const char* message) {
        qWarning() << message;
        return QString();
    }
}

QUrl ServiceUrl(const QString& authority, const QString& path, const QUrlQuery& query) {
    if (authority.isEmpty() || authority.contains('/') || authority.contains('@') ||
        authority.contains('?') || authority.contains('#'))
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(authority, QUrl::StrictMode);
    url.setPath(path);
    if (!query.isEmpty()) url.setQuery(query);
    return IsSecureAddress(url) ? url : QUrl();
}

bool FetchSmall(const QUrl& url, int timeoutMs, qint64 maxBytes, QByteArray& body) {
    body.clear();
    WebRequestTool tool;
    QEventLoop loop;
    bool failed = false;
    bool finished = false;
    QObject::connect(&tool, &WebRequestTool::signalGetResponse, &loop,
                     [&](const QByteArray& piece) {
                         if (body.size() + piece.size() > maxBytes) {
                             failed = true;
                             loop.quit();
                             return;
                         }
                         body += piece;
                     });
    QObject::connect(&tool, &WebRequestTool::signalTimeOut, &loop, [&] {
        qWarning() << "Service request timed out.";
        failed = true;
    });
    QObject::connect(&tool, &WebRequestTool::signalErrorOccurred, &loop,
                     [&](const QString& message) {
                         qWarning().noquote() << "Service request failed:" << message;
                         failed = true;
                     });
    QObject::connect(&tool, &WebRequestTool::signalResponseFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    tool.Get(QNetworkRequest(url), timeoutMs);
    loop.exec();
    if (!finished || failed) {
        body.clear();
        return false;
    }
    return true;
}

QByteArray Sha256Hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

}  // namespace ServiceAccess

VerifiedDownload::Result VerifiedDownload::Run(const QUrl& url, const QByteArray& sha256,
                                               const QString& target, int timeoutMs) {
    cancelled_ = false;
    // Whatever an earlier download left at the target is not this one.
    QFile::remove(target);
    if (!ServiceAccess::IsSecureAddress(url) || sha256.size() != 32) {
        qWarning() << "Refused a download without an https address or a SHA-256 digest.";
        return Result::Failed;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Cannot write" << target;
        return Result::Failed;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool failed = false;
    bool finished = false;
    QEventLoop loop;
    {
        WebRequestTool tool;
        connect(&tool, &WebRequestTool::signalGetResponse, &loop, [&](const QByteArray& piece) {
            if (failed) return;
            hash.addData(piece);
            if (file.write(piece) != piece.size()) {
                qWarning() << "Cannot write the downloaded file.";
                failed = true;
                loop.quit();
            }
        });
        connect(&tool, &WebRequestTool::signalDownloadProgress, this,
                &VerifiedDownload::signalProgress);
        connect(&tool, &WebRequestTool::signalTimeOut, &loop, [&] {
            qWarning() << "Download timed out.";
            failed = true;
        });
        connect(&tool, &WebRequestTool::signalErrorOccurred, &loop, [&](const QString& message) {
            qWarning().noquote() << "Download failed:" << message;
            failed = true;
        });
        connect(&tool, &WebRequestTool::signalResponseFinished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        tool.Get(QNetworkRequest(url), timeoutMs);
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
    }  // the tool goes: a reply still running is aborted
    if (cancelled_) {
        file.cancelWriting();
        return Result::Cancelled;
    }
    if (failed || !finished) {
        file.cancelWriting();
        return Result::Failed;
    }
    if (hash.result() != sha256) {
        file.cancelWriting();
        QFile::remove(target);
        qWarning().noquote() << "Deleted the downloaded file" << url.fileName()
                             << "- its SHA-256 does not match the service record.";
        return Result::DigestMismatch;
    }
    if (!file.commit()) {
        qWarning() << "Cannot keep the downloaded file.";
        return Result::Failed;
    }
    return Result::Done;
}

void VerifiedDownload::Cancel() {
    cancelled_ = true;
    if (loop_) loop_->quit();
}
