// The tool bar's tool modes and mouse rule, and the view tool's docking and
// typed-layer rule, as tables.
#include <QLocale>

#include <gtest/gtest.h>

#include "GermanDesktop.h"
#include "View/ToolBar/ToolBarRules.h"
#include "View/ToolBar/ViewToolRules.h"

namespace {

TEST(ToolBarRules, PageStatesBecomeToolModes) {
    // One struct serves three tables: pageStep holds the bar's page step in the first, the
    // position page in the second and the support mode in the third. A mode of -1 means that the
    // rule names no tool mode.
    struct Case {
        int pageStep;
        int mode;
    };
    // Position and support leave the mode to their own sub-modes.
    for (const Case& c : {Case{0, 14}, Case{1, -1}, Case{2, -1}, Case{3, 12}, Case{4, 13},
                          Case{5, -1}, Case{-1, -1}})
        EXPECT_EQ(ToolModeForPageStep(c.pageStep), c.mode) << c.pageStep;
    // Numbers without a mode of their own, such as 7, fall back to 4 here instead of -1.
    for (const Case& c : {Case{0, 4}, Case{1, 2}, Case{2, 4}, Case{3, 5}, Case{7, 4}})
        EXPECT_EQ(ToolModeForPositionPage(c.pageStep), c.mode) << c.pageStep;
    for (const Case& c : {Case{0, -1}, Case{1, 6}, Case{2, 7}, Case{3, 8}, Case{4, 9}, Case{5, 10},
                          Case{6, 11}, Case{7, -1}, Case{8, -1}})
        EXPECT_EQ(ToolModeForSupportMode(c.pageStep), c.mode) << c.pageStep;
}

TEST(ToolBarRules, MouseStaysOverTheBarAndTheShownPage) {
    struct Case {
        int pageStep;
        int x, y;
        bool consumed;
    };
    // The rows sit on the borders. Left of x = 100 the bar keeps the mouse at any height; beside
    // it the page reaches to x = 299 and down to y = 581, 613 or 682, depending on the step. Steps
    // 0 and 5 have no page there.
    const Case cases[] = {
        {0, 50, 800, true},  {1, 50, 800, true},   {2, 99, 5000, true},  {4, 0, 0, true},
        {0, 100, 10, false}, {0, 150, 10, false},  {1, 150, 600, false}, {2, 150, 600, true},
        {1, 150, 581, true}, {1, 150, 582, false}, {2, 299, 613, true},  {2, 150, 614, false},
        {3, 299, 682, true}, {4, 299, 682, true},  {3, 150, 683, false}, {4, 300, 10, false},
        {5, 150, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolBarConsumesMouse(c.pageStep, c.x, c.y), c.consumed)
            << "step " << c.pageStep << " at " << c.x << "," << c.y;
}

TEST(ViewToolRules, DocksLeftOfTheSideBarAndFollowsTheHeight) {
    struct Case {
        int width, height, sideBar;
        QRect dock;
    };
    // The left edge is width - side bar - 240: 1920 - 300 - 240 = 1380. The height is the window's
    // less 210 from 768 up (768 gives 558), and 544 in the rows below that.
    const Case cases[] = {
        {1920, 1080, 300, QRect(1380, 40, 240, 870)}, {1920, 700, 300, QRect(1380, 40, 240, 544)},
        {1920, 1080, 0, QRect(1680, 40, 240, 870)},   {1366, 768, 300, QRect(826, 40, 240, 558)},
        {1366, 767, 300, QRect(826, 40, 240, 544)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewToolDock(c.width, c.height, c.sideBar, 240), c.dock)
            << c.width << "x" << c.height << " side bar " << c.sideBar;
}

void ExpectTypedLayers() {
    struct Case {
        const char* text;
        bool taken;
        int layer;
    };
    // Both ends of the range count, and outer spaces are dropped. "1,5" and "1.000" are refused
    // under either locale, though German reads them as a fraction and as one thousand.
    const Case cases[] = {
        {"42", true, 42},  {"0", true, 0},    {"250", true, 250},  {" 7 ", true, 7},
        {"", false, 0},    {"abc", false, 0}, {"251", false, 0},   {"-1", false, 0},
        {"1.5", false, 0}, {"1,5", false, 0}, {"1.000", false, 0}, {"4 2", false, 0},
    };
    for (const Case& c : cases) {
        // A value outside the range, which shows that refused text leaves the caller's layer
        // untouched.
        int layer = -99;
        EXPECT_EQ(ParseTypedLayer(QString::fromUtf8(c.text), 0, 250, &layer), c.taken) << c.text;
        EXPECT_EQ(layer, c.taken ? c.layer : -99) << c.text;
    }
}

TEST(ViewToolRules, TypedLayerIsADecimalInTheRangeOrNothing) {
    ExpectTypedLayers();
}

TEST(ViewToolRules, TypedLayerUnderAGermanLocale) {
    // Has to live until the table has run, so that the same answers are checked under the German
    // locale.
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    ExpectTypedLayers();
}

}  // namespace
