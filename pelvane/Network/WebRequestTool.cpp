/*
 * Runs one GET at a time and turns the events of its reply into signals on the tool's own thread.
 * Get drops any earlier request, Send wires up the new reply, and OnFinished either reports the
 * end or sends again for a redirect. A timer on a second thread bounds the whole chain of
 * redirects. generation_ rises with each Get, so that queued callbacks of an older request do
 * nothing.
 */
#include "Network/WebRequestTool.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include "Network/ServiceAccess.h"

WebRequestTool::WebRequestTool() : network_(new QNetworkAccessManager(this)) {
    network_->setProxy(QNetworkProxy::NoProxy);
}

WebRequestTool::~WebRequestTool() {
    ++generation_;
    if (reply_) {
        // Disconnected before the abort, since abort() emits finished() at once and would run
        // OnFinished in the middle of the teardown.
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
        reply_ = nullptr;
    }
    StopWatchdog();
}

void WebRequestTool::Get(const QNetworkRequest& request, int timeoutMs) {
    ++generation_;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    StopWatchdog();
    timedOut_ = false;
    redirects_ = 0;
    // Checked after the old request is gone, so a refused address still replaces it.
    if (!ServiceAccess::IsSecureAddress(request.url())) {
        FailLater(QStringLiteral("Refused a request to an address that is not https."));
        return;
    }
    Send(ServiceAccess::SecureRequest(request));
    if (timeoutMs > 0 && reply_ && reply_->isRunning()) StartWatchdog(timeoutMs);
}

void WebRequestTool::Send(const QNetworkRequest& request) {
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &WebRequestTool::OnReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &WebRequestTool::OnFinished);
    // Multiplies before dividing, so 1 of 3 bytes gives 33; the test on total also keeps a zero
    // from the division.
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Qt gives -1 while the total is unknown.
        if (total > 0) emit signalDownloadProgress(static_cast<int>(received * 100 / total));
    });
}

void WebRequestTool::OnReadyRead() {
    if (reply_ == nullptr) return;
    const QByteArray piece = reply_->readAll();
    if (!piece.isEmpty()) emit signalGetResponse(piece);
}

void WebRequestTool::OnFinished() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    // A finished() from a reply that is no longer the current one is ignored.
    if (reply == nullptr || reply != reply_) return;
    // Tested before error(), because the watchdog's abort leaves an error on the reply too.
    if (timedOut_) {
        emit signalTimeOut();
    } else if (reply->error() != QNetworkReply::NoError) {
        emit signalErrorOccurred(reply->errorString());
    } else {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isValid() && !target.isEmpty()) {
            const QUrl next = reply->url().resolved(target);
            QNetworkRequest request = reply->request();
            request.setUrl(next);
            // Released by hand, as ReleaseReply would also stop the watchdog that has to cover the
            // next request.
            reply->disconnect(this);
            reply->deleteLater();
            reply_ = nullptr;
            if (!ServiceAccess::IsSecureAddress(next)) {
                emit signalErrorOccurred(
                    QStringLiteral("Refused a redirect to an address that is not https."));
            } else if (++redirects_ > kMaxRedirects) {
                // Eight redirects are followed; the ninth raises the count to 9 and ends here.
                emit signalErrorOccurred(QStringLiteral("Too many redirects."));
            } else {
                // The watchdog of the first request, if any, keeps guarding.
                Send(ServiceAccess::SecureRequest(request));
                return;
            }
            StopWatchdog();
            emit signalResponseFinished();
            return;
        }
        // Passes on bytes not yet read before the reply is released.
        OnReadyRead();
    }
    // Comes before the signal, so a listener may start the next Get from its slot.
    ReleaseReply();
    emit signalResponseFinished();
}

void WebRequestTool::ReleaseReply() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->deleteLater();
        reply_ = nullptr;
    }
    StopWatchdog();
}

void WebRequestTool::StartWatchdog(int timeoutMs) {
    watchdogThread_ = new QThread();
    watchdogThread_->setObjectName(QStringLiteral("WebRequestWatchdog"));
    watchdog_ = new QTimer();
    watchdog_->setSingleShot(true);
    watchdog_->setInterval(timeoutMs);
    watchdog_->moveToThread(watchdogThread_);
    // A timer must be started from the thread it lives on, hence through started() and not by a
    // direct call.
    connect(watchdogThread_, &QThread::started, watchdog_, qOverload<>(&QTimer::start));
    // The timer is deleted on its own thread as that thread ends.
    connect(watchdogThread_, &QThread::finished, watchdog_, &QObject::deleteLater);
    // The timeout is delivered to the tool's thread through its event loop, so one already queued
    // may arrive after a new Get; the captured number exposes it.
    const quint64 generation = generation_;
    connect(watchdog_, &QTimer::timeout, this, [this, generation] {
        if (generation != generation_ || reply_ == nullptr || !reply_->isRunning()) return;
        timedOut_ = true;
        reply_->abort();
    });
    watchdogThread_->start();
}

void WebRequestTool::StopWatchdog() {
    if (watchdogThread_ == nullptr) return;
    watchdogThread_->quit();
    // The thread must have ended before its object is deleted; the timer goes with finished(), so
    // its pointer is only cleared.
    watchdogThread_->wait();
    delete watchdogThread_;
    watchdogThread_ = nullptr;
    watchdog_ = nullptr;
}

// Defers the failure to the event loop, so Get returns before its signals arrive.
void WebRequestTool::FailLater(const QString& message) {
    const quint64 generation = generation_;
    QTimer::singleShot(0, this, [this, generation, message] {
        if (generation != generation_) return;
        emit signalErrorOccurred(message);
        emit signalResponseFinished();
    });
}
