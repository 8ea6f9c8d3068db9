#pragma once
// The user's account with the maker's member service. The account keeps no
// signed-in state: Login sends the member service's login request and reads
// its answer, and nothing else follows from it.
//
// Settings (empty by default: no request is made): "MemberServiceHost" and
// "MemberServicePort" name the regional member service, reached over HTTPS;
// "MemberServiceKey" is the program's access key for it (32 lower-case hex
// digits). Neither the password nor the key ever reaches a log line.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class WebRequestTool;

class UserAccount : public QObject {
    Q_OBJECT

  public:
    /// The process-wide account, created on first use.
    static UserAccount& Instance();

    bool IsLoggedIn() const { return false; }
    bool IsOnline() const { return true; }

    /// Starts the login request for email and returns at once; the reply is
    /// read in the event loop until it ended or the wait limit passed, then
    /// signalLoginEnded() follows. The password takes no part in the request.
    /// A Login made while one runs drops the earlier one, which then ends
    /// without a signal. Returns true in every case.
    bool Login(const QString& email, const QString& password);

    /// The bound on Login's wait for the member service (30 s by default).
    void SetWaitLimitMs(int ms) { waitLimitMs_ = ms; }

    static QString HostSettingKey() { return QStringLiteral("MemberServiceHost"); }
    static QString PortSettingKey() { return QStringLiteral("MemberServicePort"); }
    static QString KeySettingKey() { return QStringLiteral("MemberServiceKey"); }

    UserAccount();
    ~UserAccount() override;

  signals:
    /// Once for each Login not dropped, from the event loop, also when it
    /// made no request.
    void signalLoginEnded();

  private:
    void OnReplyEnded();
    void OnNoAnswer();
    /// Ends the running request, if any, without reading more of it.
    void DropRequest();
    void EndLater();

    QPointer<WebRequestTool> tool_;
    QTimer* waitTimer_;
    QByteArray body_;
    bool tooLong_ = false;
    quint64 generation_ = 0;
    int waitLimitMs_ = 30000;
};
