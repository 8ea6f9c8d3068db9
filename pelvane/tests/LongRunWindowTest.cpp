// Long work in the real main window on real-shaped models written as STL
// files by the tests' fixture makers and opened through the menu: closing
// the window, a new project, a printer change or an undo while automatic
// supports are generated waits for the run, which is stopped, and the step
// follows at its end; a model that its supports take past the build area
// is named, with how far, by the run and under the slice page's EXPORT; the
// orientation of a large model runs behind the progress window with Cancel.
#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Scene/PlateReach.h"
#include "Controller/Scene/PlatformPlacer.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportAuto.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportSetting.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/ProjectChangeTracker.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "MainWindowFixture.h"
#include "Setting/PrinterSetting.h"
#include "TextFit.h"
#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/ToolBar/ToolSupport.h"
#include "View/um_progressbar.h"
#include "testing/MeshFixtures.h"

namespace {

using pelvane_test::Settle;

constexpr int kRunMs = 120000;
constexpr int kImportMs = 60000;

class LongRunWindow : public pelvane_test::MainWindowFixture {
  protected:
    static Opening RealFiles() {
        Opening opening;
        opening.recordFiles = false;
        opening.size = QSize(1280, 800);
        opening.inSetUp = false;
        return opening;
    }
    LongRunWindow() : MainWindowFixture(RealFiles()) {}

    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
        SupportSetting::Instance().SetAutoParameter({});
        screenshotPrefix = QStringLiteral("long-run-");
        // Every box is answered yes (the size question: scale to fit) and
        // its message kept.
        boxTimer_.setInterval(10);
        QObject::connect(&boxTimer_, &QTimer::timeout, [this] {
            if (auto* box = pelvane_test::FindTopLevel<AskMessageBox>()) {
                if (auto* message = box->findChild<QLabel*>("lb_Message")) told << message->text();
                pelvane_test::ClickButton(box, boxButton);
            }
        });
        boxTimer_.start();
    }
    void TearDown() override {
        if (window) {
            window->GetToolBar()->ShowPage(ToolBar::NONE);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !view->IsSupportGenerating(); }, kRunMs));
        }
        SupportSetting::Instance().SetAutoParameter({});
        Translation::Instance()->SetLanguage(0);
        Translation::Instance()->LoadLanguageFile(
            PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
        CustomFont::Instance().SetLanguageIndex(0);
        UndoManager::Instance()->Clear(false);
        UndoManager::Instance()->Clear(true);
        MainWindowFixture::TearDown();
    }

    /// Writes soup as a binary STL file of that name.
    QString Write(const QString& name, const jov::testing::Soup& soup) {
        const QString path = env.File(name);
        EXPECT_TRUE(jov::testing::WriteBinaryStl(path.toStdString(), soup));
        return path;
    }
    /// Opens the file through the menu and waits for its import; a question
    /// whether to scale it to fit is answered yes.
    bool Open(const QString& path) {
        QSignalSpy complete(view, &View3DControl::signalImportComplete);
        QSignalSpy failed(view, &View3DControl::signalErrorCode);
        if (!window->Menu()->OpenFile(path)) return false;
        if (!QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); }, kImportMs))
            return false;
        Settle();
        return failed.isEmpty();
    }
    /// A bunny, an M3 nut and an M3 screw of 30 mm, opened one by one; the
    /// bunny is bunnyScale times the maker's 1.9 x 1.4 x 2.1 mm.
    void OpenModels(float bunnyScale) {
        ASSERT_TRUE(Open(Write("bunny.stl", jov::testing::Bunny(bunnyScale, 96, 48))));
        ASSERT_TRUE(Open(Write("nut.stl", jov::testing::HexNut(5.5f, 2.4f, 1.6f, 4))));
        ASSERT_TRUE(Open(Write("screw.stl", jov::testing::Screw(3, 30, 0.5f, 0.27f, 5.5f, 3, 24))));
        ASSERT_EQ(Scene()->GetModelObjects(false).size(), 3);
    }
    SceneManager* Scene() const { return view->GetScene(); }
    ModelObject* FirstModel() const { return Scene()->GetModelObjects(false).value(0); }
    /// Selects the first model alone and clicks the support page's generate button.
    void GenerateForFirst() {
        Scene()->ClearSelection();
        FirstModel()->SetSelected(true);
        window->GetToolBar()->ShowPage(ToolBar::SUPPORT);
        Settle();
        auto* page = window->findChild<ToolSupport*>();
        ASSERT_TRUE(page && page->isVisible());
        QTest::mouseClick(page->findChild<QPushButton*>("btn_sup_gen"), Qt::LeftButton);
    }
    static int MainSteps() { return UndoManager::Instance()->MainStack()->index(); }
    /// Loads the texts of a language, as choosing it in the window does.
    static void UseLanguage(int language) {
        Translation::Instance()->SetLanguageFolder(GetApplicationDirPath());
        CustomFont::Instance().SetLanguageIndex(language);
        Translation::Instance()->SetLanguage(language);
        Settle();
    }

    /// The messages of the boxes answered so far, and the button that
    /// answers them.
    QStringList told;
    const char* boxButton = "btn_Yes";

  private:
    QTimer boxTimer_;
};

