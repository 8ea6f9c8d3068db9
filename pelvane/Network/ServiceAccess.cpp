/*
 * Carries out web requests on top of WebRequestTool and turns its separate signals into one final
 * answer. Small replies are gathered in memory up to a limit, while a download is hashed and
 * written piece by piece and committed after its digest matches. Both report their end through the
 * event loop, so a handler runs after the request code has returned. The extra certificates are
 * one process-wide list without a lock; SecureRequest reads it at each call, so they must be set
 * before the requests that need them.
 */
#include "Network/ServiceAccess.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <memory>

#include "Common/JovConfigWrapper.h"
#include "Network/WebRequestTool.h"

namespace ServiceAccess {
namespace {
// The list is built at its first use, so it does not depend on the order in which static objects
// are initialised.
QList<QSslCertificate>& ExtraCertificates() {
    static QList<QSslCertificate> certificates;
    return certificates;
}
}  // namespace

// Replaces the earlier list rather than adding to it; an empty list takes all additions back.
void SetExtraCaCertificates(const QList<QSslCertificate>& certificates) {
    ExtraCertificates() = certificates;
}

bool IsSecureAddress(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

QNetworkRequest SecureRequest(const QNetworkRequest& request) {
    QNetworkRequest secure(request);
    // Starting from the default configuration discards any TLS settings the incoming request
    // carried.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // setCaCertificates replaces the whole list, so the existing certificates have to be joined in
    // or the public services would stop verifying.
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

// A failure thrown as a C string becomes an empty text, which ServiceUrl turns into an empty URL,
// so callers treat it like an unset host.
QString Setting(const QString& key) {
    try {
        return JovConfigWrapper::Instance().getSettingsRegistry(key, QString()).trimmed();
    } catch (const char* message) {
        qWarning() << message;
        return QString();
    }
}

QUrl ServiceUrl(const QString& authority, const QString& path, const QUrlQuery& query) {
    // Any of these characters would let a host setting bring its own path, user info, query or
    // fragment: "host:8443" goes on, "host/x" gives an empty URL.
    if (authority.isEmpty() || authority.contains('/') || authority.contains('@') ||
        authority.contains('?') || authority.contains('#'))
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(authority, QUrl::StrictMode);
    // The path needs its leading slash: with an authority present, QUrl calls a relative path
    // invalid and the result is then empty.
    url.setPath(path);
    if (!query.isEmpty()) url.setQuery(query);
    return IsSecureAddress(url) ? url : QUrl();
}

void FetchSmallAsync(const QUrl& url, int timeoutMs, qint64 maxBytes, QObject* context,
                     std::function<void(bool ok, QByteArray body)> done) {
    if (context == nullptr) return;
    const QPointer<QObject> guard(context);
    // Everything is captured by value because this may run after FetchSmallAsync has returned. It
    // runs on the context's thread, since a QObject child must live in the thread of its parent.
    auto start = [url, timeoutMs, maxBytes, guard, done = std::move(done)] {
        if (!guard) return;
        // A child of the context: the request ends with it.
        auto* tool = new WebRequestTool();
        tool->setParent(guard);
        // The buffer and the flag are shared by the handlers below, which outlive this call.
        auto body = std::make_shared<QByteArray>();
        auto failed = std::make_shared<bool>(false);
        // The tool goes after its signal; the answer follows through the
        // event loop, so that it may delete the context.
        const auto end = [tool, guard, body, done](bool ok) {
            // Disconnecting first makes this the last handler to run for the tool, so done cannot
            // be called twice, even when the size limit ends the request before its finish signal.
            QObject::disconnect(tool, nullptr, nullptr, nullptr);
            tool->deleteLater();
            const QByteArray answer = ok ? *body : QByteArray();
            QMetaObject::invokeMethod(
                guard.data(),
                [done, ok, answer] {
                    if (done) done(ok, answer);
                },
                Qt::QueuedConnection);
        };
        QObject::connect(tool, &WebRequestTool::signalGetResponse, tool,
                         [body, maxBytes, end](const QByteArray& piece) {
                             // Tested before appending, so the buffer never exceeds the limit:
                             // with maxBytes 65536 and 65000 bytes held, a piece of 536 still fits
                             // and one of 537 ends the request.
                             if (body->size() + piece.size() > maxBytes) {
                                 end(false);
                                 return;
                             }
                             *body += piece;
                         });
        // A timeout or an error is just noted here; the answer is given when
        // signalResponseFinished arrives.
        QObject::connect(tool, &WebRequestTool::signalTimeOut, tool, [failed] {
            qWarning() << "Service request timed out.";
            *failed = true;
        });
        QObject::connect(tool, &WebRequestTool::signalErrorOccurred, tool,
                         [failed](const QString& message) {
                             qWarning().noquote() << "Service request failed:" << message;
                             *failed = true;
                         });
        QObject::connect(tool, &WebRequestTool::signalResponseFinished, tool,
                         [failed, end] { end(!*failed); });
        tool->Get(QNetworkRequest(url), timeoutMs);
    };
    // On the context's own thread the request starts at once, yet done is still queued and never
    // runs inside this call.
    if (context->thread() == QThread::currentThread())
        start();
    else
        QMetaObject::invokeMethod(context, start, Qt::QueuedConnection);
}

QByteArray Sha256Hex(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

}  // namespace ServiceAccess

VerifiedDownload::VerifiedDownload() = default;

// Drop tells no finish, so destroying a running download emits nothing.
VerifiedDownload::~VerifiedDownload() {
    Drop();
}

void VerifiedDownload::Start(const QUrl& url, const QByteArray& sha256, const QString& target,
                             int timeoutMs) {
    Drop();
    // A finish still queued from an earlier run carries the old number and is swallowed: after
    // Cancel in run 1 and a new Start, run_ is 2 and the pending Cancelled is not emitted.
    ++run_;
    failed_ = false;
    // Whatever an earlier download left at the target is not this one.
    QFile::remove(target);
    // The digest is 32 raw bytes, not its 64 hex digits. A refusal comes after the removal above,
    // so even then no old file remains at the target.
    if (!ServiceAccess::IsSecureAddress(url) || sha256.size() != 32) {
        qWarning() << "Refused a download without an https address or a SHA-256 digest.";
        Finish(Result::Failed);
        return;
    }
    // QSaveFile writes to a temporary file and renames it to the target on commit.
    file_ = std::make_unique<QSaveFile>(target);
    if (!file_->open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Cannot write" << target;
        file_.reset();
        Finish(Result::Failed);
        return;
    }
    hash_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    url_ = url;
    sha256_ = sha256;
    target_ = target;
    tool_ = new WebRequestTool();
    tool_->setParent(this);
    connect(tool_, &WebRequestTool::signalGetResponse, this, &VerifiedDownload::OnPiece);
    connect(tool_, &WebRequestTool::signalDownloadProgress, this,
            &VerifiedDownload::signalProgress);
    connect(tool_, &WebRequestTool::signalTimeOut, this, [this] {
        qWarning() << "Download timed out.";
        failed_ = true;
    });
    connect(tool_, &WebRequestTool::signalErrorOccurred, this, [this](const QString& message) {
        qWarning().noquote() << "Download failed:" << message;
        failed_ = true;
    });
    connect(tool_, &WebRequestTool::signalResponseFinished, this,
            &VerifiedDownload::OnResponseFinished);
    tool_->Get(QNetworkRequest(url), timeoutMs);
}

// Pieces that arrive after a timeout or an error are ignored; the run then ends in
// OnResponseFinished.
void VerifiedDownload::OnPiece(const QByteArray& piece) {
    if (failed_ || !file_) return;
    hash_->addData(piece);
    // A short write, such as on a full disk, ends the run at once; Drop clears file_, so
    // OnResponseFinished cannot report a second end.
    if (file_->write(piece) != piece.size()) {
        qWarning() << "Cannot write the downloaded file.";
        Drop();
        Finish(Result::Failed);
    }
}

void VerifiedDownload::OnResponseFinished() {
    if (!file_) return;
    if (tool_) {
        // The tool is still emitting the signal that led here, so it is deleted later. Clearing
        // tool_ also makes IsRunning false from this point.
        tool_->disconnect(this);
        tool_->deleteLater();
        tool_ = nullptr;
    }
    if (failed_) {
        Drop();
        Finish(Result::Failed);
        return;
    }
    // The digest is judged before commit, so bytes that do not match are never renamed to the
    // target.
    if (hash_->result() != sha256_) {
        Drop();
        QFile::remove(target_);
        qWarning().noquote() << "Deleted the downloaded file" << url_.fileName()
                             << "- its SHA-256 does not match the service record.";
        Finish(Result::DigestMismatch);
        return;
    }
    const bool kept = file_->commit();
    file_.reset();
    hash_.reset();
    if (!kept) {
        qWarning() << "Cannot keep the downloaded file.";
        Finish(Result::Failed);
        return;
    }
    Finish(Result::Done);
}

void VerifiedDownload::Drop() {
    if (tool_) {
        // The tool aborts its reply as it goes.
        tool_->disconnect(this);
        tool_->deleteLater();
        tool_ = nullptr;
    }
    if (file_) {
        // After cancelWriting, destroying the QSaveFile discards the temporary file instead of
        // keeping it.
        file_->cancelWriting();
        file_.reset();
    }
    hash_.reset();
}

void VerifiedDownload::Finish(Result result) {
    const quint64 run = run_;
    // With this object as the timer's context, nothing is emitted once it has been destroyed.
    QTimer::singleShot(0, this, [this, run, result] {
        if (run == run_) emit signalFinished(result);
    });
}

void VerifiedDownload::Cancel() {
    // A download that has already ended keeps its queued result: Cancel in that gap does not turn
    // Done into Cancelled.
    if (!IsRunning()) return;
    Drop();
    Finish(Result::Cancelled);
}
