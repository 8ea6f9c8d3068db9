// The step bar driven in the real main window: page switching, the 3D view's
// tool and support modes, the signals to the main window, mouse consumption.
#include <QFileDialog>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/Translation.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportControl.h"
#include "MainWindowFixture.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ToolOpen.h"
#include "View/ToolBar/ToolPrint.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/ToolBar/ToolSupport.h"
#include "View/ToolBar/ViewTool.h"

using pelvane_test::Settle;

namespace {

/// Records the program's log lines with their level while it lives.
class LogLines {
  public:
    // The list is shared by all instances, so lines from an earlier recording are cleared first.
    // Two recorders alive at once would mix their lines.
    LogLines() {
        Lines().clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture anything and writes
        // to the static list instead. The handler replaced is kept for the destructor; it gets no
        // lines while this one is installed.
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& line) {
                // Warnings are marked W and infos I; any other type, critical ones included, is
                // marked D.
                Lines() << QString(type == QtWarningMsg ? "W "
                                   : type == QtInfoMsg  ? "I "
                                                        : "D ") +
                               line;
            });
    }
    ~LogLines() { qInstallMessageHandler(previous_); }
    // Returns a copy, so lines logged later are not in it.
    QStringList All() const { return Lines(); }

  private:
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    QtMessageHandler previous_;
};

class ToolBarInWindow : public pelvane_test::MainWindowFixture {
  protected:
    void SetUp() override {
        // Has to come first, because the bar is taken from the base fixture's window.
        MainWindowFixture::SetUp();
        bar = window->GetToolBar();
    }
    /// One selected model and a print job ready: every step can be taken.
    void ReadyForEveryStep() {
        view->AddModel(Box(5), true);
        // Emitted by hand in place of a real print job, so the test needs no slicing of its own to
        // reach the print step.
        emit view->signalPrintButtonEnableChanged(true);
        Settle();
    }
    // Clicks step button 0 to 4: open, position, support, slice, print. Qt ignores clicks on a
    // disabled button, so the step must be enabled first.
    void Click(int bit) {
        QTest::mouseClick(bar->StepButton(bit), Qt::LeftButton);
        Settle();
    }
    int SceneSupportMode() const { return view->GetScene()->GetSupportControl()->GetMode(); }
    // Reads the style sheet's text, since the hover effect exists only as a :hover rule there. The
    // frame is found by its object name, so renaming it breaks this helper.
    bool TitleFrameHoverable() const {
        return window->findChild<QFrame*>("frame_Printer")->styleSheet().contains(":hover");
    }
    /// Whether the bar keeps a press at (x, y) of its own coordinates.
    bool Consumes(int x, int y) {
        // The cast to QObject below is needed because event() is protected in QWidget but public
        // in QObject; being virtual, it still reaches the bar's own handling.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // Straight to the bar's handler: an ignored event would travel on to
        // the main window, which accepts it again.
        static_cast<QObject*>(bar)->event(&press);
        // A new QEvent starts out accepted, so false means that handling the press explicitly
        // ignored it.
        return press.isAccepted();
    }
    // In the order of the page steps, so that the page of a step is at index step - 1.
    // StepButtonsSwitchPagesAndTheViewsModes relies on this.
    std::vector<QWidget*> Pages() const {
        return {bar->PositionPage(), bar->SupportPage(), bar->SlicePage(), bar->PrintPage()};
    }
    int ShownPages() const {
        int shown = 0;
        // isHidden() looks at the page's own flag, while isVisible() would also depend on the
        // parent window being shown.
        for (QWidget* page : Pages()) shown += page->isHidden() ? 0 : 1;
        return shown;
    }

    ToolBar* bar = nullptr;
};

