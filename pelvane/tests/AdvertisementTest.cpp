/*
 * Runs the advertisement banner against a local HTTPS server that plays both the gallery service
 * and the image host. A banner starts its requests when constructed: it registers for a key,
 * fetches the list with that key, then downloads the images into a cache folder for the language.
 * A test therefore prepares settings, replies and cached files first, constructs the banner, and
 * waits for signalLoaded before it looks at the result. Failures at each stage must leave the
 * earlier cache in use, and a banner with nothing to show stays hidden.
 */
#include "View/AdBanner/Advertisement.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "OnlineTestSupport.h"
#include "OpenedUrls.h"
#include "WindowTestSupport.h"
#include "jovconfig/JovConfig.h"
#include "testing/LocalHttpServer.h"
#include "testing/TimeScale.h"

namespace {
using jov::testing::LocalHttpServer;
using pelvane_test::HttpReply;
using pelvane_test::ScratchEnvironment;

const char kGroupId[] = "0123456789abcdef0123456789abcdef20240101000000";

// Encodes a plain image in memory at the banner's size of 728 by 90. The same bytes serve as a
// download and as a cached file, so both can be decoded.
std::string Jpeg(QColor colour) {
    QImage image(728, 90, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

// Each language has a folder of its own below data/ad; the tests also look at data/ad itself to
// see that no download was left there.
QString LanguageFolder(const QString& code = "en") {
    return PathCombine(GetTempFolderPath(), "data/ad/" + code);
}

/// Puts a decodable banner into the cache of a language, as an earlier run would.
void CacheBanner(const QString& name, const QString& code = "en") {
    // The folder does not exist in a fresh scratch environment, and opening a file does not create
    // it.
    QDir().mkpath(LanguageFolder(code));
    QFile file(PathCombine(LanguageFolder(code), name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Jpeg(Qt::darkGreen)));
}

// Drops the folders and keeps the order, so a comparison also checks the order of the slide show.
QStringList Names(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) names << QFileInfo(path).fileName();
    return names;
}

/// The target region follows the language file the configuration library
/// is told of: its name without ".xml".
void SetLanguageFile(const char16_t* file) {
    using SetSystem = int (*)(const jov_wchar*, const jov_wchar*);
    auto set = JovConfigWrapper::Instance().Resolve<SetSystem>("setSystemSettings");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set(u"ActiveLanguageShort", file), 0);
}

/// Waits for the end of the banner's requests, which it made at construction.
bool Loaded(Advertisement& banner) {
    // The spy is attached after construction, so this works only because the signal comes from the
    // event loop. Call it before anything else processes events, or the signal may already have
    // passed.
    QSignalSpy loaded(&banner, &Advertisement::signalLoaded);
    return loaded.wait(jov::testing::ScaledMs(15000));
}

// The gallery service on one local HTTPS server, which also serves the images.
class AdBanner : public testing::Test {
  protected:
    void SetUp() override {
        // Both values are static and so shared by all banners. They are shortened here to keep the
        // tests quick, and TearDown sets longer ones again.
        Advertisement::SetRequestTimeoutMs(3000);
        Advertisement::SetSlideIntervalMs(40);
        server = pelvane_test::StartTlsServer();
        ASSERT_TRUE(server);
        pelvane_test::TrustServers({server.get()});
        JovConfigWrapper& config = JovConfigWrapper::Instance();
        // The host setting carries the port too, so it has to be written again whenever the server
        // is replaced.
        config.setSettingsRegistry(Advertisement::HostSettingKey(),
                                   QString::fromStdString(server->HostAndPort()));
        config.setSettingsRegistry(Advertisement::GroupIdSettingKey(), kGroupId);
        // The answer for a path without a route of its own, so a request that a test did not
        // prepare fails at once.
        server->SetReply({HttpReply("", "404 Not Found")});
        // Registration succeeds by default; tests of the later stages need to set only the list
        // and the images.
        Register({HttpReply(R"({"retCode":0,"retMessage":"access-key-1"})")});
        parent.resize(1200, 700);
    }
    void TearDown() override {
        Advertisement::SetRequestTimeoutMs(10000);
        Advertisement::SetSlideIntervalMs(3000);
    }
    // The pieces are sent one after the other, which lets a test split a reply at a chosen byte.
    void Register(std::vector<std::string> pieces) {
        server->SetRouteReply("/JovSupport/Support/ClientRegister/JSON", std::move(pieces));
    }
    void Banners(std::vector<std::string> pieces) {
        server->SetRouteReply("/JovGallery/Gallery/BANNER/JSON", std::move(pieces));
    }
    // Uses the port of the current server, so call it after PausingServer and not before.
    std::string Image(const std::string& path) const {
        return "https://" + server->HostAndPort() + path;
    }
    // The service wraps each banner in an array of one object. The texts are inserted without
    // escaping, so they must not contain quotes or backslashes.
    static std::string Entry(const std::string& image, const std::string& link) {
        return R"([{"imageFile":")" + image + R"(","imageLink":")" + link + R"("}])";
    }
    /// A new server in place of the first, pausing pauseMs before each
    /// reply piece but the first, with the same replies as at the start.
    void PausingServer(int pauseMs) {
        // Routes set on the first server are lost with it. Only the default reply and the
        // registration are set again here; the list and the images are up to the test.
        LocalHttpServer::Options options;
        options.pauseMs = pauseMs;
        server = pelvane_test::StartTlsServer(options);
        ASSERT_TRUE(server);
        pelvane_test::TrustServers({server.get()});
        JovConfigWrapper::Instance().setSettingsRegistry(
            Advertisement::HostSettingKey(), QString::fromStdString(server->HostAndPort()));
        server->SetReply({HttpReply("", "404 Not Found")});
        Register({HttpReply(R"({"retCode":0,"retMessage":"access-key-1"})")});
    }
    // The blank in front ties the path to the start of the address in the request line, while its
    // end stays open, so a list request counts with its query attached.
    int RequestsFor(const std::string& path) const {
        int count = 0;
        for (const std::string& line : server->RequestLines())
            count += line.find(" " + path) != std::string::npos;
        return count;
    }
    ScratchEnvironment env;
    std::unique_ptr<LocalHttpServer> server;
    QWidget parent;
};

TEST_F(AdBanner, RegistersReadsTheListAndShowsTheDownloadedBanners) {
    // The name holds an ampersand and a blank to check the escaping: the region must arrive in the
    // query as u%26s%20x.
    SetLanguageFile(u"u&s x.xml");
    // Five entries: a, null, b, a again and c. The null and the repeated a drop out, which leaves
    // three links, and of these only the two JPEG addresses are downloaded.
    const std::string body = R"({"bannerImageList":[)" +
                             Entry(Image("/img/a.jpg"), "https://example.com/a") + ",null," +
                             Entry(Image("/img/b.JPG?v=2"), "https://example.com/b") + "," +
                             Entry(Image("/img/a.jpg"), "https://example.com/again") + "," +
                             Entry(Image("/img/c.png"), "https://example.com/c") + "]}";
    // The banner reply arrives in three pieces.
    const std::string reply = HttpReply(body);
    // Offset at which the body starts. The cuts lie 10 and 50 bytes into the body, so no piece is
    // valid JSON alone and the list has to be put together first.
    const std::size_t headEnd = reply.size() - body.size();
    Banners({reply.substr(0, headEnd + 10), reply.substr(headEnd + 10, 40),
             reply.substr(headEnd + 50)});
    server->SetRouteReply("/img/a.jpg", {HttpReply(Jpeg(Qt::red))});
    server->SetRouteReply("/img/b.JPG", {HttpReply(Jpeg(Qt::blue))});
    // Stands for the result of an earlier run, which a successful download replaces.
    CacheBanner("old.jpg");

    Advertisement banner(&parent);
    ASSERT_TRUE(Loaded(banner));
    ASSERT_EQ(banner.Links().size(), 3);  // the repeated address is listed once
    EXPECT_EQ(banner.Links()[0].second, "https://example.com/a");
    EXPECT_EQ(banner.Links()[1].first, QString::fromStdString(Image("/img/b.JPG?v=2")));
    EXPECT_EQ(RequestsFor("/img/a.jpg"), 1);
    EXPECT_EQ(RequestsFor("/img/c.png"), 0);  // never shown, so never fetched
    // Names of the program's own; the older banner of the language is gone.
    EXPECT_EQ(Names(banner.Images()), (QStringList{"banner_000.jpg", "banner_001.jpg"}));
    EXPECT_TRUE(QDir(PathCombine(GetTempFolderPath(), "data/ad"))
                    .entryList({"*.jpg", "*.JPG"}, QDir::Files)
                    .isEmpty());

    // The requests: register with the group, then the list with its key.
    const auto heads = server->RequestHeads();
    // Ends the test if a request is missing, since the lines below read the first two entries.
    ASSERT_GE(heads.size(), 2u);
    EXPECT_EQ(heads[0].rfind("GET /JovSupport/Support/ClientRegister/JSON ", 0), 0u);
    EXPECT_NE(heads[0].find(std::string("groupid: ") + kGroupId), std::string::npos);
    EXPECT_NE(heads[0].find("sourcename: Jovgallery"), std::string::npos);
    EXPECT_NE(heads[0].find("some/type"), std::string::npos);
    EXPECT_NE(heads[1].find("GET /JovGallery/Gallery/BANNER/JSON?region=u%26s%20x&targetlang=eu_en"
                            "&targetpage=software&bannerType=CycleBanner "),
              std::string::npos)
        << heads[1];
    EXPECT_NE(heads[1].find("key: access-key-1"), std::string::npos);
    // The language file was set in the configuration library and not in the banner, so the test
    // sets it back itself.
    SetLanguageFile(u"en.xml");

    // The slide show steps through the banners; a click opens the shown one's link.
    EXPECT_EQ(banner.Position(), 0);
    // Stepped by hand: no events are processed up to the last click, so the timer cannot step in
    // between. The first step shows banner 0, the second banner 1, and the position is then back
    // at 0.
    banner.AdSlideShow();
    pelvane_test::OpenedUrls opened;
    banner.findChild<QPushButton*>("btn_AdBanner")->click();
    banner.AdSlideShow();
    banner.findChild<QPushButton*>("btn_AdBanner")->click();
    EXPECT_EQ(banner.Position(), 0);
    ASSERT_EQ(opened.Urls().size(), 2);
    EXPECT_EQ(opened.Urls()[0], QUrl("https://example.com/a"));
    EXPECT_EQ(opened.Urls()[1], QUrl("https://example.com/b"));
    parent.show();
    QTest::qWait(100);
    pelvane_test::SaveScreenshot(&parent, "Advertisement");
}

TEST_F(AdBanner, WithoutServiceOrReplyTheCacheShowsOrTheBannerCloses) {
    JovConfigWrapper::Instance().setSettingsRegistry(Advertisement::HostSettingKey(), "");
    {
        // Without a host and with an empty cache there is nothing to ask and nothing to show. The
        // block ends this banner before the cache is filled for the next one.
        Advertisement banner(&parent);
        EXPECT_TRUE(banner.isHidden());
        EXPECT_TRUE(banner.Images().isEmpty());
    }
    EXPECT_EQ(server->ConnectionCount(), 0);
    CacheBanner("x1.jpg");
    CacheBanner("X0.JPG");
    // Must be left out, as only JPEG files count as banners; the ending may be in capitals, as in
    // X0.JPG.
    CacheBanner("notes.txt");
    CacheBanner("other.jpg", "de");  // another language keeps its own
    Advertisement banner(&parent);
    EXPECT_EQ(Names(banner.Images()), (QStringList{"X0.JPG", "x1.jpg"}));  // by name, any case
    EXPECT_FALSE(banner.isHidden());
    // Several of the 40 ms steps fit into this wait, which also lets the timer run for the first
    // time.
    QTest::qWait(200);  // the timer steps the slide show
    auto* button = banner.findChild<QPushButton*>("btn_AdBanner");
    EXPECT_FALSE(button->icon().isNull());
    pelvane_test::OpenedUrls opened;
    button->click();  // cached banners of an earlier run carry no link
    EXPECT_TRUE(opened.Urls().isEmpty());
}

TEST_F(AdBanner, RepliesThatAreNotAsDescribedLeaveTheCacheAsItWas) {
    CacheBanner("old.jpg");
    const std::string good =
        R"({"bannerImageList":[)" + Entry(Image("/img/a.jpg"), "https://example.com/a") + "]}";
    // Each row spoils one stage and keeps the other replies good. If the banner let the bad reply
    // pass, the download would go on and replace old.jpg, which the check of the names would show.
    const struct Case {
        const char* what;
        // In the row with the line break, JSON decoding turns the escapes into a real line break.
        // The key is sent as a request header, where a break would begin a further header, so such
        // a key must not be used.
        std::vector<std::string> registerReply;
        std::vector<std::string> bannerReply;
        std::vector<std::string> imageReply;
    } cases[] = {
        {"register code",
         {HttpReply(R"({"retCode":5,"retMessage":"k"})")},
         {HttpReply(good)},
         {HttpReply(Jpeg(Qt::red))}},
        {"register error",
         {HttpReply("", "500 Internal Server Error")},
         {HttpReply(good)},
         {HttpReply(Jpeg(Qt::red))}},
        {"empty key",
         {HttpReply(R"({"retCode":0,"retMessage":""})")},
         {HttpReply(good)},
         {HttpReply(Jpeg(Qt::red))}},
        {"key with a line break",
         {HttpReply(R"({"retMessage":"k\r\nX-Extra: 1"})")},
         {HttpReply(good)},
         {HttpReply(Jpeg(Qt::red))}},
        {"banner not json",
         {HttpReply(R"({"retMessage":"k"})")},
         {HttpReply("<html>")},
         {HttpReply(Jpeg(Qt::red))}},
        {"image not an image",
         {HttpReply(R"({"retMessage":"k"})")},
         {HttpReply(good)},
         {HttpReply("<html>no</html>")}},
        {"image failed",
         {HttpReply(R"({"retMessage":"k"})")},
         {HttpReply(good)},
         {HttpReply("", "404 Not Found")}},
        {"image cut off",
         {HttpReply(R"({"retMessage":"k"})")},
         {HttpReply(good)},
         {HttpReply(Jpeg(Qt::red)).substr(0, 600)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Register(c.registerReply);
        Banners(c.bannerReply);
        server->SetRouteReply("/img/a.jpg", c.imageReply);
        Advertisement banner(&parent);
        ASSERT_TRUE(Loaded(banner));
        // Neither replaced nor joined by a new file: a failure at any of the stages keeps the
        // whole earlier set.
        EXPECT_EQ(Names(banner.Images()), QStringList{"old.jpg"});
        EXPECT_FALSE(banner.isHidden());
    }
}

TEST_F(AdBanner, ARegisterReplyInPiecesYieldsNoKey) {
    const std::string body = R"({"retCode":0,"retMessage":"access-key-1"})";
    const std::string reply = HttpReply(body);
    const std::size_t headEnd = reply.size() - body.size();
    // A server that pauses between the pieces, so that they arrive apart.
    LocalHttpServer::Options slow;
    // Long enough for the first piece to be read before the second one is sent.
    slow.pauseMs = 300;
    server = pelvane_test::StartTlsServer(slow);
    ASSERT_TRUE(server);
    pelvane_test::TrustServers({server.get()});
    JovConfigWrapper::Instance().setSettingsRegistry(Advertisement::HostSettingKey(),
                                                     QString::fromStdString(server->HostAndPort()));
    // The first piece ends 12 bytes into the body, after {"retCode":0, and so holds no key. Unlike
    // the list, which is put together from its pieces, a registration reply that arrives split
    // counts as failed.
    Register({reply.substr(0, headEnd + 12), reply.substr(headEnd + 12)});
    Banners({HttpReply(R"({"bannerImageList":[]})")});
    Advertisement banner(&parent);
    ASSERT_TRUE(Loaded(banner));
    EXPECT_EQ(RequestsFor("/JovGallery/Gallery/BANNER/JSON"), 0);
    // No key means no list, and the cache is empty in this test, so nothing can be shown.
    EXPECT_TRUE(banner.isHidden());
}

// The construction returns before the service answers; the end of the
// requests lands once, whether the answer came, failed or timed out.
TEST_F(AdBanner, ReturnsBeforeTheAnswerAndEndsOnce) {
    // Cached once for all rows, so their order matters: the row that succeeds replaces this file
    // and has to come last.
    CacheBanner("old.jpg");
    const struct Case {
        const char* what;
        // Together with timeoutMs this decides the outcome: an answer after 400 ms is within a
        // bound of 1500, one after 1500 ms is too late for a bound of 300.
        int pauseMs;
        int timeoutMs;
        std::string registerReply;
        std::string message;  // the one warning of the case, if any
        int listRequests;
        QStringList images;
    } cases[] = {
        {"error",
         400,
         1500,
         HttpReply("", "500 Internal Server Error"),
         "error : ",
         0,
         {"old.jpg"}},
        {"time-out", 1500, 300, HttpReply(R"({"retMessage":"k"})"), "timeout", 0, {"old.jpg"}},
        {"answer", 400, 1500, HttpReply(R"({"retMessage":"k"})"), "", 1, {"banner_000.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes first in the round, since the routes and the image address below belong to the new
        // server.
        PausingServer(c.pauseMs);
        // The register answer comes after the pause; the rest at once.
        Register({"", c.registerReply});
        Banners({HttpReply(R"({"bannerImageList":[)" +
                           Entry(Image("/img/a.jpg"), "https://example.com/a") + "]}")});
        server->SetRouteReply("/img/a.jpg", {HttpReply(Jpeg(Qt::red))});
        // Set before the banner is constructed, because its first request starts there.
        Advertisement::SetRequestTimeoutMs(c.timeoutMs);
        pelvane_test::LogRecorder log;
        Advertisement banner(&parent);
        QSignalSpy loaded(&banner, &Advertisement::signalLoaded);
        // Still zero although the spy was attached after construction: the check that the banner
        // is hidden and empty shows that the constructor did not wait for the service.
        EXPECT_EQ(loaded.count(), 0);
        EXPECT_TRUE(banner.isHidden());  // nothing to show until the requests ended
        EXPECT_TRUE(banner.Images().isEmpty());
        ASSERT_TRUE(loaded.wait(jov::testing::ScaledMs(15000)));
        // Past every bound of the request: nothing lands a second time.
        QTest::qWait(c.timeoutMs + 1200);
        EXPECT_EQ(loaded.count(), 1);
        // Both messages are counted in every row, so a time-out that is also logged as an error
        // would fail.
        EXPECT_EQ(log.All().count("timeout"), c.message == "timeout" ? 1 : 0);
        EXPECT_EQ(log.All().count("error : "), c.message == "error : " ? 1 : 0);
        // Only a registration that was answered in time leads to a list request. The reply without
        // a retCode counts as success here.
        EXPECT_EQ(RequestsFor("/JovGallery/Gallery/BANNER/JSON"), c.listRequests);
        EXPECT_EQ(Names(banner.Images()), c.images);
        EXPECT_FALSE(banner.isHidden());
    }
}

// A banner deleted while a request runs aborts it: the cache stays as it
// was and no download is left for the next run.
TEST_F(AdBanner, DeletedWhileARequestRunsLeavesTheCache) {
    // One round breaks off during the registration, the other during a download, when part of an
    // image has already arrived.
    for (const std::string path : {"/JovSupport/Support/ClientRegister/JSON", "/img/a.jpg"}) {
        SCOPED_TRACE(path);
        CacheBanner("old.jpg");
        PausingServer(800);
        Banners({HttpReply(R"({"bannerImageList":[)" +
                           Entry(Image("/img/a.jpg"), "https://example.com/a") + "]}")});
        server->SetRouteReply("/img/a.jpg", {HttpReply(Jpeg(Qt::red))});
        // The path under test gets its reply in two pieces, with the last 50 bytes held back for
        // 800 ms. The replies of the other stages come in one piece and so without a pause.
        const std::string reply = path == "/img/a.jpg"
                                      ? HttpReply(Jpeg(Qt::red))
                                      : HttpReply(R"({"retCode":0,"retMessage":"k"})");
        // The first piece of the reply, then a pause, then the rest.
        server->SetRouteReply(
            path, {reply.substr(0, reply.size() - 50), reply.substr(reply.size() - 50)});
        auto* banner = new Advertisement(&parent);
        // Waits until the server has seen the request, so that the deletion falls into a running
        // request and not before it.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return RequestsFor(path) == 1; }, jov::testing::ScaledMs(10000)));
        QTest::qWait(100);  // the first piece arrives
        delete banner;
        // Events go on being processed here, so a reply still handled after the deletion would
        // show up in the folders.
        QTest::qWait(1200);  // past the rest of the reply
        EXPECT_EQ(Names(QDir(LanguageFolder()).entryList(QDir::Files)), QStringList{"old.jpg"});
        EXPECT_TRUE(
            QDir(PathCombine(GetTempFolderPath(), "data/ad")).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(AdBanner, FollowsTheBottomEdgeAndClosesForGood) {
    CacheBanner("a.jpg");
    JovConfigWrapper::Instance().setSettingsRegistry(Advertisement::HostSettingKey(), "");
    Advertisement banner(&parent);
    // The parent is 1200 by 700 and the banner 728 by 90: centred across, hence 600 - 364, and
    // flush with the bottom edge.
    EXPECT_EQ(banner.pos(), QPoint(600 - 364, 700 - 90));
    // The new size comes first, then the old one. The parent itself is not resized, so a result of
    // 400 - 90 shows that the banner takes the height from the event.
    QResizeEvent resize(QSize(800, 400), QSize(900, 500));
    // False passes the event on, so the parent still handles its own resize.
    EXPECT_FALSE(banner.eventFilter(&parent, &resize));
    EXPECT_EQ(banner.y(), 400 - 90);
    // Shows the banner along with its parent, as it has something to show and was not hidden
    // before.
    parent.show();
    EXPECT_TRUE(banner.isVisible());
    banner.findChild<QPushButton*>("btn_CloseAd")->click();
    EXPECT_FALSE(banner.isVisible());
}

TEST(AdBannerList, KeepsTheFirstOfEachImageAddressAndSkipsNulls) {
    QList<QPair<QString, QString>> links;
    // Unfinished JSON fails, and so does the next text, which is valid but holds an array where an
    // object is expected.
    EXPECT_FALSE(Advertisement::ParseBannerList("{\"bannerImageList\":[", links));
    EXPECT_FALSE(Advertisement::ParseBannerList("[]", links));
    // Six elements give three links. The null is skipped and the second a is a repeat. The 7 gives
    // a pair of empty texts, and the "x" would give the same empty address again, so it is dropped
    // as a repeat too. The entry for b has no link and keeps an empty one.
    EXPECT_TRUE(Advertisement::ParseBannerList(
        R"({"bannerImageList":[null,[{"imageFile":"a","imageLink":"1"}],)"
        R"([{"imageFile":"a","imageLink":"2"}],7,[{"imageFile":"b"}],"x"]})",
        links));
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0], qMakePair(QString("a"), QString("1")));
    EXPECT_EQ(links[1], qMakePair(QString(), QString()));  // not an array: empty texts, once
    EXPECT_EQ(links[2], qMakePair(QString("b"), QString()));
}
}  // namespace