// Each step that would take the scene from under the run, asked for while
// the task of automatic supports for a real-shaped model runs: the step
// waits, the run is stopped and ends as cancelled, and the step follows.
TEST_F(LongRunWindow, StepsThatTearDownTheSceneWaitForTheRunToStop) {
    enum class Step { Close, NewProject, PrinterChange, Undo };
    const struct {
        Step step;
        const char* what;
    } cases[] = {
        {Step::Close, "closing the window"},
        {Step::NewProject, "a new project"},
        {Step::PrinterChange, "a printer change"},
        {Step::Undo, "undo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWindow();
        OpenModels(20);
        const int models = Scene()->GetModelObjects(false).size();
        const int steps = MainSteps();
        const QVector3D at = FirstModel()->GetBoundingBox().GetMin();
        QSignalSpy ended(view, &View3DControl::signalSupportRunEnded);
        GenerateForFirst();
        ASSERT_TRUE(QTest::qWaitFor([] { return SupportAuto::Instance()->IsGenerating(); }, kRunMs))
            << "the task did not start";
        switch (c.step) {
            case Step::Close:
                // A saved project: the close asks nothing (were it asked,
                // the answer would be not to save).
                ProjectChangeTracker::Instance()->Reset();
                boxButton = "btn_No";
                window->close();
                break;
            case Step::NewProject:
                window->Menu()->NewProject(true);
                break;
            case Step::PrinterChange: {
                SearchingResult printer;
                printer.type = PRINTER_ZERIN_ULTRAFINE;
                printer.name = QStringLiteral("Zerin Ultrafine");
                view->GetPrinterControl()->ConnectToPrinter(printer, false);
                break;
            }
            case Step::Undo:
                view->Undo();
                break;
        }
        Settle();
        if (SupportAuto::Instance()->IsGenerating()) {
            // Nothing of the scene went while the task still works.
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(Scene()->GetModelObjects(false).size(), models);
            EXPECT_EQ(MainSteps(), steps);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kRunMs))
            << "the run did not end";
        ASSERT_TRUE(
            QTest::qWaitFor([] { return !SupportAuto::Instance()->IsGenerating(); }, kRunMs));
        Settle();
        switch (c.step) {
            case Step::Close:
                EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000))
                    << "the window closes once the run stopped";
                break;
            case Step::NewProject:
                EXPECT_TRUE(Scene()->GetModelObjects(false).isEmpty());
                break;
            case Step::PrinterChange:
                EXPECT_TRUE(Scene()->GetModelObjects(false).isEmpty());
                EXPECT_DOUBLE_EQ(SceneSetting::Instance()->PlatformWidth(), 64.0);
                break;
            case Step::Undo:
                // Refused, not waiting: the run ends with its own step, which
                // an undo now takes back.
                EXPECT_EQ(Scene()->GetModelObjects(false).size(), models);
                EXPECT_EQ(MainSteps(), steps + 1) << "the run's step alone";
                view->Undo();
                EXPECT_EQ(MainSteps(), steps);
                EXPECT_EQ(FirstModel()->GetBoundingBox().GetMin(), at);
                break;
        }
        boxButton = "btn_Yes";
        CloseWindow();
    }
}

