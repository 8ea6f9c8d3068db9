// The printer status side bar: its text and step rules, and what it shows in
// the main window's form.
#include "View/Sidebar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/Translation.h"
#include "MainWindowFixture.h"
#include "View/Fonts/CustomFont.h"
#include "View/QRoundProgressBar.h"
#include "View/SidebarPresenter.h"

namespace {

using pelvane_test::MainWindowFixture;

// The lookup happens at the moment of the call, so an expectation built with it follows whatever
// language is set then instead of a fixed wording.
QString Text(const char* key) {
    return Translation::Instance()->GetText(key);
}

}  // namespace

// The limit is given in minutes and compared in seconds: with 5, anything under 5 * 60 = 300 gets
// the "less than" text, and 300 itself already gets the clock form.
TEST(SidebarRules, TimeLeftIsLessThanFiveMinutesBelow300Seconds) {
    // The pattern holds the same placeholder twice. Only the first one is replaced by the minutes;
    // the second must survive as it is, which is why the expected texts still end in "(%p%)".
    const QString lessThan = "Less than %p% minutes (%p%)";
    struct Case {
        int seconds;
        const char* text;
    };
    // A negative time counts as below the limit. 3661 s is 1 h + 1 min + 1 s, and 360000 s is 100
    // h: the hours simply grow a third digit and do not roll over into days.
    const Case cases[] = {
        {-20, "Less than 5 minutes (%p%)"},
        {0, "Less than 5 minutes (%p%)"},
        {299, "Less than 5 minutes (%p%)"},
        {300, "00h:05m:00s"},
        {3661, "01h:01m:01s"},
        {360000, "100h:00m:00s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SidebarRules::EstimatedTimeLeftText(c.seconds, 5, lessThan), c.text) << c.seconds;
}

// A level is not shown as reported but raised to a fixed value for its range. The upper limits 10,
// 30, 50 and 70 belong to the lower step, so 30 gives 23 and 31 gives 46.
TEST(SidebarRules, ResinLevelFallsIntoCoarseSteps) {
    struct Case {
        int percent, value;
        const char* colour;
    };
    // The rows sit on both sides of each limit. The colour changes at only two of them, between 10
    // and 11 and between 50 and 51, so neighbouring steps can share a colour while their values
    // differ.
    const Case cases[] = {{-1, 12, "#ff0808"},  {0, 12, "#ff0808"},   {10, 12, "#ff0808"},
                          {11, 23, "#ff9708"},  {30, 23, "#ff9708"},  {31, 46, "#ff9708"},
                          {50, 46, "#ff9708"},  {51, 69, "#0d65a9"},  {70, 69, "#0d65a9"},
                          {71, 100, "#0d65a9"}, {100, 100, "#0d65a9"}};
    for (const Case& c : cases) {
        const SidebarRules::ResinLevelStep step = SidebarRules::ResinLevelStepOf(c.percent);
        EXPECT_EQ(step.value, c.value) << c.percent;
        // The colours are C strings, so they are compared by content; a plain EXPECT_EQ would
        // compare the pointers.
        EXPECT_STREQ(step.colour, c.colour) << c.percent;
    }
    // The colour has to land in the chunk rule, the filled part of the progress bar. A style that
    // merely contained the colour somewhere would not pass.
    EXPECT_TRUE(SidebarRules::ResinLevelStyle({23, "#ff9708"})
                    .contains("QProgressBar::chunk{\nbackground-color: #ff9708;"));
}

TEST(SidebarRules, ResinLineNeedsNameAndMaterialCode) {
    struct Case {
        int resinId;
        const char* name;
        const char* line;
        bool level;
    };
    // Names as the resin library would give them; codes from the presenter's table.
    const Case cases[] = {
        {0, "Grey", "Grey - A1", true},
        {46, "Model", "Model - M3", true},
        {20, "Professional", "?", false},  // a name but no code
        {11, "", "?", false},              // neither
        {-1, "", "?", false},
        {47, "New", "?", false},
    };
    // The code is looked up from the id instead of being written in the table, so a new entry in
    // MaterialCodeOf for 20 or 47 changes what these rows should expect.
    for (const Case& c : cases) {
        const SidebarRules::ResinLine line = SidebarRules::ResinLineOf(
            c.name, SidebarPresenter::MaterialCodeOf(c.resinId), QStringLiteral("?"));
        // When either part is missing, the fallback text passed as the third argument replaces the
        // whole line, and the level is switched off with it. "Professional" without a code
        // therefore shows as "?", not as a bare name.
        EXPECT_EQ(line.text, c.line) << c.resinId;
        EXPECT_EQ(line.levelShown, c.level) << c.resinId;
    }
}

TEST(SidebarRules, ALongResinLineGivesUpLettersOfTheNameNotTheCode) {
    // Widths are measured with a real font instead of being written down as pixels, so the cases
    // stay at the edge of fitting whichever font the machine supplies.
    const QFontMetrics metrics(CustomFont::Instance().GetFont(CustomFont::Medium, 16));
    const QString name = "Professionnelle", code = "P3", line = name + " - " + code;
    const QString ellipsis(QChar(0x2026));
    const int whole = metrics.horizontalAdvance(line);
    // The tail is the separator plus the code, the part that must stay readable. The room for the
    // name is what remains after it.
    const int tail = metrics.horizontalAdvance(" - P3");
    struct Case {
        QString name, code, line;
        int room;
        QString ending;  ///< what the fitted line ends with
    };
    // One pixel less than the whole line is enough to force a cut in the name. With tail + 2 only
    // two pixels are left beside the code, too few for even the ellipsis, so the line is cut at
    // its end and the code goes too. An empty code means the line is cut at its end as plain text.
    const Case cases[] = {
        {name, code, line, whole, " - P3"},                 // fits: whole
        {name, code, line, whole - 1, ellipsis + " - P3"},  // the name is cut
        {name, code, line, tail + 2, ellipsis},             // no room beside the code
        {"", "", "Unbekannt", 40, ellipsis},                // no code to keep
    };
    for (const Case& c : cases) {
        const QString fitted = SidebarRules::FitResinLine(c.name, c.code, c.line, metrics, c.room);
        // The ending alone would not show that the line fits, so the width is checked for each
        // case as well.
        EXPECT_LE(metrics.horizontalAdvance(fitted), c.room) << fitted.toStdString();
        EXPECT_TRUE(fitted.endsWith(c.ending)) << fitted.toStdString() << " in " << c.room;
    }
    // The first case above would also accept a shortened name, since it looks only at the ending.
    // Comparing the full text shows that a line that fits exactly is left untouched.
    EXPECT_EQ(SidebarRules::FitResinLine(name, code, line, metrics, whole), line);
}

TEST(SidebarRules, MaterialCodesOfTheCartridgeResins) {
    struct Case {
        int id;
        const char* code;
    };
    // Different ids may share a code, as 0 and 7 do. The last four rows have none and must give an
    // empty string, which ResinLineOf takes as "unknown resin". The printer argument is left at
    // its default here.
    const Case cases[] = {{0, "A1"},  {7, "A1"},  {2, "P1"},  {27, "E1"}, {29, "F1"}, {9, "G1"},
                          {31, "F2"}, {12, "B1"}, {13, "C1"}, {14, "D1"}, {16, "C2"}, {17, "D2"},
                          {18, "H1"}, {19, "P2"}, {30, "D3"}, {28, "E2"}, {23, "G2"}, {26, "K1"},
                          {32, "G3"}, {40, "A2"}, {34, "D4"}, {35, "D5"}, {36, "E3"}, {37, "M1"},
                          {38, "M2"}, {41, "D6"}, {42, "B2"}, {43, "K2"}, {44, "K3"}, {45, "B3"},
                          {46, "M3"}, {11, ""},   {20, ""},   {-1, ""},   {47, ""}};
    for (const Case& c : cases) EXPECT_EQ(SidebarPresenter::MaterialCodeOf(c.id), c.code) << c.id;
}

TEST(SidebarRules, StatusColoursAndTanks) {
    EXPECT_STREQ(SidebarRules::StatusColourOf(PRINTER_STATUS_PRINTING), "#6498c0");
    EXPECT_STREQ(SidebarRules::StatusColourOf(PRINTER_STATUS_PAUSE), "#f49c0f");
    EXPECT_STREQ(SidebarRules::StatusColourOf(PRINTER_STATUS_ERROR), "#d54040");
    // Values without a colour of their own, including a negative one, fall back to the same grey,
    // so a status number the side bar does not know still gets a valid colour.
    for (int other : {-1, 0, 4, 5, 6}) EXPECT_STREQ(SidebarRules::StatusColourOf(other), "#545454");
    SidebarRules::TankLook look;
    // The return value tells whether the tank has a look; the look itself comes back through the
    // reference, so callers must test the result before they read it.
    EXPECT_FALSE(SidebarRules::TankLookOf(3, look));
    EXPECT_FALSE(SidebarRules::TankLookOf(-1, look));
    // This one is an ASSERT because look.code is read next, and that is meaningful only after a
    // successful lookup.
    ASSERT_TRUE(SidebarRules::TankLookOf(TANK_ZQF, look));
    EXPECT_STREQ(look.code, "TZ");
}

namespace {

// The tests drive the side bar that the main window's presenter owns and then read the widgets by
// object name. Renaming a widget in the form therefore breaks them at run time, not at compile
// time.
class SidebarView : public MainWindowFixture {
  protected:
    Sidebar* sidebar() { return window->GetSidebarPresenter()->GetSidebar(); }
    // findChild matches both type and object name, so a wrong T gives null just as a wrong name
    // does.
    template <typename T = QLabel>
    T* Widget(const char* name) {
        T* widget = window->findChild<T*>(name);
        // ASSERT_NE cannot be used in a function that returns a value. EXPECT_NE at least records
        // the widget's name before the caller uses the pointer.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString LabelText(const char* name) { return Widget(name)->text(); }
    QRoundProgressBar* Ring() { return Widget<QRoundProgressBar>("RoundBar_PrintProgress"); }
    /// Shows a printing Arvo120 with a cartridge, a tank and an error.
    void ShowEverything() {
        sidebar()->SetPrinterInfo(PRINTER_ARVO120, "SN0001", CONNECTOR_NETWORK, "1.0.3");
        // The status goes first because a change of status can clear the error texts; set after
        // SetError, it could wipe them again.
        sidebar()->SetStatus(PRINTER_STATUS_PRINTING);
        sidebar()->SetResin("Grey", "A1");
        // 65 lies in the step from 51 to 70, so the bar will show 69, not 65.
        sidebar()->SetResinLevel(65);
        sidebar()->SetTank(TANK_TF);
        sidebar()->SetTankVisible(true);
        sidebar()->SetError("1042", "The tank is missing.");
        sidebar()->SetErrorVisible(true);
        sidebar()->SetPrintingVisible(true);
        // 754 s = 12 * 60 + 34, shown as 00h:12m:34s.
        sidebar()->SetElapsedTime(754);
        // 3725 s = 3600 + 2 * 60 + 5, shown as 01h:02m:05s; it is well above the limit below which
        // the "less than" text would appear.
        sidebar()->SetEstimatedTimeLeft(3725);
        sidebar()->SetPrintProgress(57);
    }
};

}  // namespace

TEST_F(SidebarView, StartsWithTheDrawerClosedThePrintingBoxHiddenAndTheRingSetUp) {
    EXPECT_FALSE(Widget<QPushButton>("btn_InfoDrawer")->isChecked());
    EXPECT_FALSE(Widget<QFrame>("frame_PrinterInfo")->isVisible());
    EXPECT_FALSE(sidebar()->IsPrintingVisible());
    EXPECT_EQ(LabelText("lb_PrinterStatus"), Text("L_UNCONNECTED"));
    // No sample contents of the form before the first report.
    EXPECT_EQ(LabelText("lb_PrinterName"), "");
    // isHidden reads the widget's own flag, while isVisible is also false when just a parent is
    // hidden. The frames must be hidden in their own right here, not merely sit in something
    // closed.
    EXPECT_TRUE(Widget<QFrame>("frame_ErrorCode")->isHidden());
    EXPECT_TRUE(Widget<QFrame>("frame_Tank")->isHidden());
    EXPECT_EQ(LabelText("lb_Resin"), Text("L_UNKNOWN_RESIN"));
    EXPECT_TRUE(Widget<QProgressBar>("pg_Resin")->isHidden());
    EXPECT_EQ(LabelText("lb_ResinT"), Text("L_RESIN"));
    EXPECT_EQ(LabelText("lb_TankT"), Text("L_TANK"));
    EXPECT_EQ(LabelText("lb_ElapsedTimeTitle"), Text("L_ELAPSED_TIME"));
    EXPECT_EQ(LabelText("lb_EstimatedTimeLeftTitle"), Text("L_PRINT_ESTIMATED_LEFT"));
    EXPECT_EQ(LabelText("label_ErrorTitle"), Text("L_PRINTER_ERROR_TITLE"));
    EXPECT_EQ(Widget<QTabWidget>("sideBar_tabControl")->tabText(0), Text("W_InfomationBox"));
    QRoundProgressBar* ring = Ring();
    EXPECT_EQ(ring->value(), 25);
    EXPECT_EQ(ring->minimum(), 0);
    // The ring ends at 99, so a finished print reported as 100 is shown as 99.
    EXPECT_EQ(ring->maximum(), 99);
    EXPECT_EQ(ring->valueFormat(), "%v");
    EXPECT_EQ(ring->decimals(), 0);
    // The same blue as the printing status: 100, 152, 192 is #6498c0.
    EXPECT_EQ(ring->palette().color(QPalette::Highlight), QColor(100, 152, 192));
    EXPECT_EQ(ring->font().pixelSize(), 30);
    EXPECT_EQ(Widget("lb_PrinterStatus")->font().pixelSize(), 20);

    QTest::mouseClick(Widget<QPushButton>("btn_InfoDrawer"), Qt::LeftButton);
    EXPECT_TRUE(Widget<QFrame>("frame_PrinterInfo")->isVisible());
}

TEST_F(SidebarView, ShowsPrinterCartridgeTankTimesAndProgress) {
    ShowEverything();
    // isVisible is true only when the parents are shown as well, so the drawer is opened before
    // the checks that rely on it.
    QTest::mouseClick(Widget<QPushButton>("btn_InfoDrawer"), Qt::LeftButton);
    EXPECT_EQ(LabelText("lb_PrinterName"), "Arvo120 vR");
    EXPECT_FALSE(Widget("lb_PrinterImage")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(LabelText("lb_SN"), Text("L_SN") + ":SN0001");
    EXPECT_EQ(LabelText("lb_Version"), Text("L_VERSION").toLower() + ":1.0.3");
    EXPECT_TRUE(Widget("lb_ConnectType")->isVisible());
    EXPECT_EQ(LabelText("lb_Resin"), "Grey - A1");
    EXPECT_TRUE(Widget<QProgressBar>("pg_Resin")->isVisible());
    // The stepped value for the reported 65.
    EXPECT_EQ(Widget<QProgressBar>("pg_Resin")->value(), 69);
    EXPECT_EQ(LabelText("lb_Tank"), "TF");
    EXPECT_EQ(LabelText("lb_TankName"), "(" + Text("L_TANK_TFLON") + ")");
    EXPECT_TRUE(Widget("lb_TankIcon")->isVisible());
    EXPECT_EQ(LabelText("label_Error_Description"), "The tank is missing.");
    EXPECT_EQ(LabelText("label_ErrorCode"), Text("L_ERROR_CODE") + ":1042");
    EXPECT_EQ(LabelText("lb_ElapsedTime"), "00h:12m:34s");
    EXPECT_EQ(LabelText("lb_EstimatedTimeLeft"), "01h:02m:05s");
    EXPECT_TRUE(sidebar()->IsPrintingVisible());
    EXPECT_EQ(Ring()->value(), 57);
    sidebar()->SetPrintProgress(100);  // the range ends at 99
    EXPECT_EQ(Ring()->value(), 99);
    sidebar()->SetPrintProgress(57);

    // Font and translation are two separate settings that have to be switched together for each
    // language. Every round saves one picture of a full side bar and one of an empty one.
    for (int language = 0; language < 9; ++language) {
        CustomFont::Instance().SetLanguageIndex(language);
        Translation::Instance()->SetLanguage(language);
        const QString code = Translation::Instance()->GetLanguageCode();
        ShowEverything();        // after the window's presenter re-sent its own texts
        pelvane_test::Settle();  // layouts follow the new texts
        pelvane_test::SaveScreenshot(Widget<QFrame>("sideBar"), "Sidebar-printing-" + code);
        // Back to the unconnected state through the same setters, since hiding the boxes alone
        // would leave the old printer, tank and resin texts in the picture.
        sidebar()->SetPrinterInfo(PRINTER_NONE, "", CONNECTOR_VIRTUAL, "");
        sidebar()->SetStatus(PRINTER_STATUS_UNCONNECTED);
        sidebar()->SetTank(TANK_UNKNOWN);
        sidebar()->SetResin("", "");
        sidebar()->SetResinLevel(0);
        sidebar()->SetErrorVisible(false);
        sidebar()->SetPrintingVisible(false);
        pelvane_test::Settle();
        pelvane_test::SaveScreenshot(Widget<QFrame>("sideBar"), "Sidebar-unconnected-" + code);
    }
    // Both objects are shared by the whole test program, so without this later tests would run in
    // the last language of the loop.
    CustomFont::Instance().SetLanguageIndex(0);
    Translation::Instance()->SetLanguage(0);
}

// A repeated report of the same status must leave the error texts and the style alone, while a
// real change resets both. The ring's colour depends on the status too: grey while paused, blue
// otherwise.
TEST_F(SidebarView, StatusChangesSetColoursAndClearErrorsOnlyWhenTheStatusChanges) {
    QLabel* status = Widget("lb_PrinterStatus");
    sidebar()->SetStatus(PRINTER_STATUS_ERROR);
    sidebar()->SetError("1042", "Tank missing");
    EXPECT_TRUE(status->styleSheet().contains("color: #d54040;"));
    sidebar()->SetStatus(PRINTER_STATUS_ERROR);  // the same: only the text
    EXPECT_EQ(LabelText("label_Error_Description"), "Tank missing");
    // A style the side bar would never set itself. If SetStatus applied the style again for an
    // unchanged status, the marker would be gone.
    status->setStyleSheet("marker");
    sidebar()->SetStatus(PRINTER_STATUS_ERROR);
    EXPECT_EQ(status->styleSheet(), "marker");
    EXPECT_EQ(status->text(), Text("L_ERROR"));

    sidebar()->SetStatus(PRINTER_STATUS_PRINTING);  // error to printing clears the error texts
    EXPECT_EQ(LabelText("label_Error_Description"), "");
    // With the code cleared, the label keeps its title and colon and has nothing after them.
    EXPECT_EQ(LabelText("label_ErrorCode"), Text("L_ERROR_CODE") + ":");
    EXPECT_TRUE(status->styleSheet().contains("color: #6498c0;"));
    EXPECT_EQ(Ring()->palette().color(QPalette::Highlight), QColor(100, 152, 192));

    sidebar()->SetStatus(PRINTER_STATUS_PAUSE);  // a paused print greys the ring
    // A palette holds a separate colour for each group, so the grey is checked for the disabled
    // state as well; set for one group only, it would be lost when the widget changes state.
    EXPECT_EQ(Ring()->palette().color(QPalette::Active, QPalette::Highlight),
              QColor(171, 171, 171));
    EXPECT_EQ(Ring()->palette().color(QPalette::Disabled, QPalette::Highlight),
              QColor(171, 171, 171));
    EXPECT_TRUE(status->styleSheet().contains("color: #f49c0f;"));
    // A number with no text of its own is shown as busy. Leaving the pause this way also has to
    // bring the ring's blue back.
    sidebar()->SetStatus(static_cast<PrinterStatus>(6));
    EXPECT_EQ(status->text(), Text("L_BUSY"));
    EXPECT_TRUE(status->styleSheet().contains("color: #545454;"));
    EXPECT_EQ(Ring()->palette().color(QPalette::Highlight), QColor(100, 152, 192));
}

TEST_F(SidebarView, LongResinLinesAreElidedUnknownTanksAndConnectionsChangeLittle) {
    const QString name = "A professional resin with a very long name";
    sidebar()->SetResin(name, "K1");
    QLabel* resin = Widget("lb_Resin");
    // The name gives up its end; the code stays.
    EXPECT_TRUE(resin->text().endsWith(QString(QChar(0x2026)) + " - K1"))
        << resin->text().toStdString();
    // contentsRect leaves out the label's margins, so this is the width that is really free for
    // the text.
    EXPECT_LE(QFontMetrics(resin->font()).horizontalAdvance(resin->text()),
              resin->contentsRect().width());
    // The tool tip keeps the full line, so the letters cut from the name can still be read.
    EXPECT_EQ(resin->toolTip(), name + " - K1");
    // A name without a code falls back to the unknown text, and the level bar goes with it.
    sidebar()->SetResin(name, "");
    EXPECT_EQ(resin->text(), Text("L_UNKNOWN_RESIN"));
    EXPECT_FALSE(Widget<QProgressBar>("pg_Resin")->isVisible());

    sidebar()->SetTank(TANK_ZQF);
    EXPECT_EQ(LabelText("lb_Tank"), "TZ");
    EXPECT_EQ(LabelText("lb_TankName"), "(" + Text("L_TANK_ZQFTM") + ")");
    sidebar()->SetTank(static_cast<TankType>(7));  // unknown values change nothing
    EXPECT_EQ(LabelText("lb_Tank"), "TZ");
    // Unlike a number outside the known types, TANK_UNKNOWN is a real report: it replaces the old
    // tank's text, empties the name and hides the icon.
    sidebar()->SetTank(TANK_UNKNOWN);
    EXPECT_EQ(LabelText("lb_Tank"), Text("L_UNKNOWN_TANK"));
    EXPECT_EQ(LabelText("lb_TankName"), "");
    EXPECT_TRUE(Widget("lb_TankIcon")->isHidden());

    sidebar()->SetPrinterInfo(PRINTER_ARVO150, "X", CONNECTOR_USB, "2");
    // isHidden looks at the label's own flag, so the check does not depend on the drawer, which
    // this test never opens.
    EXPECT_FALSE(Widget("lb_ConnectType")->isHidden());
    sidebar()->SetPrinterInfo(PRINTER_ARVO150, "X", CONNECTOR_VIRTUAL, "2");
    EXPECT_TRUE(Widget("lb_ConnectType")->isHidden());
}

TEST_F(SidebarView, PassesTheWindowsVisibilityOnAndAsksForContentAfterALanguageChange) {
    QSignalSpy visible(sidebar(), &Sidebar::signalVisibleChanged);
    QSignalSpy refresh(sidebar(), &Sidebar::signalRefreshUIContent);
    window->SetSideBarHidden(true);
    window->SetSideBarHidden(false);
    // The two entries are indexed next, so a missing signal has to stop the test here. Each entry
    // is one emission, and at(0) on it is the signal's first argument.
    ASSERT_EQ(visible.count(), 2);
    EXPECT_FALSE(visible.at(0).at(0).toBool());
    EXPECT_TRUE(visible.at(1).at(0).toBool());
    Translation::Instance()->SetLanguage(0);
    // The spy has listened since the start of the test, so a count of one also shows that hiding
    // and showing the bar asked for no refresh.
    EXPECT_EQ(refresh.count(), 1);
}

// Every cartridge line the side bar can show, on every printer and in every
// language, fits the resin label as the window lays it out; a line too long
// keeps its resin code and gives up letters of the name, and the label's
// text never widens the resin box.
TEST_F(SidebarView, EveryCartridgeLineFitsTheResinLabelAndKeepsItsCode) {
    QLabel* label = Widget("lb_Resin");
    const QWidget* box = Widget<QFrame>("frame_Resin");
    sidebar()->SetResinLevel(80);
    sidebar()->SetResin("Grey", "A1");
    pelvane_test::Settle();
    // The width is taken with a short line that needs no cutting and serves as the reference for
    // every longer one.
    const int boxWidth = box->width();
    ASSERT_GT(boxWidth, 0);
    for (int language = 0; language < 9; ++language) {
        CustomFont::Instance().SetLanguageIndex(language);
        Translation::Instance()->SetLanguage(language);
        const QString code = Translation::Instance()->GetLanguageCode();
        QString longest;
        for (int printer = 0; printer < 12; ++printer) {
            // Nine languages, twelve printers and 64 ids give 6912 combinations; those for which
            // the presenter has no name are skipped.
            for (int id = 0; id < 64; ++id) {
                ResinInfo cartridge;
                cartridge.resinId = id;
                const QString name = SidebarPresenter::ResinNameOf(cartridge, printer);
                if (name.isEmpty()) continue;
                // A resin the code table does not know yet stands in with a wide code.
                QString resinCode = SidebarPresenter::MaterialCodeOf(id, printer);
                if (resinCode.isEmpty()) resinCode = "M3";
                const QString whole = name + " - " + resinCode;
                sidebar()->SetResin(name, resinCode);
                // The layout has to finish first, otherwise the text and the room read below could
                // belong to different states of the label.
                pelvane_test::Settle();
                const QString shown = label->text();
                const int room = label->contentsRect().width();
                // The loops share one set of checks, so the trace is what tells which language,
                // printer and resin a failure belongs to.
                SCOPED_TRACE(QString("%1, printer %2, resin %3: \"%4\" in %5 px")
                                 .arg(code)
                                 .arg(printer)
                                 .arg(id)
                                 .arg(shown)
                                 .arg(room)
                                 .toStdString());
                EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), room);
                EXPECT_TRUE(shown.endsWith(" - " + resinCode));
                EXPECT_EQ(label->toolTip(), whole);
                // Without this check, code that shortened every line would pass the width and
                // ending checks just as well.
                if (label->fontMetrics().horizontalAdvance(whole) <= room) {
                    EXPECT_EQ(shown, whole) << "elided though it fits";
                }
                EXPECT_EQ(box->width(), boxWidth);
                if (whole.size() > longest.size()) longest = name + "|" + resinCode;
            }
        }
        // Name and code were joined with a bar; section takes the part before it as the name and
        // the rest as the code.
        sidebar()->SetResin(longest.section('|', 0, 0), longest.section('|', 1));
        pelvane_test::Settle();
        pelvane_test::SaveScreenshot(Widget<QFrame>("sideBar"), "Sidebar-longest-resin-" + code);
    }
    CustomFont::Instance().SetLanguageIndex(0);
    Translation::Instance()->SetLanguage(0);
}
