// The open-mode profile editor page on its own: the groups of each printer
// type, the Save rule with the profile list, values that match no item,
// the scale row, the input filter, placement on the parent, fonts, texts,
// value lists and range hints.
#include "View/PrinterSetting/PrinterOpenModeForm.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QWheelEvent>

#include "Controller/Printer/OpenModeValueLists.h"
#include "GermanDesktop.h"
#include "OpenModeEditorFixture.h"

using openmode_test::EditorFixture;

namespace {

// The visibility test looks at these group boxes alone, so a group added to the page has to be
// named here as well, or nobody notices when it shows for the wrong printer type. The order is
// free, because that test sorts before it compares.
const char* const kGroups[] = {"gb_Curing",       "gb_Peeling",      "gb_Ascending",
                               "gb_Descend",      "gb_Advanced",     "gb_AV150_Curing",
                               "gb_Z10_Laser",    "gb_Z10_Peeling",  "gb_Z10A_Curing",
                               "gb_Z10A_Peeling", "gb_AV150_Peeling"};

// Returns the texts in item order, so a caller can compare a whole list or pick an item by its
// index. The texts are those on display, with the decimal comma under a German locale.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

}  // namespace

// Adds a way to make the page without the rest of the editor. The values a test sets then reach
// the page through its setters only, and no profile file is involved.
class PrinterOpenModePage : public EditorFixture {
  public:
    /// A page without presenter, as the tests of the form alone need it.
    void Make(int type, QWidget* parent = nullptr) {
        // Without a parent of its own the page goes on the fixture's window_, which the width
        // check of the long-name test also relies on.
        form_ = new PrinterOpenModeForm(type, parent ? parent : &window_);
        // Closing the page also deletes it, so a test that needs several pages calls CloseForm()
        // before the next Make() and has to look up its child widgets again.
        form_->setAttribute(Qt::WA_DeleteOnClose);
    }
};

// The page is made anew for each type, since the type is a constructor argument. Types 3, 4, 6, 7,
// 8 and 12 share the four groups of the dlp list, and type 5 adds gb_Advanced to them.
TEST_F(PrinterOpenModePage, ShowsTheGroupsOfItsPrinterType) {
    const QStringList dlp = {"gb_Curing", "gb_Peeling", "gb_Ascending", "gb_Descend"};
    const struct {
        int type;
        QStringList shown;
    } cases[] = {{0, {"gb_Z10_Laser", "gb_Z10_Peeling"}},
                 {1, {"gb_Z10A_Curing", "gb_Z10A_Peeling"}},
                 {2, {"gb_AV150_Curing", "gb_AV150_Peeling"}},
                 {3, dlp},
                 {4, dlp},
                 {5, dlp + QStringList{"gb_Advanced"}},
                 {6, dlp},
                 {7, dlp},
                 {8, dlp},
                 {12, dlp}};
    for (const auto& c : cases) {
        Make(c.type);
        QStringList shown;
        // isVisibleTo() tells whether the group would be visible if the page were shown. The page
        // itself stays hidden here, so isVisible() would be false for each group.
        for (const char* group : kGroups)
            if (Child(group)->isVisibleTo(form_)) shown << group;
        QStringList expected = c.shown;
        // Both lists are sorted because the table and kGroups differ in order. For type 5 the
        // table has gb_Advanced last, while the sorted list has it first.
        std::sort(expected.begin(), expected.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected) << c.type;
        // No profile list has been set yet, and Save has to be off from the start, not only after
        // an empty list arrives.
        EXPECT_FALSE(Button("btn_Save")->isEnabled()) << c.type;
        CloseForm();
    }
}

