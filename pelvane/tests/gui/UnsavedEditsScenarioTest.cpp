// The close question of the running program on the virtual X server: after
// a save, every kind of edit that the next save would keep (a model edit,
// automatic supports, manual support marks, support removal, a floor, an
// edit seen from the print preview) makes Ctrl+Q ask, whichever undo stack
// holds it and whichever page is open. A project save that fails on a full
// disk is headed as a save failure in every language. Screenshots go to
// <build dir>/test-screenshots/UnsavedEdits_* and SaveFailure_*.
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "Common/Translation.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/FloorControl.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/ProjectChangeTracker.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"
#include "View/AskMessageBox.h"
#include "View/ToolBar/ToolBarRules.h"
#include "View/main_jov.h"
#include "testing/MeshFixtures.h"
#include "testing/SmallMount.h"
#include "tests/MainWindowFixture.h"
#include "tests/WindowTestSupport.h"
#include "tests/gui/View3DTestSupport.h"

namespace {

const int kWaitMs = 60000 * pelvane_gui_test::kSlowdown;

using pelvane_test::Settle;

// A box of 12 x 12 x 8 mm whose underside is 8 mm over the plate, where
// the support modes place their marks.
const QVector3D kLower(26, 14, 8);
const QVector3D kUpper(38, 26, 16);
const QVector3D kDown(0, 0, -1);

enum class Edit { kScale, kAutoSupports, kManualMarks, kSupportRemoval, kFloor, kSeenInPreview };

struct EditCase {
    const char* name;
    Edit edit;
    /// The stack that holds the edit: the support stack (single support
    /// edits) or the main one.
    bool onSupportStack;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class UnsavedEdits : public pelvane_test::MainWindowFixture,
                     public testing::WithParamInterface<EditCase> {
  protected:
    static Opening RealFiles() {
        Opening opening;
        opening.size = QSize(1280, 800);
        opening.recordFiles = false;
        return opening;
    }
    UnsavedEdits() : MainWindowFixture(RealFiles()) {}
    void SetUp() override {
        screenshotPrefix = QStringLiteral("UnsavedEdits_");
        MainWindowFixture::SetUp();
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
        scene = view->GetScene();
        control = scene->GetSupportControl();
        // Leaving the manual mode with changed marks keeps them unsaved.
        QObject::connect(control, &SupportControl::signalAskUserChangeSupport, control,
                         [](bool& answer) { answer = false; });
        view->AddModel(ModelMesh{kUpper, kLower}, true);
        ASSERT_EQ(scene->GetSelectedIds().size(), 1);
        modelId = scene->GetSelectedIds().first();
    }

    /// Saves the scene as the project file and waits for the save's end.
    void SaveProject() {
        QSignalSpy saved(view, &View3DControl::signalExportComplete);
        QSignalSpy failed(view, &View3DControl::signalExportFailed);
        view->SaveProject(project);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty() || !failed.isEmpty(); }, kWaitMs))
            << "the save did not end";
        ASSERT_TRUE(failed.isEmpty()) << failed.value(0).value(0).toInt();
        Settle();
        ASSERT_FALSE(ProjectChangeTracker::Instance()->IsChanged()) << "saved";
    }
    /// The support page in mode, as its buttons set it.
    void EnterSupportMode(SupportMode mode) {
        view->SetToolMode(ToolModeForSupportMode(mode));
        view->ChangeSupportMode(mode);
        Settle();
        ASSERT_EQ(control->GetMode(), mode);
    }
    void GenerateAutomatic() {
        ASSERT_NO_FATAL_FAILURE(EnterSupportMode(AUTO));
        QSignalSpy finished(scene, &SceneManager::signalGenerateFinished);
        ASSERT_TRUE(scene->GenerateSupports(AUTO));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
        ASSERT_TRUE(finished.first().at(1).toBool());
        ASSERT_FALSE(Supports(AUTO).isEmpty());
    }
    SupportData* Data() const { return ObjectIdList::Find(SupportDataRegistry(), modelId); }
    QList<SupportObject*> Supports(SupportMode kind) const {
        QList<SupportObject*> visible;
        for (SupportObject* support : Data()->GetSupportObjects(kind))
            if (support->IsVisible() && !support->IsEditing()) visible << support;
        return visible;
    }
    /// Moves over the underside at (x, y) and clicks on the mark the move
    /// shows there.
    void PlaceMark(float x, float y) {
        const QVector3D at(x, y, kLower.z());
        control->MouseMove(modelId, at, kDown, QString());
        for (SymbolObject* symbol : Data()->GetSymbolObjects(USER)) {
            if (!symbol->IsEditing()) continue;
            control->MousePress(modelId, at, kDown, symbol->GetId());
            return;
        }
        ADD_FAILURE() << "no mark followed the pointer";
    }

    /// The corner and the centre block of the floor file; without them
    /// there is no floor to add.
    void LoadFloorTemplates() {
        QString corner, centre;
        view->makeCurrent();
        scene->AddMesh(Triangles(jov::testing::Box(0, 0, 0, 7, 6, 25)), "floor.floor", corner, true,
                       0);
        scene->AddMesh(Triangles(jov::testing::Box(0, 0, 0, 25, 28, 25)), "floor.floor", centre,
                       true, 0);
        view->doneCurrent();
        ASSERT_FALSE(scene->IsFloorFileMode());
        ASSERT_NE(scene->GetFloorControl(), nullptr);
        ASSERT_EQ(scene->GetFloorControl()->GetFloorCount(), 0);
    }
    static QVector<float> Triangles(const jov::testing::Soup& soup) {
        return QVector<float>(soup.corners.begin(), soup.corners.end());
    }

    void MakeEdit(Edit edit) {
        switch (edit) {
            case Edit::kScale:
                view->Scale(1, 1, 1, PRESS);
                view->Scale(1.5, 1.5, 1.5, MOVING);
                view->Scale(1.5, 1.5, 1.5, RELEASE);
                break;
            case Edit::kAutoSupports:
                ASSERT_NO_FATAL_FAILURE(GenerateAutomatic());
                break;
            case Edit::kManualMarks:
                ASSERT_NO_FATAL_FAILURE(EnterSupportMode(USER));
                PlaceMark(30, 18);
                PlaceMark(34, 22);
                break;
            case Edit::kSupportRemoval:
                // Supports saved with the project, then removed on the page.
                ASSERT_NO_FATAL_FAILURE(GenerateAutomatic());
                ASSERT_NO_FATAL_FAILURE(SaveProject());
                scene->ClearSupports(AUTO);
                ASSERT_TRUE(Supports(AUTO).isEmpty());
                break;
            case Edit::kFloor: {
                // The floor templates, as the floor file brings them, saved
                // with the project; then the window's floor button.
                ASSERT_NO_FATAL_FAILURE(LoadFloorTemplates());
                ASSERT_NO_FATAL_FAILURE(SaveProject());
                window->findChild<QLineEdit*>("text_FloorHeight")->setText("30");
                auto* button = window->findChild<QPushButton*>("btn_AddFloor");
                ASSERT_NE(button, nullptr);
                button->click();
                ASSERT_NE(scene->GetFloorControl(), nullptr);
                ASSERT_EQ(scene->GetFloorControl()->GetFloorCount(), 1);
                EXPECT_EQ(scene->GetFloorHeight(1), 30);
                break;
            }
            case Edit::kSeenInPreview:
                // The preview hides the models and shows the job's.
                MakeEdit(Edit::kScale);
                view->ShowPrintPreview();
                view->SetPrintPreview(true);
                ASSERT_TRUE(view->IsPrintPreview());
                break;
        }
    }

    SceneManager* scene = nullptr;
    SupportControl* control = nullptr;
    QString modelId;
    QString project = env.File("part.vxs");
};

