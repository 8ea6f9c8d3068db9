// The printer settings menu: the scaling rules as tables (also under a German
// locale), the form driven with clicks and keys, and the presenters against
// the printer simulator on 127.0.0.1 and a calibration-file store in a
// scratch folder. A screenshot of each state lands in test-screenshots.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/ActionSync.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "DrawnImages.h"
#include "GermanDesktop.h"
#include "Jovvxn/DcfStore.h"
#include "PrinterJobTestSupport.h"
#include "Setting/PrinterSetting.h"
#include "Setting/SettingKeys.h"
#include "View/PrinterSetting/menu_PrinterSettings.h"
#include "View/PrinterSetting/menu_printersettings_presenter.h"
#include "WindowTestSupport.h"
#include "testing/PrinterSimulator.h"

using jov::testing::PrinterSimulator;
using pelvane_test::SaveScreenshot;

namespace {

// The path starts at the source tree, so the data is found whatever the working directory is.
QString Fixture(const char* name) {
    return QStringLiteral(PELVANE_SOURCE_DIR "/tests/data/dcf/") + QString::fromLatin1(name);
}

// QFile::copy refuses to overwrite, so an existing target is removed first. The result of the
// removal is ignored because the target is often not there yet.
bool CopyTo(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

// ---- Rules ------------------------------------------------------------------

struct EditCase {
    const char* text;
    int slider;           // last good value
    bool returned;        // Return accepts the text
    // Rows that Return refuses hold a 0 here, which is not compared.
    double onReturn;      // percentage after Return
    // Falls back to slider / 10 when the text is no number or lies outside -5 to 5.
    double forPresenter;  // what the presenter reads
};

// Runs one set of tables for both decimal separators. The flag changes just the comma row and the
// expected slider texts; it does not switch the locale, so the caller must have the matching one
// active.
void CheckScalingRules(bool german) {
    using namespace printer_scaling;
    // Return and the presenter treat a value out of range differently: Return clamps "12.5" to
    // 5.0, while the presenter ignores it and takes slider 3, which is 0.3. Both accept blanks
    // around a number. Both refuse "nan" and "inf", which a plain conversion to double would let
    // through.
    const EditCase cases[] = {
        {"0.7", 0, true, 0.7, 0.7},  {"12.5", 3, true, 5.0, 0.3},  {"-9", 3, true, -5.0, 0.3},
        {"5.0", 0, true, 5.0, 5.0},  {"-5", 0, true, -5.0, -5.0},  {"", 23, false, 0, 2.3},
        {"abc", -4, false, 0, -0.4}, {" 1.5 ", 0, true, 1.5, 1.5}, {"nan", 7, false, 0, 0.7},
        {"inf", 7, false, 0, 0.7},
    };
    // The comma is the decimal separator on a German desktop only.
    const EditCase comma =
        german ? EditCase{"0,7", 12, true, 0.7, 0.7} : EditCase{"0,7", 12, false, 0, 1.2};
    std::vector<EditCase> all(std::begin(cases), std::end(cases));
    all.push_back(comma);
    for (const EditCase& c : all) {
        SCOPED_TRACE(c.text);
        // Starts outside the limits, so a result that was not written cannot pass for a clamped
        // one.
        double percent = -100;
        EXPECT_EQ(ParseReturnedPercent(c.text, &percent), c.returned);
        if (c.returned) {
            EXPECT_DOUBLE_EQ(percent, c.onReturn);
        }
        EXPECT_DOUBLE_EQ(EditPercent(c.text, c.slider), c.forPresenter);
    }
    // The slider counts tenths of a percent, rounded and then held within -50 to 50: 0.04 gives 0,
    // 0.05 gives 1, 2.29999 gives 23 and 7.0 gives 50. The text belongs to the slider value, not
    // to the percentage, so 0.04 is shown as "0.0".
    const struct {
        double percent;
        int slider;
        const char* text;
    } sliders[] = {{0.1, 1, "0.1"},  {-2.3, -23, "-2.3"},  {0.04, 0, "0.0"}, {0.05, 1, "0.1"},
                   {7.0, 50, "5.0"}, {-12.0, -50, "-5.0"}, {0.0, 0, "0.0"},  {2.29999, 23, "2.3"}};
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.percent);
        EXPECT_EQ(PercentToSlider(s.percent), s.slider);
        EXPECT_EQ(SliderText(s.slider),
                  german ? QString(s.text).replace('.', ',') : QString(s.text));
    }
    // A stored factor turns into the slider value that shows it.
    EXPECT_EQ(PercentToSlider(PrinterSetting::ScaleToPercentage(1.001)), 1);
    // 0.977 is 2.3 % below 1, hence -23. The 1.001 above depends on rounding: in double arithmetic
    // 1.001 - 1 falls slightly short of 0.001, and cutting off the fraction would give 0 instead
    // of 1.
    EXPECT_EQ(PercentToSlider(PrinterSetting::ScaleToPercentage(0.977)), -23);
}