// The steps run on one page, so each starts from the list the step before left. A current name
// that is not in the list, is empty or differs in case ("b" for "B") selects the first profile.
// The signals on the way count too: the first step reports "A" and then "B", the empty list
// reports one empty name.
TEST_F(PrinterOpenModePage, SaveFollowsTheProfileList) {
    Make(4);
    QSignalSpy changed(form_.data(), &PrinterOpenModeForm::signalProfileChanged);
    const struct {
        QStringList names;
        const char* current;
        const char* shown;
        bool save;
        QStringList emitted;
    } steps[] = {
        {{"A", "B", "C"}, "B", "B", true, {"A", "B"}},
        {{"A", "B"}, "missing", "A", true, {"", "A"}},
        {{"A", "B"}, "", "A", true, {"", "A"}},
        {{"A", "B"}, "b", "A", true, {"", "A"}},
        {{}, "A", "", false, {""}},
        {{"X"}, "X", "X", true, {"X"}},
    };
    for (const auto& s : steps) {
        // Drops the signals of the step before, so that the comparison below sees those of this
        // SetProfileList() call alone.
        changed.clear();
        form_->SetProfileList(s.names, s.current);
        EXPECT_EQ(Profiles()->currentText(), s.shown) << s.shown;
        EXPECT_EQ(Button("btn_Save")->isEnabled(), s.save) << s.shown;
        QStringList emitted;
        for (const QList<QVariant>& args : changed) emitted << args.at(0).toString();
        EXPECT_EQ(emitted, s.emitted) << s.shown;
    }
    // Deleting the last profile empties the list and disables Save; Delete
    // stays available and asks with an empty name.
    auto yes = openmode_test::AnswerBox("btn_Yes");
    // The list holds the single profile "X" from the last step. The answer to the question is
    // armed before each click, since the box comes up while the click is still being handled.
    QSignalSpy deleted(form_.data(), &PrinterOpenModeForm::signalDeleteProfile);
    Click("btn_Delete");
    // The flag tells that a box did appear and was answered. Without this check a Delete that no
    // longer asks would pass unnoticed.
    EXPECT_TRUE(*yes);
    EXPECT_EQ(Profiles()->count(), 0);
    EXPECT_FALSE(Button("btn_Save")->isEnabled());
    EXPECT_TRUE(Button("btn_Delete")->isEnabled());
    auto again = openmode_test::AnswerBox("btn_Yes");
    Click("btn_Delete");
    EXPECT_TRUE(*again);
    // Stops the test before at(1) would read past the end of the spy. Entry 0 is the deletion of
    // "X", entry 1 the one on the empty list.
    ASSERT_EQ(deleted.count(), 2);
    EXPECT_EQ(deleted.at(1).at(0).toString(), "");
}

// A profile of a 250-character name is shown elided: the list keeps its
// width, its popup stays as wide as the list, the item keeps the whole name
// (the tip shows it), and the form works with the whole name.
TEST_F(PrinterOpenModePage, ALongProfileNameIsElidedAndTheListKeepsItsWidth) {
    QString longName;
    while (longName.size() < 250) longName += QStringLiteral("Resin calibration ");
    // The piece has 18 characters, so the loop stops after 14 pieces at 252, and the cut brings
    // the name to exactly 250. It also takes off the trailing blank, which leaves the name ending
    // in a letter.
    longName = longName.left(250);
    Make(4);
    form_->SetProfileList({"A", longName}, longName);
    // The page has to be shown and its events processed before the widths mean anything, because
    // layouts are applied only then.
    form_->show();
    QCoreApplication::processEvents();
    QComboBox* list = Profiles();
    EXPECT_LE(list->width(), list->minimumWidth() + 2);
    EXPECT_LE(form_->width(), window_.width());
    const QString shown = list->currentText();
    EXPECT_NE(shown, longName);
    // U+2026 is the single ellipsis character, not three full stops.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // Index 1 is the long name, the second entry of the list set above. Since the item's text is
    // shortened, the tool tip is where the user can read the whole name.
    EXPECT_EQ(list->itemData(1, Qt::ToolTipRole).toString(), longName);
    EXPECT_EQ(form_->CurrentProfileName(), longName);
    list->showPopup();
    QCoreApplication::processEvents();
    // The window of the view is the popup itself, so it has to be measured while the popup is
    // open. The few pixels allowed here and above leave room for frames.
    EXPECT_LE(list->view()->window()->width(), list->width() + 4);
    list->hidePopup();
    // Save must send the whole name. The text on display is the shortened one, and a signal built
    // from currentText() would name a profile that does not exist.
    QSignalSpy saved(form_.data(), &PrinterOpenModeForm::signalSaveProfile);
    Click("btn_Save");
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), longName);
}

