/*
 * Drives the support tips as real popup widgets and checks their height, placement, animation,
 * closing and texts. Apart from the height table, each test builds a ScratchEnvironment and a
 * parent window before its tips, then shows and hides them through real events. Translation is a
 * singleton that outlives each test, so the loaded texts are shared state: a test either holds a
 * Language object or loads what it needs itself before it makes a tip.
 */
#include <QLabel>
#include <QMainWindow>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "View/TooltipCone.h"
#include "View/TooltipContactArea.h"
#include "View/TooltipStandard.h"
#include "View/TooltipTexts.h"
#include "View/TooltipTree.h"
#include "WindowTestSupport.h"

namespace {
using pelvane_test::ScratchEnvironment;

/// Shipped texts of a language while it lives; no texts afterwards.
class Language {
  public:
    explicit Language(int index) { Set(index); }
    // The load of the absent file has to come last. SetLanguage is also what brings texts in, so
    // the other order would leave those of language 0 to later tests.
    ~Language() {
        Translation::Instance()->SetLanguage(0);
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
    }
    // Static, so a test can switch language halfway while its Language object still cleans up at
    // the end.
    static void Set(int index) {
        Translation::Instance()->SetLanguageFolder(GetApplicationDirPath());
        Translation::Instance()->SetLanguage(index);
    }
};

/// A main window somewhere on the screen, the tips' parent.
struct MainWindow {
    MainWindow() {
        window.resize(1200, 800);
        window.move(100, 50);
        window.show();
    }
    QMainWindow window;
};

TEST(SupportTooltips, MeasuredHeightIsTheSumPlus70AboveTheLimit) {
    // 240 + 70 is 310, so the height does not jump at the limit: 240 still gives 310 and 241 gives
    // 311.
    for (const auto& [sum, height] :
         {std::pair{0, 310}, {120, 310}, {240, 310}, {241, 311}, {300, 370}, {600, 670}})
        EXPECT_EQ(TooltipTexts::HeightForMeasured(sum), height) << sum;
}

// Takes one tip type through two rounds of show and Escape. The second round proves that the
// animation restarts and that a tip can be used again after hiding.
template <typename Tip>
void ExpectShowsPlacedAndAnimatedThenHides(const QString& name) {
    MainWindow main;
    Tip tip(&main.window);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_TRUE(tip.windowFlags() & Qt::Popup);
    EXPECT_TRUE(tip.windowFlags() & Qt::FramelessWindowHint);
    QMovie* movie = tip.template findChild<QLabel*>("lb_Gif")->movie();
    // A fatal failure returns from this helper only; the calling test goes on with its next tip.
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->isValid());
    EXPECT_GT(movie->frameCount(), 1);
    EXPECT_EQ(movie->state(), QMovie::NotRunning);
    // Lives across both rounds, so the count must be 1 after the first and 2 after the second.
    QSignalSpy hidden(&tip, &Tip::HidePopup);
    for (int round = 0; round < 2; ++round) {
        tip.show();
        // Compared with the position the window reports, not with 100, 50, as a window manager may
        // have moved it.
        EXPECT_EQ(tip.pos(), main.window.pos() + QPoint(Tip::kOffsetX, Tip::kOffsetY));
        EXPECT_EQ(movie->state(), QMovie::Running);
        EXPECT_EQ(movie->currentFrameNumber(), 0);  // every show starts from the first frame
        // Waiting runs the event loop and lets the movie advance, so the check for frame 0 has to
        // stand before it.
        QTest::qWait(300);
        if (round == 0) pelvane_test::SaveScreenshot(&tip, name);
        QTest::keyClick(&tip, Qt::Key_Escape);  // a popup closes on Escape
        EXPECT_FALSE(tip.isVisible());
        EXPECT_EQ(hidden.count(), round + 1);
        EXPECT_EQ(movie->state(), QMovie::NotRunning);
    }
}

TEST(SupportTooltips, EachShowsBesideTheMainWindowAnimatesAndHidesOnEscape) {
    ScratchEnvironment env;
    Language english(0);
    ExpectShowsPlacedAndAnimatedThenHides<TooltipStandard>("TooltipStandard-en");
    ExpectShowsPlacedAndAnimatedThenHides<TooltipCone>("TooltipCone-en");
    ExpectShowsPlacedAndAnimatedThenHides<TooltipTree>("TooltipTree-en");
    ExpectShowsPlacedAndAnimatedThenHides<TooltipContactArea>("TooltipContactArea-en");
}

