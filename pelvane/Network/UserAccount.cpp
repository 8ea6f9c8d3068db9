#include "Network/UserAccount.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include "Network/ServiceAccess.h"
#include "Network/WebRequestTool.h"

namespace {
constexpr qint64 kMaxReplyBytes = 64 * 1024;
}

UserAccount& UserAccount::Instance() {
    static UserAccount* const account = new UserAccount();
    return *account;
}

UserAccount::UserAccount() = default;
UserAccount::~UserAccount() = default;

bool UserAccount::Login(const QString& email, const QString& /*password*/) {
    tool_ = std::make_unique<WebRequestTool>();
    const QString host = ServiceAccess::Setting(HostSettingKey());
    const QString port = ServiceAccess::Setting(PortSettingKey());
    const QString key = ServiceAccess::Setting(KeySettingKey());
    bool portOk = false;
    const int portNumber = port.toInt(&portOk);
    if (host.isEmpty() || port.isEmpty() || key.isEmpty()) {
        qInfo() << "Login: no member service is set.";
        return true;
    }
    if (email.contains(QRegularExpression("[\\x00-\\x1f\\x7f]"))) {
        qWarning() << "Login: the e-mail address holds control characters.";
        return true;
    }
    if (!portOk || portNumber < 1 || portNumber > 65535 ||
        !QRegularExpression("^[0-9a-f]{32}$").match(key).hasMatch()) {
        qWarning() << "Login: the member service settings are not valid.";
        return true;
    }
    const QUrl url = ServiceAccess::ServiceUrl(host + ':' + QString::number(portNumber),
                                               "/Quorvix/Members/REQUESTLOGIN/JSON");
    if (url.isEmpty()) {
        qWarning() << "Login: the member service host is not a host name.";
        return true;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("some/type"));
    request.setRawHeader("EMAIL", email.toUtf8());
    request.setRawHeader("key", key.toLatin1());

    QByteArray body;
    bool ended = false;
    bool tooLong = false;
    connect(tool_.get(), &WebRequestTool::signalGetResponse, this, [&](const QByteArray& piece) {
        if (body.size() + piece.size() > kMaxReplyBytes)
            tooLong = true;
        else
            body += piece;
    });
    connect(tool_.get(), &WebRequestTool::signalErrorOccurred, this,
            [](const QString& message) { qWarning().noquote() << "Login failed:" << message; });
    connect(tool_.get(), &WebRequestTool::signalResponseFinished, this, [&] { ended = true; });
    tool_->Get(request, waitLimitMs_);
    // The tool's watchdog ends the request after the wait limit; the clock
    // bounds the wait as well should the watchdog's end not arrive.
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < waitLimitMs_ + 1000) {
        QEventLoop slice;
        QTimer::singleShot(100, &slice, &QEventLoop::quit);
        connect(tool_.get(), &WebRequestTool::signalResponseFinished, &slice, &QEventLoop::quit);
        slice.exec();
    }
    // The answer's code and message are read and not kept.
    tool_->disconnect(this);
    if (!ended) {
        qWarning() << "Login: the member service did not answer.";
        return true;
    }
    const QJsonObject reply = QJsonDocument::fromJson(tooLong ? QByteArray() : body).object();
    qInfo().noquote() << "Login reply: retCode" << reply.value("retCode").toVariant().toString();
    return true;
}