TEST_F(ToolBarInWindow, StartsWithNoPageAndOnlyTheOpenStep) {
    EXPECT_EQ(bar->objectName(), "jovToolbar");
    EXPECT_EQ(bar->pos(), QPoint(0, 40));
    EXPECT_EQ(bar->GetPageStep(), ToolBar::NONE);
    EXPECT_EQ(ShownPages(), 0);
    // Bit n stands for step button n, so only button 0, open, is enabled.
    EXPECT_EQ(bar->StepsEnabled(), 0b00001u);
    // The pages are the main window's children beside the bar.
    for (QWidget* page : Pages()) EXPECT_EQ(page->parentWidget(), window.get());
    EXPECT_EQ(bar->OpenPage()->parentWidget(), window.get());
    const char* const keys[5] = {"B_OPEN", "L_POSITION", "L_SUPPORT", "W_SLICE", "B_PRINT"};
    const char* const statusTips[5] = {"Load model", "Modify Position", "Add/Edit Supports",
                                       "Slice model", "Print model"};
    for (int bit = 0; bit < 5; ++bit) {
        EXPECT_EQ(bar->StepButton(bit)->toolTip(), Translation::Instance()->GetText(keys[bit]));
        // A tip equal to its key would mean that the translation has no entry; the comparison
        // above would not notice that, as both sides would be the same key.
        EXPECT_NE(bar->StepButton(bit)->toolTip(), keys[bit]) << "no text for " << keys[bit];
        EXPECT_EQ(bar->StepButton(bit)->toolTipDuration(), 3000);
        EXPECT_EQ(bar->StepButton(bit)->statusTip(), statusTips[bit]);
        // Only the open button has no checked state; the other four belong to pages.
        EXPECT_EQ(bar->StepButton(bit)->isCheckable(), bit != 0);
    }
    pelvane_test::SaveScreenshot(bar, "ToolBar_open_only");
}

TEST_F(ToolBarInWindow, ToolTipsFollowTheLanguage) {
    // The translation is one shared instance, so the language is set back to 0 below. The checks
    // in between are EXPECTs, which let the test run on to that point even if they fail.
    Translation::Instance()->SetLanguage(1);
    EXPECT_EQ(bar->StepButton(2)->toolTip(), Translation::Instance()->GetText("L_SUPPORT"));
    EXPECT_EQ(bar->StepButton(2)->toolTip(), QString::fromUtf8("Stützen"));
    Translation::Instance()->SetLanguage(0);
    EXPECT_EQ(bar->StepButton(2)->toolTip(), "Support");
}

TEST_F(ToolBarInWindow, StepButtonsSwitchPagesAndTheViewsModes) {
    ReadyForEveryStep();
    // A look at the pressed artwork.
    bar->StepButton(3)->setDown(true);
    pelvane_test::SaveScreenshot(bar, "ToolBar_slice_pressed");
    // setDown() changes only the look and emits no click, so no page has opened when the table
    // starts.
    bar->StepButton(3)->setDown(false);
    // Created after the preparation, so the counts start at zero for the clicks below.
    QSignalSpy changed(bar, &ToolBar::signalPageVisibleChanged);
    QSignalSpy printPage(bar, &ToolBar::signalPrintPageChanged);
    struct Step {
        int button;
        ToolBar::PageStep step;
        int toolMode;
        int supportMode;  ///< of the scene's support editing
        bool layerControls;
        bool titleHoverable;
        const char* screenshot;
    };
    // The rows are one continuous session: each click starts from the state the row before left
    // behind, and the last one closes the page only because print is already shown. They cannot be
    // reordered or run singly.
    const Step steps[] = {
        {1, ToolBar::POSITION, 4, NOTSUPPORT, false, true, "ToolBar_position_page"},
        {3, ToolBar::SLICER, 12, NOTSUPPORT, false, true, "ToolBar_slice_page"},
        // Back to position: the page's own MOVE sets the mode.
        {1, ToolBar::POSITION, 4, NOTSUPPORT, false, true, nullptr},
        {2, ToolBar::SUPPORT, 6, AUTO, true, false, "ToolBar_support_page"},
        {4, ToolBar::PRINT, 13, NOTSUPPORT, true, true, "ToolBar_print_page"},
        // A second click closes the page; the job's preview stays, and with it
        // the main window keeps the layer slider.
        {4, ToolBar::NONE, 14, NOTSUPPORT, true, true, nullptr},
    };
    int expectedSignals = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "button " << s.button << " to step " << s.step);
        Click(s.button);
        EXPECT_EQ(bar->GetPageStep(), s.step);
        // One signal for each click. Going straight from one page to another counts as a single
        // change, not as a closing and an opening.
        EXPECT_EQ(changed.count(), ++expectedSignals);
        EXPECT_EQ(ShownPages(), s.step == ToolBar::NONE ? 0 : 1);
        if (s.step != ToolBar::NONE) {
            // NONE has no page, which is why it is kept out of this index.
            QWidget* page = Pages()[s.step - 1];
            EXPECT_FALSE(page->isHidden());
            EXPECT_EQ(page->pos(), QPoint(108, 57));
        }
        EXPECT_EQ(view->GetToolMode(), s.toolMode);
        EXPECT_EQ(SceneSupportMode(), s.supportMode);
        EXPECT_EQ(window->GetViewTool()->AreLayerControlsVisible(), s.layerControls);
        EXPECT_EQ(TitleFrameHoverable(), s.titleHoverable);
        if (s.screenshot) pelvane_test::SaveScreenshot(window.get(), s.screenshot);
    }
    // Of the six clicks only the last two concern the print page: true as it opens, false as it
    // closes. The ASSERT guards the at() calls below against a shorter list.
    ASSERT_EQ(printPage.count(), 2);
    EXPECT_TRUE(printPage.at(0).at(0).toBool());
    EXPECT_FALSE(printPage.at(1).at(0).toBool());
}

