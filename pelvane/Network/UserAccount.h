#pragma once
// The user's account with the maker's member service. The account keeps no
// signed-in state: Login sends the member service's login request and reads
// its answer, and nothing else follows from it.
//
// Settings (empty by default: no request is made): "MemberServiceHost" and
// "MemberServicePort" name the regional member service, reached over HTTPS;
// "MemberServiceKey" is the program's access key for it (32 lower-case hex
// digits). Neither the password nor the key ever reaches a log line.
#include <QObject>
#include <QString>

#include <memory>

class WebRequestTool;

class UserAccount : public QObject {
    Q_OBJECT

  public:
    /// The process-wide account, created on first use.
    static UserAccount& Instance();

    bool IsLoggedIn() const { return false; }
    bool IsOnline() const { return true; }

    /// Sends the login request for email and waits, letting the event loop
    /// run in slices of at most 100 ms, until the reply ended or the wait
    /// limit passed. The password takes no part in the request. Returns true
    /// in every case.
    bool Login(const QString& email, const QString& password);

    /// The bound on Login's wait for the member service (30 s by default).
    void SetWaitLimitMs(int ms) { waitLimitMs_ = ms; }

    static QString HostSettingKey() { return QStringLiteral("MemberServiceHost"); }
    static QString PortSettingKey() { return QStringLiteral("MemberServicePort"); }
    static QString KeySettingKey() { return QStringLiteral("MemberServiceKey"); }

    UserAccount();
    ~UserAccount() override;

  private:
    std::unique_ptr<WebRequestTool> tool_;
    int waitLimitMs_ = 30000;
};
