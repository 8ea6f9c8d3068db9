/*
 * Checks the window layer's side of services that lower code uses through interfaces: asking the
 * user, setting fonts and showing progress. Each service goes through an installed or created
 * object, so a test installs its own, calls through the interface and looks at the real widgets.
 * The installed objects are shared by the whole process, so what a test puts in place for itself
 * must not outlive the local object behind it.
 */
#include "View/WindowServices.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "View/um_progressbar.h"

#include "AnsweringAsker.h"
#include "OnlineTestSupport.h"
#include "WindowTestSupport.h"

namespace {
using pelvane_test::AnsweringAsker;
using pelvane_test::InstalledAsker;

// The window layer's asker shows the question in the program's message box,
// with its texts, buttons and icon, and answers with the button pressed.
TEST(WindowServices, TheMessageBoxAskerShowsTheQuestionAndAnswersTheButtonPressed) {
    pelvane_test::ScratchEnvironment env;
    struct Case {
        const char* name;
        int buttons;
        int icon;
        const char* press;  // null: the box is closed with Escape
        int answer;
    };
    for (const Case& c : {
             Case{"yes-no", UserAsker::YES | UserAsker::NO, UserAsker::WARNING, "btn_No",
                  UserAsker::NO},
             Case{"ok", UserAsker::YES, UserAsker::INFORMATION, "btn_Yes", UserAsker::YES},
             Case{"three", UserAsker::YES | UserAsker::NO | UserAsker::CANCEL, UserAsker::NO_ICON,
                  "btn_Cancel", UserAsker::CANCEL},
             Case{"escape", UserAsker::YES | UserAsker::NO, UserAsker::NO_ICON, nullptr, 0},
         }) {
        SCOPED_TRACE(c.name);
        UserAsker::Question question;
        question.title = "Title";
        question.subtitle = "Header";
        question.message = "The message";
        question.buttons = c.buttons;
        question.icon = c.icon;
        question.yesText = "Sure";
        question.noText = "Never";
        QStringList shown;
        bool yes = false, no = false, cancel = false, icon = false;
        // Set up before Ask, because Ask returns only when the box has closed; the lambda runs
        // while the box is open and also closes it. The visibility flags must be read there, as
        // they would all be false afterwards.
        auto ran = pelvane_test::WhenShown<AskMessageBox>([&](AskMessageBox* box) {
            for (const char* label : {"lb_Title", "lb_Header", "lb_Message"})
                shown << box->findChild<QLabel*>(label)->text();
            yes = box->findChild<QPushButton*>("btn_Yes")->isVisible();
            no = box->findChild<QPushButton*>("btn_No")->isVisible();
            cancel = box->findChild<QPushButton*>("btn_Cancel")->isVisible();
            icon = box->findChild<QFrame*>("frame_Icon")->isVisible();
            if (yes) shown << box->findChild<QPushButton*>("btn_Yes")->text();
            if (no) shown << box->findChild<QPushButton*>("btn_No")->text();
            pelvane_test::SaveScreenshot(box, QString("WindowServices_Ask_%1").arg(c.name));
            if (c.press)
                pelvane_test::ClickButton(box, c.press);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        MessageBoxAsker asker;
        EXPECT_EQ(asker.Ask(question), c.answer);
        // Without this, a box that never appeared would show up only as odd texts.
        ASSERT_TRUE(*ran);
        // Every case includes the YES button, so its text is always expected; "Never" is added
        // only when NO is asked for.
        QStringList expected{"Title", "Header", "The message", "Sure"};
        if (c.buttons & UserAsker::NO) expected << "Never";
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(no, bool(c.buttons & UserAsker::NO));
        EXPECT_EQ(cancel, bool(c.buttons & UserAsker::CANCEL));
        EXPECT_EQ(icon, c.icon != UserAsker::NO_ICON);
    }
}

// A class's own asker comes first, then the installed one; with neither the
// question counts as closed unanswered.
TEST(WindowServices, QuestionsGoToTheOwnAskerThenTheInstalledOneThenNoOne) {
    // The two askers give different answers, so the result tells which one was asked.
    AnsweringAsker own(UserAsker::YES), installed(UserAsker::NO);
    UserAsker::Question question;
    question.message = "m";
    {
        InstalledAsker install(&installed);
        EXPECT_EQ(UserAsker::AskThrough(&own, question), UserAsker::YES);
        EXPECT_EQ(UserAsker::AskThrough(nullptr, question), UserAsker::NO);
        EXPECT_EQ(own.messages, QStringList{"m"});
        // One message in each list shows that a question goes to one asker only: the installed one
        // did not hear the question its rival answered.
        EXPECT_EQ(installed.messages, QStringList{"m"});
    }
    InstalledAsker none(nullptr);
    pelvane_test::LogRecorder log;
    // 0 is also the answer for a box closed with Escape, so callers can treat both alike.
    EXPECT_EQ(UserAsker::AskThrough(nullptr, question), 0);
    EXPECT_TRUE(log.All().contains("No one to ask:")) << log.All().toStdString();
}

TEST(WindowServices, WidgetsBelowTheWindowsGetTheProgramsFontsOnceInstalled) {
    QLabel label;
    const QFont before = label.font();
    // Install returns what was there before, which is kept for the end of the test. With null
    // installed, Apply must leave the label's font as it was.
    WidgetFonts* installed = WidgetFonts::Install(nullptr);
    WidgetFonts::Apply(&label, WidgetFonts::Regular, 10);
    EXPECT_EQ(label.font().toString(), before.toString());
    CustomWidgetFonts fonts;
    WidgetFonts::Install(&fonts);
    WidgetFonts::Apply(&label, WidgetFonts::Light, 10);
    const QFont light = CustomFont::Instance().GetFont(CustomFont::Light, 10);
    EXPECT_EQ(label.font().family(), light.family());
    EXPECT_EQ(label.font().pixelSize(), 10);
    EXPECT_EQ(label.font().weight(), light.weight());
    // Must come before the local fonts object is destroyed, or later widgets would reach it
    // through a dangling pointer.
    WidgetFonts::Install(installed);
}

// The progress window shows the work with its texts, hands the user's
// cancel back and closes.
TEST(WindowServices, TheProgressWindowShowsTheWorkAndHandsBackTheCancel) {
    pelvane_test::ScratchEnvironment env;
    InstallWindowServices();
    std::unique_ptr<ProgressDisplay> display = ProgressDisplay::Create();
    // The cast proves that the installed services create the window version, and gives access to
    // its window.
    auto* progress = dynamic_cast<WindowProgress*>(display.get());
    ASSERT_TRUE(progress);
    int cancels = 0;
    // The callback counts the cancels, so a click that is handed on twice would show as 2.
    progress->Start(DOWNLOAD_FW_UPDATE_FILE, "Update", "Downloading", true, [&] { ++cancels; });
    um_progressbar* window = progress->Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->User(), DOWNLOAD_FW_UPDATE_FILE);
    EXPECT_EQ(window->Value(), 0);
    progress->SetValue(40);
    EXPECT_EQ(window->Value(), 40);
    auto* cancel = window->findChild<QPushButton*>("btn_progress_cancel");
    ASSERT_TRUE(cancel && cancel->isVisible());
    pelvane_test::SaveScreenshot(window, "WindowServices_Progress");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    progress->Close();
    // The window is read after Close, so Close must hide it and leave it alive while the display
    // exists.
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
