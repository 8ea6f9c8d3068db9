// The onboarding wizard, driven with QTest over the real resin settings
// library, a scratch calibration folder and answered question boxes.
#include "View/OnboardingProcess.h"

#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Jovvxn/DcfStore.h"
#include "TextFitTestSupport.h"
#include "View/AskMessageBox.h"
#include "View/OnBoardingProcessPresenter.h"
#include "WindowTestSupport.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace {

using pelvane_test::ClickButton;
/// Lets pending layouts settle before the picture is taken.
bool SaveScreenshot(QWidget* widget, const QString& name) {
    QApplication::processEvents();
    return pelvane_test::SaveScreenshot(widget, name);
}
using pelvane_test::ScratchEnvironment;
using pelvane_test::WhenShown;

// PELVANE_SOURCE_DIR has to be a string literal macro, because it is joined to the rest of the
// path at compile time. The tests therefore read their fixtures from the source tree, whatever the
// working directory is.
QString Fixture(const char* name) {
    return QStringLiteral(PELVANE_SOURCE_DIR "/tests/data/dcf/") + QString::fromLatin1(name);
}

// Fills in just the type and the connection. The cast is unchecked, so the number passed has to be
// a PrinterType value.
SearchingResult VirtualPrinter(int type) {
    SearchingResult printer;
    printer.type = static_cast<PrinterType>(type);
    printer.connection = CONNECTOR_VIRTUAL;
    return printer;
}

/// The message of the box shown, and a click on one of its buttons.
std::shared_ptr<bool> Answer(const char* button, QString* message = nullptr, int timeoutMs = 5000) {
    // Call this before the click that opens the box: the tests read the returned flag right after
    // that click, so the box has to be answered while the click is still running. The message
    // pointer is written from the callback, so its target must outlive the wait.
    return WhenShown<AskMessageBox>(
        [button, message](AskMessageBox* box) {
            // The text is copied before the button is clicked, since the click may close the box
            // and take its label with it.
            if (message)
                if (auto* label = box->findChild<QLabel*>("lb_Message")) *message = label->text();
            ClickButton(box, button);
        },
        timeoutMs);
}

// Shared set-up for the tests: each one opens a wizard over a visible parent, finds its widgets by
// object name and compares them with the wizard's model. Printer settings and calibration files
// come from the scratch members below.
class Wizard : public testing::Test {
  protected:
    void SetUp() override {
        // The translation object is shared by the whole process, so a test that ran earlier may
        // have left another language set.
        Translation::Instance()->SetLanguage(0);
        // The size matters: the first test works out the wizard's centred position from 1200 by
        // 800.
        parent.resize(1200, 800);
        parent.show();
    }
    /// A wizard over the parent, started from printer (type 12: search).
    OnboardingProcess* Open(const SearchingResult& printer) {
        // The parent owns the wizard, and the close attribute below also deletes it when it
        // closes. The tests see that deletion as the QPointer turning null.
        wizard = new OnboardingProcess(&parent);
        wizard->setAttribute(Qt::WA_DeleteOnClose);
        // The store and the printer are handed over before show, so both are in place when the
        // wizard appears.
        wizard->SetDcfStore(&store);
        wizard->SetPrinter(printer);
        wizard->show();
        // The printer search answers later.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !wizard->IsSearching(); },
                                    jov::testing::ScaledMs(20000)));
        return wizard;
    }
    template <typename T>
    T* Find(const char* name) {
        // A wrong name is recorded as a failure but null is still returned, as gtest's fatal
        // assertions work only in functions returning void.
        T* widget = wizard->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox* Box(const char* name) { return Find<QComboBox>(name); }
    // isVisible also needs every ancestor to be shown, so this is false for a frame on a hidden
    // page, and it relies on SetUp having shown the parent.
    bool Shown(const char* frame) { return Find<QFrame>(frame)->isVisible(); }

    // Members are destroyed in reverse order. The parent, declared after the store, goes first and
    // takes a wizard that is still open with it, while the store and its folder still exist.
    ScratchEnvironment env;
    jov::testing::TempFolder dcfFolder{"onboarding-dcf"};
    DcfStore store{QString::fromStdString(dcfFolder.Path())};
    QWidget parent;
    QPointer<OnboardingProcess> wizard;
};

}  // namespace

