// The light-strength tuning dialog: the scale chosen by printer model, and
// the pair against the printer simulator on 127.0.0.1 (read on showing,
// write on OK, nothing on Cancel, failures as error codes). A screenshot of
// each state lands in test-screenshots.
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "PrinterJobTestSupport.h"
#include "View/PrinterSetting/menu_Light_Strength_Tuning.h"
#include "View/PrinterSetting/menu_light_strength_tuning_presenter.h"
#include "WindowTestSupport.h"
#include "testing/PrinterSimulator.h"

using jov::testing::PrinterSimulator;
using pelvane_test::SaveScreenshot;

namespace {

// Joins a real dialog and presenter to a printer simulator. A test connects first if it needs a
// printer, then opens the dialog, works its controls, and judges the outcome by the simulator's
// request log and the presenter's signals.
class LightStrengthTuning : public ::testing::Test {
  protected:
    void SetUp() override {
        // The translation object is shared by the whole process, so the language is set here and
        // not taken from an earlier test.
        Translation::Instance()->SetLanguage(0);
        control_ = std::make_unique<PrinterControlRefactoring>();
        ASSERT_NE(control_->GetConnectWrapper(), nullptr) << "libjovconnect.so beside the tests";
        control_->SetCallTimeoutMs(4000);
        window_.resize(900, 700);
        window_.show();
    }
    // The dialog may have closed and deleted itself already, which empties form_. The presenter
    // was given a plain pointer to the control, so it goes first. The simulator is still running
    // when the control goes.
    void TearDown() override {
        if (form_) form_->close();
        presenter_.reset();
        control_.reset();
    }

    // Starts the simulator, connects to it and stores a starting value in the printer. That last
    // step sends a write of its own, so Writes() holds one entry before the dialog opens. False
    // means that one of the steps failed.
    bool ConnectPrinter(PrinterType type, int power) {
        simulator_ = std::make_unique<PrinterSimulator>();
        if (!simulator_->Start()) return false;
        if (!printerjob::Connect(*control_, *simulator_, type)) return false;
        return control_->GetConnectWrapper()->API_SetLaserPower(power) == 0;
    }

    // The presenter and both spies must exist before show(), because showing starts the read and
    // an early error would otherwise be missed. The dialog deletes itself on closing, and the
    // tests see this as form_ turning null.
    void Open() {
        form_ = new menu_Light_Strength_Tuning(&window_);
        form_->setAttribute(Qt::WA_DeleteOnClose);
        presenter_ =
            std::make_unique<menu_light_strength_tuning_presenter>(control_.get(), form_.data());
        errors_ = std::make_unique<QSignalSpy>(
            presenter_.get(), &menu_light_strength_tuning_presenter::signalErrorCode);
        hidden_ = std::make_unique<QSignalSpy>(
            presenter_.get(), &menu_light_strength_tuning_presenter::signalWidgetHidden);
        form_->show();
    }
    /// Open, and the test's wait for the printer's value (the controls are
    /// off until it came).
    void OpenAndRead() {
        Open();
        EXPECT_FALSE(Slider()->isEnabled()) << "the read is under way";
        // A failed ASSERT leaves this helper but not the test that called it, so the test's later
        // checks still run.
        ASSERT_TRUE(printerjob::WaitForAnswer([&] { return Slider()->isEnabled(); }));
    }
    /// OK, and the test's wait for the write's answer.
    void PressOk() {
        // Both counts are taken before the click, because the log already holds the write made on
        // connecting. Growth of either one ends the wait. The wait's own result is dropped, so a
        // timeout shows in the caller's checks.
        const std::size_t writes = Writes().size();
        const int errors = errors_->count();
        QTest::mouseClick(Child<QPushButton>("btn_LST_OK"), Qt::LeftButton);
        printerjob::WaitForAnswer(
            [&] { return Writes().size() > writes || errors_->count() > errors; });
    }

