// The program's shortcuts in the print preview of a sliced job, on the
// virtual X server with the keys a user presses: Ctrl+S, Ctrl+Shift+S and
// Ctrl+O show their dialogs there as in the 3D view; a save ends the
// preview first (the models it hides are saved as they are), the name typed
// goes into the dialog (cancelled here: the save itself is the 3D view's),
// and no key held for it stays held in the scene.
// Screenshots go to <build dir>/test-screenshots/PreviewShortcuts_*.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneHelpers.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/View3DControl.h"
#include "PrintJobFixture.h"
#include "Setting/PrinterSetting.h"
#include "View/ToolBar/ToolBar.h"
#include "View/main_jov.h"
#include "testing/MeshFixtures.h"
#include "tests/MainWindowFixture.h"
#include "tests/WindowTestSupport.h"
#include "tests/gui/View3DTestSupport.h"

namespace {

const int kWaitMs = 60000 * pelvane_gui_test::kSlowdown;

using pelvane_test::Settle;

struct ShortcutCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    /// A save dialog (the preview ends before it), else the open dialog.
    bool saves;
};

void PrintTo(const ShortcutCase& c, std::ostream* out) {
    *out << c.name;
}

class PreviewShortcuts : public pelvane_test::MainWindowFixture,
                         public testing::WithParamInterface<ShortcutCase> {
  protected:
    static Opening RealFiles() {
        Opening opening;
        opening.size = QSize(1280, 800);
        opening.recordFiles = false;
        opening.inSetUp = false;
        return opening;
    }
    PreviewShortcuts() : MainWindowFixture(RealFiles()) {}
    void SetUp() override {
        screenshotPrefix = QStringLiteral("PreviewShortcuts_");
        MainWindowFixture::SetUp();
        // The job is one of the Zerin Ultrafine's, as the window's printer.
        PrinterSetting::Instance().SetPrinterType(PRINTER_ZERIN_ULTRAFINE);
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        const QString stl = env.File("ring.stl");
        ASSERT_TRUE(
            jov::testing::WriteBinaryStl(stl.toStdString(), jov::testing::Torus(14, 5, 48, 24)));
        QSignalSpy imported(view, &View3DControl::signalImportComplete);
        ASSERT_TRUE(window->Menu()->OpenFile(stl));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !imported.isEmpty(); }, kWaitMs));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return window->CurrentProgressBar() == nullptr; }, kWaitMs));
        Settle();
        ASSERT_EQ(view->VisibleModelCount(), 1);
        const QString failed =
            printjob::BuildTetraJob(QString::fromStdString(env.Path()), env.File("job.vxn"));
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }

    /// The print page with the job that slicing made ready.
    void ShowSlicedJob() {
        view->SetReadyToPrint(env.File("job.vxn"), 2);
        ASSERT_TRUE(QTest::qWaitFor([this] { return view->IsPrintPreview(); }, kWaitMs))
            << "the print page did not show the job";
        Settle();
        ASSERT_EQ(ShownModels(), 0) << "the preview hides the models";
    }
    /// The scene's models shown (the job's preview objects left out).
    int ShownModels() const {
        int shown = 0;
        for (ModelObject* model : view->GetScene()->GetModelObjects(true))
            shown += model->GetType() == OBJECTTYPE::MODEL;
        return shown;
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        if (!window->isActiveWindow()) {
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        QTest::keyClick(window.get(), key, modifiers);
        Settle();
    }

    /// What the dialog found when it showed.
    struct Seen {
        bool shown = false;
        bool previewOn = true;
        int models = 0;
        QString typed;
    };
    /// Types name into whatever has the focus once a file dialog shows, as
    /// a user does, then cancels it.
    std::shared_ptr<Seen> TypeIntoTheDialog(const QString& name) {
        auto seen = std::make_shared<Seen>();
        pelvane_test::WhenShown<QFileDialog>([this, seen, name](QFileDialog* dialog) {
            seen->shown = true;
            seen->previewOn = view->IsPrintPreview();
            seen->models = ShownModels();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (edit) edit->setFocus();
            // The name replaces what the dialog proposes. The virtual X
            // server has no window manager to give the dialog the focus: the
            // keys go to the dialog's name field.
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus->window() != dialog) focus = edit;
            if (edit) edit->clear();
            if (focus) QTest::keyClicks(focus, name);
            if (edit) seen->typed = edit->text();
            Screenshot(QLatin1String(GetParam().name));
            dialog->reject();
        });
        return seen;
    }
};

const ShortcutCase kShortcuts[] = {
    {"Save", Qt::Key_S, Qt::ControlModifier, true},
    {"SaveAs", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, true},
    {"Open", Qt::Key_O, Qt::ControlModifier, false},
};

}  // namespace

TEST_P(PreviewShortcuts, ActInThePrintPreviewAndTheirKeysGoToTheDialog) {
    const ShortcutCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ShowSlicedJob());
    const QString target = env.File("plate.vxs");
    auto seen = TypeIntoTheDialog(c.saves ? target : QStringLiteral("plate"));
    Press(c.key, c.modifiers);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen->shown; }, 10000))
        << "the shortcut showed no dialog in the print preview";
    EXPECT_EQ(seen->typed, c.saves ? target : QStringLiteral("plate"))
        << "the typed name went elsewhere: " << seen->typed.toStdString();
    EXPECT_FALSE(IsControlPressed()) << "a key for the dialog is held in the scene";
    EXPECT_FALSE(IsShiftPressed()) << "a key for the dialog is held in the scene";
    if (!c.saves) {
        // Nothing was opened: the job stays shown.
        EXPECT_TRUE(view->IsPrintPreview());
        return;
    }
    // The preview ended before the name was asked: the models are saved
    // shown, as they are in the scene.
    EXPECT_FALSE(seen->previewOn);
    EXPECT_EQ(seen->models, 1);
    EXPECT_EQ(ShownModels(), 1);
    // The job is still ready on its page.
    bar->ShowPage(ToolBar::PRINT);
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->IsPrintPreview(); }, kWaitMs));
}

INSTANTIATE_TEST_SUITE_P(InThePrintPreview, PreviewShortcuts, testing::ValuesIn(kShortcuts),
                         [](const testing::TestParamInfo<ShortcutCase>& info) {
                             return std::string(info.param.name);
                         });