// Unlike a click on the step button, ShowPage does not toggle: asking for the page already shown
// leaves it open and sends no signals.
TEST_F(ToolBarInWindow, ShowPageKeepsTheShownPageAndNoneClosesIt) {
    ReadyForEveryStep();
    bar->ShowPage(ToolBar::PRINT);
    Settle();
    ASSERT_EQ(bar->GetPageStep(), ToolBar::PRINT);
    // The spies start after the page has opened, so its own opening signals are not counted.
    QSignalSpy changed(bar, &ToolBar::signalPageVisibleChanged);
    QSignalSpy printPage(bar, &ToolBar::signalPrintPageChanged);
    bar->ShowPage(ToolBar::PRINT);
    EXPECT_EQ(bar->GetPageStep(), ToolBar::PRINT);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(printPage.count(), 0);

    bar->ShowPage(ToolBar::NONE);
    EXPECT_EQ(bar->GetPageStep(), ToolBar::NONE);
    EXPECT_EQ(ShownPages(), 0);
    EXPECT_EQ(view->GetToolMode(), 14);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(printPage.count(), 1);
    EXPECT_FALSE(printPage.at(0).at(0).toBool());
}

TEST_F(ToolBarInWindow, DisablingTheShownStepClosesItsPage) {
    ReadyForEveryStep();
    Click(2);
    ASSERT_EQ(bar->GetPageStep(), ToolBar::SUPPORT);
    ASSERT_EQ(SceneSupportMode(), AUTO);
    QSignalSpy changed(bar, &ToolBar::signalPageVisibleChanged);
    // Every step but Support, whose page is showing. Losing its step has to undo all the page had
    // set up: support mode, layer controls, title frame and tool mode.
    bar->SetStepsEnabled(ToolBar::Open | ToolBar::Position | ToolBar::Slice | ToolBar::Print);
    EXPECT_EQ(bar->GetPageStep(), ToolBar::NONE);
    EXPECT_TRUE(bar->SupportPage()->isHidden());
    EXPECT_EQ(SceneSupportMode(), NOTSUPPORT);
    EXPECT_FALSE(window->GetViewTool()->AreLayerControlsVisible());
    EXPECT_TRUE(TitleFrameHoverable());
    EXPECT_EQ(view->GetToolMode(), 14);
    EXPECT_EQ(changed.count(), 1);

    // Higher bits are ignored; no page is shown, so nothing else changes.
    bar->SetStepsEnabled(ToolBar::ToolButtons(QFlag(31 | 64)));
    // 31 | 64 is 95, and only the lower five bits are kept, which gives 31.
    EXPECT_EQ(bar->StepsEnabled(), 0b11111u);
    bar->SetStepsEnabled(ToolBar::Non);
    EXPECT_EQ(bar->StepsEnabled(), 0u);
    // Still the one signal from closing the support page: changing the enabled steps sends none
    // while no page is shown.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ToolBarInWindow, ErrorCodesOtherThanZeroReachTheMainWindow) {
    // The main window's message box is another test's matter.
    QObject::disconnect(bar, &ToolBar::signalErrorOccurred, window.get(), nullptr);
    // The disconnect above names only the main window as receiver, so this spy still gets the
    // signal.
    QSignalSpy errors(bar, &ToolBar::signalErrorOccurred);
    // Emitted on the pages, not on the bar, so the bar's forwarding is what is tested: code 0 must
    // stop there, and other codes must pass unchanged and in order.
    emit bar->SlicePage()->signalErrorOccurred(0);
    emit bar->PrintPage()->signalErrorOccurred(0);
    EXPECT_EQ(errors.count(), 0);
    emit bar->SlicePage()->signalErrorOccurred(16390);
    emit bar->PrintPage()->signalErrorOccurred(0x4003);
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(0).at(0).toInt(), 16390);
    EXPECT_EQ(errors.at(1).at(0).toInt(), 0x4003);
}

