// The progress window: its rules for progress values, cancel and closing,
// the elapsed-time counter, and how the main window drives it.
#include "View/um_progressbar.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "MainWindowFixture.h"

namespace {

using pelvane_test::MainWindowFixture;
using pelvane_test::Settle;

// The lookup goes by object name through all descendants and yields null when the form has no such
// child. Callers dereference it unchecked, so renaming a widget in the form crashes these tests
// instead of failing an expectation.
QProgressBar* Bar(um_progressbar& window) {
    return window.findChild<QProgressBar*>("progressBar");
}
QPushButton* CancelButton(um_progressbar& window) {
    return window.findChild<QPushButton*>("btn_progress_cancel");
}
QString Label(um_progressbar& window, const char* name) {
    return window.findChild<QLabel*>(name)->text();
}

}  // namespace

TEST(ProgressWindow, ElapsedTimeReadsMinutesAndSecondsModuloAnHour) {
    struct Case {
        int seconds;
        const char* text;
    };
    // Whole hours drop out: 3725 seconds are 62 minutes and 5 seconds, and 62 modulo 60 leaves
    // "02:05". 3599 and 3600 sit on both sides of the wrap.
    for (const Case& c : {Case{0, "00:00"}, Case{59, "00:59"}, Case{61, "01:01"},
                          Case{3599, "59:59"}, Case{3600, "00:00"}, Case{3725, "02:05"}})
        EXPECT_EQ(ProgressElapsedText(c.seconds), c.text) << c.seconds;
}

TEST(ProgressWindow, IsBuiltHiddenFromItsForm) {
    pelvane_test::ScratchEnvironment env;
    um_progressbar window(nullptr);
    EXPECT_EQ(window.objectName(), "ProgressForm");
    EXPECT_EQ(window.size(), QSize(348, 209));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window.isVisible());
    // A child of a hidden window is never visible itself, so isVisible would be false whatever its
    // own state. isVisibleTo asks whether the button would appear once the window is shown.
    EXPECT_FALSE(CancelButton(window)->isVisibleTo(&window));
    EXPECT_EQ(Label(window, "label_GDPR_Body_6"),
              Translation::Instance()->GetText("L_ELAPSED_TIME"));
    EXPECT_EQ(CancelButton(window)->text(), Translation::Instance()->GetText("B_CANCEL"));
    EXPECT_EQ(Label(window, "label_progressTimer"), "00:00");
}

// Each row starts a window with range 0..100, sends the values through
// OnProgressChanged and checks where the bar, the done mark and the window end.
TEST(ProgressWindow, ProgressValuesMoveForwardAndOneHundredEndsTheWork) {
    struct Case {
        const char* what;
        bool autoClose;
        std::vector<int> values;
        int bar;
        bool done, open;
        int closings;  // signalClosing emitted
    };
    const Case cases[] = {
        {"a first 0 is dropped", true, {0}, 0, false, true, 0},
        {"backwards and equal values change nothing", true, {30, 20, 30}, 30, false, true, 0},
        {"100 closes with auto close", true, {50, 100}, 100, true, false, 1},
        {"100 without auto close stays open", false, {100}, 100, true, true, 0},
        {"above the maximum: done, the bar keeps its value", true, {40, 150}, 40, true, false, 1},
    };
    for (const Case& c : cases) {
        um_progressbar window(nullptr);
        QSignalSpy closing(&window, &um_progressbar::signalClosing);
        window.SetProgressInfo("T", "M", 0, 100, true);
        // The second argument restarts the elapsed counter and the third is auto close, which
        // decides whether reaching 100 also closes the window.
        window.StartProgress(IMPORT, true, c.autoClose);
        for (int value : c.values) window.OnProgressChanged(value);
        EXPECT_EQ(Bar(window)->value(), c.bar) << c.what;
        EXPECT_EQ(window.IsDone(), c.done) << c.what;
        EXPECT_EQ(window.isVisible(), c.open) << c.what;
        // Fatal on a mismatch, because the check below reads the first recorded signal and needs
        // it to exist.
        ASSERT_EQ(closing.count(), c.closings) << c.what;
        if (c.closings) {
            // The signal's argument carries the done mark: true when the work reached its end,
            // false when the window closes after a cancel.
            EXPECT_TRUE(closing.at(0).at(0).toBool()) << c.what;
        }
    }
}

