// The slice page on the real main window (offscreen): its labels from the
// printer control, the slice button against the scene, the support question
// and the slicing of the visible models into a real print job.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "Common/JovResinSettingsWrapper.h"
#include "Common/Translation.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"
#include "GermanDesktop.h"
#include "Jovvxn/DefaultResinData.h"
#include "Jovvxn/VexanFileReader.h"
#include "MainWindowFixture.h"
#include "Setting/PrinterSetting.h"
#include "TextFitTestSupport.h"
#include "ToolPageTestSupport.h"
#include "View/Fonts/CustomFont.h"
#include "View/PrinterSetting/PrinterSettingForm.h"
#include "View/ToolBar/ToolPrint.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/um_progressbar.h"
#include "testing/TimeScale.h"

namespace {

using pelvane_test::Settle;

// Fixture for the slice page inside a real main window. It answers the page's questions from a
// script, confirms message boxes, and gives the tests short ways to choose a printer, set the tank
// and show the page. Tests change the printer control, the scene or the shared settings and then
// read the page's labels and buttons, so they check what a user would see.
class ToolSlicePage : public pelvane_test::MainWindowFixture {
  protected:
    ToolSlicePage() : MainWindowFixture(Recorded()) {}

    void SetUp() override {
        MainWindowFixture::SetUp();
        // Error codes the pages report reach the main window's message box
        // where the tool bar forwards them.
        confirmer = std::make_unique<pelvane_test::BoxConfirmer>();
        // The tool bar's page where it makes one, else one of the test's own.
        page = window->findChild<ToolSlice*>();
        // The window is the parent of the page made here and so deletes it. It starts hidden, so
        // that ShowPage decides when the page first shows.
        if (!page) {
            page = new ToolSlice(window.get());
            page->hide();
        }
        control = view->GetPrinterControl();
        // Stands in for the question dialog, which would otherwise wait for a user. Each question
        // is kept as "title|message|yes|no", and the next scripted answer is taken from the front
        // of the list. With no answer left it returns 1, which means Yes.
        page->SetAsker([this](const QString& title, const QString& message, const QString& yes,
                              const QString& no) {
            questions << title + "|" + message + "|" + yes + "|" + no;
            return answers.isEmpty() ? 1 : answers.takeFirst();
        });
        // PrinterSetting is shared by the whole process, so a calibration file name set by one
        // test would carry over into the next. TearDown puts this one back.
        savedDcf = PrinterSetting::Instance().GetDcfFileName();
    }
    void TearDown() override {
        confirmer.reset();
        PrinterSetting::Instance().SetDcfFileName(savedDcf);
        MainWindowFixture::TearDown();
    }

    // Connects a virtual printer whose serial number is built from its type, so two different
    // types never share a serial number.
    void ChoosePrinter(PrinterType type) {
        SearchingResult printer;
        printer.serialNumber = QStringLiteral("virtual-%1").arg(int(type));
        printer.type = type;
        printer.connection = CONNECTOR_VIRTUAL;
        control->ConnectToPrinter(printer, false);
    }
    // Reads the whole resin record, changes the tank and writes it back, so the other settings
    // stay as they were.
    void SetTank(int tank) {
        ResinData data = control->GetResinData();
        data.tankType = tank;
        control->SetResinData(data);
    }
    // The fatal assertion needs a void function and leaves only this helper, not the test that
    // called it.
    void ShowPage() {
        page->show();
        Settle();
        ASSERT_TRUE(page->isVisible());
    }
    /// Ready for a real slice: the virtual Zerin Ultrafine chosen, room
    /// on the disk, one visible box of 10 x 10 x heightMm mm on tank 1 (of
    /// the printer's resin settings unless given) and the page shown.
    void ReadyForARealSlice(float heightMm, std::optional<ResinData> resin = std::nullopt) {
        ChoosePrinter(PRINTER_ZERIN_ULTRAFINE);
        PrinterSetting::Instance().SetPrinterType(PRINTER_ZERIN_ULTRAFINE);
        view->SetDiskSpaceCheck([](const QString&) { return true; });
        // The first corner is the upper one and the second the lower one: 25 - 15 gives 10 mm in x
        // and y, and the height runs from 0 to heightMm.
        view->AddModel(ModelMesh{QVector3D(25, 25, heightMm), QVector3D(15, 15, 0)}, false);
        // Tank 1 is forced in both branches, even over the tank of a given resin, because tank 0
        // would ask about the missing supports before slicing.
        if (resin) {
            resin->tankType = 1;
            control->SetResinData(*resin);
        } else {
            SetTank(1);
        }
        ShowPage();
    }
    // These lookups go by object name, so renaming a widget in the page needs the same change
    // here; findChild returns null for a name it does not find.
    QPushButton* SliceButton() { return page->findChild<QPushButton*>("btn_sliceExecute"); }
    QPushButton* EditButton() { return page->findChild<QPushButton*>("btn_ptrEdit"); }
    QString Text(const char* label) { return page->findChild<QLabel*>(label)->text(); }
    // isHidden looks at the frame's own state, where isVisible would also be false whenever the
    // page around the frame is not shown.
    bool Shown(const char* frame) { return !page->findChild<QWidget*>(frame)->isHidden(); }

