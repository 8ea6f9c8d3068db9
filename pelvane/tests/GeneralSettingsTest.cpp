// The editor settings and general settings panels, driven through their real
// widgets on the offscreen platform against the scratch settings store.
#include "View/PrinterSetting/menu_EditorSettings.h"
#include "View/PrinterSetting/menu_GeneralSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/Languages.h"
#include "Common/Translation.h"
#include "Setting/EditorSetting.h"
#include "View/Fonts/CustomFont.h"
#include "WindowTestSupport.h"

namespace {

// The default fallback is a text that no panel stores, so a key that was never written can be told
// from one that holds an empty string.
QString Stored(const char* key, const char* fallback = "<unset>") {
    return JovConfigWrapper::Instance().getSettingsRegistry(QString::fromLatin1(key),
                                                            QString::fromLatin1(fallback));
}

void Store(const char* key, const QString& value) {
    JovConfigWrapper::Instance().setSettingsRegistry(QString::fromLatin1(key), value);
}

// The font and the translation each keep their own language index, so both get the same one. The
// font goes first, so that it has already switched when open panels react to the new translation.
void SetLanguage(int index) {
    CustomFont::Instance().SetLanguageIndex(index);
    Translation::Instance()->SetLanguage(index);
}

/// Turns the wheel once over widget; true when the event reached its handler.
void TurnWheel(QWidget* widget, int delta) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // The last point is the wheel's angle in eighths of a degree: 120 is one notch of 15 degrees,
    // positive away from the user. The pixel delta stays empty, as with an ordinary mouse wheel.
    QWheelEvent wheel(at, widget->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so a caller can check the combo box on the
    // next line without running an event loop.
    QApplication::sendEvent(widget, &wheel);
}

/// Leaves the process-wide language and units as the other tests expect.
class SettingsPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        // QSignalSpy can record an argument only if its type is known to Qt's meta-object system;
        // the tests read the units back out of the spy.
        qRegisterMetaType<EditorSetting::Units>("EditorSetting::Units");
        SetLanguage(0);
        EditorSetting::Instance()->SetUnits(EditorSetting::MM);
    }
    void TearDown() override {
        SetLanguage(0);
        EditorSetting::Instance()->SetUnits(EditorSetting::MM);
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the units reset in
    // both are still written to the scratch store.
    pelvane_test::ScratchEnvironment env_;
};

}  // namespace

// ---- editor settings ---------------------------------------------------------

TEST_F(SettingsPanels, EditorShowsTheStoredUnitsAndStoresAChangeOnlyWhenHidden) {
    EditorSetting* setting = EditorSetting::Instance();
    // The third row goes to inches and back, so the value on hiding equals the stored one and no
    // signal is due. The fourth stops at inches: units 1 and one signal.
    const struct {
        EditorSetting::Units stored;
        std::vector<int> choices;  // rows picked while shown
        int expectedUnits;
        int expectedSignals;
        const char* shot;
    } cases[] = {
        {EditorSetting::MM, {}, 0, 0, "EditorSettings_Millimetres"},
        {EditorSetting::INCH, {}, 1, 0, "EditorSettings_Inches"},
        {EditorSetting::MM, {1, 0}, 0, 0, "EditorSettings_InchThenMillimetres"},
        {EditorSetting::MM, {1}, 1, 1, "EditorSettings_ChoseInches"},
        {EditorSetting::INCH, {0}, 0, 1, "EditorSettings_ChoseMillimetres"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        setting->SetUnits(c.stored);
        // The spy is made after SetUnits, so the change that prepares the case is not counted as
        // one made by the panel.
        QSignalSpy spy(setting, &EditorSetting::signalUnitsChanged);
        menu_EditorSettings panel;
        auto* combo = panel.findChild<QComboBox*>("dropdown_Units");
        ASSERT_NE(combo, nullptr);
        panel.show();
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->currentIndex(), static_cast<int>(c.stored));
        for (int row : c.choices) combo->setCurrentIndex(row);
        EXPECT_EQ(spy.count(), 0) << "a choice takes effect only on hiding";
        pelvane_test::SaveScreenshot(&panel, c.shot);

        // The exit button hides the panel, and hiding is the moment when the chosen row is applied
        // and stored.
        QTest::mouseClick(panel.findChild<QPushButton*>("btn_EditorSettings_exit"), Qt::LeftButton);
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(static_cast<int>(setting->GetUnits()), c.expectedUnits);
        // With "0" as the fallback, a key that was never written counts as millimetres.
        EXPECT_EQ(Stored("Units", "0"), QString::number(c.expectedUnits));
        ASSERT_EQ(spy.count(), c.expectedSignals);
        if (c.expectedSignals == 1) {
            // The signal carries the new units, read here from the first argument of its single
            // emission.
            EXPECT_EQ(static_cast<int>(spy.at(0).at(0).value<EditorSetting::Units>()),
                      c.expectedUnits);
        }
    }
}

