/*
 * Requests small replies from a local server through ServiceAccess::FetchSmallAsync and checks
 * when, on which thread and with what the callback answers. Fetch starts a request and returns a
 * shared record that the callback fills in, while the test runs the event loop until the record's
 * count rises. One test goes through a table of replies, time limits and size caps; the other
 * varies the thread and the lifetime of the context.
 */
#include "Network/ServiceAccess.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "OnlineTestSupport.h"
#include "testing/LocalHttpServer.h"
#include "testing/TimeScale.h"

namespace {
using jov::testing::LocalHttpServer;
using pelvane_test::HttpReply;

// Written on the context's thread; count last.
struct Answer {
    // Atomic because the test's thread polls it while another thread may write. Since it is raised
    // after the plain fields, they can be read without a lock once it is above zero.
    std::atomic<int> count{0};
    bool ok = false;
    QByteArray body;
    QThread* thread = nullptr;
};

// Fetches url for context and records the answers.
std::shared_ptr<Answer> Fetch(const QUrl& url, int timeoutMs, qint64 maxBytes, QObject* context) {
    // Held by the callback as well, so the record stays valid even if the answer comes after the
    // caller has let go of it.
    auto answer = std::make_shared<Answer>();
    ServiceAccess::FetchSmallAsync(url, timeoutMs, maxBytes, context,
                                   [answer](bool ok, const QByteArray& body) {
                                       answer->ok = ok;
                                       answer->body = body;
                                       answer->thread = QThread::currentThread();
                                       ++answer->count;
                                   });
    return answer;
}

QUrl UrlOf(const LocalHttpServer& server, const char* scheme = "https") {
    return QUrl(
        QString("%1://%2/record").arg(scheme, QString::fromStdString(server.HostAndPort())));
}

// Each reply gives one answer, after the call: the body only when it came
// whole, in time, without error and within the size cap.
TEST(ServiceAccess, FetchSmallAsyncAnswersOnceAfterTheCall) {
    const std::string body = "{\"version\":\"1.0.4\"}";
    const std::string whole = HttpReply(body);
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        int pauseMs = 20;
        int timeoutMs = 15000;
        qint64 maxBytes = 1024;
        const char* scheme = "https";
        bool ok = false;
        QByteArray body = {};
    };
    // The body is 19 bytes long, so a cap of 19 lets it through and 18 refuses it. The late reply
    // pauses 1500 ms against a timeout of 300. The cut at 80 needs a reply of at least that
    // length, as substr throws past the end.
    const std::vector<Case> cases = {
        {.name = "whole", .pieces = {whole}, .ok = true, .body = QByteArray::fromStdString(body)},
        {.name = "in pieces",
         .pieces = {whole.substr(0, 10), whole.substr(10, 70), whole.substr(80)},
         .ok = true,
         .body = QByteArray::fromStdString(body)},
        {.name = "at the cap",
         .pieces = {whole},
         .maxBytes = static_cast<qint64>(body.size()),
         .ok = true,
         .body = QByteArray::fromStdString(body)},
        {.name = "over the cap",
         .pieces = {whole},
         .maxBytes = static_cast<qint64>(body.size()) - 1},
        {.name = "not found", .pieces = {HttpReply("missing", "404 Not Found")}},
        {.name = "too late",
         .pieces = {whole.substr(0, 20), whole.substr(20)},
         .pauseMs = 1500,
         .timeoutMs = 300},
        {.name = "plain http", .pieces = {whole}, .scheme = "http"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = pelvane_test::StartTrustedServer(c.pieces, c.pauseMs);
        ASSERT_TRUE(server);
        QObject context;
        auto answer = Fetch(UrlOf(*server, c.scheme), c.timeoutMs, c.maxBytes, &context);
        EXPECT_EQ(answer->count, 0) << "answered during the call";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return answer->count > 0; }, jov::testing::ScaledMs(20000)));
        QTest::qWait(50);  // a second answer would have come by now
        EXPECT_EQ(answer->count, 1);
        EXPECT_EQ(answer->ok, c.ok);
        EXPECT_EQ(answer->body, c.body);
        EXPECT_EQ(answer->thread, QThread::currentThread());
        // Plain http has to fail before any connection is opened, not merely be answered with a
        // failure.
        if (std::string(c.scheme) == "http") {
            EXPECT_EQ(server->ConnectionCount(), 0);
        }
    }
}

// The answer comes on the context's thread; none comes once the context is
// gone, and the request ends with it.
TEST(ServiceAccess, FetchSmallAsyncAnswersOnTheContextsThreadWhileItLives) {
    const std::string whole = HttpReply("body");
    auto server = pelvane_test::StartTrustedServer({whole.substr(0, 20), whole.substr(20)}, 600);
    ASSERT_TRUE(server);

    QThread worker;
    worker.start();
    // Made without a parent, since Qt does not move an object that has one to another thread.
    auto* remote = new QObject();
    remote->moveToThread(&worker);
    auto answer = Fetch(UrlOf(*server), 15000, 1024, remote);
    EXPECT_EQ(answer->count, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer->count > 0; }, jov::testing::ScaledMs(20000)));
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(answer->body, "body");
    EXPECT_EQ(answer->thread, &worker);
    // A QObject should be deleted in the thread it lives in, so the call goes through the worker.
    // The wait below matters because a QThread must not be destroyed while it runs.
    QMetaObject::invokeMethod(remote, &QObject::deleteLater);
    worker.quit();
    worker.wait();

    auto context = std::make_unique<QObject>();
    // The first fetch has already connected, so a new connection shows only as a rise over this
    // count. Waiting for it makes the context die during the request, not before it.
    const int before = server->ConnectionCount();
    auto late = Fetch(UrlOf(*server), 15000, 1024, context.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->ConnectionCount() > before; },
                                jov::testing::ScaledMs(20000)));
    context.reset();
    // Longer than the server's 600 ms pause, so an answer to the full reply would have come by
    // now.
    QTest::qWait(900);
    EXPECT_EQ(late->count, 0);
}
}  // namespace
