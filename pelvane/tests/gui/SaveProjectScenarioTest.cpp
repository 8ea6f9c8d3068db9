// Saving in the running program on the virtual X server, with the keys a
// user presses and the real file dialog: Ctrl+S saves a scene of several
// models as a project (the project format preselected), saves to that file
// without asking once the scene has one, an STL export leaves the changes
// unsaved so that Ctrl+Q asks, a name typed with the project's suffix under
// the STL filter saves a project, a typed name whose file exists is asked
// about, and each saved project joins the recent files and opens again with
// its models. Screenshots go to <build dir>/test-screenshots/SaveProject_*.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Common/Translation.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/UndoRedo/ProjectChangeTracker.h"
#include "Controller/View3DControl.h"
#include "Setting/RecentFiles.h"
#include "View/AskMessageBox.h"
#include "View/main_jov.h"
#include "View/menu_jov.h"
#include "testing/MeshFixtures.h"
#include "testing/TimeScale.h"
#include "tests/MainWindowFixture.h"
#include "tests/WindowTestSupport.h"
#include "tests/gui/View3DTestSupport.h"

namespace {

const int kWaitMs = 60000 * pelvane_gui_test::kSlowdown;

using pelvane_test::Settle;

QByteArray Head(const QString& path, int bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

/// A project file is a ZIP package.
bool IsProjectFile(const QString& path) {
    return Head(path, 4) == QByteArray("PK\x03\x04", 4);
}

/// A binary STL of at least one facet, as long as its facet count says.
bool IsBinaryStl(const QString& path) {
    const QByteArray head = Head(path, 84);
    if (head.size() < 84) return false;
    const auto* count = reinterpret_cast<const uchar*>(head.constData() + 80);
    const qint64 facets = count[0] | count[1] << 8 | count[2] << 16 | qint64(count[3]) << 24;
    return facets > 0 && QFileInfo(path).size() == 84 + 50 * facets;
}

class SaveProject : public pelvane_test::MainWindowFixture {
  protected:
    SaveProject() : MainWindowFixture(OnScreen()) {}
    void SetUp() override {
        screenshotPrefix = QStringLiteral("SaveProject_");
        RecentFiles::Instance()->Clear();
        MainWindowFixture::SetUp();
    }

    /// Writes a model of the tests' own as a binary STL and opens it
    /// through the menu, as a file chosen in the open dialog is.
    void OpenModel(const char* name, const jov::testing::Soup& soup) {
        const QString path = env.File(QLatin1String(name));
        ASSERT_TRUE(jov::testing::WriteBinaryStl(path.toStdString(), soup));
        ASSERT_TRUE(Open(path));
    }
    bool Open(const QString& path) {
        QSignalSpy complete(view, &View3DControl::signalImportComplete);
        QSignalSpy failed(view, &View3DControl::signalErrorCode);
        if (!window->Menu()->OpenFile(path)) return false;
        if (!QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); }, kWaitMs))
            return false;
        WaitUntilIdle();
        return failed.isEmpty();
    }
    void WaitUntilIdle() {
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return window->CurrentProgressBar() == nullptr; }, kWaitMs))
            << "the progress window stayed";
        Settle();
    }
    /// The main window takes the keys again once a dialog over it closed,
    /// as a window manager gives it the focus back (the virtual X server
    /// has none).
    void Activate() {
        if (window->isActiveWindow()) return;
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    /// A key the user presses in the main window (its shortcuts run then).
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Activate();
        QTest::keyClick(window.get(), key, modifiers);
        Settle();
    }
    /// Presses the key and waits for the save it starts to complete.
    void PressAndWaitForSave(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QSignalSpy saved(view, &View3DControl::signalExportComplete);
        QSignalSpy failed(view, &View3DControl::signalExportFailed);
        Press(key, modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty() || !failed.isEmpty(); }, kWaitMs))
            << "no save ended";
        ASSERT_TRUE(failed.isEmpty()) << failed.value(0).value(0).toInt();
        WaitUntilIdle();
    }

    /// What the save dialog showed when it opened.
    struct DialogSeen {
        bool shown = false;
        QString filter;
        QString name;
    };
    /// Answers the next save dialog as a user: picks the STL filter first
    /// when asked to, then types path and presses Return.
    std::shared_ptr<DialogSeen> AnswerSaveDialog(const QString& path, bool chooseStl,
                                                 const char* screenshot) {
        auto seen = std::make_shared<DialogSeen>();
        pelvane_test::WhenShown<QFileDialog>(
            [seen, path, chooseStl, screenshot](QFileDialog* dialog) {
                seen->shown = true;
                seen->filter = dialog->selectedNameFilter();
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                if (!name || !types) {
                    dialog->reject();
                    return;
                }
                seen->name = name->text();
                if (chooseStl) {
                    types->setFocus();
                    QTest::keyClick(types, Qt::Key_Down);
                }
                name->setFocus();
                name->setText(path);
                ScreenshotOfScreen(screenshot);
                QTest::keyClick(name, Qt::Key_Return);
                // A name the dialog did not take (a question answered No) ends it.
                if (dialog->isVisible()) dialog->reject();
            });
        return seen;
    }
    /// Cancels every save dialog that shows while it lives, and counts them.
    class SaveDialogRefuser {
      public:
        SaveDialogRefuser() {
            timer_.setInterval(10);
            QObject::connect(&timer_, &QTimer::timeout, [this] {
                if (auto* dialog = pelvane_test::FindTopLevel<QFileDialog>()) {
                    ++shown_;
                    dialog->reject();
                }
            });
            timer_.start();
        }
        int Shown() const { return shown_; }

      private:
        QTimer timer_;
        int shown_ = 0;
    };

    static void ScreenshotOfScreen(const char* step) {
        QTest::qWait(50);
        EXPECT_TRUE(pelvane_gui_test::SaveScreenshot(
            QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
            QStringLiteral("SaveProject_%1.png").arg(step)));
    }

    static bool Changed() { return ProjectChangeTracker::Instance()->IsChanged(); }
    QString FirstRecentFile() const {
        const QVector<QString> files = RecentFiles::Instance()->Files();
        return files.isEmpty() ? QString() : files.first();
    }
    int ModelCount() const { return view->VisibleModelCount(); }
    /// Selects one model, as a click on it does (the menu follows).
    void SelectOnly(int index) {
        const QList<ModelObject*> models = view->GetScene()->GetModelObjects(false);
        view->GetScene()->ClearSelection();
        models.at(index)->SetSelected(true);
        emit view->signalRefreshMenu();
    }
};

}  // namespace

