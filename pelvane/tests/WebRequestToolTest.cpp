/*
 * Runs the web request tool and the account login built on it against local servers, and checks
 * what the caller sees and what reaches the server. For the tool, a recorder notes the signals in
 * order, and each request must close with the finished signal, after any data, time-out or error.
 * For the account, the service's host, port and key are first written to the shared configuration;
 * then a login is started and its end awaited, with the log and the server's recorded requests
 * checked afterwards. Servers whose certificate is to be accepted must be trusted before the
 * request goes out.
 */
#include "Network/WebRequestTool.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Network/UserAccount.h"
#include "OnlineTestSupport.h"
#include "WindowTestSupport.h"
#include "testing/LocalHttpServer.h"
#include "testing/TimeScale.h"

namespace {
using jov::testing::LocalHttpServer;
using pelvane_test::HttpReply;
using pelvane_test::RedirectReply;

// The tool's signals in the order they came, and the body.
struct Recorder {
    // The lambdas capture this without a context object, so nothing disconnects them when the
    // recorder goes. The recorder must stay where it was built, and the tool must emit nothing
    // after the recorder is gone.
    explicit Recorder(WebRequestTool& tool) {
        QObject::connect(&tool, &WebRequestTool::signalGetResponse, [this](const QByteArray& a) {
            body += a;
            // Pieces that follow each other count as one "data" entry, because how many the
            // network delivers can vary; the body still collects them all.
            if (order.isEmpty() || order.last() != "data") order << "data";
        });
        QObject::connect(&tool, &WebRequestTool::signalDownloadProgress,
                         [this](int percent) { progress << percent; });
        QObject::connect(&tool, &WebRequestTool::signalTimeOut, [this] { order << "timeout"; });
        QObject::connect(&tool, &WebRequestTool::signalErrorOccurred,
                         [this](const QString& text) { order << "error:" + text; });
        QObject::connect(&tool, &WebRequestTool::signalResponseFinished,
                         [this] { order << "finished"; });
    }
    /// Waits until finished arrived, then a little longer for anything after it.
    bool WaitFinished(int ms = 10000) {
        QElapsedTimer clock;
        clock.start();
        const int bound = jov::testing::ScaledMs(ms);
        while (!order.contains("finished") && clock.elapsed() < bound) QTest::qWait(10);
        // The extra 50 ms let a late signal land in the order list, so a second finished or an
        // error after the end breaks the comparison.
        QTest::qWait(50);
        return order.contains("finished");
    }
    QStringList Kinds() const {
        QStringList kinds;
        // Keeps the part before the first colon, so "error:some text" becomes "error" and the
        // expected lists need not know the wording.
        for (const QString& entry : order) kinds << entry.section(':', 0, 0);
        return kinds;
    }
    QStringList order;
    QByteArray body;
    QList<int> progress;
};

QNetworkRequest At(const LocalHttpServer& server, const std::string& path) {
    return QNetworkRequest(QUrl(QString::fromStdString("https://" + server.HostAndPort() + path)));
}

TEST(WebRequestTool, ABodyArrivesInPiecesThenTheEnd) {
    const std::string body(3000, 'x');
    const std::string reply = HttpReply(body);
    // Length of the reply's header part. The first piece is the header with 1000 body bytes, and
    // the other 2000 bytes follow after a pause of 30 ms.
    const std::size_t head = reply.size() - body.size();
    auto server = pelvane_test::StartTrustedServer(
        {reply.substr(0, head + 1000), reply.substr(head + 1000)}, 30);
    ASSERT_TRUE(server);
    WebRequestTool tool;
    Recorder record(tool);
    tool.Get(At(*server, "/file"), 5000);
    ASSERT_TRUE(record.WaitFinished());
    EXPECT_EQ(record.order, (QStringList{"data", "finished"}));
    EXPECT_EQ(record.body.toStdString(), body);
    ASSERT_FALSE(record.progress.isEmpty());
    EXPECT_EQ(record.progress.last(), 100);
}

// A time-out and every kind of failure end with signalResponseFinished.
TEST(WebRequestTool, TimeOutsAndErrorsAreFollowedByTheEnd) {
    LocalHttpServer::Options slow;
    slow.pauseMs = 1500;
    auto slowServer = pelvane_test::StartTlsServer(slow);
    auto server = pelvane_test::StartTlsServer();
    LocalHttpServer::Options reset;
    reset.resetAfterRequest = true;
    auto resetServer = pelvane_test::StartTlsServer(reset);
    auto untrusted = pelvane_test::StartTlsServer();
    ASSERT_TRUE(slowServer && server && resetServer && untrusted);
    // The last server is left out on purpose: its certificate must make the request fail.
    pelvane_test::TrustServers({slowServer.get(), server.get(), resetServer.get()});
    const std::string body(100, 's');
    const std::string reply = HttpReply(body);
    // The cut is 50 bytes before the end, so half of the 100-byte body arrives at once and the
    // rest 1500 ms later. This is why the watchdog case reports data before its time-out.
    slowServer->SetReply({reply.substr(0, reply.size() - 50), reply.substr(reply.size() - 50)});
    server->SetReply({HttpReply("missing", "404 Not Found")});

    struct Case {
        const char* name;
        LocalHttpServer* target;
        int timeoutMs;
        QStringList kinds;
    };
    // A limit of 300 ms ends inside the server's pause of 1500 ms, 8000 ms outlasts it, and 0 sets
    // no limit. The 404 reply has a body, so data comes before its error; a reset or a refused
    // certificate gives an error with no data.
    for (const Case& c : {
             Case{"watchdog fires", slowServer.get(), 300, {"data", "timeout", "finished"}},
             Case{"no watchdog", slowServer.get(), 0, {"data", "finished"}},
             Case{"watchdog longer than the reply", slowServer.get(), 8000, {"data", "finished"}},
             Case{"not found", server.get(), 5000, {"data", "error", "finished"}},
             Case{"connection reset", resetServer.get(), 5000, {"error", "finished"}},
             Case{"untrusted certificate", untrusted.get(), 5000, {"error", "finished"}},
         }) {
        WebRequestTool tool;
        Recorder record(tool);
        tool.Get(At(*c.target, "/"), c.timeoutMs);
        ASSERT_TRUE(record.WaitFinished()) << c.name;
        EXPECT_EQ(record.Kinds(), c.kinds)
            << c.name << ": " << record.order.join(", ").toStdString();
    }
}

TEST(WebRequestTool, FollowsAnHttpsRedirectOnceAndRefusesOthers) {
    auto first = pelvane_test::StartTlsServer();
    auto second = pelvane_test::StartTlsServer();
    LocalHttpServer plain;
    ASSERT_TRUE(first && second && plain.Start());
    pelvane_test::TrustServers({first.get(), second.get()});
    second->SetReply({HttpReply("moved here")});
    plain.SetReply({HttpReply("plain text")});

    struct Case {
        const char* name;
        std::string location;
        QStringList kinds;
        int secondRequests;
    };
    // The relative address of the loop leads back to the first server, which answers each request
    // with the same redirect until the tool gives up.
    for (const Case& c : {
             Case{"https target",
                  "https://" + second->HostAndPort() + "/new",
                  {"data", "finished"},
                  1},
             Case{
                 "http target", "http://" + plain.HostAndPort() + "/new", {"error", "finished"}, 0},
             Case{"redirect loop", "/again", {"error", "finished"}, 0},
         }) {
        first->SetReply({RedirectReply(c.location)});
        // The server's list grows over all cases, so only the difference belongs to this one.
        const std::size_t before = second->RequestLines().size();
        WebRequestTool tool;
        Recorder record(tool);
        tool.Get(At(*first, "/old"), 5000);
        ASSERT_TRUE(record.WaitFinished()) << c.name;
        EXPECT_EQ(record.Kinds(), c.kinds)
            << c.name << ": " << record.order.join(", ").toStdString();
        EXPECT_EQ(static_cast<int>(second->RequestLines().size() - before), c.secondRequests)
            << c.name;
        if (c.secondRequests == 1) {
            EXPECT_EQ(record.body, "moved here");
        }
    }
    // The redirect to plain http is refused before a connection is opened, not after the reply.
    EXPECT_EQ(plain.ConnectionCount(), 0);
    // Each of the three cases asks the first server once, and the loop adds one request for every
    // redirect followed. With a limit of 1 that makes 4.
    EXPECT_EQ(first->RequestLines().size(), 3u + WebRequestTool::kMaxRedirects);
}

TEST(WebRequestTool, RefusesAnAddressThatIsNotHttps) {
    LocalHttpServer plain;
    ASSERT_TRUE(plain.Start());
    WebRequestTool tool;
    Recorder record(tool);
    tool.Get(QNetworkRequest(QUrl(QString::fromStdString("http://" + plain.HostAndPort() + "/"))),
             1000);
    EXPECT_TRUE(record.order.isEmpty());  // reported from the event loop
    ASSERT_TRUE(record.WaitFinished());
    EXPECT_EQ(record.Kinds(), (QStringList{"error", "finished"}));
    // The refusal comes before any traffic, so the server never sees a connection.
    EXPECT_EQ(plain.ConnectionCount(), 0);
}

std::string HeaderValue(const std::string& head, const std::string& name) {
    const QStringList lines = QString::fromStdString(head).split("\r\n");
    for (const QString& line : lines) {
        const int colon = line.indexOf(':');
        if (colon > 0 &&
            line.left(colon).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().toStdString();
    }
    return "<none>";
}

/// The member service the account logs in to, and its key.
const QString kMemberKey = QStringLiteral("0123456789abcdef0123456789abcdef");
// Writes to the configuration shared by the whole process, so a test must call this before it logs
// in and cannot rely on values from an earlier test.
void SetMemberService(const QString& host, const QString& port, const QString& key) {
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    config.setSettingsRegistry(UserAccount::HostSettingKey(), host);
    config.setSettingsRegistry(UserAccount::PortSettingKey(), port);
    config.setSettingsRegistry(UserAccount::KeySettingKey(), key);
}

class Login : public testing::Test {
  protected:
    void SetUp() override {
        server = pelvane_test::StartTlsServer();
        ASSERT_TRUE(server);
        pelvane_test::TrustServers({server.get()});
    }
    /// Logs in and waits for the login's end; false when it did not come.
    static bool LoginAndWait(UserAccount& account, const QString& email, const QString& password) {
        // The spy's wait counts only signals that come after it began, so the login must end from
        // the event loop. An end sent from inside Login would be missed and the result would be
        // false.
        QSignalSpy ended(&account, &UserAccount::signalLoginEnded);
        return account.Login(email, password) && ended.wait(jov::testing::ScaledMs(10000));
    }
    pelvane_test::ScratchEnvironment env;
    std::unique_ptr<LocalHttpServer> server;
    const QString key = kMemberKey;
};

TEST_F(Login, SendsTheMemberRequestWithoutThePassword) {
    SetMemberService("127.0.0.1", QString::number(server->Port()), key);
    server->SetReply({HttpReply(R"({"retCode":"0","retMessage":"ok"})")});
    pelvane_test::LogRecorder log;
    UserAccount& account = UserAccount::Instance();
    // Two calls must give the same account, since the program shares one.
    EXPECT_EQ(&account, &UserAccount::Instance());
    EXPECT_TRUE(LoginAndWait(account, QString::fromUtf8("jörg@example.com"), "hunter2-secret"));
    // A retCode of 0 shows the service as online but does not by itself log the user in.
    EXPECT_FALSE(account.IsLoggedIn());
    EXPECT_TRUE(account.IsOnline());
    ASSERT_EQ(server->RequestHeads().size(), 1u);
    const std::string head = server->RequestHeads()[0];
    EXPECT_EQ(server->RequestLines()[0], "GET /Quorvix/Members/REQUESTLOGIN/JSON HTTP/1.1");
    EXPECT_EQ(HeaderValue(head, "Content-Type"), "some/type");
    EXPECT_EQ(HeaderValue(head, "EMAIL"),
              QString::fromUtf8("jörg@example.com").toUtf8().toStdString());
    EXPECT_EQ(HeaderValue(head, "key"), key.toStdString());
    // HeaderValue ignores case, so the exact spelling is looked up in the raw text.
    EXPECT_NE(head.find("EMAIL:"), std::string::npos);  // the names as given
    EXPECT_NE(head.find("key:"), std::string::npos);
    // The password may appear neither in the request nor in the log. The key has to be in the
    // request, so only the log is checked for it.
    EXPECT_EQ(head.find("hunter2"), std::string::npos);
    EXPECT_FALSE(log.All().contains("hunter2"));
    EXPECT_FALSE(log.All().contains(key));
}

TEST_F(Login, MakesNoRequestWithoutItsSettings) {
    const QString port = QString::number(server->Port());
    struct Case {
        QString host, port, key;
        // Used by the cases that give only host, port and key.
        QString email = "user@example.com";
    };
    // Each case spoils one value: an empty host, port or key, a key that is too short, a port
    // above 65535, and an email whose line break would add a header of its own.
    for (const Case& c :
         {Case{"", port, key}, Case{"127.0.0.1", "", key}, Case{"127.0.0.1", port, ""},
          Case{"127.0.0.1", port, "ABC"}, Case{"127.0.0.1", "70000", key},
          Case{"127.0.0.1", port, key, "a@b.c\r\nX-Injected: 1"}}) {
        SetMemberService(c.host, c.port, c.key);
        // The end is still signalled when no request is made, so a caller waiting for it does not
        // hang.
        EXPECT_TRUE(LoginAndWait(UserAccount::Instance(), c.email, "pw"));
    }
    EXPECT_EQ(server->ConnectionCount(), 0);
}

TEST_F(Login, AFailedServiceStillReturns) {
    SetMemberService("127.0.0.1", QString::number(server->Port()), key);
    // The first reply is an HTTP error, the second a success whose body is not the expected JSON.
    // Both must end the login and keep the password out of the log.
    for (const std::string& reply : {HttpReply("", "503 Service Unavailable"), HttpReply("junk")}) {
        server->SetReply({reply});
        pelvane_test::LogRecorder log;
        EXPECT_TRUE(LoginAndWait(UserAccount::Instance(), "user@example.com", "pw-secret"));
        EXPECT_FALSE(log.All().contains("pw-secret"));
    }
}
}  // namespace

namespace {
// Login returns before the member service answers; its end lands once,
// whether the answer came, failed or the wait limit passed.
TEST(UserAccount, LoginEndsOnceAfterItReturned) {
    pelvane_test::ScratchEnvironment env;
    const std::string answer = HttpReply(R"({"retCode":"7"})");
    // In the first two cases the server replies after 400 ms, inside the limit of 1500. In the
    // last two it takes 1500 ms, which is longer than the wait is allowed to last.
    const struct Case {
        const char* what;
        int pauseMs;
        int waitLimitMs;
        std::string reply;
        const char* message;
        bool answerRead;
    } cases[] = {
        {"answer", 400, 1500, answer, "Login reply: retCode 7", true},
        {"error", 400, 1500, HttpReply("", "503 Service Unavailable"), "Login failed:", false},
        {"watchdog", 1500, 300, answer, "Login reply: retCode", false},
        // Without the tool's watchdog the account's own bound ends the wait.
        {"no watchdog", 1500, 0, answer, "did not answer", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty first piece holds back the whole answer for the pause, which leaves time to
        // see that Login returned before it.
        auto server = pelvane_test::StartTrustedServer({"", c.reply}, c.pauseMs);
        ASSERT_TRUE(server);
        SetMemberService("127.0.0.1", QString::number(server->Port()), kMemberKey);
        pelvane_test::LogRecorder log;
        UserAccount account;
        account.SetWaitLimitMs(c.waitLimitMs);
        QSignalSpy ended(&account, &UserAccount::signalLoginEnded);
        EXPECT_TRUE(account.Login("user@example.com", "pw"));
        // No event loop has run since Login returned, so an end counted here would have come from
        // inside the call.
        EXPECT_EQ(ended.count(), 0);
        EXPECT_FALSE(log.All().contains("Login reply"));
        ASSERT_TRUE(ended.wait(jov::testing::ScaledMs(10000)));
        // Past the server's answer and every bound of the wait.
        QTest::qWait(std::max(c.pauseMs, c.waitLimitMs + 1000) + 300);
        // The wait just before lasts max(400, 1500 + 1000) + 300 = 2800 ms in the "answer" case
        // and max(1500, 1000) + 300 = 1800 ms in the "no watchdog" case, so a late second end
        // would be counted.
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(log.All().count(c.message), 1) << log.All().toStdString();
        // Holds in the error case too: besides "Login failed:" the log has exactly one of these
        // two phrases.
        EXPECT_EQ(log.All().count("Login reply") + log.All().count("did not answer"), 1);
        EXPECT_EQ(log.All().contains("retCode 7"), c.answerRead);
        EXPECT_EQ(server->RequestLines().size(), 1u);
    }
}

// An account deleted while its request runs aborts it; nothing of the
// reply is read after.
TEST(UserAccount, DeletedWhileALoginRunsReadsNoReply) {
    pelvane_test::ScratchEnvironment env;
    const std::string reply = HttpReply(R"({"retCode":"0"})");
    auto server = pelvane_test::StartTrustedServer({reply.substr(0, 20), reply.substr(20)}, 500);
    ASSERT_TRUE(server);
    SetMemberService("127.0.0.1", QString::number(server->Port()), kMemberKey);
    pelvane_test::LogRecorder log;
    // An account of the test's own, since the shared instance cannot be deleted.
    auto account = std::make_unique<UserAccount>();
    account->Login("user@example.com", "pw");
    // The request must have reached the server before the account goes, or the test would only
    // show a login that never started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->RequestLines().size() == 1; },
                                jov::testing::ScaledMs(10000)));
    account.reset();
    // Longer than the 500 ms pause, so the rest of the reply would have arrived by now.
    QTest::qWait(800);
    EXPECT_FALSE(log.All().contains("Login reply"));
    EXPECT_FALSE(log.All().contains("Login failed"));
}
}  // namespace
