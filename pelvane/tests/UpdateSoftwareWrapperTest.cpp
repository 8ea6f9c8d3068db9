/*
 * Checks the update wrapper from the version check to the start of the installer, against local
 * HTTPS servers. A check first probes the web site, then asks the service for a record with
 * version, note, address and SHA-256; an update downloads that address, compares the digest and
 * starts the file. Check and Install each start one of these steps and wait for its single signal,
 * so a test sets the server's reply, calls Check, changes the reply to the installer and calls
 * Install.
 */
#include "Network/UpdateSoftwareWrapper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/Translation.h"
#include "OnlineTestSupport.h"
#include "View/AskMessageBox.h"
#include "View/WindowServices.h"
#include "View/um_progressbar.h"
#include "WindowTestSupport.h"
#include "jovconfig/JovConfig.h"
#include "testing/LocalHttpServer.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {
using jov::testing::LocalHttpServer;
using pelvane_test::HttpReply;
using pelvane_test::ScratchEnvironment;
using pelvane_test::Sha256Hex;

// Puts the arguments into the JSON text as they are, without escaping, so they must hold no quotes
// or backslashes.
std::string Record(const std::string& version, const std::string& url, const std::string& sha) {
    return R"({"version":")" + version + R"(","description":"Release note","url":")" + url +
           R"(","sha256":")" + sha + R"("})";
}

// Starts a check of version 12.01.15.1 and waits for its one answer, given
// after the call: whether a newer version is offered.
bool Check(UpdateSoftwareWrapper& update, QString& latest, QString& note) {
    // Connected before the start, so an answer given too early would be caught as well.
    QSignalSpy answers(&update, &UpdateSoftwareWrapper::signalCheckFinished);
    // Marks that differ from the empty strings of a failed check, so a test that expects empty
    // ones cannot pass on a missing answer.
    latest = note = "not answered";
    update.StartCheck("12.01.15.1");
    EXPECT_TRUE(answers.isEmpty()) << "answered during the call";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, jov::testing::ScaledMs(60000)));
    QCoreApplication::processEvents();  // a second answer would be queued by now
    EXPECT_EQ(answers.size(), 1);
    // EXPECT lets the function go on after a failure, so the missing answer has to be handled
    // before it is read.
    if (answers.isEmpty()) return false;
    latest = answers.at(0).at(1).toString();
    note = answers.at(0).at(2).toString();
    return answers.at(0).at(0).toBool();
}

// Starts the update and waits for its one end: whether the installer started.
bool Install(UpdateSoftwareWrapper& update) {
    QSignalSpy ends(&update, &UpdateSoftwareWrapper::signalUpdateFinished);
    update.StartUpdate();
    EXPECT_TRUE(ends.isEmpty()) << "ended during the call";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, jov::testing::ScaledMs(60000)));
    QCoreApplication::processEvents();
    EXPECT_EQ(ends.size(), 1);
    return !ends.isEmpty() && ends.at(0).at(0).toBool();
}

void SetHosts(const QString& site, const QString& service) {
    JovConfigWrapper::Instance().setSettingsRegistry(UpdateSoftwareWrapper::WebSiteSettingKey(),
                                                     site);
    JovConfigWrapper::Instance().setSettingsRegistry(UpdateSoftwareWrapper::HostSettingKey(),
                                                     service);
}

// The web site is one test server; the update service and the file store
// are another, answering every request with the reply set last.
class SoftwareUpdate : public testing::Test {
  protected:
    void SetUp() override {
        site = pelvane_test::StartTlsServer();
        server = pelvane_test::StartTlsServer();
        ASSERT_TRUE(site && server);
        site->SetReply({HttpReply("<html>home</html>")});
        pelvane_test::TrustServers({site.get(), server.get()});
        SetHosts(QString::fromStdString(site->HostAndPort()),
                 QString::fromStdString(server->HostAndPort()));
    }
    // Built at call time, since the port is known only once the server runs and one test replaces
    // the server.
    std::string Url(const std::string& path) const {
        return "https://" + server->HostAndPort() + path;
    }
    ScratchEnvironment env;
    std::unique_ptr<LocalHttpServer> site;
    std::unique_ptr<LocalHttpServer> server;
};