const EditCase kEdits[] = {
    {"ModelScaled", Edit::kScale, false},
    {"AutomaticSupports", Edit::kAutoSupports, false},
    {"ManualSupportMarks", Edit::kManualMarks, true},
    {"SupportsRemoved", Edit::kSupportRemoval, true},
    {"FloorAdded", Edit::kFloor, false},
    {"EditSeenInThePrintPreview", Edit::kSeenInPreview, false},
};

}  // namespace

TEST_P(UnsavedEdits, CtrlQAsksBeforeTheEditIsLost) {
    const EditCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SaveProject());
    ASSERT_NO_FATAL_FAILURE(MakeEdit(c.edit));
    const qint64 savedSize = QFileInfo(project).size();
    Settle();
    UndoManager* undo = UndoManager::Instance();
    EXPECT_GT(c.onSupportStack ? undo->SupportStack()->count() : undo->MainStack()->count(), 0)
        << "the edit is on the other stack";
    EXPECT_TRUE(ProjectChangeTracker::Instance()->IsChanged());
    Screenshot(QLatin1String(c.name));

    QString question;
    auto asked = pelvane_test::WhenShown<AskMessageBox>([&question](AskMessageBox* box) {
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) question += label->text() + "|";
        pelvane_test::ClickButton(box, "btn_Cancel");
    });
    if (!window->isActiveWindow()) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(*asked) << "Ctrl+Q quit without asking";
    EXPECT_TRUE(question.contains(Translation::Instance()->GetText("M_ProjectChanged")))
        << question.toStdString();
    EXPECT_TRUE(window->isVisible()) << "Cancel closed the window";
    EXPECT_EQ(QFileInfo(project).size(), savedSize) << "the file was written unasked";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UnsavedEdits, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<EditCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