    // rfind with position 0 matches at the start of the request alone, so this is a prefix test.
    // The writes come in the order sent, including the one from ConnectPrinter. It needs a
    // simulator, so a test without a printer must not call it.
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const std::string& r : simulator_->Requests())
            if (r.rfind("F188", 0) == 0) writes.push_back(r);
        return writes;
    }
    // findChild gives null when no child has this name and type, and the callers use the result
    // unchecked. The dialog must still exist, so no call may follow its deletion.
    template <typename T>
    T* Child(const char* name) const {
        return form_->findChild<T*>(name);
    }
    QSlider* Slider() const { return Child<QSlider>("slider_LSTscaling"); }

    // Declared first and so destroyed last: as the parent, it deletes a dialog that was closed
    // without deleting itself.
    QWidget window_;
    std::unique_ptr<PrinterControlRefactoring> control_;
    std::unique_ptr<PrinterSimulator> simulator_;
    // A guarded pointer, not an owner: it becomes null when the dialog is deleted, whoever deletes
    // it.
    QPointer<menu_Light_Strength_Tuning> form_;
    std::unique_ptr<menu_light_strength_tuning_presenter> presenter_;
    // Made by Open(), so they are null in a test that builds the dialog by itself.
    std::unique_ptr<QSignalSpy> errors_, hidden_;
};