    ToolSlice* page = nullptr;
    PrinterControlRefactoring* control = nullptr;
    QStringList questions;
    std::unique_ptr<pelvane_test::BoxConfirmer> confirmer;
    // Answers for the next questions, first one first: 1 is Yes, 2 is No and 0 is a dialog closed
    // without a choice.
    QList<int> answers;
    QString savedDcf;
};

TEST_F(ToolSlicePage, SliceButtonFollowsTheVisibleModelsAndTheBuildArea) {
    ShowPage();
    EXPECT_FALSE(SliceButton()->isEnabled()) << "no model";
    view->AddModel(Box(5), false);
    EXPECT_TRUE(SliceButton()->isEnabled());
    // A second box far beyond the platform.
    view->AddModel(ModelMesh{QVector3D(510, 10, 5), QVector3D(500, 0, 0)}, false);
    EXPECT_FALSE(SliceButton()->isEnabled()) << "a visible model outside";
    // The index is the order of adding, so 1 is the far box. Hiding it leaves one visible model
    // inside the area, which is enough to slice; hiding box 0 as well leaves none, and the button
    // goes off again.
    view->SetModelVisible(1, false);
    EXPECT_TRUE(SliceButton()->isEnabled()) << "the one outside is hidden";
    view->SetModelVisible(0, false);
    EXPECT_FALSE(SliceButton()->isEnabled()) << "nothing visible";
    Settle();
    pelvane_test::SaveScreenshot(page, "ToolSlicePage_NothingToSlice");
}

TEST_F(ToolSlicePage, LabelsShowThePrinterAndItsPrintSettings) {
    ChoosePrinter(PRINTER_ARVO120);
    // The label must stop at the first dot: "lab-a.v2.dcf" reads "lab-a", not "lab-a.v2".
    PrinterSetting::Instance().SetDcfFileName(QStringLiteral("lab-a.v2.dcf"));
    ResinData data = control->GetResinData();
    data.materialCode = 11;
    data.layerHeight = 0.05;
    data.profilePath = QStringLiteral("my profile");
    control->SetResinData(data);
    ShowPage();
    EXPECT_EQ(Text("lb_Resin"), "E1");
    EXPECT_EQ(Text("lb_LayerH"), "0.05 mm");
    EXPECT_EQ(Text("lb_DCF"), "lab-a");
    EXPECT_EQ(Text("lb_Profile"), "my profile");
    EXPECT_TRUE(Shown("frame_Profile"));
    EXPECT_TRUE(Shown("frame_DCF"));
    EXPECT_TRUE(Shown("frame_Quality"));
    EXPECT_FALSE(Text("lb_PrinterName").isEmpty());
    EXPECT_FALSE(page->findChild<QLabel*>("lb_PrinterImage")->pixmap(Qt::ReturnByValue).isNull());
    Settle();
    pelvane_test::SaveScreenshot(page, "ToolSlicePage_Arvo120");

    // A new calibration file refreshes the shown page at once.
    PrinterSetting::Instance().SetDcfFileName(QStringLiteral("lab-b.dcf"));
    // There is no hide, show or Settle in between, so the page has to update its label during the
    // setter call itself.
    EXPECT_EQ(Text("lb_DCF"), "lab-b");

    ChoosePrinter(PRINTER_ARVO150);
    data = control->GetResinData();
    data.profilePath.clear();
    control->SetResinData(data);
    // Showing the page again makes it read the printer and settings afresh. The profile row goes
    // because its path is now empty, the other two because of the printer type.
    page->hide();
    page->show();
    EXPECT_FALSE(Shown("frame_DCF"));
    EXPECT_FALSE(Shown("frame_Quality"));
    EXPECT_FALSE(Shown("frame_Profile"));

    // With no printer chosen the calibration row stays away, but the quality row comes back.
    ChoosePrinter(PRINTER_NONE);
    page->hide();
    page->show();
    EXPECT_FALSE(Shown("frame_DCF"));
    EXPECT_TRUE(Shown("frame_Quality"));
}

// On a German desktop the layer height shows with the decimal comma.
TEST_F(ToolSlicePage, TheLayerHeightFollowsTheDesktopsLocaleUnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    ChoosePrinter(PRINTER_ARVO120);
    for (const auto& [height, shown] : {std::pair{0.05, "0,05 mm"}, std::pair{0.1, "0,1 mm"}}) {
        ResinData data = control->GetResinData();
        data.layerHeight = height;
        control->SetResinData(data);
        // The page is hidden first so that ShowPage really shows it again and the label is written
        // from the new height.
        page->hide();
        ShowPage();
        EXPECT_EQ(Text("lb_LayerH"), shown);
    }
    Settle();
    pelvane_test::SaveScreenshot(page, "ToolSlicePage_GermanDesktop");
}

TEST_F(ToolSlicePage, TheFormStacksItsRowsAboveTheEditToggle) {
    ChoosePrinter(PRINTER_ARVO120);
    ResinData data = control->GetResinData();
    // The profile row is hidden while its path is empty, and the loop below needs all six rows
    // visible.
    data.profilePath = QStringLiteral("profile");
    control->SetResinData(data);
    ShowPage();
    EXPECT_EQ(page->objectName(), "ToolSlice");
    EXPECT_EQ(page->pos(), QPoint(108, 57));
    // Starts below zero so that a first row at y = 0 passes. After that each row must begin at or
    // under the end of the one before, which allows touching rows but no overlap or change of
    // order.
    int bottom = -1;
    for (const char* row : {"frame_Material", "frame_Resin", "frame_LayerH", "frame_Quality",
                            "frame_Profile", "frame_DCF"}) {
        const QWidget* frame = page->findChild<QWidget*>(row);
        ASSERT_TRUE(frame->isVisible()) << row;
        EXPECT_GE(frame->y(), bottom) << row;
        bottom = frame->y() + frame->height();
    }
    const QPushButton* edit = EditButton();
    EXPECT_GT(edit->y(), bottom);
    EXPECT_GT(edit->x(), page->findChild<QWidget*>("frame_DCF")->x()) << "at the right";
    EXPECT_TRUE(edit->isCheckable());
    EXPECT_TRUE(edit->styleSheet().contains("QPushButton:checked"));
    EXPECT_TRUE(edit->styleSheet().contains("btn-normal-pressed.png"));
    EXPECT_GE(SliceButton()->width(), 176);
}

TEST_F(ToolSlicePage, ALanguageChangeRewritesCaptionsAndButtons) {
    ChoosePrinter(PRINTER_ZERIN_ULTRAFINE);
    ShowPage();
    Translation* translation = Translation::Instance();
    // The translation is one shared object, so the language is remembered here and set back at the
    // end, or later tests would run in German.
    const int language = translation->GetLanguageIndex();
    translation->SetLanguage(1);  // German
    EXPECT_EQ(Text("lb_LayerHT"), translation->GetText("L_LAYERHEIGHT") + ":");
    EXPECT_EQ(Text("lb_DCFT"), translation->GetText("L_DCF") + ":");
    EXPECT_EQ(SliceButton()->text(), translation->GetText("L_EXPORT").toUpper());
    EXPECT_EQ(EditButton()->text(), translation->GetText("B_EDIT").toUpper());
    EXPECT_EQ(Text("label_Slice"), translation->GetText("W_SLICE"));
    Settle();
    pelvane_test::SaveScreenshot(page, "ToolSlicePage_German");
    translation->SetLanguage(language);
    // Switching back must rewrite the captions too. The expected text is read from the
    // translation, so the same check serves both languages.
    EXPECT_EQ(Text("lb_LayerHT"), translation->GetText("L_LAYERHEIGHT") + ":");
}

TEST_F(ToolSlicePage, TheWindowsPrintSettingsPanelFollowsTheEditToggle) {
    // This panel belongs to the window, and the test sets no popup of its own, so it checks the
    // connection between page and panel that the window makes.
    auto* panel = window->findChild<PrinterSettingForm*>();
    ASSERT_TRUE(panel);
    ShowPage();
    QTest::mouseClick(EditButton(), Qt::LeftButton);
    EXPECT_TRUE(EditButton()->isChecked());
    EXPECT_TRUE(panel->isVisible());
    Settle();
    pelvane_test::SaveScreenshot(window.get(), "ToolSlicePage_PrintSettingsPanel");
    QTest::mouseClick(EditButton(), Qt::LeftButton);
    EXPECT_FALSE(EditButton()->isChecked());
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(ToolSlicePage, TheEditToggleOpensAndClosesTheSettingsPopup) {
    QWidget popup(window.get());
    popup.hide();
    int shows = 0, hides = 0;
    // The first callback opens the popup and the second closes it. Closing reports back through
    // OnPopupFormVisibility, which releases the toggle; the early return keeps an already hidden
    // popup from reporting again. Both capture locals of this test while the page lives until
    // TearDown, so they are replaced with empty ones before the test ends.
    page->SetSettingsPopup({[&] {
                                ++shows;
                                popup.show();
                            },
                            [&] {
                                ++hides;
                                if (popup.isHidden()) return;
                                popup.hide();
                                page->OnPopupFormVisibility(false);
                            }});
    ShowPage();
    QTest::mouseClick(EditButton(), Qt::LeftButton);
    EXPECT_TRUE(EditButton()->isChecked());
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(popup.isVisible());
    Settle();
    pelvane_test::SaveScreenshot(page, "ToolSlicePage_EditToggleDown");

    // Settings applied in the popup show once it closes itself.
    ResinData data = control->GetResinData();
    data.layerHeight = 0.025;
    control->SetResinData(data);
    // Here the popup closes by itself, without the hide callback, so the test sends the report in
    // its place. That report must release the toggle and also refresh the labels.
    popup.hide();
    page->OnPopupFormVisibility(false);
    EXPECT_FALSE(EditButton()->isChecked());
    EXPECT_EQ(Text("lb_LayerH"), "0.025 mm");

    // The first click opens the popup and the second closes it through the hide callback.
    QTest::mouseClick(EditButton(), Qt::LeftButton);
    QTest::mouseClick(EditButton(), Qt::LeftButton);
    EXPECT_FALSE(EditButton()->isChecked());
    EXPECT_TRUE(popup.isHidden());

    QTest::mouseClick(EditButton(), Qt::LeftButton);
    page->hide();
    EXPECT_TRUE(popup.isHidden()) << "hiding the page hides the popup";
    EXPECT_FALSE(EditButton()->isChecked());
    // Three clicks opened the popup: the very first, the one after it closed itself, and the one
    // before the page was hidden. Closing clicks do not count.
    EXPECT_EQ(shows, 3);

    // Without a popup the toggle does not stay down.
    page->SetSettingsPopup({});
    ShowPage();
    QTest::mouseClick(EditButton(), Qt::LeftButton);
    EXPECT_FALSE(EditButton()->isChecked());
}

TEST_F(ToolSlicePage, OnlyNonZeroPopupErrorsArePassedOn) {
    QSignalSpy errors(page, &ToolSlice::signalErrorOccurred);
    // Code 0 means no error, so it must not reach whoever listens to the signal.
    page->OnErrorOccurred(0);
    EXPECT_EQ(errors.count(), 0);
    page->OnErrorOccurred(16390);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), 16390);
}