TEST(PrinterScalingRules, ReturnClampsAndTheLastGoodValueStands) {
    // Needs a desktop locale with a decimal point, since "0,7" is expected to be refused here.
    CheckScalingRules(false);
}

// The same with the decimal comma shown and read, and the point still read.
TEST(PrinterScalingRules, FollowTheDesktopsLocaleUnderAGermanLocale) {
    // Stays alive until the end of the test so that the rules run under this locale; a machine
    // without it skips the test.
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckScalingRules(true);
}

// ---- Pictures -----------------------------------------------------------------

TEST(CheckBoxPictures, TheCheckedOnesShowATick) {
    // A tick runs down from its left end to its lowest point and then up, far
    // beyond its start; a slash has its lowest point at an end.
    for (const char* name : {"checkbox-checked.png", "checkbox-checked-disable.png",
                             "check-box-checked.png", "check-box-checked-disable.png"}) {
        const QImage image(QString(":/tools/references/") + name);
        ASSERT_FALSE(image.isNull()) << name;
        // left and right are the first and last columns that contain bright pixels. leftY is the
        // lowest bright pixel of the first column, rightY the topmost one of the last, and lowestX
        // with lowestY the lowest point of the whole mark. Rows count downwards, so lower on the
        // picture means a larger y.
        int left = -1, right = -1, lowestX = -1, lowestY = -1, leftY = -1, rightY = -1;
        for (int x = 0; x < image.width(); ++x) {
            int bottom = -1, top = -1;
            // The top and bottom rows are left out, so bright pixels there do not count as part of
            // the mark.
            for (int y = 1; y + 1 < image.height(); ++y) {
                // A gray value of 245 or more counts as the mark; darker pixels are passed over.
                if (qGray(image.pixel(x, y)) < 245) continue;
                if (top < 0) top = y;
                bottom = y;
            }
            // Columns without a bright pixel must not move the left or right end.
            if (bottom < 0) continue;
            if (left < 0) left = x, leftY = bottom;
            right = x, rightY = top;
            // With equally low columns the leftmost one stands, because the comparison is strict.
            if (bottom > lowestY) lowestX = x, lowestY = bottom;
        }
        // Without a mark all six values are still -1 and the comparisons below would say nothing
        // about the shape.
        ASSERT_GE(left, 0) << name << " has no mark";
        // A mark that starts in column 3, is lowest in column 6 and ends in column 12 passes: 3 <
        // 6 < 12, and the right part, 6 wide, is longer than the left one, 3 wide. A rising slash
        // is lowest in its first column and fails here.
        EXPECT_GT(lowestX, left) << name;
        EXPECT_LT(lowestX, right) << name;
        EXPECT_GT(lowestY, leftY) << name << ": the short stroke goes down";
        EXPECT_LT(rightY, leftY) << name << ": the long stroke ends above the start";
        EXPECT_GT(right - lowestX, lowestX - left) << name << ": the long stroke is the right one";
    }
}

// ---- The form alone ---------------------------------------------------------

class PrinterSettingsForm : public ::testing::Test {
  protected:
    // The two hooks replace modal boxes, which would wait for a user. They read answer_ and
    // chosen_ when they are called, so a test can change both after SetUp has run.
    void SetUp() override {
        Translation::Instance()->SetLanguage(0);
        window_.resize(900, 700);
        window_.show();
        form_ = new menu_PrinterSettings(&window_);
        form_->SetQuestion([this](const QString& title, const QString& message, bool yesAndNo,
                                  const QString&, const QString&) {
            questions_.push_back({title, message, yesAndNo});
            return answer_;
        });
        form_->SetFileChooser([this](QWidget*) { return chosen_; });
        form_->show();
    }
    template <typename T>
    T* Child(const char* name) const {
        // findChild gives null for a wrong name or type, and the tests use the result at once.
        // Renaming a widget of the form therefore means changing the names here as well.
        return form_->findChild<T*>(name);
    }
    QLineEdit* EditX() const { return Child<QLineEdit>("edit_xAxisScaling"); }
    QSlider* SliderX() const { return Child<QSlider>("slider_xAxisScaling"); }