TEST_F(PrinterOpenModePage, ValuesThatMatchNoItemKeepTheCurrentItem) {
    Make(1);
    form_->SetSpeedList(GetSpeedList());
    Z10ACuringValues curing;
    curing.BPPSScale = 1.5;
    curing.IPPSScale = 0.7;
    // The magnification items have one decimal, so the value 2 has to find the item "2.0". The
    // match is on the number, not on the text a plain conversion would give.
    curing.MPPSScale = 2;
    form_->SetZ10ACuringValues(curing);
    EXPECT_EQ(Current("cb_Z10ACuring_MagnificationBase"), "1.5");
    EXPECT_EQ(Current("cb_Z10ACuring_MagnificationIM"), "0.7");
    EXPECT_EQ(Current("cb_Z10ACuring_MagnificationModel"), "2.0");
    // The rows depend on their order, because a value without an item leaves the box where the row
    // before put it. 30 and 25.55 keep "1.5", 25.5 moves the box, -1 keeps "25.5", and 0 moves it
    // to "0.0". Note that 25.55 is not rounded to a neighbouring item.
    const struct {
        double value;
        const char* shown;
    } magnifications[] = {{30, "1.5"}, {25.55, "1.5"}, {25.5, "25.5"}, {-1, "25.5"}, {0, "0.0"}};
    for (const auto& m : magnifications) {
        curing.BPPSScale = m.value;
        form_->SetZ10ACuringValues(curing);
        EXPECT_EQ(Current("cb_Z10ACuring_MagnificationBase"), m.shown) << m.value;
        // What is read back is the item on display, not the value that was set: after 30 the
        // getter returns 1.5. A save therefore stores what the user sees.
        EXPECT_DOUBLE_EQ(form_->GetZ10ACuringValues().BPPSScale, QString(m.shown).toDouble());
    }

    // Speeds: 0.3 is no item and the first item stays; its value is read.
    CloseForm();
    Make(4);
    form_->SetSpeedList(GetSpeedList());
    DlpPeelingValues peeling;
    peeling.FUS = 0.3;
    form_->SetPeelingValues(peeling);
    EXPECT_EQ(Current("cb_Peeling_SpeedBase"), "0.0625");
    EXPECT_DOUBLE_EQ(form_->GetPeelingValues().FUS, 0.0625);
    // The test left IUS at the default of DlpPeelingValues, which does match an item. So one value
    // without an item does not stop the other boxes from being set.
    EXPECT_EQ(Current("cb_Peeling_SpeedIM"), "0.5000");

    // A power level without flags shows the first item and reads back as B.
    DlpCuringValues none;
    none.B = none.R = none.G = false;
    form_->SetCuringValues(none);
    EXPECT_EQ(Current("cb_Curing_PowerLevelBase"), "15");
    const DlpCuringValues read = form_->GetCuringValues();
    EXPECT_TRUE(read.B);
    EXPECT_FALSE(read.R || read.G);
    // Every flag set survives a round trip.
    for (int bits = 1; bits <= 7; ++bits) {
        DlpCuringValues v;
        // Bit 0 stands for R_TOP, bit 1 for G_TOP and bit 2 for B_TOP, so 5 sets R_TOP and B_TOP.
        v.R_TOP = bits & 1, v.G_TOP = bits & 2, v.B_TOP = bits & 4;
        form_->SetCuringValues(v);
        const DlpCuringValues back = form_->GetCuringValues();
        EXPECT_EQ(std::tuple(back.R_TOP, back.G_TOP, back.B_TOP),
                  std::tuple(v.R_TOP, v.G_TOP, v.B_TOP))
            << bits;
    }
}

TEST_F(PrinterOpenModePage, ScaleRowAndFieldsReadThePointDecimalSeparator) {
    Make(2);
    // The scale is shown with one decimal, so 2.345 becomes "2.3", and the getter below returns
    // 2.3. The digits that are not shown are lost once the page is read.
    form_->SetScaleValues(QSizeF(0, 2.345));
    EXPECT_EQ(Text("text_ScaleX"), "0.0");
    EXPECT_EQ(Text("text_ScaleY"), "2.3");
    // An emptied field has to read as 0 and must not spoil the other half of the pair.
    Child<QLineEdit>("text_ScaleX")->clear();
    EXPECT_EQ(form_->GetScaleValues(), QSizeF(0, 2.3));
    AV150PeelingValues peeling;
    peeling.BZUpDist = 1.234;
    form_->SetAV150PeelingValues(peeling);
    EXPECT_EQ(Text("text_AV150Peeling_DistanceBase"), "1.2");
    // setText() goes past the validator, which is how text that is no number gets in here. It
    // reads as 0, and the base distance beside it keeps its 1.2.
    Child<QLineEdit>("text_AV150Peeling_DistanceIM")->setText("abc");
    const AV150PeelingValues read = form_->GetAV150PeelingValues();
    EXPECT_DOUBLE_EQ(read.BZUpDist, 1.2);
    EXPECT_EQ(read.IZUpDist, 0);
    // A loaded value the validator would refuse is shown as it is.
    DlpPeelingValues wait;
    wait.FUW = 200000;
    CloseForm();
    Make(4);
    form_->SetPeelingValues(wait);
    EXPECT_EQ(Text("text_Peeling_WaitTimeBase"), "200000");
    EXPECT_EQ(form_->GetPeelingValues().FUW, 200000);
}