TEST_F(ToolSlicePage, AsksAboutEachUnsupportedModelOnTheZqfTankAndNoEndsTheClick) {
    view->AddModel(Box(5), false);
    view->AddModel(ModelMesh{QVector3D(30, 10, 5), QVector3D(20, 0, 0)}, false);
    SetTank(0);
    ShowPage();
    // Yes for the first model leads on to the question about the second, and No there ends the
    // click. That gives two questions and no job.
    answers = {1, 2};
    QTest::mouseClick(SliceButton(), Qt::LeftButton);
    ASSERT_EQ(questions.size(), 2);
    const Translation* t = Translation::Instance();
    EXPECT_EQ(questions[0], t->GetText("W_QueryBox") + "|" + t->GetText("M_TU_SUP_WARNING") + "|" +
                                t->GetText("B_YES") + "|" + t->GetText("B_NO"));
    EXPECT_FALSE(view->IsJobBuilding()) << "No: nothing is sliced";
    EXPECT_EQ(window->CurrentProgressBar(), nullptr) << "and no progress window";

    // Tanks 1 and 2 never ask; 0 (closed) and Yes go on. The build is
    // refused at once (no room for the job), and its message confirmed.
    questions.clear();
    answers = {0, 1};
    SetTank(0);
    view->SetDiskSpaceCheck([](const QString&) { return false; });  // the build stops at once
    QTest::mouseClick(SliceButton(), Qt::LeftButton);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return confirmer->Count() == 1; }, jov::testing::ScaledMs(5000)));
    Settle();
    questions.clear();
    // The confirmer keeps counting across the clicks: one message came from the click on tank 0,
    // and one more for each of these two tanks makes the three expected below.
    for (int tank : {1, 2}) {
        SetTank(tank);
        QTest::mouseClick(SliceButton(), Qt::LeftButton);
        Settle();
    }
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return confirmer->Count() == 3; }, jov::testing::ScaledMs(5000)))
        << "each click sliced";
}