    // Sends single key presses, so the edit can refuse characters as it does for a user; setText
    // would go past that. Selecting first makes the new text replace the old one.
    void TypeAndReturn(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // One recorded call of the question hook. Its last two strings are not kept.
    struct Question {
        QString title, message;
        bool yesAndNo;
    };
    // Declared first, so it is set up before the widgets and torn down after them.
    pelvane_test::ScratchEnvironment env_;
    QWidget window_;
    // Owned by window_, its parent widget, which deletes it; the tests must not.
    menu_PrinterSettings* form_ = nullptr;
    std::vector<Question> questions_;
    // Stands for the user's No until a test sets it to true.
    bool answer_ = false;
    // An empty path means that the user cancelled the file dialog.
    QString chosen_;
};

TEST_F(PrinterSettingsForm, StartsAtZeroAndShowsItsTexts) {
    EXPECT_EQ(SliderX()->value(), 0);
    EXPECT_EQ(EditX()->text(), "0.0");
    EXPECT_EQ(Child<QComboBox>("cb_DCF")->count(), 0);
    EXPECT_FALSE(Child<QPushButton>("btn_DeleteDcf")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("cbx_ZAxisCompensation")->isChecked());
    const Translation* t = Translation::Instance();
    // The expected texts come from the translation table, so a reworded entry does not break the
    // test.
    EXPECT_EQ(Child<QLabel>("label_Title")->text(), t->GetText("L_PRINTERSETTINGS"));
    EXPECT_EQ(Child<QPushButton>("btn_Light_Strength_tuning")->text(),
              t->GetText("L_LIGHTSTRENGTH_TUNING") + "...");
    EXPECT_EQ(Child<QLabel>("lb_DCF")->text(), "DCF");
    EXPECT_EQ(form_->size(), QSize(348, 480));
    SaveScreenshot(form_, "PrinterSettingsForm_Initial");
}

TEST_F(PrinterSettingsForm, TheCompensationBoxDrawsEachOfItsStates) {
    auto* box = Child<QCheckBox>("cbx_ZAxisCompensation");
    const struct {
        bool checked, enabled;
        const char* image;
        const char* shot;
    } cases[] = {
        {true, true, "checkbox-checked.png", "Checked"},
        {false, true, "checkbox-unchecked.png", "Unchecked"},
        {true, false, "checkbox-checked-disable.png", "CheckedDisabled"},
        {false, false, "checkbox-disable.png", "UncheckedDisabled"},
    };
    // Each state is also compared with the other three pictures. Matching its own picture alone
    // would prove little if two states were drawn alike.
    for (const auto& c : cases) {
        box->setChecked(c.checked);
        box->setEnabled(c.enabled);
        EXPECT_TRUE(pelvane_test::DrawsImage(box, c.image)) << c.image;
        for (const auto& other : cases) {
            // Both loops run over the same array by reference, so comparing addresses is enough to
            // leave out the row itself.
            if (&other != &c) {
                EXPECT_FALSE(pelvane_test::DrawsImage(box, other.image))
                    << c.image << " drawn as " << other.image;
            }
        }
        SaveScreenshot(box, QString("PrinterSettingsForm_Compensation%1").arg(c.shot));
    }
}

TEST_F(PrinterSettingsForm, ReturnInAnEditMovesItsSliderWithinTheLimits) {
    // The edit is rewritten after Return: "1." comes back as "1.0", and "12.5" is clamped, which
    // gives slider 50 and the text "5.0".
    const struct {
        const char* typed;
        int slider;
        const char* shown;
    } cases[] = {{"0.7", 7, "0.7"}, {"12.5", 50, "5.0"}, {"-9", -50, "-5.0"}, {"1.", 10, "1.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeAndReturn(EditX(), c.typed);
        EXPECT_EQ(SliderX()->value(), c.slider);
        EXPECT_EQ(EditX()->text(), c.shown);
        EXPECT_DOUBLE_EQ(form_->GetXScalingPercent(), c.slider / 10.0);
    }
    // Outside a comma desktop the comma is refused as it is typed: "0,3"
    // becomes "03".
    TypeAndReturn(EditX(), "0,3");
    // "03" reads as 3 percent, which is 30 tenths.
    EXPECT_EQ(SliderX()->value(), 30);
    EXPECT_EQ(EditX()->text(), "3.0");
    // An emptied edit reads as the last good value.
    EditX()->clear();
    // Clearing sends no Return, so the slider stays at 30 and supplies the 3.0.
    EXPECT_DOUBLE_EQ(form_->GetXScalingPercent(), 3.0);
    SaveScreenshot(form_, "PrinterSettingsForm_ScaledX");
}

// On a German desktop the edits show the decimal comma and take the comma
// and the point as typed.
TEST_F(PrinterSettingsForm, TheEditsFollowTheDesktopsLocaleUnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    // The form from SetUp was built before the locale changed, so a second one is built under the
    // German locale.
    auto* form = new menu_PrinterSettings(&window_);
    form->show();
    auto* edit = form->findChild<QLineEdit*>("edit_xAxisScaling");
    auto* slider = form->findChild<QSlider*>("slider_xAxisScaling");
    // Typed with a point or a comma, the number is shown with the comma afterwards. "9,9" is
    // clamped just as under the other locale.
    const struct {
        const char* typed;
        int slider;
        const char* shown;
    } cases[] = {{"2.5", 25, "2,5"}, {"1,5", 15, "1,5"}, {"-0,7", -7, "-0,7"}, {"9,9", 50, "5,0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeAndReturn(edit, c.typed);
        EXPECT_EQ(slider->value(), c.slider);
        EXPECT_EQ(edit->text(), c.shown);
    }
    EXPECT_DOUBLE_EQ(form->GetXScalingPercent(), 5.0);
    // Values set by the program have to be shown with the comma too, not just typed ones.
    form->SetScalingPercent(-1.2, 0.3);
    EXPECT_EQ(edit->text(), "-1,2");
    EXPECT_EQ(form->findChild<QLineEdit*>("edit_yAxisScaling")->text(), "0,3");
    SaveScreenshot(form, "PrinterSettingsForm_German");
    // Deleted while the German locale object still exists; left to window_, the form would outlive
    // it.
    delete form;
}

TEST_F(PrinterSettingsForm, FocusSelectsAndLeavingWithoutReturnDropsTheText) {
    auto* edit = Child<QLineEdit>("edit_yAxisScaling");
    auto* slider = Child<QSlider>("slider_yAxisScaling");
    slider->setValue(-4);
    EXPECT_EQ(edit->text(), "-0.4");
    // The focus events are sent straight to the edit, so the test does not depend on the window
    // system handing out the focus.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &in);
    // Pending events run first, so that a selection made through the event queue is seen as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->selectedText(), "-0.4");
    // 3.1 is a valid percentage, so it is dropped for the missing Return and not for its value.
    // The text goes back to what slider -4 shows.
    edit->setText("3.1");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->text(), "-0.4");
    EXPECT_EQ(slider->value(), -4);
}

TEST_F(PrinterSettingsForm, SetScalingPercentRoundsToTenths) {
    form_->SetScalingPercent(0.1, -2.3);
    EXPECT_EQ(SliderX()->value(), 1);
    EXPECT_EQ(Child<QSlider>("slider_yAxisScaling")->value(), -23);
    EXPECT_EQ(EditX()->text(), "0.1");
    EXPECT_EQ(Child<QLineEdit>("edit_yAxisScaling")->text(), "-2.3");
    // Values beyond the limits end at 50 and -50 here too, so callers need not clamp first.
    form_->SetScalingPercent(9, -9);
    EXPECT_EQ(SliderX()->value(), 50);
    EXPECT_EQ(Child<QSlider>("slider_yAxisScaling")->value(), -50);
}

TEST_F(PrinterSettingsForm, FillingTheListReportsEachIndexAndGatesDelete) {
    QSignalSpy indices(form_, &menu_PrinterSettings::signalDCFCurrentIndexChanged);
    auto* remove = Child<QPushButton>("btn_DeleteDcf");
    form_->SetDcfList({}, -1);
    EXPECT_FALSE(remove->isEnabled());
    // An empty list put into an empty box changes no index, so nothing is reported.
    EXPECT_EQ(indices.count(), 0);

    form_->SetDcfList({"a", "b", "c"}, -1);
    // A combo box selects its first item by itself when it is filled; -1 has to undo that.
    EXPECT_EQ(Child<QComboBox>("cb_DCF")->currentIndex(), -1);
    EXPECT_FALSE(remove->isEnabled());

    indices.clear();
    form_->SetDcfList({"a", "b", "c"}, 2);
    EXPECT_EQ(Child<QComboBox>("cb_DCF")->currentText(), "c");
    EXPECT_TRUE(remove->isEnabled());
    std::vector<int> seen;
    for (const auto& args : indices) seen.push_back(args.at(0).toInt());
    // Nothing was selected before, so emptying the box reports nothing. Adding the items selects
    // the first one, 0, and then the requested 2 is set. Receivers must cope with this passing 0.
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));

