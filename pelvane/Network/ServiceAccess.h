#pragma once
// What every request to the maker's web services shares: https only, with
// the certificate checks of the system's trust store (plus the certificates
// a test adds), hosts taken from settings (empty: no request), small
// replies read with a bound, and downloads kept only when their SHA-256
// matches the digest of the service's record.
#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QCryptographicHash;
class QSaveFile;
class WebRequestTool;

namespace ServiceAccess {

/// Certificates trusted besides the system's (a local test service).
void SetExtraCaCertificates(const QList<QSslCertificate>& certificates);

/// True for an https address with a host and without user info.
bool IsSecureAddress(const QUrl& url);

/// The request with peer verification against the trusted certificates and
/// manual redirects (WebRequestTool follows them itself).
QNetworkRequest SecureRequest(const QNetworkRequest& request);
QNetworkRequest SecureRequest(const QUrl& url);

/// A registry setting, trimmed; empty when the configuration library fails.
QString Setting(const QString& key);

/// "https://<authority><path>?<query>"; an empty URL when authority is empty
/// or not a plain "host" or "host:port".
QUrl ServiceUrl(const QString& authority, const QString& path,
                const QUrlQuery& query = QUrlQuery());

/// GETs url without waiting: done(ok, body) comes later on context's thread
/// through its event loop, ok when the reply arrived whole, without error,
/// within timeoutMs and within maxBytes (the body is empty otherwise). Never
/// when context is gone first: the request then ends with it.
void FetchSmallAsync(const QUrl& url, int timeoutMs, qint64 maxBytes, QObject* context,
                     std::function<void(bool ok, QByteArray body)> done);

/// Lower-case hex of the SHA-256 of data.
QByteArray Sha256Hex(const QByteArray& data);

}  // namespace ServiceAccess

/// Downloads one file over https to a target path. The bytes go to a
/// temporary file beside the target, which becomes the target only when the
/// whole reply arrived and its SHA-256 equals the expected digest; otherwise
/// nothing is left at the target.
class VerifiedDownload : public QObject {
    Q_OBJECT

  public:
    enum class Result { Done, Failed, Cancelled, DigestMismatch };

    VerifiedDownload();
    /// A download still running is dropped, its temporary file removed.
    ~VerifiedDownload() override;

    /// Starts the download and returns; signalFinished tells its end, later,
    /// through the event loop. sha256 holds the 32 digest bytes; timeoutMs
    /// bounds the whole download (0: no bound). A download still running is
    /// dropped without a finish.
    void Start(const QUrl& url, const QByteArray& sha256, const QString& target, int timeoutMs);
    /// Ends a running download with Cancelled.
    void Cancel();
    bool IsRunning() const { return tool_ != nullptr; }

  signals:
    void signalProgress(int percent);
    /// Once per Start.
    void signalFinished(VerifiedDownload::Result result);

  private:
    void OnPiece(const QByteArray& piece);
    void OnResponseFinished();
    /// Drops the request and the temporary file.
    void Drop();
    /// Ends the download with result, told through the event loop.
    void Finish(Result result);

    WebRequestTool* tool_ = nullptr;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QCryptographicHash> hash_;
    QUrl url_;
    QByteArray sha256_;
    QString target_;
    bool failed_ = false;
    /// Number of the last Start: a finish of a dropped download is not told.
    quint64 run_ = 0;
};
