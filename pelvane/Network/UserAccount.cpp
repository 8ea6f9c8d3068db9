/*
 * Sends the member service's login request and reports its end through one signal, whatever the
 * outcome. Login checks the settings and the address, then hands a GET to a WebRequestTool whose
 * pieces gather in body_ until the reply ends or waitTimer_ fires. Both of these ends, and a new
 * Login, go through DropRequest, which resets the shared state and raises generation_.
 */
#include "Network/UserAccount.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include "Network/ServiceAccess.h"
#include "Network/ServiceReplies.h"
#include "Network/WebRequestTool.h"

namespace {
// A reply of exactly 65536 bytes is still kept; one byte more and OnReplyEnded treats the whole
// body as empty.
constexpr qint64 kMaxReplyBytes = 64 * 1024;
}

UserAccount& UserAccount::Instance() {
    static UserAccount* const account = new UserAccount();
    return *account;
}

UserAccount::UserAccount() : waitTimer_(new QTimer(this)) {
    waitTimer_->setSingleShot(true);
    connect(waitTimer_, &QTimer::timeout, this, &UserAccount::OnNoAnswer);
}

// A running request's tool is a child: it goes with the account and aborts
// its reply.
UserAccount::~UserAccount() = default;

bool UserAccount::Login(const QString& email, const QString& /*password*/) {
    // Comes before the checks, so even a Login that makes no request silences the earlier one.
    DropRequest();
    const QString host = ServiceAccess::Setting(HostSettingKey());
    const QString port = ServiceAccess::Setting(PortSettingKey());
    const QString key = ServiceAccess::Setting(KeySettingKey());
    bool portOk = false;
    const int portNumber = port.toInt(&portOk);
    if (host.isEmpty() || port.isEmpty() || key.isEmpty()) {
        qInfo() << "Login: no member service is set.";
        EndLater();
        return true;
    }
    // The address becomes a raw header value, where a line break would end the header early.
    if (email.contains(QRegularExpression("[\\x00-\\x1f\\x7f]"))) {
        qWarning() << "Login: the e-mail address holds control characters.";
        EndLater();
        return true;
    }
    if (!portOk || portNumber < 1 || portNumber > 65535 ||
        !QRegularExpression("^[0-9a-f]{32}$").match(key).hasMatch()) {
        qWarning() << "Login: the member service settings are not valid.";
        EndLater();
        return true;
    }
    // The port is rebuilt from the parsed number, so "0443" goes into the address as "443".
    const QUrl url = ServiceAccess::ServiceUrl(host + ':' + QString::number(portNumber),
                                               "/Quorvix/Members/REQUESTLOGIN/JSON");
    if (url.isEmpty()) {
        qWarning() << "Login: the member service host is not a host name.";
        EndLater();
        return true;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("some/type"));
    request.setRawHeader("EMAIL", email.toUtf8());
    request.setRawHeader("key", key.toLatin1());

    tool_ = new WebRequestTool();
    tool_->setParent(this);
    connect(tool_, &WebRequestTool::signalGetResponse, this, [this](const QByteArray& piece) {
        if (body_.size() + piece.size() > kMaxReplyBytes)
            tooLong_ = true;
        else
            body_ += piece;
    });
    connect(tool_, &WebRequestTool::signalErrorOccurred, this,
            [](const QString& message) { qWarning().noquote() << "Login failed:" << message; });
    // A time-out ends in signalResponseFinished as well.
    connect(tool_, &WebRequestTool::signalResponseFinished, this, &UserAccount::OnReplyEnded);
    // The tool's watchdog ends the request after the wait limit; this timer
    // bounds the wait as well should the watchdog's end not arrive.
    waitTimer_->start(waitLimitMs_ + 1000);
    // Comes last, once the signals are connected and the timer runs; with the default limit the
    // timer is set to 31000 ms.
    tool_->Get(request, waitLimitMs_);
    return true;
}

void UserAccount::OnReplyEnded() {
    // Copied first, because DropRequest clears body_ and tooLong_.
    const QByteArray body = tooLong_ ? QByteArray() : body_;
    DropRequest();
    // The answer's code and message are read and not kept.
    qInfo().noquote() << "Login reply: retCode" << LoginReplyCode(body);
    emit signalLoginEnded();
}

void UserAccount::OnNoAnswer() {
    // Disconnects the tool, so a late end of the reply cannot signal this Login a second time.
    DropRequest();
    qWarning() << "Login: the member service did not answer.";
    emit signalLoginEnded();
}

void UserAccount::DropRequest() {
    // Also cancels an end still queued by EndLater.
    ++generation_;
    waitTimer_->stop();
    body_.clear();
    tooLong_ = false;
    if (tool_) {
        // This may run in the tool's own handler: it goes with the event loop.
        tool_->disconnect(this);
        tool_->setParent(nullptr);
        tool_->deleteLater();
        tool_ = nullptr;
    }
}

// Signals only after Login has returned. If generation 5 was captured and another Login has raised
// it to 6, the queued call stays silent.
void UserAccount::EndLater() {
    const quint64 generation = generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == generation_) emit signalLoginEnded();
    });
}