// On a German desktop the fields take the decimal comma as typed, and a
// typed point for it, and show their values with the comma, as do the
// selection boxes and the range hints.
TEST_F(PrinterOpenModePage, FieldsTakeTheDecimalCommaUnderAGermanLocale) {
    // Made before the page and kept to the end of the test, because both the texts and the reading
    // of them depend on the locale in force. A system without a German locale skips the test
    // instead of failing it.
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    Make(4);
    form_->SetScaleValues(QSizeF(0.2, -1));
    EXPECT_EQ(Text("text_ScaleX"), "0,2");
    struct Case {
        const char* edit;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"text_ScaleX", "1,5", "1,5"},
                          {"text_ScaleY", "-2.5", "-2,5"},
                          {"text_Peeling_DistanceBase", "2,5", "2,5"},
                          {"text_Ascend_DistanceModel", "0.5", "0,5"}};
    for (const Case& c : cases) {
        Type(c.edit, c.typed);
        EXPECT_EQ(Text(c.edit), c.shown) << c.edit;
    }
    EXPECT_EQ(form_->GetScaleValues(), QSizeF(1.5, -2.5));
    EXPECT_DOUBLE_EQ(form_->GetPeelingValues().FUD, 2.5);
    EXPECT_DOUBLE_EQ(form_->GetAscendingValues().UD, 0.5);
    // The selection boxes' items and the range hints have the comma too,
    // and a chosen item reads back as its value.
    form_->SetSpeedList(GetSpeedList());
    // Starts from the values on the page, so that setting them again changes IUS alone and keeps
    // the distance typed above.
    DlpPeelingValues peeling = form_->GetPeelingValues();
    peeling.IUS = 0.1875;
    form_->SetPeelingValues(peeling);
    EXPECT_EQ(Current("cb_Peeling_SpeedIM"), "0,1875");
    EXPECT_DOUBLE_EQ(form_->GetPeelingValues().IUS, 0.1875);
    EXPECT_EQ(Items(Child<QComboBox>("cb_Descend_SpeedModel")).first(), "0,0625");
    // Only fields with decimals show a comma in their hint. The whole-number range of the wait
    // time looks the same in both languages.
    const struct {
        const char* edit;
        const char* hint;
    } hints[] = {{"text_ScaleY", "-5,0 ~ 5,0"},
                 {"text_Peeling_DistanceBase", "0,0 ~ 20,0"},
                 {"text_Descend_WaitTimeBase", "0 ~ 65535"}};
    for (const auto& h : hints) EXPECT_EQ(Child<QLineEdit>(h.edit)->toolTip(), h.hint) << h.edit;
    pelvane_test::SaveScreenshot(form_, "PrinterOpenMode_GermanCommas_de");
    CloseForm();
    Make(1);
    Z10ACuringValues curing;
    curing.IPPSScale = 0.7;
    form_->SetZ10ACuringValues(curing);
    EXPECT_EQ(Current("cb_Z10ACuring_MagnificationIM"), "0,7");
    EXPECT_DOUBLE_EQ(form_->GetZ10ACuringValues().IPPSScale, 0.7);
    // The items rise by 0.1 from 0, so index 15 is 1.5 in any language, and only its text changes.
    EXPECT_EQ(Items(Child<QComboBox>("cb_Z10ACuring_MagnificationBase")).at(15), "1,5");
}