TEST_F(SaveProject, CtrlSSavesTheProjectAndOnlyAProjectSaveCountsAsSaved) {
    using namespace jov::testing;
    // A ring nearly as deep as the plate (64 x 40 mm), an L-shaped block and
    // a tetrahedron scaled to one and a half times its size.
    ASSERT_NO_FATAL_FAILURE(OpenModel("ring.stl", Torus(14, 5, 48, 24)));
    ASSERT_NO_FATAL_FAILURE(OpenModel("bracket.stl", LShape(9, 6)));
    ASSERT_NO_FATAL_FAILURE(OpenModel("pyramid.stl", Tetrahedron(12)));
    ASSERT_EQ(ModelCount(), 3);
    SelectOnly(2);
    view->Scale(1, 1, 1, PRESS);
    view->Scale(1.5, 1.5, 1.5, MOVING);
    view->Scale(1.5, 1.5, 1.5, RELEASE);
    view->GetScene()->ClearSelection();
    EXPECT_TRUE(Changed());
    Screenshot("1_models");

    // Ctrl+S asks for a name with the project format preselected; the name
    // typed without a suffix is saved as the project.
    const QString cube = env.File("cube.vxs");
    auto dialog = AnswerSaveDialog(env.File("cube"), false, "2_save_dialog");
    ASSERT_NO_FATAL_FAILURE(PressAndWaitForSave(Qt::Key_S, Qt::ControlModifier));
    ASSERT_TRUE(dialog->shown) << "Ctrl+S showed no save dialog";
    EXPECT_EQ(dialog->filter.toStdString(), "vxs File (*.vxs)");
    EXPECT_EQ(dialog->name.toStdString(), "ring");
    EXPECT_TRUE(IsProjectFile(cube));
    for (const char* stray : {"cube.stl", "cube.vxs.stl"})
        EXPECT_FALSE(QFileInfo::exists(env.File(QLatin1String(stray)))) << stray;
    EXPECT_FALSE(Changed());
    EXPECT_EQ(view->GetProjectFilePath().toStdString(), cube.toStdString());
    EXPECT_EQ(FirstRecentFile().toStdString(), cube.toStdString());
    Screenshot("3_saved");

    // A change, then Ctrl+S again: saved to the same file without a question.
    SelectOnly(1);
    Press(Qt::Key_Delete);
    ASSERT_EQ(ModelCount(), 2);
    EXPECT_TRUE(Changed());
    const qint64 sizeOfThree = QFileInfo(cube).size();
    {
        SaveDialogRefuser refuser;
        ASSERT_NO_FATAL_FAILURE(PressAndWaitForSave(Qt::Key_S, Qt::ControlModifier));
        EXPECT_EQ(refuser.Shown(), 0) << "a save dialog asked for a name";
    }
    EXPECT_TRUE(IsProjectFile(cube));
    EXPECT_NE(QFileInfo(cube).size(), sizeOfThree) << "the project was not written again";
    EXPECT_FALSE(Changed());

    // Undo brings the model back; Save As exports the scene as STL (the
    // filter picked in the dialog), and the project stays unsaved.
    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(ModelCount(), 3);
    EXPECT_TRUE(Changed());
    const QString plate = env.File("plate.stl");
    dialog = AnswerSaveDialog(env.File("plate"), true, "4_export_dialog");
    ASSERT_NO_FATAL_FAILURE(
        PressAndWaitForSave(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_TRUE(dialog->shown) << "Ctrl+Shift+S showed no save dialog";
    EXPECT_EQ(dialog->name.toStdString(), "cube.vxs") << "Save As proposes the project file";
    EXPECT_TRUE(IsBinaryStl(plate));
    EXPECT_TRUE(Changed()) << "an STL export counted as saving the project";
    EXPECT_EQ(view->GetProjectFilePath().toStdString(), cube.toStdString());
    EXPECT_EQ(FirstRecentFile().toStdString(), cube.toStdString());

    // So Ctrl+Q asks about the unsaved project; Cancel keeps the window.
    QString question;
    auto asked = pelvane_test::WhenShown<AskMessageBox>([&question](AskMessageBox* box) {
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) question += label->text() + "|";
        ScreenshotOfScreen("5_quit_question");
        pelvane_test::ClickButton(box, "btn_Cancel");
    });
    Press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(*asked) << "Ctrl+Q quit an unsaved project without asking";
    EXPECT_TRUE(question.contains(Translation::Instance()->GetText("M_ProjectChanged")))
        << question.toStdString();
    EXPECT_TRUE(window->isVisible());

    // A name typed whose file exists (the dialog adds the suffix) is asked
    // about before anything is written; No leaves the file as it is.
    const qint64 sizeOfTwo = QFileInfo(cube).size();
    bool replaceAsked = false;
    auto replace = pelvane_test::WhenShown<QMessageBox>([&replaceAsked](QMessageBox* box) {
        replaceAsked = true;
        ScreenshotOfScreen("6_replace_question");
        box->button(QMessageBox::No)->click();
    });
    dialog = AnswerSaveDialog(env.File("cube"), false, "6_save_over_dialog");
    Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(dialog->shown);
    EXPECT_TRUE(replaceAsked) << "an existing project was about to be replaced unasked";
    EXPECT_EQ(window->CurrentProgressBar(), nullptr) << "a save started";
    EXPECT_EQ(QFileInfo(cube).size(), sizeOfTwo);

    // The project's suffix typed under the STL filter saves a project.
    const QString copy = env.File("copy.vxs");
    dialog = AnswerSaveDialog(copy, true, "7_save_as_dialog");
    ASSERT_NO_FATAL_FAILURE(
        PressAndWaitForSave(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_TRUE(dialog->shown);
    EXPECT_TRUE(IsProjectFile(copy));
    for (const char* stray : {"copy.vxs.stl", "copy.stl"})
        EXPECT_FALSE(QFileInfo::exists(env.File(QLatin1String(stray)))) << stray;
    EXPECT_FALSE(Changed());
    EXPECT_EQ(view->GetProjectFilePath().toStdString(), copy.toStdString());
    EXPECT_EQ(RecentFiles::Instance()->Files().mid(0, 2), (QVector<QString>{copy, cube}));

    // Both projects open again with the models they were saved with.
    for (const auto& [path, models] : {std::pair{cube, 2}, std::pair{copy, 3}}) {
        SCOPED_TRACE(path.toStdString());
        window->Menu()->NewProject(true);
        Settle();
        ASSERT_TRUE(Open(path));
        EXPECT_EQ(ModelCount(), models);
        EXPECT_EQ(view->GetProjectFilePath().toStdString(), path.toStdString());
    }
    Screenshot("8_reopened");

    // Nothing is unsaved now: Ctrl+Q quits without a question.
    asked = pelvane_test::WhenShown<AskMessageBox>(
        [](AskMessageBox* box) { pelvane_test::ClickButton(box, "btn_Cancel"); }, 1000);
    Press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(*asked);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SaveProject, ASaveEndingAfterAPrinterChangeLeavesTheNewWorkspaceWithoutAFile) {
    using namespace jov::testing;
    ASSERT_NO_FATAL_FAILURE(OpenModel("ring.stl", Torus(14, 5, 48, 24)));
    const QString old = env.File("old.vxs");
    QSignalSpy saved(view, &View3DControl::signalExportComplete);
    auto dialog = AnswerSaveDialog(old, false, "9_save_before_change");
    // The printer change that asked for the save goes on while it runs.
    Activate();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(dialog->shown);
    ASSERT_TRUE(saved.isEmpty()) << "the save ended before the change";
    view->ResetWorkspace(114, 64, 100);
    ASSERT_TRUE(saved.wait(kWaitMs));
    WaitUntilIdle();
    EXPECT_TRUE(IsProjectFile(old));
    EXPECT_EQ(FirstRecentFile().toStdString(), old.toStdString());
    EXPECT_TRUE(view->GetProjectFilePath().isEmpty());

    // A model in the new workspace is saved under a name of its own, not
    // over the project of the old one.
    ASSERT_NO_FATAL_FAILURE(OpenModel("bracket.stl", LShape(9, 6)));
    EXPECT_TRUE(Changed());
    const qint64 oldSize = QFileInfo(old).size();
    const QString fresh = env.File("fresh.vxs");
    dialog = AnswerSaveDialog(fresh, false, "10_save_new_workspace");
    ASSERT_NO_FATAL_FAILURE(PressAndWaitForSave(Qt::Key_S, Qt::ControlModifier));
    EXPECT_TRUE(dialog->shown) << "the new workspace was saved over the old project";
    EXPECT_TRUE(IsProjectFile(fresh));
    EXPECT_EQ(QFileInfo(old).size(), oldSize);
    EXPECT_FALSE(Changed());
}