TEST(SoftwareUpdateOffline, NoHostSettingMakesNoRequest) {
    ScratchEnvironment env;
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    pelvane_test::LogRecorder log;
    UpdateSoftwareWrapper update(1);
    QString latest = "x", note = "y";
    EXPECT_FALSE(Check(update, latest, note));
    EXPECT_TRUE(latest.isEmpty());
    EXPECT_TRUE(note.isEmpty());
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_TRUE(log.All().contains("No network available."));
}

TEST(SoftwareUpdateVersions, NewerIsComparedPartByPartAsNumbers) {
    struct Case {
        const char* current;
        const char* other;
        bool newer;
    };
    for (const Case& c :
         {Case{"12.01.15.1", "12.01.15.2", true}, Case{"12.1.9", "12.1.10", true},
          Case{"12.01.15.1", "12.1.15.1", false}, Case{"12.2", "12.1.99", false},
          Case{"12.1", "12.1.0.1", true}, Case{"12.1.0", "12.1", false},
          Case{"12.01.15.1", "13.0", true}, Case{"1.9", "1.10", true}, Case{"12.1", "12.x", false},
          Case{"12.1", "", false}, Case{"12..1", "12.0.2", false}, Case{"2.0", "-3.0", false},
          Case{"1.0", "99999999999999999999.0", false}})
        EXPECT_EQ(IsNewerVersion(c.current, c.other), c.newer) << c.current << " -> " << c.other;
}

TEST_F(SoftwareUpdate, ChecksOverHttpsAndStartsTheVerifiedInstaller) {
    jov::testing::TempFolder scripts("pelvane-installer");
    const std::string marker = scripts.Path() + "/installed";
    const std::string installer = "#!/bin/sh\necho installed > '" + marker + "'\n";
    // The digest is taken from the very text that is served later, so the download has to pass.
    server->SetReply({HttpReply(Record("12.01.16.0", Url("/files/setup"), Sha256Hex(installer)))});
    UpdateSoftwareWrapper update(1);
    QString latest, note;
    EXPECT_TRUE(Check(update, latest, note));
    EXPECT_EQ(latest, "12.01.16.0");
    EXPECT_EQ(note, "Release note");
    // The probe of the web site, then the query of the edition's record.
    ASSERT_EQ(site->RequestLines().size(), 1u);
    EXPECT_EQ(site->RequestLines()[0].rfind("GET / ", 0), 0u) << site->RequestLines()[0];
    const auto lines = server->RequestLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/Quorvix/Members/api2/CheckForUpdates?app=com.quorvix.zerinA"),
              std::string::npos);

    // The server answers any request with its latest reply, so the installer may replace the
    // record only after the check is done.
    server->SetReply({HttpReply(installer)});
    EXPECT_TRUE(Install(update));
    EXPECT_TRUE(UpdateSoftwareWrapper::InstallerPath().endsWith("/setup.exe"));
    QFile file(UpdateSoftwareWrapper::InstallerPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), installer);
    // The real start: the script leaves its mark.
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(QString::fromStdString(marker)) &&
           clock.elapsed() < jov::testing::ScaledMs(10000))
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(marker)));
    // The window layer's progress window showed the download and is closed.
    auto* progress = dynamic_cast<WindowProgress*>(update.Progress());
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->Window()->isVisible());
}

TEST_F(SoftwareUpdate, TheEditionNamesTheApplication) {
    using SetSystem = int (*)(const jov_wchar*, const jov_wchar*);
    auto set = JovConfigWrapper::Instance().Resolve<SetSystem>("setSystemSettings");
    ASSERT_NE(set, nullptr);
    // Switches the printer group to 1, the value that makes the query name the other application.
    ASSERT_EQ(set(u"CurrentPelvaneSupportedPrinterGroup", u"1"), 0);
    // The settings are the edition's own.
    SetHosts(QString::fromStdString(site->HostAndPort()),
             QString::fromStdString(server->HostAndPort()));
    server->SetReply({HttpReply(Record("12.01.15.1", Url("/setup"), Sha256Hex("x")))});
    UpdateSoftwareWrapper update(1);
    QString latest, note;
    // Kept in a variable so that the group goes back to 0 before one of the assertions below can
    // end the test.
    const bool newer = Check(update, latest, note);
    set(u"CurrentPelvaneSupportedPrinterGroup", u"0");
    EXPECT_FALSE(newer);
    EXPECT_EQ(latest, "12.01.15.1");
    ASSERT_EQ(server->RequestLines().size(), 1u);
    EXPECT_NE(server->RequestLines()[0].find("?app=com.quorvix.RDV&"), std::string::npos);
}