// "Scale to fit" on the Zerin Ultrafine, then automatic supports whose base
// takes the model past the plate: the run says so, naming the model and how
// far, and the slice page says the same under its disabled EXPORT, fitting
// there in every language.
TEST_F(LongRunWindow, SupportsThatTakeAModelPastThePlateAreTold) {
    PrinterSetting::Instance().SetPrinterType(PRINTER_ZERIN_ULTRAFINE);
    // Supports standing on a brim, lifted as the printer wants.
    SupportAutoParameter automatic;
    automatic.baseMode = 2;
    automatic.liftModel = true;
    SupportSetting::Instance().SetAutoParameter(automatic);
    OpenWindow();
    UseLanguage(0);
    // The Ultrafine's workspace, as choosing the printer makes it.
    double size[3];
    View3DControl::PlatformSizeOf(PRINTER_ZERIN_ULTRAFINE, size);
    view->ResetWorkspace(size[0], size[1], size[2]);
    Settle();
    const SceneSetting* setting = SceneSetting::Instance();
    ASSERT_DOUBLE_EQ(setting->PlatformWidth(), 64.0);
    // A bowl-like cone standing on its tip, 60 x 60 x 24 mm: too large,
    // scaled to fit by the size question, its rim then as deep as the plate.
    jov::testing::Soup cone = jov::testing::Cone(30, 24, 96);
    cone.Transform(3.14159265f, 0, 0, 0, 0, 24);
    ASSERT_TRUE(Open(Write("cone.stl", cone)));
    ASSERT_EQ(told.size(), 1) << "the size question";
    ModelObject* model = FirstModel();
    const BoundingBox fitted = model->GetModelBoundingBox();
    EXPECT_NEAR(std::max(fitted.SizeX() / 64.0, fitted.SizeY() / 40.0), 1.0, 1e-3);
    EXPECT_FALSE(model->IsOutOfBoundary());

    QSignalSpy ended(view, &View3DControl::signalSupportRunEnded);
    GenerateForFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kRunMs));
    Settle();
    Screenshot("supports-past-plate");
    ASSERT_TRUE(model->IsOutOfBoundary()) << "the supports' base reaches past the plate";
    const QVector3D volume(64.0f, 40.0f, float(setting->PlatformHeight()));
    const double reach = ReachPastVolume(model->GetBoundingBox(), volume);
    ASSERT_GT(reach, 0.0);
    const QString mm = QLocale().toString(reach, 'f', 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 2; }, 5000)) << "the run said nothing";
    EXPECT_TRUE(told.last().contains("cone.stl")) << told.last().toStdString();
    EXPECT_TRUE(told.last().contains(mm)) << told.last().toStdString();

    window->GetToolBar()->ShowPage(ToolBar::SLICER);
    Settle();
    auto* page = window->findChild<ToolSlice*>();
    ASSERT_TRUE(page && page->isVisible());
    EXPECT_FALSE(page->findChild<QPushButton*>("btn_sliceExecute")->isEnabled());
    auto* past = page->findChild<QLabel*>("lb_PastPlate");
    ASSERT_TRUE(past);
    EXPECT_TRUE(past->isVisible());
    EXPECT_EQ(past->text(),
              QStringLiteral("“cone.stl” reaches %1 mm past the build area.").arg(mm));
    Screenshot("past-plate");
    for (int language = 0; language < 9; ++language) {
        UseLanguage(language);
        SCOPED_TRACE(Translation::LanguageFileName(language).toStdString());
        EXPECT_TRUE(past->text().contains("cone.stl")) << past->text().toStdString();
        EXPECT_TRUE(past->text().contains(mm)) << past->text().toStdString();
        std::vector<pelvane_test::TextCut> cuts;
        pelvane_test::text_fit_detail::Label(past, cuts);
        for (const pelvane_test::TextCut& cut : cuts)
            ADD_FAILURE() << cut.text.toStdString() << " needs " << cut.needed << " px of "
                          << cut.room;
    }

    // Without the supports the model lies on the plate again: the page
    // says nothing and EXPORT is on.
    UseLanguage(0);
    Scene()->ClearSelection();
    model->SetSelected(true);
    Scene()->ClearSupports(AUTO);
    Settle();
    EXPECT_FALSE(model->IsOutOfBoundary());
    EXPECT_FALSE(past->isVisible());
    EXPECT_TRUE(page->findChild<QPushButton*>("btn_sliceExecute")->isEnabled());
}

