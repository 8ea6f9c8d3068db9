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

/// GETs url and waits in a local event loop, at most timeoutMs; true with the
/// body when the reply arrived whole, without error and within maxBytes.
bool FetchSmall(const QUrl& url, int timeoutMs, qint64 maxBytes, QByteArray& body);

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

    /// Blocks in a local event loop; sha256 holds the 32 digest bytes.
    /// timeoutMs bounds the whole download (0: no bound).
    Result Run(const QUrl& url, const QByteArray& sha256, const QString& target, int timeoutMs);
    /// Ends a running Run with Cancelled.
    void Cancel();

  signals:
    void signalProgress(int percent);

  private:
    class QEventLoop* loop_ = nullptr;
    bool cancelled_ = false;
};
