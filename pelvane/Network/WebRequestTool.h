#pragma once
// Sends one HTTP GET at a time through a network access manager of its own
// (no proxy) and reports the reply as signals.
//
// Only https addresses are fetched, with the certificate checks of
// ServiceAccess::SecureRequest; any other address, also as a redirect
// target, ends the request with signalErrorOccurred. When the reply
// finishes the tool emits signalTimeOut() if its watchdog fired, else
// signalErrorOccurred(text) if the reply failed, else follows a redirect
// (a new GET of the target, without watchdog, nothing emitted for the first
// reply); in every case but a redirect it then emits signalResponseFinished().
#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;
class QTimer;

class WebRequestTool : public QObject {
    Q_OBJECT

  public:
    WebRequestTool();
    ~WebRequestTool() override;

    /// Sends the GET. With timeoutMs above 0 a watchdog on a thread of its own
    /// aborts the reply when it still runs after that many milliseconds; 0
    /// starts none. A request still running is dropped without signals.
    void Get(const QNetworkRequest& request, int timeoutMs);

    /// Redirects followed for one request before it counts as failed.
    static constexpr int kMaxRedirects = 8;

  signals:
    /// One piece of the body: the bytes available at one readyRead().
    void signalGetResponse(QByteArray array);
    /// received * 100 / total, while the total is known.
    void signalDownloadProgress(int percent);
    void signalTimeOut();
    void signalErrorOccurred(QString errorMessage);
    void signalResponseFinished();

  private:
    void Send(const QNetworkRequest& request);
    void OnReadyRead();
    void OnFinished();
    void ReleaseReply();
    void StartWatchdog(int timeoutMs);
    void StopWatchdog();
    void FailLater(const QString& message);

    QNetworkAccessManager* network_;
    QNetworkReply* reply_ = nullptr;
    QThread* watchdogThread_ = nullptr;
    QTimer* watchdog_ = nullptr;
    bool timedOut_ = false;
    int redirects_ = 0;
    quint64 generation_ = 0;
};