    indices.clear();
    form_->SetDcfList({"x"}, 5);  // out of range: the first item stays
    seen.clear();
    for (const auto& args : indices) seen.push_back(args.at(0).toInt());
    // This time item 2 was selected, so emptying the box reports -1. Adding "x" reports 0, and
    // index 5 changes nothing more.
    EXPECT_EQ(seen, (std::vector<int>{-1, 0}));
    SaveScreenshot(form_, "PrinterSettingsForm_DcfList");
}

TEST_F(PrinterSettingsForm, ImportAsksByTheReceiversResult) {
    // Captured by reference, so each row below can choose what the receiver answers.
    int result = 0;
    QObject::connect(form_, &menu_PrinterSettings::signalImportDcf,
                     [&result](QString, int& err) { err = result; });
    // The receiver answers through the int& argument and the form uses it as soon as the signal
    // returns. Such a receiver has to be connected directly; a queued one would answer too late.
    QSignalSpy imports(form_, &menu_PrinterSettings::signalImportDcf);

    chosen_.clear();  // cancelled: nothing is sent, nothing asked
    QTest::mouseClick(Child<QPushButton>("btn_ImportDcf"), Qt::LeftButton);
    EXPECT_EQ(imports.count(), 0);
    EXPECT_TRUE(questions_.empty());

    // The form just hands this path on, so no such file has to exist.
    chosen_ = "/tmp/some.dcf";
    const Translation* t = Translation::Instance();
    // 1 means that the file is already there and leads to a yes-or-no question, 0 means success.
    // Other codes count as failure, which the -7 row checks with a value that has no meaning of
    // its own.
    const struct {
        int err;
        const char* title;
        const char* message;
        bool yesAndNo;
    } cases[] = {{1, "W_QueryBox", "M_DCF_EXIST", true},
                 {0, "W_InfomationBox", "M_IMPORT_SUCCESS", false},
                 {2, "W_InfomationBox", "M_IMPORT_FAILED", false},
                 {-7, "W_InfomationBox", "M_IMPORT_FAILED", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        questions_.clear();
        result = c.err;
        QTest::mouseClick(Child<QPushButton>("btn_ImportDcf"), Qt::LeftButton);
        // Stops here if nothing was asked, because the lines below read the first entry.
        ASSERT_EQ(questions_.size(), 1u);
        EXPECT_EQ(questions_[0].title, t->GetText(c.title));
        EXPECT_EQ(questions_[0].message, t->GetText(c.message));
        EXPECT_EQ(questions_[0].yesAndNo, c.yesAndNo);
    }
    // answer_ is still No, so the question about the existing file leads to no further signal:
    // four rows, four signals.
    EXPECT_EQ(imports.count(), 4);
    EXPECT_EQ(imports.back().at(0).toString(), chosen_);
}

TEST_F(PrinterSettingsForm, DeleteIsSentOnlyAfterYes) {
    QSignalSpy deletes(form_, &menu_PrinterSettings::signalDeleteDcf);
    form_->SetDcfList({"first", "second"}, 1);
    answer_ = false;
    QTest::mouseClick(Child<QPushButton>("btn_DeleteDcf"), Qt::LeftButton);
    EXPECT_EQ(deletes.count(), 0);
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_TRUE(questions_[0].message.contains("second"));
    // The translated message carries this placeholder, which must have been replaced by the
    // selected name.
    EXPECT_FALSE(questions_[0].message.contains("%file_name%"));
    answer_ = true;
    QTest::mouseClick(Child<QPushButton>("btn_DeleteDcf"), Qt::LeftButton);
    ASSERT_EQ(deletes.count(), 1);
    // The signal carries the name as it stands in the list.
    EXPECT_EQ(deletes.at(0).at(0).toString(), "second");
}

TEST_F(PrinterSettingsForm, TheRealBoxesAnswerTheQuestions) {
    // The built-in question: the message box, answered by its buttons.
    auto* form = new menu_PrinterSettings(&window_);
    form->SetFileChooser([](QWidget*) { return QStringLiteral("/tmp/x.dcf"); });
    // Answering 1 brings up the question about an existing file in the second half of the test.
    QObject::connect(form, &menu_PrinterSettings::signalImportDcf,
                     [](QString, int& err) { err = 1; });
    QSignalSpy deletes(form, &menu_PrinterSettings::signalDeleteDcf);
    form->show();
    form->SetDcfList({"only"}, 0);
    // Arranged before the click, because the click does not return until the modal box has been
    // answered.
    auto shot = pelvane_test::WhenShown<QDialog>([](QDialog* box) {
        SaveScreenshot(box, "PrinterSettingsForm_DeleteQuestion");
        pelvane_test::ClickButton(box, "btn_Yes");
    });
    QTest::mouseClick(form->findChild<QPushButton*>("btn_DeleteDcf"), Qt::LeftButton);
    // Shows that the box really appeared. The signal count alone would also be right for a form
    // that deletes without asking.
    EXPECT_TRUE(*shot);
    EXPECT_EQ(deletes.count(), 1);
    auto exists = pelvane_test::WhenShown<QDialog>([](QDialog* box) {
        SaveScreenshot(box, "PrinterSettingsForm_DcfExists");
        pelvane_test::ClickButton(box, "btn_No");
    });
    QTest::mouseClick(form->findChild<QPushButton*>("btn_ImportDcf"), Qt::LeftButton);
    EXPECT_TRUE(*exists);
    form->close();
    delete form;
}

TEST_F(PrinterSettingsForm, LightStrengthButtonSignalsThenHides) {
    // Both receivers write to one list, which shows the order of the two signals; two separate
    // spies would give just their counts.
    std::vector<QString> order;
    QObject::connect(form_, &menu_PrinterSettings::signalLightStrengthTuningClicked,
                     [&order] { order.push_back("tuning"); });
    QObject::connect(form_, &menu_PrinterSettings::signalVisibilityChanged,
                     [&order](bool shown) { order.push_back(shown ? "shown" : "hidden"); });
    QTest::mouseClick(Child<QPushButton>("btn_Light_Strength_tuning"), Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<QString>{"tuning", "hidden"}));
    EXPECT_FALSE(form_->isVisible());
}

