/*
 * Checks a modal message box from its size to its answer: how it grows with its texts, which
 * buttons, icon and header it shows, and what a click or Escape returns. Tests of the layout
 * construct the box and read its child widgets by object name, while tests of the answer arrange
 * the input first and then block in Exec until the box closes. The tests that build a box create a
 * ScratchEnvironment before it. The translation object is shared by the whole process, so the test
 * that walks through the languages sets the first one again at its end.
 */
#include "View/AskMessageBox.h"

#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/Languages.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "TextFit.h"
#include "View/ErrorMessages.h"
#include "View/Fonts/CustomFont.h"
#include "WindowTestSupport.h"

namespace {
using pelvane_test::ScratchEnvironment;

// The expected sizes follow width = max(280, w) + 98 and height = max(32, h) + 158. So 300 x 60
// gives 398 x 218, while 200 x 20 stays at the least size, 378 x 190. The last two pairs probe the
// limits: a height of 32 adds nothing, 33 adds one pixel.
TEST(AskMessageBox, SizeFollowsTheMeasuredMessage) {
    EXPECT_EQ(AskMessageBox::BoxSizeFor(200, 20), QSize(378, 190));
    EXPECT_EQ(AskMessageBox::BoxSizeFor(300, 60), QSize(398, 218));
    EXPECT_EQ(AskMessageBox::BoxSizeFor(280, 32), QSize(378, 190));
    EXPECT_EQ(AskMessageBox::BoxSizeFor(279, 33), QSize(378, 191));

    ScratchEnvironment env;
    const QString longText =
        QString("A message long enough to wrap over several lines. ").repeated(8);
    AskMessageBox box("Title", "Header", longText, AskMessageBox::YES, AskMessageBox::NO_ICON);
    const QSize measured = AskMessageBox::MeasureMessage(longText);
    // Makes sure that the text really exceeds the least message height; otherwise the next
    // comparison would pass with the least size and show nothing about growth.
    EXPECT_GT(measured.height(), 32);
    EXPECT_EQ(box.size(), AskMessageBox::BoxSizeFor(measured.width(), measured.height()));
    EXPECT_EQ(box.minimumSize(), box.maximumSize());  // fixed
    box.show();
    pelvane_test::SaveScreenshot(&box, "AskMessageBox_long_message");
}

// A header or buttons wider than a short message widen the box, so that no
// text of it is cut; a box whose texts fit keeps the message's size.
TEST(AskMessageBox, WidensToAHeaderOrButtonsWiderThanTheMessage) {
    ScratchEnvironment env;
    struct Case {
        const char* header;
        const char* button;
        // Whether the box must be wider than the message alone requires.
        bool wider;
    };
    const Case cases[] = {
        {"Header", "Yes", false},
        {"Le projet contient des modifications non enregistrées.", "Oui", true},
        {"Header", "A yes button with a text longer than any box would give it", true},
    };
    for (const Case& c : cases) {
        AskMessageBox box("Question", QString::fromUtf8(c.header), "Save first?",
                          AskMessageBox::YES | AskMessageBox::NO | AskMessageBox::CANCEL,
                          AskMessageBox::NO_ICON);
        // The text arrives after the constructor has run, so a size worked out there cannot allow
        // for it; the third case needs the width to follow later.
        box.SetYesButtonText(QString::fromUtf8(c.button));
        box.show();
        // Lets pending layout and resize events run before the sizes are read.
        QCoreApplication::processEvents();
        const QSize measured = AskMessageBox::MeasureMessage("Save first?");
        const QSize least = AskMessageBox::BoxSizeFor(measured.width(), measured.height());
        // Compares both ways: a box that widens without need fails just as one that stays too
        // narrow does.
        EXPECT_EQ(box.width() > least.width(), c.wider) << c.header << " / " << c.button;
        EXPECT_GE(box.height(), least.height());
        // Looks at every descendant rather than at named ones, and skips the hidden, whose texts
        // nobody sees cut.
        for (QWidget* widget : box.findChildren<QWidget*>()) {
            if (!widget->isVisible()) continue;
            for (const pelvane_test::TextCut& cut : pelvane_test::CutTexts(widget))
                ADD_FAILURE() << widget->objectName().toStdString() << " cuts \""
                              << cut.text.toStdString() << "\": " << cut.needed << " > "
                              << cut.room;
        }
    }
}

TEST(AskMessageBox, ButtonBitsChooseTheVisibleButtons) {
    ScratchEnvironment env;
    struct Case {
        int buttons;
        bool yes, no, cancel;
    };
    // The argument is a bit mask: 1 is the yes button, 6 the two others together, 7 all three and
    // 0 none.
    for (const Case c : {Case{1, true, false, false}, Case{6, false, true, true},
                         Case{0, false, false, false}, Case{7, true, true, true}}) {
        AskMessageBox box("T", "S", "M", c.buttons, AskMessageBox::NO_ICON);
        // The box is never shown here, so isVisible() would be false for every button.
        // isVisibleTo() tells whether the button would appear if the box did.
        EXPECT_EQ(box.findChild<QPushButton*>("btn_Yes")->isVisibleTo(&box), c.yes) << c.buttons;
        EXPECT_EQ(box.findChild<QPushButton*>("btn_No")->isVisibleTo(&box), c.no) << c.buttons;
        EXPECT_EQ(box.findChild<QPushButton*>("btn_Cancel")->isVisibleTo(&box), c.cancel)
            << c.buttons;
    }
}

TEST(AskMessageBox, IconAndHeaderFollowTheArguments) {
    ScratchEnvironment env;
    // Both sides of the comparison are converted to one pixel format, so that equal pictures do
    // not differ merely in how their pixels are stored.
    const auto iconOf = [](AskMessageBox& box) {
        return box.findChild<QLabel*>("lb_Icon")
            ->pixmap(Qt::ReturnByValue)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    AskMessageBox warning("T", "S", "M", 1, AskMessageBox::WARNING);
    AskMessageBox information("T", "S", "M", 1, AskMessageBox::INFORMATION);
    // Has both an empty header and no icon, so that one box covers the hiding of the label and of
    // the icon's frame.
    AskMessageBox none("T", "", "M", 1, AskMessageBox::NO_ICON);
    EXPECT_EQ(iconOf(warning),
              QImage(":/tools/references/ic-warning.png").convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(iconOf(information),
              QImage(":/tools/references/ic_info.png").convertToFormat(QImage::Format_ARGB32));
    EXPECT_FALSE(none.findChild<QFrame*>("frame_Icon")->isVisibleTo(&none));
    EXPECT_TRUE(warning.findChild<QFrame*>("frame_Icon")->isVisibleTo(&warning));
    EXPECT_FALSE(none.findChild<QLabel*>("lb_Header")->isVisibleTo(&none));
    EXPECT_TRUE(warning.findChild<QLabel*>("lb_Header")->isVisibleTo(&warning));
}

TEST(AskMessageBox, ButtonsAnswerThroughResultAndSignal) {
    ScratchEnvironment env;
    struct Case {
        const char* button;
        int result;
        // The arguments expected with signalYesOrNo: true for yes, false for no. Cancel is told
        // apart by the result alone.
        QList<QVariant> signal;  // empty: no signal
    };
    const Case cases[] = {{"btn_Yes", AskMessageBox::YES, {true}},
                          {"btn_No", AskMessageBox::NO, {false}},
                          {"btn_Cancel", AskMessageBox::CANCEL, {}}};
    for (const Case& c : cases) {
        AskMessageBox box("T", "S", "M", 7, AskMessageBox::NO_ICON);
        QSignalSpy spy(&box, &AskMessageBox::signalYesOrNo);
        const char* button = c.button;
        // Exec blocks until the box closes, so the click has to be arranged beforehand. The
        // returned flag proves afterwards that the click code ran and that the box did not close
        // for another reason.
        auto ran = pelvane_test::WhenShown<AskMessageBox>(
            [button](AskMessageBox* shown) { pelvane_test::ClickButton(shown, button); });
        EXPECT_EQ(box.Exec(), c.result) << c.button;
        EXPECT_TRUE(*ran);
        EXPECT_EQ(box.Result(), c.result);
        if (c.signal.isEmpty()) {
            EXPECT_EQ(spy.count(), 0);
        } else {
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0), c.signal);
        }
    }
}

// With no button to click, the key press is what ends Exec. The result 0 differs from each
// button's value, so a caller can tell this closing from an answer.
TEST(AskMessageBox, EscapeClosesABoxWithoutButtonsWithResultZero) {
    ScratchEnvironment env;
    AskMessageBox box("T", "S", "M", 0, AskMessageBox::NO_ICON);
    QSignalSpy spy(&box, &AskMessageBox::signalYesOrNo);
    pelvane_test::WhenShown<AskMessageBox>(
        [](AskMessageBox* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    EXPECT_EQ(box.Exec(), 0);
    EXPECT_EQ(spy.count(), 0);
}

TEST(AskMessageBox, LanguageChangeReappliesFontsButKeepsTexts) {
    ScratchEnvironment env;
    AskMessageBox box("Own title", "Own header", "Own message", 1, AskMessageBox::NO_ICON);
    auto* header = box.findChild<QLabel*>("lb_Header");
    // Spoils the font first; finding 16 pixels afterwards then proves that the language change set
    // it again.
    header->setFont(QFont("Serif", 30));
    Translation::Instance()->SetLanguage(0);
    EXPECT_EQ(header->font().pixelSize(), 16);
    // The texts came from the caller and not from a translation key, so a retranslation must leave
    // them alone.
    EXPECT_EQ(header->text(), "Own header");
    EXPECT_EQ(box.findChild<QLabel*>("lb_Title")->text(), "Own title");
}

TEST(AskMessageBox, PrimaryButtonMovesTheEmphasis) {
    ScratchEnvironment env;
    AskMessageBox box("T", "S", "M", 7, AskMessageBox::NO_ICON);
    auto* yes = box.findChild<QPushButton*>("btn_Yes");
    auto* no = box.findChild<QPushButton*>("btn_No");
    // The emphasis shows in the button's background image, so the style sheet is what tells the
    // primary button from a secondary one.
    EXPECT_TRUE(yes->styleSheet().contains("btn-primary.png"));
    box.SetPrimaryButton(AskMessageBox::YES);  // changes nothing
    EXPECT_TRUE(yes->styleSheet().contains("btn-primary.png"));
    box.SetPrimaryButton(AskMessageBox::NO);
    // Both buttons are checked, because the emphasis has to leave the old button as well as reach
    // the new one.
    EXPECT_TRUE(no->styleSheet().contains("btn-primary.png"));
    EXPECT_TRUE(yes->styleSheet().contains("btn-secondary.png"));
}
// The firmware update's message of a printer that stopped answering, as the
// main window shows its error codes: its texts in every language, each
// fitting the box.
TEST(AskMessageBox, TheFirmwareUpdatesLostPrinterMessageFitsInEveryLanguage) {
    for (int language = 0; language < LanguageInfo::Count(); ++language) {
        const QString file = Translation::LanguageFileName(language);
        SCOPED_TRACE(file.toStdString());
        ScratchEnvironment env;
        // The folder and the font's language are set before SetLanguage, and the box is built
        // after it, so that its texts are measured in the language under test.
        Translation::Instance()->SetLanguageFolder(GetApplicationDirPath());
        CustomFont::Instance().SetLanguageIndex(language);
        Translation::Instance()->SetLanguage(language);
        // Drops the keys noted as missing so far, so that the check below concerns just the
        // lookups of this message.
        Translation::Instance()->TakeKeysWithoutText();
        const ErrorMessage shown = BuildErrorMessage(
            0x4202, [](const QString& key) { return Translation::Instance()->GetText(key); },
            QString(), QString(), QString());
        EXPECT_TRUE(Translation::Instance()->TakeKeysWithoutText().isEmpty());
        // A key appearing in the message would mean that it was shown in place of its text.
        EXPECT_FALSE(shown.message.contains("M_FW_PRINTER_NOT_ANSWERING"));
        AskMessageBox box(shown.title, shown.subtitle, shown.message, AskMessageBox::YES,
                          AskMessageBox::WARNING);
        box.SetYesButtonText(Translation::Instance()->GetText("B_CONFIRM"));
        box.show();
        for (const char* name : {"lb_Title", "lb_Header", "lb_Message"})
            for (const pelvane_test::TextCut& cut :
                 pelvane_test::CutTexts(box.findChild<QLabel*>(name)))
                ADD_FAILURE() << cut.text.toStdString() << ": needs " << cut.needed << " of "
                              << cut.room;
        pelvane_test::SaveScreenshot(&box, "AskMessageBox_firmware_printer_not_answering_" + file);
    }
    // Later tests in the same process share this object and would otherwise run in the last
    // language of the loop.
    Translation::Instance()->SetLanguage(0);
}

}  // namespace