class SaveFailure : public pelvane_test::MainWindowFixture {
  protected:
    static Opening RealFiles() {
        Opening opening;
        opening.size = QSize(1280, 800);
        opening.recordFiles = false;
        return opening;
    }
    SaveFailure() : MainWindowFixture(RealFiles()) {}
    void SetUp() override {
        screenshotPrefix = QStringLiteral("SaveFailure_");
        MainWindowFixture::SetUp();
    }
    void TearDown() override {
        Translation::Instance()->SetLanguage(0);
        MainWindowFixture::TearDown();
    }
};

}  // namespace

TEST_F(SaveFailure, AProjectSaveOnAFullDiskIsHeadedAsASaveFailureInEveryLanguage) {
    std::string why;
    auto mount = jov::testing::SmallMount::Make(1 << 20, &why);
    if (!mount) GTEST_SKIP() << why;
    ASSERT_TRUE(mount->Fill());
    view->AddModel(ModelMesh{kUpper, kLower}, true);
    const QString target = QString::fromStdString(mount->File("part.vxs"));
    Translation* translation = Translation::Instance();
    for (int language = 0; language < 9; ++language) {
        SCOPED_TRACE(language);
        translation->SetLanguage(language);
        QString header, message;
        auto shown = pelvane_test::WhenShown<AskMessageBox>([&](AskMessageBox* box) {
            header = box->findChild<QLabel*>("lb_Header")->text();
            message = box->findChild<QLabel*>("lb_Message")->text();
            if (language == 1) Screenshot(QStringLiteral("de"));
            pelvane_test::ClickButton(box, "btn_Yes");
        });
        QSignalSpy failed(view, &View3DControl::signalExportFailed);
        view->SaveProject(target);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, kWaitMs))
            << "the save did not fail";
        Settle();
        ASSERT_TRUE(*shown) << "no box";
        EXPECT_EQ(header, translation->GetText("W_SAVE_ERROR"));
        EXPECT_NE(header, translation->GetText("W_SLICE_ERROR"));
        EXPECT_TRUE(message.contains(translation->GetText("M_SAVE_FAILED")))
            << message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}