TEST_F(Wizard, WithoutAUsbPrinterItListsTheVirtualPrintersAndPicksTheStoredModel) {
    // The edition's group holds the Zerin Ultrafine.
    const QString ultrafine = JovConfigWrapper::Instance().toPrinterName(4);
    // Written before Open, so that the wizard finds a stored model when it starts.
    JovConfigWrapper::Instance().setSettingsRegistry("DefaultModel", ultrafine);
    Open(VirtualPrinter(PRINTER_NONE));
    QComboBox* printers = Box("cb_SelectPrinter");
    // With a single entry the check below would pass whatever was stored.
    ASSERT_GT(printers->count(), 1);
    EXPECT_EQ(printers->currentText(), ultrafine);
    EXPECT_FALSE(printers->itemIcon(printers->currentIndex()).isNull());
    EXPECT_EQ(wizard->Model()->GetSelectedPrinter().type, PRINTER_ZERIN_ULTRAFINE);
    EXPECT_TRUE(wizard->Model()->IsVirtualPrinter());
    EXPECT_EQ(wizard->size(), QSize(396, 539));
    // Worked out with integer division: 600 - 198 = 402 and 400 - 269 = 131.
    EXPECT_EQ(wizard->pos(), QPoint(1200 / 2 - 396 / 2, 800 / 2 - 539 / 2));
    EXPECT_TRUE(Shown("frame_Onboard"));
    EXPECT_FALSE(Shown("frame_SelectDCF"));
    EXPECT_FALSE(Find<QPushButton>("btn_Exit")->isVisible());
    EXPECT_EQ(Box("cb_Material")->count(), wizard->Model()->GetMaterialCount());
    EXPECT_FALSE(Box("cb_Profiles")->isEnabled());
    SaveScreenshot(wizard, "OnboardingProcess_search");

    for (int i = 0; i < printers->count(); ++i) {
        // The change signal runs its slots before this call returns, so the model can be read on
        // the next line. If the entry is already current no signal is sent, and the checks then
        // see the state left by Open.
        printers->setCurrentIndex(i);
        const int type = wizard->Model()->GetSelectedPrinter().type;
        // Adds the printer type to failure messages from this pass of the loop.
        SCOPED_TRACE(type);
        EXPECT_FALSE(Shown("frame_DCF"));
        EXPECT_FALSE(Shown("frame_Tank"));
        EXPECT_TRUE(Shown("frame_Quality"));
        // A resin model starts at the last layer height of its list.
        EXPECT_EQ(Box("cb_LayerHeight")->currentIndex(), Box("cb_LayerHeight")->count() - 1);
        EXPECT_EQ(wizard->Model()->GetLayerHeightIndex(), Box("cb_LayerHeight")->count() - 1);
        EXPECT_EQ(Box("cb_Quality")->currentIndex(), wizard->Model()->GetQualityIndex());
    }
}

TEST_F(Wizard, TheArvo120ShowsItsCalibrationAndTankRows) {
    Open(VirtualPrinter(5));
    EXPECT_TRUE(Shown("frame_DCF"));
    EXPECT_TRUE(Shown("frame_Tank"));
    EXPECT_TRUE(Shown("frame_Quality"));
    EXPECT_EQ(Box("cb_Tank")->count(), wizard->Model()->GetTankCount());
    SaveScreenshot(wizard, "OnboardingProcess_arvo120");
}