TEST_F(ToolSlicePage, ConeAndTreeSupportsDoNotCountAsSupports) {
    view->AddModel(Box(5), false);
    view->AddModel(ModelMesh{QVector3D(30, 10, 5), QVector3D(20, 0, 0)}, false);
    const QList<ModelInfo> models = view->GetScene()->GetModelMeshes(true);
    ASSERT_EQ(models.size(), 2);
    // Attaches a support to a model through the support registry, without going through support
    // editing. The kind is given twice, once to the support itself and once to the model's support
    // data.
    const auto addSupport = [](const QString& modelId, int kind) {
        SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
        ASSERT_NE(data, nullptr);
        SupportObject* support = ObjectFactory::NewSupportObject(modelId);
        support->SetSupportType(kind);
        data->AddSupportObject(support, kind, support->GetId());
    };
    addSupport(models[0].id, CONE);
    addSupport(models[0].id, TREE);
    // A USER support does count, so the second model raises no question, while the first has only
    // kinds that are ignored.
    addSupport(models[1].id, USER);
    SetTank(0);
    ShowPage();
    answers = {2};
    QTest::mouseClick(SliceButton(), Qt::LeftButton);
    EXPECT_EQ(questions.size(), 1) << "only the model with cone and tree supports";
    EXPECT_FALSE(view->IsJobBuilding());
}