// ---- The presenters against the simulator -----------------------------------

class PrinterSettingsPresenter : public ::testing::Test {
  protected:
    // Key and scale live in singletons, so values left by an earlier test are reset here. The file
    // store works on a temporary folder and starts out empty.
    void SetUp() override {
        Translation::Instance()->SetLanguage(0);
        control_ = std::make_unique<PrinterControlRefactoring>();
        // A failure here ends SetUp and skips the test body, while TearDown still runs and has to
        // cope with members that are not set.
        ASSERT_NE(control_->GetConnectWrapper(), nullptr) << "libjovconnect.so beside the tests";
        control_->SetCallTimeoutMs(4000);
        JovConfigWrapper::Instance().setSettingsRegistry(Arvo120DcfFileKey(), QString());
        PrinterSetting::Instance().SetScale(1.0, 1.0);
        store_ = std::make_unique<DcfStore>(folder_.path());
        store_->Refresh();
        window_.resize(900, 700);
        window_.show();
    }
    // The order matters: the form closes while its presenter still exists, and the presenter goes
    // before the control it points to. The control goes while the simulator is still there, as
    // that is destroyed later with the members.
    void TearDown() override {
        if (form_) form_->close();
        presenter_.reset();
        control_.reset();
    }

    /// A printer of that type on the simulator; false when it did not connect.
    bool ConnectPrinter(PrinterType type, bool compensationOn = false) {
        PrinterSimulator::Options options;
        // The simulator reports this model whatever type is asked for; the type goes to the
        // connection instead.
        options.model = "Arvo120 vR";
        simulator_ = std::make_unique<PrinterSimulator>(options);
        if (!simulator_->Start()) return false;
        if (!printerjob::Connect(*control_, *simulator_, type)) return false;
        // Sent past the form, yet it shows up in the simulator's requests and so counts as one
        // write of "1" later on.
        if (compensationOn) control_->GetConnectWrapper()->API_SetZCompensation(true);
        return true;
    }