TEST_F(PrinterOpenModePage, EmptiedFieldsGetTheirTextBackAndWheelTurnsChangeNothing) {
    Make(0);
    // The watched flag marks the fields that get their old text back when they are left empty. The
    // two Z10 fields stay empty. Some of the fields belong to groups that a page of type 0 hides,
    // yet they have to behave the same.
    const struct {
        const char* edit;
        bool watched;
    } edits[] = {{"text_ScaleX", true},
                 {"text_Curing_CuringIM", true},
                 {"text_Z10ACuring_LayersBase", true},
                 {"text_AV150Peeling_DistanceModel", true},
                 {"text_Z10laser_Layers", false},
                 {"text_Z10Peeling_WaitTime3Model", false}};
    for (const auto& e : edits) {
        QLineEdit* edit = Child<QLineEdit>(e.edit);
        edit->setText("4");
        // The focus events are sent straight to the field, so the result does not depend on
        // whether the test's window really is the active one.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(edit, &in);
        // The field is emptied between gaining and losing the focus, so the "4" that comes back
        // has to be the text it had when the focus came in.
        edit->clear();
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
        EXPECT_EQ(edit->text(), e.watched ? "4" : "") << e.edit;
        // A new value is kept.
        QApplication::sendEvent(edit, &in);
        edit->setText("3");
        QApplication::sendEvent(edit, &out);
        EXPECT_EQ(edit->text(), "3") << e.edit;
    }
    // "B" is the middle profile, so the selection could move either way if a wheel turn got
    // through.
    form_->SetProfileList({"A", "B", "C"}, "B");
    form_->show();
    for (const char* box : {"cb_Profile", "cb_Peeling_SpeedIM", "cb_Curing_PowerLevelModel",
                            "cb_AV150Curing_MagnificationBase"}) {
        QComboBox* combo = Child<QComboBox>(box);
        const int before = combo->currentIndex();
        // An angle of -120 is one notch downwards, which moves an ordinary combo box to its next
        // item.
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPoint(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // The turn has to count as handled too. An unhandled wheel event would go on to the
        // widgets around the box.
        const bool consumed = QApplication::sendEvent(combo, &wheel);
        EXPECT_TRUE(consumed) << box;
        EXPECT_EQ(combo->currentIndex(), before) << box;
    }
}

TEST_F(PrinterOpenModePage, IsCentredOnItsParent) {
    // Both halves are whole-number divisions: 800/2 - 559/2 = 400 - 279 = 121, while (800 - 559)/2
    // would give 120. A parent smaller than the page gives negative positions, as 600/2 - 680/2 =
    // -40 shows, and they are not moved to 0.
    const struct {
        QSize parent;
        QPoint at;
    } cases[] = {{{1000, 800}, {160, 121}}, {{1001, 801}, {160, 121}}, {{600, 500}, {-40, -29}}};
    for (const auto& c : cases) {
        QWidget parent;
        parent.resize(c.parent);
        // The page is declared after its parent and so is destroyed before it. The other way round
        // the parent would delete a page that lives on the stack.
        PrinterOpenModeForm page(4, &parent);
        EXPECT_EQ(page.size(), QSize(680, 559));
        EXPECT_EQ(page.pos(), c.at);
        EXPECT_TRUE(page.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(page.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_NE(page.graphicsEffect(), nullptr);
    }
}

TEST_F(PrinterOpenModePage, FontsFollowTheLanguageAndKeepTheirSizes) {
    Make(5);
    // The order matters: language 6 takes the CJK families, and going on to 1 shows that the other
    // families come back and that no size has changed on the way.
    for (int language : {0, 6, 1}) {
        SetLanguage(language);
        const bool cjk = language == 6;
        const QString regular = CustomFont::Instance().Family(cjk, CustomFont::Regular);
        const QString light = CustomFont::Instance().Family(cjk, CustomFont::Light);
        const struct {
            const char* widget;
            QString family;
            int pixels;
        } fonts[] = {{"lb_Title", light, 14},
                     {"lb_Curing_Layers", regular, 12},
                     {"lb_AV150Peeling_TimeBefLlightUp", regular, 12},
                     {"lb_Curing_Base", regular, 14},
                     {"cb_Profile", regular, 14},
                     {"text_ScaleX", regular, 14},
                     {"btn_Save", regular, 14},
                     {"gb_Curing", regular, 14}};
        for (const auto& f : fonts) {
            EXPECT_EQ(Child(f.widget)->font().family(), f.family) << f.widget << language;
            EXPECT_EQ(Child(f.widget)->font().pixelSize(), f.pixels) << f.widget << language;
        }
        // Qt sets WA_SetFont on a widget that was given a font of its own. Without it the widget
        // takes its font from its parent, and these have to stay that way.
        for (const char* inherited :
             {"btn_Exit", "btn_New", "btn_Delete", "gb_Advanced", "lb_SmoothMode", "ck_SmoothMode"})
            EXPECT_FALSE(Child(inherited)->testAttribute(Qt::WA_SetFont)) << inherited;
    }
}

TEST_F(PrinterOpenModePage, TextsListsAndHints) {
    Make(0);
    Translation* texts = Translation::Instance();
    EXPECT_EQ(Child<QLabel>("lb_ProfileNameT")->text(), texts->GetText("L_PROFILE_NAME") + ":");
    EXPECT_EQ(Child<QLabel>("lb_Title")->text(), texts->GetText("L_OPEN_MODE_TITLE"));
    EXPECT_EQ(Child<QGroupBox>("gb_Peeling")->title(), texts->GetText("L_PEELING"));
    EXPECT_EQ(Child<QLabel>("lb_Z10APeeling_Base")->text(), texts->GetText("L_BACE"));
    // The Zerin 1.0 groups and the scale row keep their designer texts.
    EXPECT_EQ(Child<QGroupBox>("gb_Z10_Laser")->title(), "Laser Control");
    EXPECT_EQ(Child<QLabel>("lb_Z10laser_WaitTimeA")->text(), "Wait Time A (ms)");
    EXPECT_EQ(Child<QLabel>("lb_ScaleX")->text(), "X:");
    EXPECT_EQ(form_->windowTitle(), "Form");
    // The same language is set twice on purpose. The label's text is the translation plus a colon,
    // and a colon added to the text already there would show as two.
    SetLanguage(1);
    SetLanguage(1);
    EXPECT_EQ(Child<QLabel>("lb_ProfileNameT")->text(), texts->GetText("L_PROFILE_NAME") + ":");
    EXPECT_EQ(Child<QLabel>("lb_Z10laser_FirstLayer")->text(), "First Layer");
    for (const char* wrapped : {"lb_Curing_PowerIntensity", "lb_Peeling_Speed",
                                "lb_AV150Peeling_TimeBefGoTop", "lb_Descend_Speed"})
        EXPECT_TRUE(Child<QLabel>(wrapped)->wordWrap()) << wrapped;
    EXPECT_FALSE(Child<QLabel>("lb_Curing_PowerLevel")->wordWrap());

    // Value lists before any presenter: power levels from the form, nine
    // speeds, 256 magnifications.
    EXPECT_EQ(Items(Child<QComboBox>("cb_Curing_PowerLevelIM")), QStringList({"15", "33", "52"}));
    EXPECT_EQ(Items(Child<QComboBox>("cb_Descend_SpeedModel")), GetSpeedList());
    const QStringList magnifications = Items(Child<QComboBox>("cb_AV150Curing_MagnificationIM"));
    // The first and last items give the range: 256 steps of 0.1 from 0.0 end at 255 × 0.1 = 25.5.
    // The size is asserted first because at(15) must not run on a shorter list.
    ASSERT_EQ(magnifications.size(), 256);
    EXPECT_EQ(magnifications.first(), "0.0");
    EXPECT_EQ(magnifications.at(15), "1.5");
    EXPECT_EQ(magnifications.last(), "25.5");

    // Range hints: every edit keeps a hint 3 s; the Zerin 1.0 edits have none.
    const QList<QLineEdit*> edits = form_->findChildren<QLineEdit*>();
    EXPECT_EQ(edits.size(), 65);
    int hinted = 0;
    for (const QLineEdit* edit : edits) {
        EXPECT_EQ(edit->toolTipDuration(), 3000);
        if (!edit->toolTip().isEmpty()) ++hinted;
    }
    EXPECT_EQ(hinted, 56);
    const struct {
        const char* edit;
        const char* hint;
    } hints[] = {{"text_ScaleY", "-5.0 ~ 5.0"},
                 {"text_Curing_LayerIM", "0 ~ 6000"},
                 {"text_Curing_PowerIntensityModel", "50 ~ 120"},
                 {"text_Peeling_DistanceBase", "0.0 ~ 20.0"},
                 {"text_Z10APeeling_DistanceIM", "0.0 ~ 20.0"},
                 {"text_AV150Curing_PowerIntensityIM", "80 ~ 160"},
                 {"text_Z10ACuring_RateOfTravelModel", "5 ~ 200"},
                 {"text_AV150Peeling_TimeBefLlightUpModel", "0.0 ~ 100.0"},
                 {"text_Descend_WaitTimeBase", "0 ~ 65535"},
                 {"text_Z10laser_PowerInfills", ""}};
    for (const auto& h : hints) EXPECT_EQ(Child<QLineEdit>(h.edit)->toolTip(), h.hint) << h.edit;
}