TEST_F(ToolSlicePage, SlicesTheVisibleModelsIntoARealJob) {
    ReadyForARealSlice(0.3f);
    ASSERT_TRUE(SliceButton()->isEnabled());
    // Both spies exist before the click, so a signal sent early in the build is not lost.
    QSignalSpy ended(view, &View3DControl::signalJobBuildEnded);
    QSignalSpy ready(view, &View3DControl::signalReadyToPrint);
    QTest::mouseClick(SliceButton(), Qt::LeftButton);
    // The click returns while the build still runs; the checks up to the wait depend on that.
    EXPECT_TRUE(view->IsJobBuilding());
    EXPECT_FALSE(SliceButton()->isEnabled()) << "no second build over the running one";
    um_progressbar* progress = window->CurrentProgressBar();
    ASSERT_NE(progress, nullptr);
    // A click that still arrives starts nothing, nor does a slice asked
    // of the view itself.
    EXPECT_FALSE(view->Slice());
    // Calls the slot directly, since a mouse click on a disabled button would never reach it. The
    // next call reports that nothing is outside the build area, which would normally enable the
    // button but must not do so during a build.
    page->OnBtnSlice_Clicked();
    page->OnModelOutofBoundaryChanged(false);
    EXPECT_FALSE(SliceButton()->isEnabled());
    // The wait counts only a signal that arrives after it starts, so code added above must not run
    // the event loop long enough for the build to end.
    ASSERT_TRUE(ended.wait(jov::testing::ScaledMs(120000)));
    EXPECT_FALSE(view->IsJobBuilding());
    // Read without a further wait, so the ready signal, which carries the job's path, must not
    // come later than the end signal.
    ASSERT_EQ(ready.count(), 1);
    const QString job = ready[0][0].toString();
    VexanFileReader reader;
    ASSERT_EQ(reader.Load(job), 0);
    PrintJobSummary summary;
    reader.GetPrintSummary(summary);
    // A box 0.3 mm high in 3 layers means 0.1 mm for each layer.
    EXPECT_EQ(summary.layerCount, 3);
    EXPECT_NEAR(summary.xSizeMm, 10, 0.01);
    EXPECT_NEAR(summary.zSizeMm, 0.3, 0.01);
    reader.Close();

    // The main window hands the job to the print page and shows it once the
    // page has read it.
    if (auto* print = window->findChild<ToolPrint*>()) {
        EXPECT_TRUE(
            QTest::qWaitFor([print] { return print->isVisible(); }, jov::testing::ScaledMs(15000)));
        EXPECT_FALSE(page->isVisible());
        EXPECT_EQ(print->GetPrintFilePath(), job);
        EXPECT_EQ(print->GetPrintInfo().layerCount, 3);
        pelvane_test::SaveScreenshot(window.get(), "ToolSlicePage_SlicedJobOnThePrintPage");
    }
}