TEST_F(SettingsPanels, EditorIgnoresTheWheelAndALanguageChangeRefillsTheRows) {
    // Inches is row 1, so both a turn of the wheel and the later fall back to row 0 would show.
    EditorSetting::Instance()->SetUnits(EditorSetting::INCH);
    menu_EditorSettings panel;
    auto* combo = panel.findChild<QComboBox*>("dropdown_Units");
    panel.show();
    ASSERT_EQ(combo->currentIndex(), 1);
    // The order matters. Turning down from row 1, the last one, cannot move a combo box, but
    // turning up next would take it to row 0. The other way round it would go 1, 0, 1 and end
    // where it began, hiding a wheel that works.
    TurnWheel(combo, -120);
    TurnWheel(combo, 120);
    EXPECT_EQ(combo->currentIndex(), 1);

    // German texts replace both rows and select millimetres, which the hide
    // then applies.
    SetLanguage(1);
    EXPECT_EQ(combo->itemText(0), Translation::Instance()->GetText("L_MM"));
    EXPECT_EQ(combo->itemText(1), Translation::Instance()->GetText("L_INCH"));
    EXPECT_EQ(panel.findChild<QLabel*>("label_Display")->text(),
              Translation::Instance()->GetText("L_DISPLAYUNITS"));
    EXPECT_EQ(combo->currentIndex(), 0);
    pelvane_test::SaveScreenshot(&panel, "EditorSettings_German");
    panel.hide();
    EXPECT_EQ(EditorSetting::Instance()->GetUnits(), EditorSetting::MM);
}

TEST_F(SettingsPanels, EditorNoteFitsItsOneLineInEveryLanguage) {
    for (int index = 0; index < 9; ++index) {
        // The language is set before the panel is built, so the note is measured in the text and
        // font of that language.
        SetLanguage(index);
        menu_EditorSettings panel;
        auto* note = panel.findChild<QLabel*>("label_SizeOBJ");
        // A label's margin is kept free on both sides, so it is taken off twice. horizontalAdvance
        // measures the text as one unbroken line, which is what has to fit.
        const int room = note->width() - 2 * note->margin();
        EXPECT_LE(note->fontMetrics().horizontalAdvance(note->text()), room)
            << Translation::LanguageFileName(index).toStdString();
    }
}

TEST_F(SettingsPanels, EditorKeepsAStoredUnitsValueThatIsNoRow) {
    // A stored number that is no row reads as millimetres (never as a value
    // the units cannot hold) and stays stored until the user picks.
    EditorSetting* setting = EditorSetting::Instance();
    // The rows are 0 and 1, so 2 is the first number past the end, -1 lies before the start and
    // 1000000 is far outside.
    for (const int stored : {2, -1, 1000000}) {
        setting->SetUnits(stored);
        QSignalSpy spy(setting, &EditorSetting::signalUnitsChanged);
        EXPECT_EQ(setting->GetUnits(), EditorSetting::MM) << stored;
        {
            // The inner scope destroys the panel before the units are changed below, so only
            // EditorSetting itself takes part in the signals counted there.
            menu_EditorSettings panel;
            panel.show();
            EXPECT_EQ(panel.findChild<QComboBox*>("dropdown_Units")->currentIndex(), 0) << stored;
            // Closing hides the panel, which is when a choice is applied. Row 0 is displayed here
            // but was not picked, so it must not overwrite the stored number.
            panel.close();
        }
        EXPECT_EQ(setting->GetUnits(), EditorSetting::MM) << stored;
        // The store still holds the raw number, such as "1000000", although GetUnits answers
        // millimetres.
        EXPECT_EQ(Stored("Units", "0"), QString::number(stored));
        EXPECT_EQ(spy.count(), 0);
        setting->SetUnits(EditorSetting::INCH);
        EXPECT_EQ(spy.count(), 1) << "no row to inches is a change";
        // Back to millimetres, so that each round starts from the same units.
        setting->SetUnits(EditorSetting::MM);
    }
}

// ---- general settings --------------------------------------------------------