// Needs neither presenter nor printer, since the name alone picks the scale. Both scales have five
// stops: -2 to 2 in steps of 1, and -10 to 10 in steps of 5. One dialog goes through the rows in
// turn, so the change from compact to wide is covered too.
TEST_F(LightStrengthTuning, TheScaleFollowsThePrinterModel) {
    form_ = new menu_Light_Strength_Tuning(&window_);
    form_->show();
    const JovConfigWrapper& config = JovConfigWrapper::Instance();
    const QString suffix = " " + Translation::Instance()->GetText("L_LIGHTSTRENGTH");
    const struct {
        int type;
        bool compact;
    } cases[] = {{1, true}, {2, true}, {5, false}, {10, false}, {0, false}, {12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString name = config.toPrinterName(c.type);
        form_->SetPrinterName(name);
        EXPECT_EQ(Child<QLabel>("label_LST_Title")->text(), name + suffix);
        EXPECT_EQ(Slider()->maximum(), c.compact ? 2 : 10);
        EXPECT_EQ(Slider()->minimum(), c.compact ? -2 : -10);
        EXPECT_EQ(Slider()->singleStep(), c.compact ? 1 : 5);
        EXPECT_EQ(Slider()->pageStep(), c.compact ? 1 : 5);
        EXPECT_EQ(Child<QLabel>("label_LST_L1")->text(), c.compact ? "-2" : "-10");
        EXPECT_EQ(Child<QLabel>("label_LST_L5")->text(), c.compact ? "2" : "10");
        if (c.type == 1) SaveScreenshot(form_, "LightStrengthTuning_CompactScale");
    }
    // Type 12 has an empty name, so its row above also shows that an unknown printer gets the wide
    // scale and a title that is just the suffix.
    EXPECT_EQ(config.toPrinterName(12), QString()) << "no printer has no name";
    EXPECT_EQ(form_->size(), QSize(464, 314));
}

TEST_F(LightStrengthTuning, ShowingReadsAndOkWritesTheValue) {
    ASSERT_TRUE(ConnectPrinter(PrinterType(5), -7));
    OpenAndRead();
    EXPECT_TRUE(Slider()->isEnabled());
    // -7 lies between two steps of 5 and must show as it is: the step does not round the value
    // read.
    EXPECT_EQ(Slider()->value(), -7);
    SaveScreenshot(form_, "LightStrengthTuning_Connected");
    Slider()->setValue(3);
    PressOk();
    // Closing only queues the deletion. Sending the queued deletions now lets the next line see
    // whether the dialog is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form_);
    ASSERT_EQ(Writes().size(), 2u);  // the test's own, then OK's
    // A positive value is written with its sign.
    EXPECT_EQ(Writes().back(), "F188 S+3");
    EXPECT_EQ(hidden_->count(), 1);
    EXPECT_EQ(errors_->count(), 0);
}

// The printer holds 7, but the compact scale ends at 2, so the slider shows 2. OK without touching
// the slider then writes 2, which means that confirming alone changes the printer's value.
TEST_F(LightStrengthTuning, AValueOffTheCompactScaleIsWrittenAsItsEnd) {
    ASSERT_TRUE(ConnectPrinter(PrinterType(1), 7));
    OpenAndRead();
    EXPECT_EQ(Slider()->value(), 2);
    PressOk();
    EXPECT_EQ(Writes().back(), "F188 S+2");
}

TEST_F(LightStrengthTuning, CancelWritesNothing) {
    ASSERT_TRUE(ConnectPrinter(PrinterType(5), 5));
    OpenAndRead();
    // The slider is moved first, so that Cancel has a change to throw away. The one write counted
    // below is the one made on connecting.
    Slider()->setValue(-10);
    QTest::mouseClick(Child<QPushButton>("btn_LST_Cancel"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form_);
    EXPECT_EQ(Writes().size(), 1u);
    EXPECT_EQ(hidden_->count(), 1);
}

// With no connection the slider and OK stay off, but Cancel must work so that the dialog can be
// closed. The title keeps its leading space, as the printer name before it is empty.
TEST_F(LightStrengthTuning, WithoutAPrinterNothingIsAskedOrReported) {
    Open();
    EXPECT_FALSE(Slider()->isEnabled());
    EXPECT_FALSE(Child<QPushButton>("btn_LST_OK")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("btn_LST_Cancel")->isEnabled());
    EXPECT_EQ(Slider()->value(), 0);
    EXPECT_EQ(Child<QLabel>("label_LST_Title")->text(),
              " " + Translation::Instance()->GetText("L_LIGHTSTRENGTH"));
    EXPECT_EQ(errors_->count(), 0);
    SaveScreenshot(form_, "LightStrengthTuning_NoPrinter");
}

TEST_F(LightStrengthTuning, AFailedReadIsReportedAndShowsZero) {
    ASSERT_TRUE(ConnectPrinter(PrinterType(5), 9));
    // The printer goes away instead of answering the read (the library takes
    // an "ERR" reply to this read as success without a value).
    simulator_->InjectFault(189, PrinterSimulator::Fault::Drop);
    // The fault was set after connecting, so it hits the read and not the connection. The slider
    // is enabled after a failed read too, and this ends the wait.
    OpenAndRead();
    // The printer was given 9, so 0 shows that no value came through.
    EXPECT_EQ(Slider()->value(), 0);
    EXPECT_TRUE(Slider()->isEnabled());
    // An ASSERT, because the next line takes the first entry and must not run on an empty list.
    ASSERT_GE(errors_->count(), 1);
    EXPECT_NE(errors_->at(0).at(0).toInt(), 0);
    SaveScreenshot(form_, "LightStrengthTuning_ReadFailed");
    // The printer is lost with that one message: OK writes nothing and says
    // nothing more, and the dialog closes all the same.
    EXPECT_FALSE(control_->IsConnected());
    // Counted after the failed read, so that only messages and writes caused by OK can make a
    // difference.
    const int before = errors_->count();
    const std::size_t writes = Writes().size();
    QTest::mouseClick(Child<QPushButton>("btn_LST_OK"), Qt::LeftButton);
    // The condition is never true, so the full 500 ms pass. PressOk() would not fit here, since it
    // waits for a write or an error and neither may come.
    printerjob::WaitForAnswer([] { return false; }, 500);  // an answer would have come
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(errors_->count(), before);
    EXPECT_EQ(Writes().size(), writes);
    EXPECT_FALSE(form_);
}

// The dialog is open while the language changes. Its heading must follow the new language, while
// the printer line keeps the text it had and the two buttons keep their fixed words.
TEST_F(LightStrengthTuning, ALanguageChangeKeepsThePrinterLineAndTheButtons) {
    Open();
    const QString line = Child<QLabel>("label_LST_Title")->text();
    const QString title = Child<QLabel>("label_Title")->text();
    Translation::Instance()->SetLanguage(1);
    EXPECT_EQ(Child<QLabel>("label_LST_Title")->text(), line);
    EXPECT_EQ(Child<QLabel>("label_Title")->text(),
              Translation::Instance()->GetText("L_LIGHTSTRENGTH_TUNING"));
    EXPECT_EQ(Child<QPushButton>("btn_LST_OK")->text(), "OK");
    EXPECT_EQ(Child<QPushButton>("btn_LST_Cancel")->text(), "Cancel");
    SaveScreenshot(form_, "LightStrengthTuning_OtherLanguage");
    // Put back because the language outlives this test and others in the process may rely on it.
    // The checks above are EXPECTs, so a failed one does not skip this line.
    Translation::Instance()->SetLanguage(0);
    (void)title;
}

}  // namespace