// Closing the window while a job builds stops the build without a wait: the
// close is refused until the job's worker has ended, then the window closes.
TEST_F(ToolSlicePage, ClosingTheWindowDuringABuildStopsItAndClosesAtItsEnd) {
    ReadyForARealSlice(0.3f);
    QSignalSpy ended(view, &View3DControl::signalJobBuildEnded);
    QSignalSpy ready(view, &View3DControl::signalReadyToPrint);
    bool shownAtTheEnd = false;
    // Notes whether the window is still shown at the moment the signal arrives. After the wait it
    // would be too late to tell, because the window closes soon after the build ends.
    QObject::connect(view, &View3DControl::signalJobBuildEnded, window.get(),
                     [&] { shownAtTheEnd = window->isVisible(); });
    // The build is started on the view below and not through the page's button, so the progress
    // window is opened by hand.
    window->ShowProgressBar(SLICE, "T", "M", 0, 100, true, true);
    ASSERT_TRUE(view->Slice());
    ASSERT_TRUE(view->IsJobBuilding());
    // close() returns false when the window refuses the close event. The first call must also ask
    // the build to stop, and the second must not get past the running worker.
    EXPECT_FALSE(window->close()) << "closed while the job's worker runs";
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->close()) << "a second close waits as well";
    ASSERT_TRUE(ended.wait(jov::testing::ScaledMs(120000)));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(shownAtTheEnd) << "the window went before the job's end";
    // The window may close a little after the end signal, so its closing is waited for and not
    // checked at once.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !window->isVisible(); }, jov::testing::ScaledMs(5000)));
    EXPECT_EQ(ready.count(), 0) << "the stopped job is not ready to print";
    EXPECT_FALSE(view->IsJobBuilding());
}