TEST(GeneralSettingsRules, LanguageRowsMapToTheirLanguageFiles) {
    // This is a plain test without the fixture, so it needs a scratch store of its own before the
    // panel is built.
    pelvane_test::ScratchEnvironment env;
    menu_GeneralSettings panel;
    auto* combo = panel.findChild<QComboBox*>("dropdown_Language");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), LanguageInfo::Count());
    for (int index = 0; index < LanguageInfo::Count(); ++index) {
        // A language has two numbers: its index in LanguageInfo and its row in the menu. They can
        // differ, so the mapping is checked in both directions for each language.
        const LanguageInfo& language = LanguageInfo::At(index);
        SCOPED_TRACE(language.file);
        EXPECT_EQ(combo->itemText(language.menuRow), language.MenuName());
        EXPECT_EQ(menu_GeneralSettings::LanguageIndexOfRow(language.menuRow), index);
        EXPECT_EQ(menu_GeneralSettings::RowOfLanguageIndex(index), language.menuRow);
        EXPECT_EQ(Translation::LanguageFileName(index), language.FileName());
    }
    // -1 is what a combo box reports when nothing is selected, and Count() is the first number
    // past the end. Both must give -1 and not reach into the table.
    EXPECT_EQ(menu_GeneralSettings::LanguageIndexOfRow(-1), -1);
    EXPECT_EQ(menu_GeneralSettings::LanguageIndexOfRow(LanguageInfo::Count()), -1);
    EXPECT_EQ(menu_GeneralSettings::RowOfLanguageIndex(LanguageInfo::Count()), -1);
}

TEST(GeneralSettingsRules, PanelGrowsForAConsentTextTallerThanFiftyPixels) {
    // Up to 50 the height stays at 224. Above that it is the measured height plus 182: 51 gives
    // 233 and 96 gives 278. The panel therefore jumps by 9 between 50 and 51.
    const struct {
        int measured, height;
    } cases[] = {{0, 224}, {32, 224}, {50, 224}, {51, 233}, {96, 278}};
    for (const auto& c : cases)
        EXPECT_EQ(menu_GeneralSettings::PanelHeightFor(c.measured), c.height) << c.measured;
}

TEST_F(SettingsPanels, GeneralOpensOnTheCurrentLanguage) {
    Translation* translation = Translation::Instance();
    {
        // The spy exists before the panel, so a signal sent while the panel is being built would
        // be counted too.
        QSignalSpy changed(translation, &Translation::signalLanguageChanged);
        menu_GeneralSettings panel;
        panel.show();
        EXPECT_EQ(panel.findChild<QComboBox*>("dropdown_Language")->currentIndex(), 0);
        EXPECT_EQ(changed.count(), 0) << "English is not applied again";
        EXPECT_EQ(panel.size(), QSize(348, 224));
        pelvane_test::SaveScreenshot(&panel, "GeneralSettings_English");
    }

    // The current language and the stored one are made to disagree on purpose. Finding "ko.xml" in
    // the store afterwards then proves that opening the panel wrote it.
    SetLanguage(7);
    Translation::WriteStoredLanguage("en.xml");
    // Made after SetLanguage(7), so the one signal expected below comes from the panel.
    QSignalSpy changed(translation, &Translation::signalLanguageChanged);
    menu_GeneralSettings panel;
    panel.show();
    // Language index 7 sits in menu row 5.
    EXPECT_EQ(panel.findChild<QComboBox*>("dropdown_Language")->currentIndex(), 5);
    EXPECT_EQ(changed.count(), 1) << "Korean is applied once more";
    EXPECT_EQ(Translation::ReadStoredLanguage(), QStringLiteral("ko.xml"));
    EXPECT_EQ(panel.minimumSize(), panel.maximumSize()) << "the panel gets its fixed size";
    EXPECT_EQ(panel.width(), 348);
    EXPECT_EQ(panel.findChild<QLabel*>("label_Title")->text(),
              translation->GetText("L_GENRALSETTINGS"));
    pelvane_test::SaveScreenshot(&panel, "GeneralSettings_Korean");
}