    // Builds a form and a presenter of class P for it. The presenter gets its file store before
    // the form is shown, because showing is what loads the form's contents. The form deletes
    // itself when closed, so a test closes one before opening the next. Questions are answered
    // with Yes.
    template <typename P>
    void Open() {
        form_ = new menu_PrinterSettings(&window_);
        form_->setAttribute(Qt::WA_DeleteOnClose);
        form_->SetQuestion([](const QString&, const QString&, bool, const QString&,
                              const QString&) { return true; });
        // The previous presenter is destroyed after the new one has been built, so for a moment
        // both use the same control.
        presenter_ = std::make_unique<P>(control_.get(), form_.data());
        presenter_->SetDcfStore(store_.get());
        // A new spy for each presenter: the error count covers the one opened last.
        errors_ = std::make_unique<QSignalSpy>(presenter_.get(),
                                               &menu_printersettings_presenter::signalErrorCode);
        form_->show();
    }

    // Counts the F141 requests that end in the given digit; just the first character of value is
    // looked at. Reading the last character is fine because the prefix test has already ruled out
    // an empty request.
    int CompensationWrites(const char* value) const {
        int count = 0;
        for (const std::string& r : simulator_->Requests())
            if (r.rfind("F141", 0) == 0 && r.back() == value[0]) ++count;
        return count;
    }
    template <typename T>
    T* Child(const char* name) const {
        return form_->findChild<T*>(name);
    }
    // Asks whether the widget would be visible with the form shown, so the result does not depend
    // on the state of the form itself.
    bool Shows(const char* name) const { return Child<QWidget>(name)->isVisibleTo(form_); }

    pelvane_test::ScratchEnvironment env_;
    // Files are imported from the second folder into the first, which belongs to the store.
    QTemporaryDir folder_, outside_;
    QWidget window_;
    std::unique_ptr<PrinterControlRefactoring> control_;
    std::unique_ptr<PrinterSimulator> simulator_;
    std::unique_ptr<DcfStore> store_;
    // Becomes null once the form has deleted itself, which TearDown checks before closing it.
    QPointer<menu_PrinterSettings> form_;
    std::unique_ptr<menu_printersettings_presenter> presenter_;
    std::unique_ptr<QSignalSpy> errors_;
};