TEST_F(ToolBarInWindow, SupportModesOutsideTheToolsChangeNothingAndWarn) {
    ReadyForEveryStep();
    Click(2);
    ASSERT_EQ(view->GetToolMode(), 6);
    // Started after the page has opened, so it holds only lines logged from here on.
    LogLines log;
    emit bar->SupportPage()->signalSuppotModeChanegd(NOTSUPPORT);
    // 6 is the tool mode of AUTO, so a refused mode leaves both the view and the scene as they
    // were.
    EXPECT_EQ(view->GetToolMode(), 6);
    EXPECT_EQ(SceneSupportMode(), AUTO);
    const QStringList lines = log.All();
    EXPECT_TRUE(lines.contains("W OnSuppotModeChanegd: Support undefined.NOTSUPPORT"))
        << lines.join("\n").toStdString();
    // The change is logged as an info line even though the mode is then refused.
    EXPECT_TRUE(lines.contains("I Change to NOTSUPPORT")) << lines.join("\n").toStdString();

    // A valid mode still works after the refused one and moves the view and the scene together:
    // CONE goes with tool mode 8.
    emit bar->SupportPage()->signalSuppotModeChanegd(CONE);
    EXPECT_EQ(view->GetToolMode(), 8);
    EXPECT_EQ(SceneSupportMode(), CONE);
}

TEST_F(ToolBarInWindow, ThreeDViewAsksForSupportEditing) {
    ReadyForEveryStep();
    // Supports cancelled: manual editing, even with the page hidden.
    emit view->signalSupportCanceled();
    EXPECT_EQ(bar->GetPageStep(), ToolBar::NONE);
    EXPECT_EQ(view->GetToolMode(), 7);
    EXPECT_EQ(SceneSupportMode(), USER);
    // The 3D view asks for the support page: it opens keeping USER.
    emit view->signalSupportPageChanged();
    Settle();
    EXPECT_EQ(bar->GetPageStep(), ToolBar::SUPPORT);
    EXPECT_EQ(view->GetToolMode(), 7);
    EXPECT_EQ(SceneSupportMode(), USER);
    // The next opening starts in AUTO again.
    Click(2);
    // The first of the two clicks closes the page opened by the 3D view, and this one opens it
    // again.
    Click(2);
    EXPECT_EQ(SceneSupportMode(), AUTO);
    // The next-step slots click the step buttons.
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "btn_Next_Slicer"));
    // invokeMethod finds the slot by name and returns false if there is none. In the same thread
    // the call runs directly, so the step can be checked without Settle().
    EXPECT_EQ(bar->GetPageStep(), ToolBar::SLICER);
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "btn_Next_Position"));
    EXPECT_EQ(bar->GetPageStep(), ToolBar::POSITION);
    ASSERT_TRUE(QMetaObject::invokeMethod(bar, "btn_Next_Position"));
    // The slot acts as a click does, so calling it while its page is shown closes the page.
    EXPECT_EQ(bar->GetPageStep(), ToolBar::NONE);
}