TEST_F(Wizard, AStartPrinterIsTheOnlyEntryAndStartCommitsItsChoice) {
    Open(VirtualPrinter(2));
    ASSERT_EQ(Box("cb_SelectPrinter")->count(), 1);
    EXPECT_FALSE(Shown("frame_Quality"));
    EXPECT_FALSE(Shown("frame_DCF"));
    QComboBox* material = Box("cb_Material");
    const int last = material->count() - 1;
    material->setCurrentIndex(last);
    // The wheel changes no box.
    QWheelEvent wheel(QPointF(5, 5), material->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A delta of +120 is one notch up, which a plain QComboBox answers by stepping to the previous
    // entry. Starting from the last entry leaves room for that step; a notch down would have
    // changed nothing even in a plain box.
    QApplication::sendEvent(material, &wheel);
    EXPECT_EQ(material->currentIndex(), last);
    SaveScreenshot(wizard, "OnboardingProcess_arvo150");

    QTest::mouseClick(Find<QPushButton>("btn_Start"), Qt::LeftButton);
    // Delete on close merely posts a deferred delete, and no event loop runs here to handle it.
    // Sending those events by hand destroys the wizard before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wizard.isNull()) << "closed and deleted";
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    EXPECT_EQ(config.getSettingsRegistry("DefaultModel", QString()), config.toPrinterName(2));
    EXPECT_EQ(config.getSettingsRegistry("ARVO150VRresinColor", QString()), QString::number(last));
}

TEST_F(Wizard, WithoutACalibrationFileStartAsksFirstAndNoKeepsItOpen) {
    Open(VirtualPrinter(5));
    // The question depends on this state: -1 means no calibration file is picked.
    ASSERT_EQ(wizard->Model()->GetCurrentDcfIndex(), -1);
    QString message;
    auto answered = Answer("btn_No", &message);
    QTest::mouseClick(Find<QPushButton>("btn_Start"), Qt::LeftButton);
    EXPECT_TRUE(*answered);
    EXPECT_EQ(message, Translation::Instance()->GetText("M_NO_SELECT_DCF_FILE"));
    EXPECT_TRUE(wizard->isVisible());
    // Each call returns a new flag, so the true left by the first answer can't satisfy the second
    // check.
    answered = Answer("btn_Yes");
    QTest::mouseClick(Find<QPushButton>("btn_Start"), Qt::LeftButton);
    EXPECT_TRUE(*answered);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wizard.isNull());
}

TEST_F(Wizard, TheCalibrationPageImportsPicksAndRemovesFiles) {
    Open(VirtualPrinter(5));
    QTest::mouseClick(Find<QPushButton>("btn_OpenDcf"), Qt::LeftButton);
    EXPECT_TRUE(Shown("frame_SelectDCF"));
    EXPECT_FALSE(Shown("frame_Onboard"));
    EXPECT_EQ(wizard->size(), QSize(396, 539));
    QComboBox* files = Box("cb_ImportDcf");
    EXPECT_EQ(files->count(), 0);
    // Remove with an empty list asks nothing.
    bool askedEmpty = false;
    // Queued before the click, so it would run inside a box's own event loop. It answers No if one
    // does open, so that the test fails instead of hanging.
    QTimer::singleShot(0, [&askedEmpty] {
        if (auto* box = qobject_cast<AskMessageBox*>(QApplication::activeModalWidget())) {
            askedEmpty = true;
            ClickButton(box, "btn_No");
        }
    });
    QTest::mouseClick(Find<QPushButton>("btn_RemoveDcf"), Qt::LeftButton);
    // With no box open, this is where the queued check runs, while askedEmpty is still in scope.
    QApplication::processEvents();
    EXPECT_FALSE(askedEmpty);

    // The base name of the copy becomes the list entry, which is why printer-one is expected
    // further down.
    const QString copy = QString::fromStdString(env.Path()) + "/printer-one.dcf";
    ASSERT_TRUE(QFile::copy(Fixture("calibration.dcf"), copy));
    QString chosen = copy;
    // The chooser captures the variable by reference, so assigning another path to it later
    // changes the next import without setting a new chooser.
    wizard->SetFileChooser([&chosen](QWidget*) { return chosen; });
    QString message;
    auto informed = Answer("btn_Yes", &message);
    QTest::mouseClick(Find<QPushButton>("btn_ImportDcf"), Qt::LeftButton);
    EXPECT_TRUE(*informed);
    EXPECT_EQ(message, Translation::Instance()->GetText("M_IMPORT_SUCCESS"));
    ASSERT_EQ(files->count(), 1);
    EXPECT_EQ(files->currentText(), "printer-one");
    SaveScreenshot(wizard, "OnboardingProcess_dcf");

    // The same name again asks first; No leaves everything as it was.
    auto asked = Answer("btn_No", &message);
    QTest::mouseClick(Find<QPushButton>("btn_ImportDcf"), Qt::LeftButton);
    EXPECT_TRUE(*asked);
    EXPECT_EQ(message, Translation::Instance()->GetText("M_DCF_EXIST"));
    EXPECT_EQ(files->count(), 1);

    // A broken file is refused and the list stays.
    chosen = Fixture("truncated.dcf");
    informed = Answer("btn_Yes", &message);
    QTest::mouseClick(Find<QPushButton>("btn_ImportDcf"), Qt::LeftButton);
    EXPECT_TRUE(*informed);
    EXPECT_EQ(message, Translation::Instance()->GetText("M_IMPORT_FAILED"));
    EXPECT_EQ(files->count(), 1);

    // Back takes the picked file into the main page's row.
    QTest::mouseClick(Find<QPushButton>("btn_Back"), Qt::LeftButton);
    EXPECT_TRUE(Shown("frame_Onboard"));
    EXPECT_EQ(Box("cb_DcfFile")->currentText(), "printer-one");
    EXPECT_EQ(wizard->Model()->GetCurrentDcfIndex(), 0);

    // Removing asks with the file's name, and only Yes removes.
    QTest::mouseClick(Find<QPushButton>("btn_OpenDcf"), Qt::LeftButton);
    asked = Answer("btn_No", &message);
    QTest::mouseClick(Find<QPushButton>("btn_RemoveDcf"), Qt::LeftButton);
    EXPECT_TRUE(*asked);
    EXPECT_EQ(message, ReplaceFirst(Translation::Instance()->GetText("M_QUESTION_DELETE_FILE"),
                                    "%file_name%", "printer-one"));
    // ReplaceFirst fills in one placeholder on the expected side too, so a text with a second one
    // would still pass the comparison above. This check catches it.
    EXPECT_FALSE(message.contains("%file_name%"));
    EXPECT_EQ(files->count(), 1);
    asked = Answer("btn_Yes");
    QTest::mouseClick(Find<QPushButton>("btn_RemoveDcf"), Qt::LeftButton);
    EXPECT_TRUE(*asked);
    EXPECT_EQ(files->count(), 0);
    QTest::mouseClick(Find<QPushButton>("btn_Back"), Qt::LeftButton);
    EXPECT_EQ(Box("cb_DcfFile")->count(), 0);
    EXPECT_EQ(wizard->Model()->GetCurrentDcfIndex(), -1);
}