TEST_F(PrinterSettingsPresenter, EachFamilySeesItsControls) {
    ASSERT_TRUE(ConnectPrinter(PrinterType(5)));
    Open<menu_printersettings_presenter_AV120>();
    EXPECT_TRUE(Shows("frame_DCF"));
    EXPECT_TRUE(Shows("cbx_ZAxisCompensation"));
    EXPECT_TRUE(Child<QCheckBox>("cbx_ZAxisCompensation")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("btn_Light_Strength_tuning")->isEnabled());
    EXPECT_FALSE(Child<QLabel>("lb_Printer")->text().isEmpty());
    SaveScreenshot(form_, "PrinterSettingsPresenter_Arvo120");
    form_->close();

    // The connected printer stays the same throughout, so the differences below come from the
    // presenter class alone.
    Open<menu_printersettings_presenter_Z10A>();
    EXPECT_FALSE(Shows("frame_DCF"));
    EXPECT_FALSE(Shows("cbx_ZAxisCompensation"));
    SaveScreenshot(form_, "PrinterSettingsPresenter_Zerin10A");
    form_->close();

    Open<menu_printersettings_presenter_AV150>();
    EXPECT_FALSE(Shows("frame_DCF"));
    EXPECT_FALSE(Shows("cbx_ZAxisCompensation"));
    form_->close();

    Open<menu_printersettings_presenter>();
    EXPECT_FALSE(Shows("frame_DCF"));
    // The base presenter shows the compensation box but not the calibration files, unlike the
    // three classes above.
    EXPECT_TRUE(Shows("cbx_ZAxisCompensation"));
    EXPECT_EQ(errors_->count(), 0);
}

TEST_F(PrinterSettingsPresenter, WithoutAPrinterTheControlsAreOffAndThePrinterIsNotAsked) {
    Open<menu_printersettings_presenter>();
    // The control exists but was not connected, so what needs a printer is disabled.
    EXPECT_FALSE(Child<QCheckBox>("cbx_ZAxisCompensation")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("cbx_ZAxisCompensation")->isChecked());
    EXPECT_FALSE(Child<QPushButton>("btn_Light_Strength_tuning")->isEnabled());
    SaveScreenshot(form_, "PrinterSettingsPresenter_NoPrinter");
}

TEST_F(PrinterSettingsPresenter, CompensationFollowsThePrinterAndIsSentBack) {
    ASSERT_TRUE(ConnectPrinter(PrinterType(5), true));
    Open<menu_printersettings_presenter_AV120>();
    auto* box = Child<QCheckBox>("cbx_ZAxisCompensation");
    // The printer's answers come later; the test waits for them.
    using printerjob::WaitForAnswer;
    // The printer was switched on before the form opened, so the check mark can come from its
    // answer alone.
    EXPECT_TRUE(WaitForAnswer([&] { return box->isChecked(); }));
    // The test's own write, then the echo once.
    EXPECT_TRUE(WaitForAnswer([&] { return CompensationWrites("1") == 2; }));
    SaveScreenshot(form_, "PrinterSettingsPresenter_CompensationOn");

    // Clicks near the left edge, where the box itself is drawn; the middle of a wide widget may
    // lie beyond its text.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(WaitForAnswer([&] { return CompensationWrites("0") == 1; }));

    // Re-shown with the printer gone: unchecked, which sends off; the
    // failure of that command is reported.
    box->setChecked(true);
    // The third one: ConnectPrinter, the echo and the line above.
    EXPECT_TRUE(WaitForAnswer([&] { return CompensationWrites("1") == 3; }));
    // Hidden before the simulator stops, so that showing it again is what meets the missing
    // printer.
    form_->hide();
    simulator_->Stop();
    const int before = errors_->count();
    form_->show();
    // Waits for both effects together, since the disabled box and the reported error need not
    // arrive at the same moment.
    EXPECT_TRUE(WaitForAnswer([&] { return !box->isEnabled() && errors_->count() > before; }));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
    EXPECT_GT(errors_->count(), before);
}

TEST_F(PrinterSettingsPresenter, ShowingAndHidingKeepsTheStoredScale) {
    PrinterSetting& setting = PrinterSetting::Instance();
    setting.SetScale(1.001, 0.977);
    Open<menu_printersettings_presenter>();
    EXPECT_EQ(Child<QSlider>("slider_xAxisScaling")->value(), 1);
    EXPECT_EQ(Child<QSlider>("slider_yAxisScaling")->value(), -23);
    form_->hide();
    // Hiding writes the scale back. Slider 1 is 0.1 %, which is 1.001 again, so factors in steps
    // of a tenth of a percent pass through unchanged.
    EXPECT_NEAR(setting.GetScale().width(), 1.001, 1e-9);
    EXPECT_NEAR(setting.GetScale().height(), 0.977, 1e-9);

    // A text typed without Return, or emptied, keeps the last good value.
    form_->show();
    Child<QLineEdit>("edit_xAxisScaling")->setText("4.4");
    Child<QLineEdit>("edit_yAxisScaling")->clear();
    form_->hide();
    // Hiding reads the edit itself, so 4.4 is taken without Return and gives 1.044, unlike on
    // losing the focus. The emptied edit falls back to slider -23, which is 0.977.
    EXPECT_NEAR(setting.GetScale().width(), 1.044, 1e-9);
    EXPECT_NEAR(setting.GetScale().height(), 0.977, 1e-9);
    form_->show();
    Child<QLineEdit>("edit_xAxisScaling")->setText("99");
    form_->hide();
    // 99 is out of range and is ignored, not clamped. Showing the form again had set the slider to
    // 44, which gives 1.044.
    EXPECT_NEAR(setting.GetScale().width(), 1.044, 1e-9);

    // A scale not read yet (0) shows and stores as 1, not as -5 %.
    setting.SetScale(0.0, 0.0);
    form_->show();
    // Taken literally, a factor of 0 is -100 % and would be clamped to -50 on the slider.
    EXPECT_EQ(Child<QSlider>("slider_xAxisScaling")->value(), 0);
    form_->hide();
    EXPECT_DOUBLE_EQ(setting.GetScale().width(), 1.0);
    EXPECT_DOUBLE_EQ(setting.GetScale().height(), 1.0);
}