TEST_F(SettingsPanels, GeneralChoosingARowAppliesItsLanguageAtOnce) {
    menu_GeneralSettings panel;
    panel.show();
    auto* combo = panel.findChild<QComboBox*>("dropdown_Language");
    // The first two rows have a menu row that differs from the language index, so mixing up the
    // two would show. German comes last because the wheel check below expects to start from row 1.
    const struct {
        int row;
        int index;
        const char* file;
        const char* shot;
    } cases[] = {
        {7, 4, "gb.xml", "GeneralSettings_SimplifiedChinese"},
        {4, 5, "it.xml", "GeneralSettings_Italian"},
        {1, 1, "de.xml", "GeneralSettings_German"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Setting the index in code sends the combo box's change signal just as a user's pick
        // does, and the language must follow while the panel is still open.
        combo->setCurrentIndex(c.row);
        EXPECT_EQ(Translation::Instance()->GetLanguageIndex(), c.index);
        EXPECT_EQ(Translation::ReadStoredLanguage(), QString::fromLatin1(c.file));
        EXPECT_EQ(panel.findChild<QLabel*>("label_AutoFeedbackCbx")->text(),
                  Translation::Instance()->GetText("C_AUTOFEEDBACK"));
        // Without this, the comparison above would also pass if both sides were nothing but the
        // bare key.
        EXPECT_NE(Translation::Instance()->GetText("C_AUTOFEEDBACK"),
                  QStringLiteral("C_AUTOFEEDBACK"));
        EXPECT_EQ(panel.width(), 348);
        // Only a lower bound, since a longer consent text may make the panel taller than 224.
        EXPECT_GE(panel.height(), 224);
        pelvane_test::SaveScreenshot(&panel, c.shot);
    }

    // The wheel never changes the language.
    TurnWheel(combo, -120);
    TurnWheel(combo, 120);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(Translation::Instance()->GetLanguageIndex(), 1);
}

TEST_F(SettingsPanels, GeneralShowsTheStoredConsent) {
    // Only the word "true" ticks the box, in whatever case it is written. Other values that might
    // be read as a yes, such as "1", leave it clear, as does a missing key.
    const struct {
        const char* stored;  // nullptr: nothing stored
        bool checked;
    } cases[] = {{"true", true}, {"TRUE", true}, {"True", true},  {"1", false},
                 {"yes", false}, {"", false},    {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing)");
        // Each row gets an empty store. Otherwise the last row, which stores nothing, would read
        // what the row before it had left.
        pelvane_test::ScratchEnvironment fresh;
        if (c.stored) Store("autoFeedBack", QString::fromLatin1(c.stored));
        menu_GeneralSettings panel;
        panel.show();
        EXPECT_EQ(panel.findChild<QCheckBox*>("cbx_AutoFeedBack")->isChecked(), c.checked);
    }
}

TEST_F(SettingsPanels, GeneralStoresTheConsentUnderBothKeysOnlyWhenAnswered) {
    // Closing without touching the box keeps whatever is stored.
    Store("autoFeedBack", "True");
    {
        menu_GeneralSettings panel;
        panel.show();
        ASSERT_TRUE(panel.findChild<QCheckBox*>("cbx_AutoFeedBack")->isChecked());
        QTest::mouseClick(panel.findChild<QPushButton*>("btn_General_Settings_exit"),
                          Qt::LeftButton);
        EXPECT_FALSE(panel.isVisible());
    }
    EXPECT_EQ(Stored("autoFeedBack"), QStringLiteral("True"));
    // The second key shows that closing wrote nothing at all; the first alone could have been
    // rewritten with the same value.
    EXPECT_EQ(Stored("Privacy"), QStringLiteral("<unset>"));

    // Clearing the box and closing stores "False" under both.
    {
        menu_GeneralSettings panel;
        panel.show();
        auto* box = panel.findChild<QCheckBox*>("cbx_AutoFeedBack");
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        ASSERT_FALSE(box->isChecked());
        pelvane_test::SaveScreenshot(&panel, "GeneralSettings_ConsentCleared");
        // This time the panel is closed directly and not by its button; the answer must be stored
        // either way.
        panel.close();
    }
    EXPECT_EQ(Stored("autoFeedBack"), QStringLiteral("False"));
    EXPECT_EQ(Stored("Privacy"), QStringLiteral("False"));

    // Checking it again stores "True" under both.
    {
        menu_GeneralSettings panel;
        panel.show();
        auto* box = panel.findChild<QCheckBox*>("cbx_AutoFeedBack");
        // The new panel starts from the "False" stored a moment ago, so one click is enough to
        // tick the box.
        ASSERT_FALSE(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        ASSERT_TRUE(box->isChecked());
        pelvane_test::SaveScreenshot(&panel, "GeneralSettings_ConsentGiven");
        panel.close();
    }
    EXPECT_EQ(Stored("autoFeedBack"), QStringLiteral("True"));
    EXPECT_EQ(Stored("Privacy"), QStringLiteral("True"));
}