TEST_F(ToolBarInWindow, MouseStaysWithTheBarOverItAndTheShownPage) {
    ReadyForEveryStep();
    struct Case {
        int button;  ///< step button that opens the page, -1 none
        QPoint point;
        bool consumed;
    };
    // The rows without a page come first: -1 does not close a page that an earlier row opened.
    const Case cases[] = {
        {-1, {50, 800}, true}, {-1, {150, 10}, false}, {1, {150, 600}, false},
        {1, {150, 500}, true}, {2, {150, 600}, true},  {2, {50, 800}, true},
        {3, {250, 682}, true}, {3, {300, 100}, false},
    };
    for (const Case& c : cases) {
        // Button numbers equal page steps here. A click on the step already shown would close its
        // page, so a second row for the same button skips the click.
        if (c.button >= 0 && bar->GetPageStep() != c.button) Click(c.button);
        EXPECT_EQ(Consumes(c.point.x(), c.point.y()), c.consumed)
            << "step " << bar->GetPageStep() << " at " << c.point.x() << "," << c.point.y();
    }
}

TEST_F(ToolBarInWindow, OpenButtonAsksForAFileAndKeepsTheShownPage) {
    ReadyForEveryStep();
    Click(2);
    ASSERT_EQ(bar->GetPageStep(), ToolBar::SUPPORT);
    // The main window keeps the open step off beside the support page.
    bar->SetStepsEnabled(ToolBar::ToolButtons(QFlag(31)));
    // Set up before the click, so that the dialog is rejected once it shows and the test does not
    // wait for a user. The result tells whether a dialog came up at all.
    auto asked =
        pelvane_test::WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    Click(0);
    EXPECT_TRUE(*asked);
    EXPECT_EQ(bar->GetPageStep(), ToolBar::SUPPORT);
    EXPECT_FALSE(bar->SupportPage()->isHidden());
    // A cancelled dialog must not import anything.
    EXPECT_TRUE(imports.isEmpty());
}

TEST_F(ToolBarInWindow, HiddenPrintPageHidesTheLayerControlsAtOnce) {
    ReadyForEveryStep();
    Click(4);
    ASSERT_EQ(bar->GetPageStep(), ToolBar::PRINT);
    // Switched on by hand, so the check after hide() cannot pass merely because they were off
    // before.
    window->GetViewTool()->SetLayerControlsVisible(true);
    QSignalSpy printPage(bar, &ToolBar::signalPrintPageChanged);
    bar->PrintPage()->hide();
    // Checked without Settle(), so the controls must be gone by the time hide() returns.
    EXPECT_FALSE(window->GetViewTool()->AreLayerControlsVisible());
    ASSERT_EQ(printPage.count(), 1);
    EXPECT_FALSE(printPage.at(0).at(0).toBool());
    // The step follows at the next page switching.
    EXPECT_EQ(bar->GetPageStep(), ToolBar::PRINT);
    // Hiding the page directly leaves the bar's step at PRINT; only this call brings the step back
    // in line.
    bar->ShowPage(ToolBar::NONE);
    EXPECT_EQ(bar->GetPageStep(), ToolBar::NONE);
}

TEST_F(ToolBarInWindow, WindowClosesWithThePrintPageShown) {
    ReadyForEveryStep();
    Click(4);
    ASSERT_EQ(bar->GetPageStep(), ToolBar::PRINT);
    // The print page reports its hiding while the window is torn down.
    window.reset();
    // Lets events left over from the teardown run as well. There is no state left to compare: the
    // test passes by getting this far without a crash.
    Settle();
    SUCCEED();
}

}  // namespace
