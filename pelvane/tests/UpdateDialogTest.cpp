/*
 * Checks the dialog that offers a software update, alone and as part of the start-up check. The
 * first tests fill the dialog directly and look at its widgets, its answer and its reaction to a
 * language change. The StartupUpdate tests run the whole check against two local HTTPS servers:
 * Offer sets the record, Answer prepares the click, and RunCheck starts the check and waits for
 * its result. The click has to be prepared before RunCheck, because the dialog opens while that
 * call waits.
 */
#include "View/UpdateDialog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Network/UpdateSoftwareWrapper.h"
#include "OnlineTestSupport.h"
#include "View/StartupUpdateCheck.h"
#include "WindowTestSupport.h"
#include "testing/LocalHttpServer.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {
using jov::testing::LocalHttpServer;
using pelvane_test::HttpReply;
using pelvane_test::ScratchEnvironment;
using pelvane_test::WhenShown;

// The name must belong to a label in the dialog, because the search result is dereferenced
// directly.
QString LabelText(QWidget* dialog, const char* name) {
    return dialog->findChild<QLabel*>(name)->text();
}

void Fill(UpdateDialog& dialog, const QString& note) {
    dialog.SetUpdateInfo(":/tools/references/ic-pelvane-zerin-icon.png", "Pelvane Zerin",
                         "12.01.16.0", note);
}

TEST(UpdateDialog, ShowsTheOfferAndAnswersWithTheButtonPressed) {
    ScratchEnvironment env;
    pelvane_test::EnglishTexts english;
    const struct {
        // An empty name stands for closing the dialog with Escape.
        const char* button;
        bool answer;
    } cases[] = {{"pb_CheckUpdate_Update", true}, {"pb_CheckUpdate_Cancel", false}, {"", false}};
    for (const auto& c : cases) {
        UpdateDialog dialog(nullptr);
        Fill(dialog, "Faster slicing.");
        // Prepared before AskUpdate, which returns only once the dialog is answered. The flag
        // behind ran proves that the dialog was shown, which a false answer alone would not.
        auto ran = WhenShown<UpdateDialog>([&c](UpdateDialog* shown) {
            if (*c.button)
                pelvane_test::ClickButton(shown, c.button);
            else
                QTest::keyClick(shown, Qt::Key_Escape);  // closing counts as no
        });
        EXPECT_EQ(dialog.AskUpdate(), c.answer) << c.button;
        EXPECT_TRUE(*ran);
    }
    UpdateDialog dialog(nullptr);
    Fill(dialog, "Faster slicing.");
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(LabelText(&dialog, "lb_CheckUpdate_PrinterType"), "Pelvane Zerin");
    EXPECT_EQ(LabelText(&dialog, "lb_CheckUpdate_SWVersionNumber"), "12.01.16.0");
    EXPECT_EQ(LabelText(&dialog, "lb_CheckUpdate_Title"),
              Translation::Instance()->GetText("B_SW_UPGRADE"));
    // A picture that is not null shows that the resource path was found and could be decoded.
    EXPECT_FALSE(dialog.findChild<QLabel*>("lb_CheckUpdate_PrinterIcon")
                     ->pixmap(Qt::ReturnByValue)
                     .isNull());
    dialog.show();
    pelvane_test::SaveScreenshot(&dialog, "UpdateDialog-en");
}