// A worker's reports can arrive many at once: the bar takes each at once
// and is drawn once, at the next paint, not at every report.
TEST(ProgressWindow, ABurstOfReportsIsDrawnOnceAtTheNextPaint) {
    um_progressbar window(nullptr);
    window.SetProgressInfo("T", "M", 0, 100, true);
    window.StartProgress(SLICE, true, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Paints caused by opening the window must be over before counting starts, or they would be
    // taken for paints of the reports.
    QTest::qWait(20);
    pelvane_test::PaintCounter paints(Bar(window));
    // The test does not return to the event loop between these reports, so a paint counted before
    // the wait below must have been made inside one of the calls.
    for (int percent = 1; percent <= 40; ++percent) window.OnProgressChanged(percent);
    window.SetValue(45);
    EXPECT_EQ(Bar(window)->value(), 45);
    EXPECT_EQ(paints.Count(), 0) << "drawn while the reports came in";
    QTest::qWait(50);
    EXPECT_GE(paints.Count(), 1);
    // Forty reports and one SetValue make 41 changes. The limit of two leaves room for one extra
    // repaint during the wait, but not for one per change.
    EXPECT_LE(paints.Count(), 2);
}

TEST(ProgressWindow, SetValueOnlyMovesTheBar) {
    um_progressbar window(nullptr);
    QSignalSpy closing(&window, &um_progressbar::signalClosing);
    window.SetProgressInfo("T", "M", 0, 100, false);
    window.StartProgress(DOWNLOAD_FW_UPDATE_FILE, true, true);
    // The same 100 sent through OnProgressChanged would set the done mark and, with auto close on,
    // close the window. SetValue bypasses both that and the forward-only rule, as the later step
    // back to 10 shows.
    window.SetValue(100);
    EXPECT_EQ(Bar(window)->value(), 100);
    EXPECT_FALSE(window.IsDone());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closing.count(), 0);
    window.SetValue(10);  // also backwards
    EXPECT_EQ(Bar(window)->value(), 10);
}

TEST(ProgressWindow, CancelReportsTheUserClosesAndIgnoresLaterProgress) {
    pelvane_test::ScratchEnvironment env;
    um_progressbar window(nullptr);
    QSignalSpy cancel(&window, &um_progressbar::signalCancelProgress);
    QSignalSpy closing(&window, &um_progressbar::signalClosing);
    window.SetProgressInfo("Slice", "Slicing", 0, 100, true);
    window.StartProgress(SLICE, true, true);
    ASSERT_TRUE(CancelButton(window)->isVisible());
    window.OnProgressChanged(30);
    QTest::mouseClick(CancelButton(window), Qt::LeftButton);
    ASSERT_EQ(cancel.count(), 1);
    // The signal hands back the value given to StartProgress, so a receiver can tell whose work
    // was cancelled.
    EXPECT_EQ(cancel.at(0).at(0).value<ProgressUser>(), SLICE);
    ASSERT_EQ(closing.count(), 1);
    EXPECT_FALSE(closing.at(0).at(0).toBool());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(CancelButton(window)->isEnabled());
    EXPECT_EQ(Label(window, "label_ProgressDesc"),
              Translation::Instance()->GetText("M_CANCELLING"));
    // A report that arrives after the cancel is dropped: 60 would be a valid step forward from 30,
    // yet the bar stays.
    window.OnProgressChanged(60);
    EXPECT_EQ(Bar(window)->value(), 30);

    // Done first: Cancel does nothing, and the later close reports done.
    window.SetProgressInfo("T", "M", 0, 100, true);
    // Starting again clears the cancelled state of the same window, otherwise the 100 below would
    // be ignored like the 60 above. Auto close is off so that the window is still open when Cancel
    // is tried.
    window.StartProgress(SLICE, true, false);
    window.OnProgressChanged(100);
    window.BtCancel_Clicked();
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_TRUE(window.isVisible());
    window.CloseProgress();
    ASSERT_EQ(closing.count(), 2);
    EXPECT_TRUE(closing.at(1).at(0).toBool());
}

