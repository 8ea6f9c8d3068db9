/*
 * Tests the service queries from address building up to the exchange on the wire.
 * BuildUpdateQueries turns a kind and the inputs into a list of addresses; IsServiceAlive sends
 * them in order and gives true only when each reply passes. The later tests call HttpGetClient
 * directly to reach failures of the transport. A test with a server starts it first, takes its
 * port and CA file, sends, and then compares what the server recorded.
 */
#include "ServiceQuery.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "testing/LocalHttpServer.h"
#include "testing/TimeScale.h"

namespace JovConfig {
namespace {

using jov::testing::LocalHttpServer;

// The defaults, with the fixed version, region and serial number, yield the tail in kQuery, so a
// test changes only what its case is about. The host may carry a port, as in the server's
// HostAndPort.
ServiceInputs Inputs(const std::string& host, int group = 0, int validType = 14) {
    ServiceInputs in;
    in.host = host;
    in.supportedPrinterGroup = group;
    in.windowsVersion = u"6.1.0";
    in.region = u"DE";
    in.serialNumber = u"SN1";
    in.validPrinterType = validType;
    return in;
}

const std::string kQuery = "&os=w,6.1.0&model=zerinA.engine,zerinA.panel&region=DE&sn=SN1";
// Differs from kQuery only in the model pair. In the table below it belongs to valid type 6, and
// there only to the second address.
const std::string kUltra =
    "&os=w,6.1.0&model=zerinUltrafine.engine,zerinUltrafine.panel&region=DE&sn=SN1";
const std::string kUpdates = "https://h/Quorvix/Members/api2/CheckForUpdates?app=";

TEST(ServiceQuery, RequestAddressesByKind) {
    struct Case {
        int kind;
        int group;
        int validType;
        std::vector<std::string> expected;
    };
    // The kind picks the path and the group the app name. For kind 2 the valid type decides
    // whether a second address follows: in group 0, type 3 gives one address and type 0 gives two.
    // Group 2 leaves the app name empty, so app= runs straight into the ampersand of kQuery.
    const Case cases[] = {
        {0,
         0,
         14,
         {"https://h/JovGallery/Gallery/BANNER/JSON?region=eu&targetlang=eu_en&targetpage=software"
          "&bannerType=CycleBanner"}},
        {2, 0, 3, {kUpdates + "com.quorvix.zerinA" + kQuery}},
        {2,
         0,
         0,
         {kUpdates + "com.quorvix.zerinA" + kQuery, kUpdates + "com.quorvix.zerin" + kQuery}},
        {2, 1, 6, {kUpdates + "com.quorvix.RDV" + kQuery, kUpdates + "com.quorvix.zerin" + kUltra}},
        {2, 2, 14, {kUpdates + kQuery}},
        {4, 1, 14, {kUpdates + "com.quorvix.RDV" + kQuery}},
        {5,
         0,
         14,
         {"https://h/Quorvix/Members/api2/CheckForStageUpdates?app=com.quorvix.zerinA" + kQuery}},
        {5, 2, 14, {"https://h/Quorvix/Members/api2/CheckForStageUpdates?app=" + kQuery}},
    };
    for (const auto& c : cases) {
        auto list = ServiceQuery::BuildUpdateQueries(c.kind, Inputs("h", c.group, c.validType));
        ASSERT_TRUE(list) << c.kind;
        EXPECT_EQ(*list, c.expected) << c.kind << " " << c.validType;
    }
    for (int kind : {1, 3, 6, -1})
        EXPECT_FALSE(ServiceQuery::BuildUpdateQueries(kind, Inputs("h")));
}

TEST(ServiceQuery, SettingValuesArePercentEncoded) {
    ServiceInputs in = Inputs("h");
    // The ampersand and equals sign would otherwise start a new query field. The last character is
    // encoded from its two UTF-8 bytes, so U+00E4 becomes %C3%A4.
    in.serialNumber = u"A B&C=\u00e4";
    // A raw CR LF in a value would end the request line early; encoded, it stays inside the region
    // field.
    in.region = u"D\r\nE";
    auto list = ServiceQuery::BuildUpdateQueries(4, in);
    ASSERT_TRUE(list);
    EXPECT_NE(list->front().find("&region=D%0D%0AE&sn=A%20B%26C%3D%C3%A4"), std::string::npos)
        << list->front();
    EXPECT_EQ(ServiceQuery::PercentEncode("az-._~09"), "az-._~09");
}

TEST(ServiceQuery, NothingIsSentWithoutAHostOrForAnUnknownKind) {
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    EXPECT_FALSE(ServiceQuery::IsServiceAlive(4, Inputs(""), {}));
    // This call names a running server, so only the unknown kind can hold the request back; a
    // connection would show in the count below.
    EXPECT_FALSE(ServiceQuery::IsServiceAlive(1, Inputs(server.HostAndPort()), {}));
    server.Stop();
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(ServiceQuery, StatusLineDecides) {
    struct Case {
        std::vector<std::string> pieces;
        bool alive;
    };
    // A reply counts as alive when OK appears in its first 15 bytes, and "HTTP/1.1 200 OK" is
    // exactly 15 long. For the 500 reply those bytes end at "In", so its later OK is not seen. A
    // 301 is a plain failure, and so is a reply with no bytes.
    const Case cases[] = {
        {{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"}, true},
        {{"HTTP/1.1 404 Not Found\r\n\r\n"}, false},
        {{"HTTP/1.1 301 Moved Permanently\r\nLocation: /x\r\n\r\n"}, false},
        {{"OK"}, true},                               // short, but holds OK
        {{"HTTP/1.1 2", "00 OK\r\n\r\n"}, true},      // the status line arrives in pieces
        {{"HTTP/1.1 500 Internal Error OK"}, false},  // OK beyond the first 15 bytes
        {{""}, false},
    };
    const std::string banner =
        "/JovGallery/Gallery/BANNER/JSON?region=eu&targetlang=eu_en&targetpage=software"
        "&bannerType=CycleBanner";
    for (const auto& c : cases) {
        for (bool tls : {true, false}) {
            LocalHttpServer::Options options;
            options.tls = tls;
            options.replyPieces = c.pieces;
            LocalHttpServer server(options);
            ASSERT_TRUE(server.Start());
            HttpGetClient::Options trusted;
            trusted.caFile = server.CaFile();
            // The handshake and the status line beside other builds.
            trusted.timeoutMs = jov::testing::ScaledMs(trusted.timeoutMs);
            // The banner query over TLS; the same exchange over plain HTTP.
            const bool alive =
                tls ? ServiceQuery::IsServiceAlive(0, Inputs(server.HostAndPort()), trusted)
                    : HttpGetClient(trusted).SendHttpGet("http://" + server.HostAndPort() + banner);
            EXPECT_EQ(alive, c.alive) << c.pieces[0] << (tls ? " over TLS" : "");
            server.Stop();
            // Exactly one request per case shows that the 301 is not followed and that a failure
            // is not tried again; the check also guards the index below.
            ASSERT_EQ(server.RequestHeads().size(), 1u);
            EXPECT_EQ(server.RequestHeads()[0], "GET " + banner + " HTTP/1.1\r\nHost: " +
                                                    server.HostAndPort() + "\r\nConnection: close");
        }
    }
}

TEST(ServiceQuery, FirstFailureEndsTheRequests) {
    LocalHttpServer::Options options;
    options.tls = true;
    options.replyPieces = {"HTTP/1.1 404 Not Found\r\n\r\n"};
    LocalHttpServer server(options);
    ASSERT_TRUE(server.Start());
    HttpGetClient::Options trusted;
    trusted.caFile = server.CaFile();
    trusted.timeoutMs = jov::testing::ScaledMs(trusted.timeoutMs);
    // Valid type 0 in group 0 builds two addresses, as the table in RequestAddressesByKind shows,
    // so a single connection means the 404 to the first kept the second from being sent.
    EXPECT_FALSE(ServiceQuery::IsServiceAlive(2, Inputs(server.HostAndPort(), 0, 0), trusted));
    server.Stop();
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(ServiceQuery, UpdateQueriesGoOverTlsWithCertificateChecks) {
    LocalHttpServer::Options options;
    options.tls = true;
    LocalHttpServer server(options);
    ASSERT_TRUE(server.Start());
    HttpGetClient::Options trusted;
    trusted.caFile = server.CaFile();
    trusted.timeoutMs = jov::testing::ScaledMs(trusted.timeoutMs);
    EXPECT_TRUE(ServiceQuery::IsServiceAlive(2, Inputs(server.HostAndPort(), 0, 1), trusted));
    auto lines = server.RequestLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "GET /Quorvix/Members/api2/CheckForUpdates?app=com.quorvix.zerinA" +
                            kQuery + " HTTP/1.1");
    EXPECT_EQ(lines[1], "GET /Quorvix/Members/api2/CheckForUpdates?app=com.quorvix.zerin" + kQuery +
                            " HTTP/1.1");
    // The certificate is also valid for the name localhost.
    EXPECT_TRUE(ServiceQuery::IsServiceAlive(
        4, Inputs("localhost:" + std::to_string(server.Port())), trusted));
    // An empty host name stands for 127.0.0.1, the address the certificate names.
    EXPECT_TRUE(
        ServiceQuery::IsServiceAlive(4, Inputs(":" + std::to_string(server.Port())), trusted));
    // Without the test certificate among the trusted ones nothing is sent.
    EXPECT_FALSE(ServiceQuery::IsServiceAlive(4, Inputs(server.HostAndPort()), {}));
    server.Stop();
    // Two requests from the kind 2 query plus one each for localhost and the empty host name make
    // four; the last call adds none.
    EXPECT_EQ(server.RequestLines().size(), 4u);
}

TEST(ServiceQuery, TlsRefusesACertificateForAnotherHost) {
    LocalHttpServer::Options options;
    options.tls = true;
    // The client accepts the issuer through caFile, so the name in the certificate is all that is
    // left to refuse the connection.
    options.certificateHost = "service.example";
    options.certificateForLoopback = false;
    LocalHttpServer server(options);
    ASSERT_TRUE(server.Start());
    HttpGetClient::Options trusted;
    trusted.caFile = server.CaFile();
    trusted.timeoutMs = jov::testing::ScaledMs(trusted.timeoutMs);
    EXPECT_FALSE(ServiceQuery::IsServiceAlive(5, Inputs(server.HostAndPort()), trusted));
    // An empty host name means 127.0.0.1, and that address is checked too.
    EXPECT_FALSE(
        ServiceQuery::IsServiceAlive(5, Inputs(":" + std::to_string(server.Port())), trusted));
    server.Stop();
    EXPECT_TRUE(server.RequestLines().empty());
}

TEST(HttpGetClient, RejectsMalformedAddressesAndDeadPeers) {
    HttpGetClient client({});
    EXPECT_FALSE(client.SendHttpGet("no-slashes/path"));
    EXPECT_FALSE(client.SendHttpGet("http://host-without-path"));
    EXPECT_FALSE(client.SendHttpGet("http://127.0.0.1:notaport/x"));
    EXPECT_FALSE(client.SendHttpGet("http://" + std::string(1100, 'a') + "/x"));
    EXPECT_FALSE(client.SendHttpGet("http://127.0.0.1/" + std::string(1100, 'p')));
    // A port nobody listens on: the connection is refused.
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    std::string address = "http://" + server.HostAndPort() + "/x";
    server.Stop();
    ::testing::internal::CaptureStdout();
    // The client reports the failed connect on standard output with its errno value, so the
    // capture encloses this one call and the expected text takes its number from ECONNREFUSED.
    EXPECT_FALSE(client.SendHttpGet(address));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "error connecting to server: " + std::to_string(ECONNREFUSED) + "\n");
}

TEST(HttpGetClient, PeersThatLeaveEarlyGiveFalseOrTrueButNeverEndTheProgram) {
    // A reset makes the client's later writes fail with EPIPE; a long reply
    // makes the server write on after the client has read its 15 bytes.
    struct Case {
        bool tls;
        bool reset;
        bool alive;
    };
    const Case cases[] = {
        {false, true, false},
        {true, true, false},
        {true, false, true},
    };
    for (const auto& c : cases) {
        LocalHttpServer::Options options;
        options.tls = c.tls;
        options.resetAfterRequest = c.reset;
        // The first piece alone satisfies the 15-byte check; the 128 KiB after it are still being
        // sent when the client has its answer.
        options.replyPieces = {"HTTP/1.1 200 OK\r\n\r\n", std::string(64 * 1024, 'x'),
                               std::string(64 * 1024, 'y')};
        options.pauseMs = 30;
        LocalHttpServer server(options);
        ASSERT_TRUE(server.Start());
        HttpGetClient::Options trusted;
        trusted.caFile = server.CaFile();
        trusted.timeoutMs = jov::testing::ScaledMs(trusted.timeoutMs);
        // Each round uses a new client, and the count of three below shows that the request
        // reached the server even where the reply was a reset.
        for (int round = 0; round < 3; ++round) {
            HttpGetClient client(trusted);
            EXPECT_EQ(
                client.SendHttpGet((c.tls ? "https://" : "http://") + server.HostAndPort() + "/x"),
                c.alive)
                << c.tls << c.reset;
        }
        server.Stop();
        EXPECT_EQ(server.RequestLines().size(), 3u);
    }
}

TEST(HttpGetClient, ReplyThatNeverComesTimesOut) {
    LocalHttpServer::Options options;
    // The first piece is 9 bytes without OK, so the client has to read on. The rest comes after
    // 300 ms, past the client's limit of 100 ms, and the late 200 OK must not count.
    options.replyPieces = {"HTTP/1.1 ", "200 OK\r\n\r\n"};
    options.pauseMs = 300;
    LocalHttpServer server(options);
    ASSERT_TRUE(server.Start());
    HttpGetClient client({"", 100});
    EXPECT_FALSE(client.SendHttpGet("http://" + server.HostAndPort() + "/slow"));
}

}  // namespace
}  // namespace JovConfig