TEST(UpdateDialog, ALongHtmlNoteWrapsAndScrolls) {
    ScratchEnvironment env;
    pelvane_test::EnglishTexts english;
    UpdateDialog dialog(nullptr);
    QString note = "<p><b>What is new</b></p><ul>";
    // Thirty entries make the note taller than its scroll area, which the range of the scroll bar
    // confirms below.
    for (int i = 0; i < 30; ++i)
        note += "<li>A long line about change number " + QString::number(i) +
                " that needs more than one line to be read in full.</li>";
    Fill(dialog, note + "</ul>");
    dialog.show();
    // The scroll range and the label's width are settled by layout events, so the event loop has
    // to run first.
    QTest::qWait(20);
    auto* detail = dialog.findChild<QLabel*>("lb_CheckUpdate_ReleaseNoteDetail");
    EXPECT_TRUE(detail->wordWrap());
    EXPECT_FALSE(detail->text().isEmpty());
    EXPECT_TRUE(Qt::mightBeRichText(detail->text()));
    auto* area = dialog.findChild<QScrollArea*>("sa_CheckUpdate_ReleaseNote");
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(area->verticalScrollBar()->styleSheet().contains("#6498c0"));
    // The label is no wider than the visible area, so long lines wrap instead of running out to
    // the right.
    EXPECT_LE(detail->width(), area->viewport()->width());
    pelvane_test::SaveScreenshot(&dialog, "UpdateDialog-long-note");
}