TEST_F(PrinterSettingsPresenter, ImportsChecksAndDeletesCalibrationFiles) {
    ASSERT_TRUE(CopyTo(Fixture("calibration.dcf"), outside_.filePath("first.dcf")));
    ASSERT_TRUE(CopyTo(Fixture("truncated.dcf"), outside_.filePath("broken.dcf")));
    Open<menu_printersettings_presenter_AV120>();
    auto* combo = Child<QComboBox>("cb_DCF");
    // Not one of the expected codes, so a call that leaves it alone is noticed.
    int err = -1;

    // Called directly rather than through the button, so the code can be checked without a file
    // dialog.
    presenter_->OnImportDcf(outside_.filePath("broken.dcf"), err);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(combo->count(), 0);
    // A refused file must leave nothing behind in the store's folder.
    EXPECT_FALSE(QFile::exists(folder_.filePath("broken.dcf")));

    presenter_->OnImportDcf(outside_.filePath("first.dcf"), err);
    EXPECT_EQ(err, 0);
    // The list shows the name without its extension.
    EXPECT_EQ(combo->currentText(), "first");
    EXPECT_TRUE(Child<QPushButton>("btn_DeleteDcf")->isEnabled());
    EXPECT_EQ(store_->CurrentIndex(), 0);

    // Same name, other contents: already imported, nothing copied.
    ASSERT_TRUE(CopyTo(Fixture("no-marker.dcf"), outside_.filePath("first.dcf")));
    presenter_->OnImportDcf(outside_.filePath("first.dcf"), err);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(combo->count(), 1);
    SaveScreenshot(form_, "PrinterSettingsPresenter_DcfImported");

    // A name that leads out of the folder removes nothing.
    ASSERT_TRUE(CopyTo(Fixture("calibration.dcf"), outside_.filePath("keep.dcf")));
    // A relative path that climbs out of the store's folder and ends in "keep", which with the
    // extension added would name the file just copied.
    const QString escape = QDir(folder_.path()).relativeFilePath(outside_.filePath("keep"));
    presenter_->OnDeleteDcf(escape);
    EXPECT_TRUE(QFile::exists(outside_.filePath("keep.dcf")));
    EXPECT_EQ(combo->count(), 1);

    // Deleting the only file through the button leaves nothing selected.
    QTest::mouseClick(Child<QPushButton>("btn_DeleteDcf"), Qt::LeftButton);
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(store_->CurrentIndex(), -1);
    EXPECT_FALSE(Child<QPushButton>("btn_DeleteDcf")->isEnabled());
    EXPECT_FALSE(QFile::exists(folder_.filePath("first.dcf")));
    // Planted so that the empty name expected below must have been written by hiding the form, not
    // left over from before.
    PrinterSetting::Instance().SetDcfFileName("stale.dcf");
    form_->hide();
    EXPECT_EQ(PrinterSetting::Instance().GetDcfFileName(), QString());
    // The default "x" tells a stored empty name from a missing one, which would give "x".
    EXPECT_EQ(JovConfigWrapper::Instance().getSettingsRegistry(Arvo120DcfFileKey(), "x"),
              QString());
    SaveScreenshot(&window_, "PrinterSettingsPresenter_DcfDeleted");
}

TEST_F(PrinterSettingsPresenter, ReShowingSelectsTheSameFileAgain) {
    ASSERT_TRUE(CopyTo(Fixture("calibration.dcf"), folder_.filePath("a.dcf")));
    ASSERT_TRUE(CopyTo(Fixture("calibration.dcf"), folder_.filePath("b.dcf")));
    // The files were copied past the store, so it has to read its folder again before index 1
    // means "b".
    store_->Refresh();
    store_->SetCurrentIndex(1);
    Open<menu_printersettings_presenter_AV120>();
    EXPECT_EQ(Child<QComboBox>("cb_DCF")->currentText(), "b");
    // Filling the list passes through index 0, and the store follows the list's index. It must
    // still end on 1.
    EXPECT_EQ(store_->CurrentIndex(), 1);
    form_->hide();
    // Hiding stores the file name with its extension, while the list shows it without.
    EXPECT_EQ(PrinterSetting::Instance().GetDcfFileName(), "b.dcf");
    form_->show();
    EXPECT_EQ(Child<QComboBox>("cb_DCF")->currentText(), "b");
}

}  // namespace