TEST(SupportTooltips, AClickOutsideHidesTheTipOnce) {
    ScratchEnvironment env;
    MainWindow main;
    TooltipCone tip(&main.window);
    QSignalSpy hidden(&tip, &TooltipCone::HidePopup);
    tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    // Clicking the window handle instead of the widget sends the event through Qt's popup
    // handling. A click on a widget would be delivered straight to it and could not close the
    // popup.
    QTest::mouseClick(tip.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTest::qWait(50);
    EXPECT_TRUE(tip.isVisible());  // a click on the tip keeps it
    QTest::mouseClick(main.window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 700));
    QTest::qWait(50);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(hidden.count(), 1);
}

TEST(SupportTooltips, TextsFollowTheLanguageAndTheMeasuredHeightTheNextShow) {
    ScratchEnvironment env;
    Language language(0);
    MainWindow main;
    TooltipTree tree(&main.window);
    TooltipCone cone(&main.window);
    TooltipStandard standard(&main.window);
    Translation* t = Translation::Instance();
    EXPECT_EQ(tree.findChild<QLabel*>("lb_Note2")->text(), t->GetText("L_TOOLTIP_TREENOTE2"));
    tree.show();
    cone.show();
    EXPECT_EQ(tree.height(), tree.MeasuredTipHeight());
    // Equal limits mean that the height is fixed, not merely the current one.
    EXPECT_EQ(tree.minimumHeight(), tree.maximumHeight());
    EXPECT_EQ(cone.height(), cone.MeasuredTipHeight());
    tree.hide();
    cone.hide();

    // The tips are hidden here and are not shown before the labels are read, so the new texts must
    // reach hidden tips too.
    Language::Set(1);
    EXPECT_EQ(tree.findChild<QLabel*>("lb_Title")->text(), t->GetText("L_TOOLTIP_TREE"));
    EXPECT_EQ(cone.findChild<QLabel*>("lb_Note3")->text(), t->GetText("L_TOOLTIP_CONENOTE3"));
    EXPECT_EQ(standard.findChild<QLabel*>("lb_Step3")->text(),
              t->GetText("L_TOOLTIP_STANDARDSTEP3"));
    // The list type is spelled out because three different pointer types give nothing to deduce.
    for (QWidget* tip : std::initializer_list<QWidget*>{&tree, &cone, &standard}) {
        tip->show();
        QTest::qWait(50);
        pelvane_test::SaveScreenshot(tip, QString(tip->metaObject()->className()) + "-de");
        tip->hide();
    }
    tree.show();
    EXPECT_EQ(tree.height(), tree.MeasuredTipHeight());
    EXPECT_EQ(cone.height(), cone.MeasuredTipHeight());
    tree.hide();
    // The standard and contact-area tips keep the height of their layout.
    EXPECT_NE(standard.minimumHeight(), standard.maximumHeight());
}

TEST(SupportTooltips, ATextWithoutTranslationShowsAndMeasuresAsItsKey) {
    ScratchEnvironment env;
    // No language file loaded, whatever an earlier test left: every text is its key.
    Translation::Instance()->LoadLanguageFile(QString());
    MainWindow main;
    TooltipCone cone(&main.window);
    EXPECT_EQ(cone.findChild<QLabel*>("lb_Step1")->text(), "L_TOOLTIP_CONESTEP1");
    EXPECT_EQ(cone.MeasuredTipHeight(), 310);  // six short keys stay below the limit
}

TEST(SupportTooltips, AHelpButtonShowsItsTipOnlyWhenCheckedAndIsUncheckedOnHide) {
    ScratchEnvironment env;
    MainWindow main;
    // Owned by the main window, which deletes it. The button is declared later and so is destroyed
    // first.
    auto* tip = new TooltipContactArea(&main.window);
    QPushButton help(&main.window);
    help.setCheckable(true);
    // The support page's wiring: show on a click that leaves the button
    // checked, uncheck when the tip hides.
    QObject::connect(&help, &QPushButton::clicked, tip, [&help, tip] {
        if (help.isChecked()) tip->show();
    });
    // The button as context object ends the connection when it is destroyed, so the captured
    // reference is not used afterwards.
    QObject::connect(tip, &TooltipContactArea::HidePopup, &help,
                     [&help] { help.setChecked(false); });
    // click() toggles the button before it emits clicked, so the handler sees the new state.
    help.click();
    EXPECT_TRUE(help.isChecked());
    EXPECT_TRUE(tip->isVisible());
    QTest::keyClick(tip, Qt::Key_Escape);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(help.isChecked());
    // setChecked does not emit clicked, so this alone shows no tip.
    help.setChecked(true);
    help.click();  // leaves it unchecked: nothing is shown
    EXPECT_FALSE(tip->isVisible());
}
}  // namespace