// A user reads the same captions over the same values on the slice page and
// on the print page of the job it made, in every language: the material's
// name under "Material" and the resin's code under "Resin", the material's
// row first, and every text fitting its label.
TEST_F(ToolSlicePage, TheSliceAndPrintPagesNameMaterialAndResinAlike) {
    // Settings the printer offers, so that the job is built with them.
    ReadyForARealSlice(0.2f, DefaultResinData(PRINTER_ZERIN_ULTRAFINE, 0.05));
    // Read back from the control, so the names below are looked up for the resin the job is really
    // built with.
    const ResinData resin = control->GetResinData();
    const QString materialName =
        JovResinSettingsWrapper::Instance().GetResinNameInEnglish(resin.resinIndex);
    ASSERT_FALSE(materialName.isEmpty());
    // Taken before slicing and before any language change, as the fixed value both pages must show
    // in every language.
    const QString resinCode = Text("lb_Resin");
    ASSERT_FALSE(resinCode.isEmpty());
    EXPECT_EQ(Text("lb_Material"), materialName) << "in English the job's own name";
    QSignalSpy ended(view, &View3DControl::signalJobBuildEnded);
    QTest::mouseClick(SliceButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(jov::testing::ScaledMs(120000)));
    auto* print = window->findChild<ToolPrint*>();
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([print] { return print->isVisible(); }, jov::testing::ScaledMs(15000)));
    const auto printText = [print](const char* name) {
        return print->findChild<QLabel*>(name)->text();
    };
    // y is measured from the parent widget, so the comparison holds for two rows that share one
    // parent.
    const auto above = [](QWidget* page, const char* upper, const char* lower) {
        return page->findChild<QWidget*>(upper)->y() < page->findChild<QWidget*>(lower)->y();
    };
    Translation* translation = Translation::Instance();
    for (int language = 0; language < 9; ++language) {
        // Fonts and texts keep their language separately, so both are switched together, here and
        // after the loop.
        CustomFont::Instance().SetLanguageIndex(language);
        translation->SetLanguage(language);
        const QString code = translation->GetLanguageCode();
        SCOPED_TRACE(code.toStdString());
        for (QWidget* shown : {static_cast<QWidget*>(print), static_cast<QWidget*>(page)}) {
            // Hiding and showing makes a page write its values again in the new language. Settle
            // then lets the layout finish before the texts are measured against their labels.
            shown->hide();
            shown->show();
            Settle();
            EXPECT_TRUE(pelvane_test::UnfitTexts(shown).isEmpty())
                << pelvane_test::UnfitTexts(shown).join('\n').toStdString();
            EXPECT_TRUE(above(shown, "frame_Material", "frame_Resin"));
            pelvane_test::SaveScreenshot(shown, shown->objectName() + "_MaterialAndResin-" + code);
        }
        EXPECT_EQ(Text("lb_MaterialT"), translation->GetText("L_MATERIAL") + ":");
        EXPECT_EQ(printText("lb_MaterialT"), Text("lb_MaterialT"));
        EXPECT_EQ(Text("lb_ResinT"), translation->GetText("L_RESIN") + ":");
        EXPECT_EQ(printText("lb_ResinT"), Text("lb_ResinT"));
        // The job records the English name; both pages show the language's.
        EXPECT_EQ(printText("lb_Material"), Text("lb_Material"));
        EXPECT_EQ(Text("lb_Material"),
                  JovResinSettingsWrapper::Instance().GetResinName(resin.resinIndex));
        // The code is not translated: it must equal the one read at the start, while the material
        // name above it changes with the language.
        EXPECT_EQ(printText("lb_Resin"), resinCode);
        EXPECT_EQ(Text("lb_Resin"), resinCode);
    }
    // Back to index 0, English, for the tests that follow. The loop uses only EXPECT checks, so a
    // failure in one language does not skip this.
    CustomFont::Instance().SetLanguageIndex(0);
    translation->SetLanguage(0);
}

}  // namespace