TEST(UpdateDialog, ALanguageChangeKeepsTheLineThatTheOfferSet) {
    ScratchEnvironment env;
    Translation* t = Translation::Instance();
    t->SetLanguageFolder(GetApplicationDirPath());
    t->SetLanguage(0);
    UpdateDialog dialog(nullptr);
    Fill(dialog, "Note");
    // Kept to compare after the switch: the title, the note's heading and the buttons follow the
    // language at once, while this line stays as the offer set it.
    const QString englishLine = LabelText(&dialog, "lb_CheckUpdate_SWVersion");
    t->SetLanguage(1);
    EXPECT_EQ(LabelText(&dialog, "lb_CheckUpdate_Title"), t->GetText("B_SW_UPGRADE"));
    EXPECT_EQ(LabelText(&dialog, "lb_CheckUpdate_ReleaseNoteTitle"), t->GetText("L_RELEASE_NOTE"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("pb_CheckUpdate_Update")->text(),
              t->GetText("B_SETUP_PRINTER_UPDATE_NAME"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("pb_CheckUpdate_Cancel")->text(),
              t->GetText("B_CANCEL"));
    EXPECT_EQ(LabelText(&dialog, "lb_CheckUpdate_SWVersion"), englishLine);
    Fill(dialog, "Note");
    dialog.show();
    pelvane_test::SaveScreenshot(&dialog, "UpdateDialog-de");
    t->SetLanguage(0);
    // Loading a file that does not exist leaves the map without texts. It must follow SetLanguage,
    // which reads a file itself.
    t->LoadLanguageFile(PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
}

// The start-up check against a local update service: the web site and the
// service with its file store.
class StartupUpdate : public testing::Test {
  protected:
    void SetUp() override {
        site = pelvane_test::StartTlsServer();
        server = pelvane_test::StartTlsServer();
        // A failed assertion here also keeps the test body from running, so the tests can rely on
        // both servers.
        ASSERT_TRUE(site && server);
        site->SetReply({HttpReply("<html>home</html>")});
        pelvane_test::TrustServers({site.get(), server.get()});
        JovConfigWrapper& config = JovConfigWrapper::Instance();
        config.setSettingsRegistry(UpdateSoftwareWrapper::WebSiteSettingKey(),
                                   QString::fromStdString(site->HostAndPort()));
        config.setSettingsRegistry(UpdateSoftwareWrapper::HostSettingKey(),
                                   QString::fromStdString(server->HostAndPort()));
    }
    /// The record of version 13.0 whose installer has that digest; the next
    /// reply of the service is the installer itself.
    void Offer(const std::string& installer, const std::string& digest) {
        // The address in the record points back at this same server, whose port is known only
        // after its start.
        server->SetReply(
            {HttpReply(R"({"version":"13.0","description":"Note","url":"https://)" +
                       server->HostAndPort() + R"(/setup","sha256":")" + digest + R"("})")});
        installer_ = installer;
    }
    /// Answers the dialog; on yes the service is switched to the installer.
    std::shared_ptr<bool> Answer(bool yes) {
        return WhenShown<UpdateDialog>([this, yes](UpdateDialog* dialog) {
            if (yes) {
                // Switched before the click: the server gives its latest reply to every request,
                // and the download that follows must get the installer, not the record.
                server->SetReply({HttpReply(installer_)});
                pelvane_test::ClickButton(dialog, "pb_CheckUpdate_Update");
            } else {
                pelvane_test::ClickButton(dialog, "pb_CheckUpdate_Cancel");
            }
        });
    }
    /// Starts the check and waits for its one answer, given after the call:
    /// whether the installer started.
    bool RunCheck() {
        QObject context;
        int answers = 0;
        bool started = false;
        StartStartupUpdateCheck(nullptr, &context, [&](bool installerStarted) {
            ++answers;
            started = installerStarted;
        });
        EXPECT_EQ(answers, 0) << "answered during the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, jov::testing::ScaledMs(60000)));
        QCoreApplication::processEvents();  // a second answer would be queued by now
        EXPECT_EQ(answers, 1);
        return started;
    }
    // Declared first, so it is set up before the servers and destroyed after them.
    ScratchEnvironment env;
    std::unique_ptr<LocalHttpServer> site;
    std::unique_ptr<LocalHttpServer> server;
    std::string installer_;
};

TEST_F(StartupUpdate, YesWithAVerifiedInstallerStartsItAndEndsTheStart) {
    jov::testing::TempFolder scripts("pelvane-startup-installer");
    const std::string marker = scripts.Path() + "/installed";
    // The installer is a real shell script that writes the marker file, so the marker proves that
    // it ran.
    const std::string installer = "#!/bin/sh\necho installed > '" + marker + "'\n";
    Offer(installer, pelvane_test::Sha256Hex(installer));
    auto asked = Answer(true);
    EXPECT_TRUE(RunCheck());
    EXPECT_TRUE(*asked);
    QElapsedTimer clock;
    clock.start();
    // The script runs as a process of its own and may finish after the answer, hence the polling
    // for up to ten seconds, scaled.
    while (!QFile::exists(QString::fromStdString(marker)) &&
           clock.elapsed() < jov::testing::ScaledMs(10000))
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(marker)));
}

TEST_F(StartupUpdate, AFailedCheckOrNoStartsNothingAndTheStartGoesOn) {
    const std::string installer = "#!/bin/sh\nexit 0\n";
    // A download whose digest fails the check is never started, silently.
    Offer(installer, pelvane_test::Sha256Hex("another file"));
    auto asked = Answer(true);
    pelvane_test::LogRecorder log;
    EXPECT_FALSE(RunCheck());
    EXPECT_TRUE(*asked);
    EXPECT_FALSE(QFile::exists(UpdateSoftwareWrapper::InstallerPath()));
    EXPECT_TRUE(log.All().contains("There is an error message but silent."));

    Offer(installer, pelvane_test::Sha256Hex(installer));
    asked = Answer(false);
    // Taken after the first round, whose connections already count.
    const int before = server->ConnectionCount();
    EXPECT_FALSE(RunCheck());
    EXPECT_TRUE(*asked);
    EXPECT_EQ(server->ConnectionCount(), before + 1);  // the query only, no download
}

TEST_F(StartupUpdate, NoNewerVersionShowsNoDialog) {
    server->SetReply({HttpReply(R"({"version":"12.01.15.1","description":"","url":"https://)" +
                                server->HostAndPort() + R"(/setup","sha256":"00"})")});
    // Would close a dialog that appears against expectation, so the test fails instead of hanging.
    auto asked = WhenShown<UpdateDialog>([](UpdateDialog* d) { d->reject(); }, 300);
    EXPECT_FALSE(RunCheck());
    QTest::qWait(350);
    EXPECT_FALSE(*asked);
}
}  // namespace