// The owner of a cancelled window may close it, or have it deleted, while
// the cancel is still being handled: the window closes once and touches
// nothing of itself after it is gone.
TEST(ProgressWindow, ACancelWhoseReceiverClosesOrDeletesTheWindowEndsThere) {
    pelvane_test::ScratchEnvironment env;
    for (const bool deletes : {false, true}) {
        SCOPED_TRACE(deletes ? "deleted" : "closed");
        QPointer<um_progressbar> window = new um_progressbar(nullptr);
        // With this attribute a close schedules the deletion through deleteLater, so the object
        // outlives the close until deferred deletions are handled.
        window->setAttribute(Qt::WA_DeleteOnClose);
        int closings = 0;
        QObject::connect(window, &um_progressbar::signalClosing, [&closings] { ++closings; });
        // Sender and receiver share a thread, so this runs inside the emission, while the click
        // handler is still on the stack. The deleting pass therefore destroys the window under its
        // own handler.
        QObject::connect(window, &um_progressbar::signalCancelProgress, [&window, deletes] {
            if (deletes)
                delete window.data();
            else
                window->CloseProgress();
        });
        window->SetProgressInfo("Print", "Sending", 0, 100, true);
        window->StartProgress(PRINT, true, true);
        QTest::mouseClick(CancelButton(*window), Qt::LeftButton);
        // In the closing pass both the receiver and the cancel itself ask for a close, yet only
        // one signal may come out. Deleting the window announces no closing at all.
        EXPECT_EQ(closings, deletes ? 0 : 1);
        // No event loop runs here to carry out the deferred deletion, so it is delivered by hand.
        // In the deleting pass the pointer is already null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
}

TEST(ProgressWindow, ElapsedCounterTicksAndRestartsOnlyWhenAsked) {
    um_progressbar window(nullptr);
    window.SetProgressInfo("T", "M", 0, 100, false);
    // Not reset on a window whose timer never ran: stopped at 00:00.
    window.StartProgress(IMPORT, false, true);
    QTest::qWait(1300);
    EXPECT_EQ(Label(window, "label_progressTimer"), "00:00");
    EXPECT_EQ(window.ElapsedSeconds(), 0);

    window.StartProgress(IMPORT, true, true);
    // Ticks are called directly to avoid waiting: 65 of them make one minute and five seconds.
    for (int i = 0; i < 65; ++i) window.timerTick();
    EXPECT_EQ(Label(window, "label_progressTimer"), "01:05");
    window.StartProgress(IMPORT, false, true);  // keeps counting on
    EXPECT_EQ(window.ElapsedSeconds(), 65);
    window.StartProgress(IMPORT, true, true);
    EXPECT_EQ(Label(window, "label_progressTimer"), "00:00");
}

TEST(ProgressWindow, ALanguageChangeRenewsCaptionAndButtonOnly) {
    pelvane_test::ScratchEnvironment env;
    Translation* texts = Translation::Instance();
    texts->SetLanguage(0);
    um_progressbar window(nullptr);
    window.SetProgressInfo("Title", "Message", 0, 100, true);
    window.StartProgress(PRINT, true, true);
    texts->SetLanguage(1);
    EXPECT_EQ(Label(window, "label_GDPR_Body_6"), texts->GetText("L_ELAPSED_TIME"));
    // Without this check the comparison above would also pass if the language had not changed.
    EXPECT_NE(texts->GetText("L_ELAPSED_TIME"), "Elapsed Time");
    EXPECT_EQ(CancelButton(window)->text(), texts->GetText("B_CANCEL"));
    // Title and message were passed in as finished texts, so a language change leaves them alone.
    EXPECT_EQ(Label(window, "label_progressTitle"), "Title");
    EXPECT_EQ(Label(window, "label_ProgressDesc"), "Message");
    // The translation object is shared by the tests, so the language is put back for those that
    // follow.
    texts->SetLanguage(0);
}

namespace {
class MainWindowProgress : public MainWindowFixture {};
}  // namespace

TEST_F(MainWindowProgress, OpensCentredOverTheOverlayFollowsProgressAndReleasesIt) {
    Translation* texts = Translation::Instance();
    for (int language : {0, 1}) {
        texts->SetLanguage(language);
        // Repaints due to the language change are handled before the counter is installed, so they
        // cannot be mistaken for drawing by ShowProgressBar.
        Settle();
        // The work it shows runs off the GUI thread: drawn at the next paint.
        pelvane_test::PaintCounter shownPaints(window.get());
        window->ShowProgressBar(IMPORT, texts->GetText("W_InfomationBox"),
                                texts->GetText("L_MODELING"), 0, 100, true, true);
        // A guarded pointer, because the window is deleted when its work ends and the test checks
        // for that afterwards.
        QPointer<um_progressbar> progress = window->CurrentProgressBar();
        ASSERT_TRUE(progress);
        EXPECT_TRUE(window->BusyWindow()->IsBusy());
        EXPECT_TRUE(window->AreWidgetsDisabled());
        // The position is relative to the main window. The form measures 348 by 209, so its corner
        // lies 174 left of and, with integer division, 104 above the middle.
        EXPECT_EQ(progress->pos(),
                  QPoint(window->width() / 2 - 348 / 2, window->height() / 2 - 209 / 2));
        EXPECT_EQ(Label(*progress, "label_progressTitle"), texts->GetText("W_InfomationBox"));
        EXPECT_EQ(shownPaints.Count(), 0) << "the window drew itself inside ShowProgressBar";
        // The value is sent from the view, not to the progress window directly, so this also
        // checks the connection between them.
        emit view->signalProgressPercentage(42);
        EXPECT_EQ(Bar(*progress)->value(), 42);
        Settle();
        pelvane_test::SaveScreenshot(window.get(),
                                     "um_progressbar-main-" + texts->GetLanguageCode());
        pelvane_test::SaveScreenshot(progress, "um_progressbar-" + texts->GetLanguageCode());
        FinishProgress();
        EXPECT_TRUE(progress.isNull()) << "closed and deleted at 100";
        EXPECT_FALSE(window->BusyWindow()->IsBusy());
        EXPECT_FALSE(window->AreWidgetsDisabled());
    }
    texts->SetLanguage(0);
}