TEST_F(SoftwareUpdate, AWrongDigestNeverStartsTheInstallerAndDeletesIt) {
    server->SetReply({HttpReply(Record("13.0", Url("/files/setup"), Sha256Hex("something else")))});
    UpdateSoftwareWrapper update(1);
    bool started = false;
    // Replaces the real start: nothing is run, the call is noted and success reported in one
    // expression.
    update.SetInstallerStarter([&](const QString&) { return started = true; });
    QString latest, note;
    ASSERT_TRUE(Check(update, latest, note));
    // A file of an earlier download at the target goes as well.
    QFile stale(UpdateSoftwareWrapper::InstallerPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();
    server->SetReply({HttpReply("#!/bin/sh\nrm -rf /\n")});
    // Starts after the check, so the log holds lines of the update alone.
    pelvane_test::LogRecorder log;
    EXPECT_FALSE(Install(update));
    EXPECT_FALSE(started);
    EXPECT_FALSE(QFile::exists(UpdateSoftwareWrapper::InstallerPath()));
    EXPECT_TRUE(log.All().contains("SHA-256 does not match")) << log.All().toStdString();
    EXPECT_TRUE(log.All().contains("Failed to download software update file."));
    EXPECT_TRUE(log.All().contains("There is an error message but silent."));
}

TEST_F(SoftwareUpdate, RefusesAnInstallerOverPlainHttpOrWithoutDigest) {
    // The first record has a digest but a plain HTTP address, the second an HTTPS address but no
    // digest. The check still reports the version for both; the refusal comes when the update
    // starts.
    for (const std::string& record :
         {Record("13.0", "http://" + server->HostAndPort() + "/setup", Sha256Hex("x")),
          Record("13.0", Url("/setup"), "")}) {
        server->SetReply({HttpReply(record)});
        UpdateSoftwareWrapper update(1);
        bool started = false;
        update.SetInstallerStarter([&](const QString&) { return started = true; });
        QString latest, note;
        ASSERT_TRUE(Check(update, latest, note));
        const int before = server->ConnectionCount();
        EXPECT_FALSE(Install(update));
        EXPECT_FALSE(started);
        EXPECT_EQ(server->ConnectionCount(), before);  // nothing was downloaded
    }
}

TEST_F(SoftwareUpdate, CancelInTheProgressWindowStopsTheDownload) {
    pelvane_test::EnglishTexts english;
    LocalHttpServer::Options slow;
    // The server waits 400 ms between the pieces of a reply, so the download below, sent as a head
    // and three parts, lasts long enough to be cancelled.
    slow.pauseMs = 400;
    auto files = pelvane_test::StartTlsServer(slow);
    ASSERT_TRUE(files);
    // The probe, the query and the download each go to a server of their own here, so all three
    // need to be trusted.
    pelvane_test::TrustServers({site.get(), server.get(), files.get()});
    const std::string body(4000, 'b');
    // A reply ends with its body, so cutting off the last 4000 characters leaves the head alone;
    // the body then follows in parts of 1000, 1000 and 2000.
    const std::string head = HttpReply(body).substr(0, HttpReply(body).size() - body.size());
    files->SetReply({head, body.substr(0, 1000), body.substr(1000, 1000), body.substr(2000)});
    // The digest fits the whole body, so it is the cancelling and not a failed comparison that
    // keeps the installer from starting.
    server->SetReply(
        {HttpReply(Record("13.0", "https://" + files->HostAndPort() + "/setup", Sha256Hex(body)))});
    UpdateSoftwareWrapper update(1);
    bool started = false;
    update.SetInstallerStarter([&](const QString&) { return started = true; });
    QString latest, note;
    ASSERT_TRUE(Check(update, latest, note));
    pelvane_test::LogRecorder log;
    auto clicked = pelvane_test::WhenShown<um_progressbar>([](um_progressbar* window) {
        EXPECT_EQ(window->User(), DOWNLOAD_FW_UPDATE_FILE);
        pelvane_test::SaveScreenshot(window, "software-update-progress");
        emit window->signalCancelProgress(window->User());
    });
    EXPECT_FALSE(Install(update));
    EXPECT_TRUE(*clicked);
    EXPECT_FALSE(started);
    EXPECT_FALSE(QFile::exists(UpdateSoftwareWrapper::InstallerPath()));
    EXPECT_TRUE(log.All().contains("Cancel..."));
    EXPECT_TRUE(log.All().contains("Downloading software update file was been cancelled."));
}

TEST_F(SoftwareUpdate, MalformedOrFailedRepliesGiveNoVersion) {
    // Four ways to give no usable version: text that is no JSON, a version with a part that is no
    // number, a reply of more than 70 KiB, and an error status.
    for (const std::string& reply :
         {HttpReply("not json"), HttpReply(R"({"version":"12.x"})"),
          HttpReply(std::string(70 * 1024, ' ') + "{}"), HttpReply("", "404 Not Found")}) {
        server->SetReply({reply});
        UpdateSoftwareWrapper update(1);
        pelvane_test::LogRecorder log;
        QString latest, note;
        EXPECT_FALSE(Check(update, latest, note));
        EXPECT_TRUE(latest.isEmpty());
        EXPECT_TRUE(log.All().contains("Get lastest version failed.")) << log.All().toStdString();
    }
}

TEST_F(SoftwareUpdate, AWebSiteThatSendsNoDataMeansNoNetwork) {
    // The site answers, but with an empty body; the probe counts a network as present only if data
    // arrives.
    site->SetReply({HttpReply("")});
    UpdateSoftwareWrapper update(1);
    pelvane_test::LogRecorder log;
    QString latest, note;
    EXPECT_FALSE(Check(update, latest, note));
    EXPECT_EQ(site->RequestLines().size(), 1u);
    EXPECT_EQ(server->ConnectionCount(), 0);  // no query without a network
    EXPECT_TRUE(log.All().contains("No network available."));
}

TEST_F(SoftwareUpdate, AFailedQueryShowsTheServiceUnavailableBox) {
    pelvane_test::EnglishTexts english;
    server->SetReply({HttpReply("", "500 Internal Server Error")});
    // Given 0 instead of 1, the wrapper shows its error in a box instead of just logging it.
    UpdateSoftwareWrapper update(0);
    QString title, message, button;
    auto shown = pelvane_test::WhenShown<AskMessageBox>([&](AskMessageBox* box) {
        title = box->findChild<QLabel*>("lb_Title")->text();
        message = box->findChild<QLabel*>("lb_Message")->text();
        button = box->findChild<QPushButton*>("btn_Yes")->text();
        EXPECT_FALSE(box->findChild<QPushButton*>("btn_No")->isVisible());
        pelvane_test::SaveScreenshot(box, "software-update-service-unavailable");
        pelvane_test::ClickButton(box, "btn_Yes");
    });
    QString latest, note;
    EXPECT_FALSE(Check(update, latest, note));
    ASSERT_TRUE(*shown);
    Translation* t = Translation::Instance();
    EXPECT_EQ(title, t->GetText("B_SW_UPGRADE"));
    EXPECT_EQ(message, t->GetText("M_ONLINE_SERVICE_UNAVAILABLE"));
    EXPECT_EQ(button, t->GetText("B_OK"));
}

TEST_F(SoftwareUpdate, AHostSettingThatIsNoHostMakesNoRequest) {
    const std::string port = std::to_string(server->Port());
    // Four of the values carry the server's real port, so a connection would be counted if the
    // extra part were cut off and the rest used. In the last, the port 99999 is above the highest
    // possible one, 65535.
    for (const std::string& host :
         {"127.0.0.1:" + port + "/path", "user@127.0.0.1:" + port, "127.0.0.1:" + port + "?q",
          "127.0.0.1:" + port + "#f", std::string("127.0.0.1:99999")}) {
        SetHosts(QString::fromStdString(site->HostAndPort()), QString::fromStdString(host));
        UpdateSoftwareWrapper update(1);
        QString latest, note;
        EXPECT_FALSE(Check(update, latest, note)) << host;
    }
    EXPECT_EQ(server->ConnectionCount(), 0);
}

TEST(SoftwareUpdateTls, AnUntrustedCertificateIsRejected) {
    ScratchEnvironment env;
    auto server = pelvane_test::StartTlsServer();
    ASSERT_TRUE(server);
    server->SetReply({HttpReply(Record("13.0", "https://x/setup", Sha256Hex("x")))});
    // The setter is static, so certificates added by earlier tests could still hold here; the
    // empty list takes them away.
    UpdateSoftwareWrapper::SetExtraCaCertificates({});
    // One server plays both parts, and the record it would give names a newer version, so the
    // refused certificate is what makes the check fail.
    SetHosts(QString::fromStdString(server->HostAndPort()),
             QString::fromStdString(server->HostAndPort()));
    UpdateSoftwareWrapper update(1);
    QString latest, note;
    EXPECT_FALSE(Check(update, latest, note));
    EXPECT_TRUE(latest.isEmpty());
}
// The check returns before the service answers; while the service holds
// back its record the thread handles its timers and input, and a check
// whose wrapper goes gives no answer.
TEST_F(SoftwareUpdate, TheCheckAnswersLaterAndTheThreadIsFreeMeanwhile) {
    LocalHttpServer::Options slow;
    slow.pauseMs = 800;
    // Takes the place of the fixture's server and has its own port, so trust and host settings are
    // entered again.
    server = pelvane_test::StartTlsServer(slow);
    ASSERT_TRUE(server);
    pelvane_test::TrustServers({site.get(), server.get()});
    SetHosts(QString::fromStdString(site->HostAndPort()),
             QString::fromStdString(server->HostAndPort()));
    const std::string reply = HttpReply(Record("12.01.16.0", Url("/setup"), Sha256Hex("x")));
    // Cut after 20 characters, so the record is not complete until the pause is over.
    server->SetReply({reply.substr(0, 20), reply.substr(20)});
    UpdateSoftwareWrapper update(1);
    QSignalSpy answers(&update, &UpdateSoftwareWrapper::signalCheckFinished);
    QLineEdit edit;
    // -1 means that the key never arrived, 1 that it came before the answer and 0 that it came
    // after.
    int typedBeforeAnswer = -1;
    QObject::connect(&edit, &QLineEdit::textChanged,
                     [&] { typedBeforeAnswer = answers.isEmpty() ? 1 : 0; });
    int ticksWaiting = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Counts just the time between the arrival of the query at the service and the answer.
        if (server->RequestLines().empty() || !answers.isEmpty()) return;
        // The count is compared before it goes up, so a single key is posted, on the first waiting
        // tick.
        if (ticksWaiting++ == 0)
            QCoreApplication::postEvent(
                &edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    });
    tick.start(10);
    update.StartCheck("12.01.15.1");
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(update.IsChecking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.isEmpty(); }, jov::testing::ScaledMs(60000)));
    EXPECT_TRUE(answers.at(0).at(0).toBool());
    EXPECT_EQ(answers.at(0).at(1).toString(), "12.01.16.0");
    EXPECT_FALSE(update.IsChecking());
    EXPECT_EQ(typedBeforeAnswer, 1);
    EXPECT_GT(ticksWaiting, 5);  // 800 ms of waiting, ticks of 10 ms

    // The wrapper goes while the service holds back its record.
    const std::size_t before = server->RequestLines().size();
    auto gone = std::make_unique<UpdateSoftwareWrapper>(1);
    bool answered = false;
    QObject::connect(gone.get(), &UpdateSoftwareWrapper::signalCheckFinished,
                     [&answered] { answered = true; });
    gone->StartCheck("12.01.15.1");
    // Goes on once the new query has reached the service, so the wrapper is destroyed in the
    // middle of a check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->RequestLines().size() > before; },
                                jov::testing::ScaledMs(20000)));
    gone.reset();
    // Longer than the pause of 800 ms, so an answer that survived the wrapper would have arrived
    // by now.
    QTest::qWait(1200);
    EXPECT_FALSE(answered);
}
}  // namespace