TEST_F(Wizard, TheGuideTurnsOnTheSecondTickAndAClickPostponesTheNextTurn) {
    Open(VirtualPrinter(5));
    QTest::mouseClick(Find<QPushButton>("btn_OpenDcf"), Qt::LeftButton);
    auto* left = Find<QPushButton>("btn_PageLeft");
    auto* right = Find<QPushButton>("btn_PageRight");
    auto* dot1 = Find<QPushButton>("btn_Page1");
    auto* dot2 = Find<QPushButton>("btn_Page2");
    // On either page, just the arrow and the dot that lead to the other page are enabled: on page
    // 0 the right arrow and the second dot, on page 1 the left arrow and the first dot.
    const auto expectPage = [&](int page) {
        EXPECT_EQ(wizard->HelpPage(), page);
        EXPECT_EQ(left->isEnabled(), page == 1);
        EXPECT_EQ(dot1->isEnabled(), page == 1);
        EXPECT_EQ(right->isEnabled(), page == 0);
        EXPECT_EQ(dot2->isEnabled(), page == 0);
        EXPECT_FALSE(Find<QLabel>("lb_GetDcfIcon")->pixmap(Qt::ReturnByValue).isNull());
    };
    expectPage(0);
    wizard->OnPageChanged();  // the first tick after opening only clears the skip
    expectPage(0);
    // The ticks are called by hand, so the test doesn't have to wait for real time to pass.
    wizard->OnPageChanged();
    expectPage(1);
    wizard->OnPageChanged();
    expectPage(0);
    // The click turns the page at once and sets the skip again: the next tick leaves page 1
    // standing, and the one after it goes back to 0.
    QTest::mouseClick(right, Qt::LeftButton);
    expectPage(1);
    wizard->OnPageChanged();
    expectPage(1);
    wizard->OnPageChanged();
    expectPage(0);
    QTest::mouseClick(dot2, Qt::LeftButton);
    expectPage(1);
    // This click follows another with no tick between them, which shows that the skip holds back
    // ticks and not clicks.
    QTest::mouseClick(left, Qt::LeftButton);
    expectPage(0);
    // Reopening the page starts at the first picture.
    QTest::mouseClick(right, Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("btn_Back"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("btn_OpenDcf"), Qt::LeftButton);
    expectPage(0);
}

TEST_F(Wizard, ALanguageChangeRereadsEveryText) {
    Open(VirtualPrinter(5));
    Translation* t = Translation::Instance();
    // SetUp chose language 0, so starting with 1 makes both passes a real change under an open
    // wizard, and the loop ends on the language it began with.
    for (int language : {1, 0}) {
        t->SetLanguage(language);
        const QString code = t->GetLanguageCode();
        EXPECT_EQ(Find<QLabel>("lb_SelectPrinter")->text(), t->GetText("L_OB_SELECTPRT") + ":");
        EXPECT_EQ(Find<QLabel>("lb_QualityLabel")->text(), t->GetText("L_QUALITY") + ":");
        EXPECT_EQ(Find<QLabel>("lb_DcfFile")->text(), "DCF:");
        EXPECT_EQ(Find<QPushButton>("btn_Start")->text(), t->GetText("B_OB_START"));
        SaveScreenshot(wizard, "OnboardingProcess_main_" + code);
        QTest::mouseClick(Find<QPushButton>("btn_OpenDcf"), Qt::LeftButton);
        EXPECT_EQ(Find<QLabel>("lb_DcfInfo")->text(), t->GetText("L_OB_DCFINFO"));
        SaveScreenshot(wizard, "OnboardingProcess_dcf_" + code);
        // Returns to the main page, where the next pass takes its first screenshot.
        QTest::mouseClick(Find<QPushButton>("btn_Back"), Qt::LeftButton);
    }
}

TEST_F(Wizard, EveryTextIsTranslatedAndFitsInEveryLanguage) {
    Open(VirtualPrinter(5));
    Translation* t = Translation::Instance();
    for (int language = 0; language < 9; ++language) {
        t->SetLanguage(language);
        SCOPED_TRACE(t->GetLanguageCode().toStdString());
        // The check comes before the click: the first pass examines the main page and then opens
        // the calibration page, the second examines that page and then goes back. Each language so
        // starts on the main page.
        for (const char* page : {"btn_OpenDcf", "btn_Back"}) {
            // Lets the layout settle after the language change or page turn before the texts are
            // measured.
            QApplication::processEvents();
            const QStringList faults = pelvane_test::UnfitTexts(wizard);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
            QTest::mouseClick(Find<QPushButton>(page), Qt::LeftButton);
        }
    }
    t->SetLanguage(0);
}

// The wizard shows the resin chosen last by what it is. The professional
// resin, chosen with a printer that offers it (stored in the older form, as
// its position), is not listed for the virtual printer: the wizard starts
// from the first resin, not from the one listed before it. A resin chosen
// and started is shown again at the next start.
TEST_F(Wizard, ShowsTheResinChosenLastByWhatItIs) {
    JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
    // Switched on before the list is read, so that the professional resin can appear in it.
    resins.SetProfessional(true);
    resins.Set_printertype(2);
    QList<int> whole;
    resins.GetResinMaterialTypes(whole);
    const int professional = whole.indexOf(kProfessionalResin);
    // Rules out -1, meaning not listed, and also 0, where falling back to the first resin would
    // look the same as keeping the stored position.
    ASSERT_GT(professional, 0);
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    config.setSettingsRegistry("ARVO150VRresinColor", QString::number(professional));
    Open(VirtualPrinter(2));
    QComboBox* material = Box("cb_Material");
    ASSERT_EQ(material->findText(resins.GetResinNames({kProfessionalResin}).value(0)), -1);
    EXPECT_EQ(material->currentIndex(), 0);
    EXPECT_EQ(wizard->Model()->GetMaterialIndex(), 0);
    SaveScreenshot(wizard, "OnboardingProcess_withdrawnResin");

    // A resin chosen and started comes back by its name.
    const int last = material->count() - 1;
    material->setCurrentIndex(last);
    const QString chosen = material->currentText();
    QTest::mouseClick(Find<QPushButton>("btn_Start"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Open overwrites the pointer, so the first wizard has to be confirmed gone before the second
    // is made.
    ASSERT_TRUE(wizard.isNull());
    Open(VirtualPrinter(2));
    EXPECT_EQ(Box("cb_Material")->currentText(), chosen);
    EXPECT_EQ(wizard->Model()->GetMaterialName(wizard->Model()->GetMaterialIndex()), chosen);
    wizard->close();
    // The settings object is shared by the process, so the flag would otherwise carry over into
    // later tests.
    resins.SetProfessional(false);
}