// Edit > Auto Rotate on a model of 360 k triangles beside others returns at
// once with the progress window shown and the orientation running; its
// Cancel ends the run with the model as it was and no step; run to its end,
// the model is turned (one "Rotate" step) and no model on the plate overlaps
// another, one that would have gone to a free spot or, without one, red
// beside the plate.
TEST_F(LongRunWindow, OrientationRunsBehindTheProgressWindowWithCancel) {
    OpenWindow();
    ASSERT_TRUE(Open(Write("bunny.stl", jov::testing::Bunny(16, 600, 300))));
    ASSERT_TRUE(Open(Write("nut.stl", jov::testing::HexNut(5.5f, 2.4f, 1.6f, 4))));
    ASSERT_TRUE(Open(Write("cone.stl", jov::testing::Cone(10, 12, 64))));
    ASSERT_EQ(Scene()->GetModelObjects(false).size(), 3);
    Scene()->AutoPosition();
    ModelObject* bunny = FirstModel();
    Scene()->ClearSelection();
    bunny->SetSelected(true);
    Scene()->Rotation(0, 0, 0, PRESS);
    Scene()->Rotation(35, -20, 10, MOVING);
    Scene()->Rotation(0, 0, 0, RELEASE);
    Scene()->CheckBoundary();
    Settle();
    const QMatrix4x4 tilted = bunny->GetMatrix();
    const int steps = MainSteps();
    auto* action = window->findChild<QAction*>("actionAuto_Rotate");
    ASSERT_TRUE(action);

    action->trigger();
    EXPECT_TRUE(view->IsOrienting()) << "the action returned while the orientation runs";
    um_progressbar* progress = window->CurrentProgressBar();
    ASSERT_TRUE(progress) << "no progress window";
    auto* cancel = progress->findChild<QPushButton*>("btn_progress_cancel");
    ASSERT_TRUE(cancel && cancel->isVisible() && cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->IsOrienting(); }, 5000))
        << "Cancel did not end the orientation";
    EXPECT_EQ(bunny->GetMatrix(), tilted);
    EXPECT_EQ(MainSteps(), steps);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->CurrentProgressBar() == nullptr; }, 5000));

    action->trigger();
    ASSERT_TRUE(view->IsOrienting());
    Screenshot("orienting");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->IsOrienting(); }, kRunMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->CurrentProgressBar() == nullptr; }, 5000))
        << "the progress window stayed";
    Settle();
    EXPECT_NE(bunny->GetMatrix(), tilted) << "nothing turned";
    EXPECT_EQ(MainSteps(), steps + 1);
    EXPECT_EQ(UndoManager::Instance()->MainStack()->command(steps)->text(), "Rotate");
    QList<QRectF> onPlate;
    for (ModelObject* m : Scene()->GetModelObjects(true))
        if (!m->IsOutOfBoundary()) onPlate << m->GetBoundingBox().ToRectF();
    for (int i = 0; i < onPlate.size(); ++i)
        for (int j = i + 1; j < onPlate.size(); ++j)
            EXPECT_FALSE(FootprintsOverlap(onPlate[i], onPlate[j])) << "models overlap";
    Screenshot("oriented");
}

}  // namespace
