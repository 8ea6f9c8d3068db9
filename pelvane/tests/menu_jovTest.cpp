/*
 * Checks the main menu of a live window: which actions a scene enables, and what opening, saving,
 * starting anew and the recent files list do to it. Opening over a scene with models asks first;
 * on Yes the path waits in the menu while the save runs, and the completion signal of that save
 * starts the import. The view's imports and exports are recorded in two lists, where an export
 * appears as its format, a colon and its path. Where a test goes on to another save, it first ends
 * the running progress.
 */
#include "View/menu_jov.h"

#include <QFile>
#include <QMenu>
#include <QUndoCommand>

#include <functional>

#include "Common/Translation.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "MainWindowFixture.h"
#include "Setting/RecentFiles.h"
#include "View/AskMessageBox.h"
#include "View/PrinterSetting/menu_EditorSettings.h"
#include "View/PrinterSetting/menu_GeneralSettings.h"
#include "View/um_busywindow.h"

namespace {
using pelvane_test::ClickButton;
using pelvane_test::MainWindowFixture;
using pelvane_test::Settle;
using pelvane_test::WhenShown;

class MainMenu : public MainWindowFixture {
  protected:
    menu_jov* menu() { return window->Menu(); }
    QAction* action(const char* name) { return window->findChild<QAction*>(name); }
    QMenu* recentMenu() { return window->findChild<QMenu*>("menuOpen_Recent"); }
    std::shared_ptr<bool> Answer(const char* button) {
        return WhenShown<AskMessageBox>([button](AskMessageBox* box) { ClickButton(box, button); });
    }
    // Writes a small file into the scratch folder and returns its full path, since a recent entry
    // is imported only if its file exists. The file is closed when the local object goes, before
    // the path is used.
    QString Touch(const QString& name) {
        QFile file(env.File(name));
        file.open(QIODevice::WriteOnly);
        file.write("solid x\nendsolid x\n");
        return file.fileName();
    }
};

TEST_F(MainMenu, EnableTableFollowsTheScene) {
    struct Row {
        bool newFile, open, saveAs, copy, remove, autoPosition, autoRotate, land;
    };
    // Brings the actions up to date first, then compares them. The open column also covers the
    // recent files menu, and one column covers both Save and Save As.
    const auto check = [this](const Row& r, const char* what) {
        menu()->RefreshActions();
        EXPECT_EQ(action("actionNew")->isEnabled(), r.newFile) << what;
        EXPECT_EQ(action("actionOpen")->isEnabled(), r.open) << what;
        EXPECT_EQ(recentMenu()->isEnabled(), r.open) << what;
        EXPECT_EQ(action("actionSave")->isEnabled(), r.saveAs) << what;
        EXPECT_EQ(action("actionSave_As")->isEnabled(), r.saveAs) << what;
        EXPECT_EQ(action("actionCopy")->isEnabled(), r.copy) << what;
        EXPECT_EQ(action("actionDelete")->isEnabled(), r.remove) << what;
        EXPECT_EQ(action("actionAuto_Position")->isEnabled(), r.autoPosition) << what;
        EXPECT_EQ(action("actionAuto_Rotate")->isEnabled(), r.autoRotate) << what;
        EXPECT_EQ(action("actionLand")->isEnabled(), r.land) << what;
    };
    check({true, true, false, false, false, false, false, false}, "no model");
    view->AddModel(Box(5), false);
    // Saving and arranging need a model in the scene, while copying, deleting, rotating and
    // landing need a selected one.
    check({true, true, true, false, false, true, false, false}, "models, none selected");
    view->SetModelSelected(0, true);
    check({true, true, true, true, true, true, true, true}, "selected model");
    EXPECT_TRUE(action("actionPaste")->isEnabled());
    view->SetPrintPreview(true);
    // What the scene behind it offers: an opened job's none.
    check({true, true, false, false, false, false, false, false}, "print preview");
    view->SetPrintPreview(false);
    view->SetToolMode(8);
    // In this mode even New and Open are off, and Paste with them, so the menu cannot change the
    // scene under the supports.
    check({false, false, false, false, false, false, false, false}, "support editing");
    EXPECT_FALSE(action("actionPaste")->isEnabled());
}

TEST_F(MainMenu, UndoFollowsTheSupportStackInSupportEditingModes) {
    UndoManager::Instance()->SupportStack()->push(new QUndoCommand("support"));
    // The command lies on the support stack alone, so Undo is on in the modes that read that
    // stack, 7 and 11, and off in 0 and 6. Redo stays off because nothing has been undone.
    for (const auto& [mode, enabled] : {std::pair{0, false}, {6, false}, {7, true}, {11, true}}) {
        view->SetToolMode(mode);
        menu()->RefreshActions();
        EXPECT_EQ(action("actionUndo")->isEnabled(), enabled) << mode;
        EXPECT_FALSE(action("actionRedo")->isEnabled());
    }
}

TEST_F(MainMenu, BusyWindowDisablesTheEditingActions) {
    // The model is added selected. Without a selection Copy would be off anyway and its check
    // would show nothing.
    view->AddModel(Box(5), true);
    window->SetBusy(true);
    for (const char* name : {"actionNew", "actionOpen", "actionSave", "actionSave_As", "actionCopy",
                             "actionPaste", "actionLand"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    window->SetBusy(false);
    EXPECT_TRUE(action("actionCopy")->isEnabled());
}

TEST_F(MainMenu, PrintJobWithEmptySceneOpensWithoutAsking) {
    EXPECT_TRUE(menu()->OpenFile("/data/job.vxn"));
    EXPECT_EQ(imports, QStringList{"/data/job.vxn"});
    EXPECT_EQ(window->CurrentProgressBar()->User(), IMPORT);
}

TEST_F(MainMenu, ProjectOverModelsAsksToSaveFirst) {
    view->AddModel(Box(5), false);
    // Cancel keeps the scene.
    auto asked = Answer("btn_Cancel");
    EXPECT_FALSE(menu()->OpenFile("/data/plate.vxs"));
    EXPECT_TRUE(*asked);
    EXPECT_EQ(view->VisibleModelCount(), 1);
    EXPECT_TRUE(imports.isEmpty());
    // Yes, then a cancelled save dialog: nothing opens.
    asked = Answer("btn_Yes");
    auto dialog = AnswerSaveDialog(QString());
    EXPECT_FALSE(menu()->OpenFile("/data/plate.vxs"));
    EXPECT_TRUE(*dialog);
    // A path left waiting after the cancelled save would be opened by the next save that
    // completes.
    EXPECT_TRUE(menu()->PendingOpenPath().isEmpty());
    EXPECT_TRUE(imports.isEmpty());
    // No resets the workspace and imports the project.
    asked = Answer("btn_No");
    EXPECT_TRUE(menu()->OpenFile("/data/plate.vxs"));
    EXPECT_EQ(view->VisibleModelCount(), 0);
    EXPECT_EQ(imports, QStringList{"/data/plate.vxs"});
    EXPECT_EQ(window->CurrentProgressBar()->User(), IMPORT_VXS);
}

TEST_F(MainMenu, OpenAfterSaveHappensOnceWhenTheSaveCompletes) {
    view->AddModel(Box(5), false);
    auto asked = Answer("btn_Yes");
    auto dialog = AnswerSaveDialog(env.File("before"), "vxs File (*.vxs)");
    // True although nothing has been imported yet: the open is accepted, and the path waits until
    // the save is complete.
    EXPECT_TRUE(menu()->OpenFile("/data/job.vxn"));
    EXPECT_EQ(exports, QStringList{"project:" + env.File("before.vxs")});
    EXPECT_EQ(menu()->PendingOpenPath(), "/data/job.vxn");
    FinishProgress();
    emit view->signalExportComplete();
    EXPECT_EQ(imports, QStringList{"/data/job.vxn"});
    EXPECT_TRUE(menu()->PendingOpenPath().isEmpty());
    FinishProgress();

    // A later save does not open the file again.
    view->AddModel(Box(5), false);
    dialog = AnswerSaveDialog(env.File("AGAIN.VXS"), "vxs File (*.vxs)");
    EXPECT_TRUE(menu()->SaveAs());
    EXPECT_EQ(exports.last(), "project:" + env.File("AGAIN.VXS"));
    FinishProgress();
    emit view->signalExportComplete();
    // Still one import: the waiting path was cleared when it was opened, so this second completion
    // finds none.
    EXPECT_EQ(imports.size(), 1);
}

TEST_F(MainMenu, FailedSaveClearsThePendingOpen) {
    view->AddModel(Box(5), false);
    auto asked = Answer("btn_Yes");
    auto dialog = AnswerSaveDialog(env.File("scene.stl"), "STL File (*.stl)");
    EXPECT_TRUE(menu()->OpenFile("/data/plate.vxs"));
    EXPECT_EQ(exports, QStringList{"stl:" + env.File("scene.stl")});
    window->CurrentProgressBar()->CloseProgress();  // the save ended unfinished
    Settle();
    // Closing the progress without a completion has to drop the path, or a completion that comes
    // late would still open the file over the scene that was not saved.
    EXPECT_TRUE(menu()->PendingOpenPath().isEmpty());
    // A completion reported later opens nothing.
    emit view->signalExportComplete();
    EXPECT_TRUE(imports.isEmpty());
}

TEST_F(MainMenu, SaveDialogAddsTheSuffixOfTheChosenFilter) {
    view->AddModel(Box(5), false);
    struct Case {
        const char* typed;
        const char* filter;  ///< empty: the one the dialog preselects
        QString expected;
    };
    // A name ending in a suffix of the dialog's formats is saved in that
    // format whatever filter is chosen.
    const Case cases[] = {{"a", "STL File (*.stl)", "stl:" + env.File("a.stl")},
                          {"b", "vxs File (*.vxs)", "project:" + env.File("b.vxs")},
                          {"c.stl", "STL File (*.stl)", "stl:" + env.File("c.stl")},
                          {"D.VXS", "vxs File (*.vxs)", "project:" + env.File("D.VXS")},
                          {"e", "", "project:" + env.File("e.vxs")},
                          {"cube.vxs", "STL File (*.stl)", "project:" + env.File("cube.vxs")},
                          {"Part.STL", "vxs File (*.vxs)", "stl:" + env.File("Part.STL")},
                          {"v1.2", "vxs File (*.vxs)", "project:" + env.File("v1.2.vxs")}};
    // Case does not matter for the suffix, and the name keeps the spelling typed, as D.VXS shows.
    // An ending that is no suffix of a format belongs to the name: in v1.2 the .2 is kept and .vxs
    // is added after it.
    for (const Case& c : cases) {
        auto dialog = AnswerSaveDialog(env.File(c.typed), c.filter);
        EXPECT_TRUE(menu()->SaveAs());
        EXPECT_EQ(exports.last(), c.expected);
        FinishProgress();
    }
    EXPECT_EQ(menu()->LastSaveFolder(), QString::fromStdString(env.Path()));
}

TEST_F(MainMenu, SaveOffersTheProjectFormatFirstAndCtrlSIsSave) {
    view->AddModel(Box(5), false);
    menu()->RefreshActions();
    QString filters;
    // This source notes the filters it is offered and returns an empty name, which counts as a
    // cancelled dialog, so Save gives false and nothing is exported.
    window->Menu()->SetSaveFileNameSource(
        [&filters](QWidget*, const QString&, const QString&, const QString& offered, QString*) {
            filters = offered;
            return QString();
        });
    // Without a project file Save asks, the project format first.
    EXPECT_FALSE(menu()->Save());
    EXPECT_EQ(filters.section(";;", 0, 0), "vxs File (*.vxs)");
    EXPECT_EQ(filters.section(";;", 1, 1), "STL File (*.stl)");
    EXPECT_TRUE(exports.isEmpty());
    EXPECT_TRUE(action("actionSave")->shortcuts().contains(QKeySequence("Ctrl+S")));
    // Ctrl+S may belong to one action alone: Qt treats a shortcut shared by two enabled actions as
    // ambiguous and triggers neither.
    EXPECT_FALSE(action("actionSave_As")->shortcuts().contains(QKeySequence("Ctrl+S")));
    EXPECT_FALSE(action("actionSave_As")->shortcuts().isEmpty());
    EXPECT_EQ(action("actionSave")->text(), Translation::Instance()->GetText("B_SAVE"));
}

TEST_F(MainMenu, DroppingFilesOpensOnlyTheFirst) {
    emit view->signalDropFiles(
        {QFileInfo("/data/one.stl"), QFileInfo("/data/two.stl"), QFileInfo("/data/three.stl")});
    EXPECT_EQ(imports, QStringList{"/data/one.stl"});
}

TEST_F(MainMenu, RecentFilesMenuOpensRemovesAndClears) {
    const QString existing = Touch("part.stl");
    const QString missing = env.File("gone.stl");
    RecentFiles::Instance()->Add(missing);
    RecentFiles::Instance()->Add(existing);
    QList<QAction*> entries = recentMenu()->actions();
    ASSERT_EQ(entries.size(), 4);  // two paths, a separator, "clear"
    // The newest entry stands first, so index 0 is the file that exists and index 1 the one that
    // does not.
    EXPECT_EQ(entries[0]->text(), existing);
    EXPECT_EQ(entries[3]->text(), Translation::Instance()->GetText("L_CLEAR_RECORDS"));

    menu()->_fileRecent(entries[0]);
    EXPECT_EQ(imports, QStringList{existing});
    FinishProgress();

    // A missing file offers its removal; No keeps it, Yes removes it.
    auto asked = Answer("btn_No");
    // The entries are fetched again, because the menu may have been rebuilt since; the opened file
    // stays in front, so index 1 is still the path without a file.
    menu()->_fileRecent(recentMenu()->actions()[1]);
    EXPECT_TRUE(*asked);
    EXPECT_EQ(RecentFiles::Instance()->Files().size(), 2);
    asked = Answer("btn_Yes");
    menu()->_fileRecent(recentMenu()->actions()[1]);
    EXPECT_EQ(RecentFiles::Instance()->Files(), QVector<QString>{existing});
    EXPECT_EQ(imports.size(), 1);

    menu()->_fileRecent(recentMenu()->actions().last());
    EXPECT_TRUE(RecentFiles::Instance()->Files().isEmpty());
    // Clearing removes the separator and the clear entry too, so an empty list leaves an empty
    // menu.
    EXPECT_TRUE(recentMenu()->actions().isEmpty());
}

TEST_F(MainMenu, RecentFilesMenuShowsAnAmpersandAsItIs) {
    RecentFiles::Instance()->Clear();
    const QString path = Touch("nuts & bolts&.stl");
    RecentFiles::Instance()->Add(path);
    QAction* entry = recentMenu()->actions().first();
    // Qt reads a single ampersand in an action's text as a shortcut mark, so it has to be doubled:
    // nuts & bolts&.stl is stored as nuts && bolts&&.stl.
    EXPECT_EQ(entry->text(), QString(path).replace("&", "&&"));
    EXPECT_EQ(entry->iconText(), path);  // the text shown, without shortcut marks
    menu()->_fileRecent(entry);
    EXPECT_EQ(imports, QStringList{path});
    FinishProgress();
    RecentFiles::Instance()->Clear();
}

TEST_F(MainMenu, NewProjectAsksOnlyWithModelsOutsidePreview) {
    view->AddModel(Box(5), false);
    auto asked = Answer("btn_Cancel");
    menu()->NewProject(false);
    EXPECT_EQ(view->VisibleModelCount(), 1);
    asked = Answer("btn_No");
    menu()->NewProject(false);
    EXPECT_TRUE(*asked);
    EXPECT_EQ(view->VisibleModelCount(), 0);
}
TEST_F(MainMenu, SettingsPanelsOpenCentredAtTheirFormSizeOverTheBusyOverlay) {
    const struct {
        const char* name;
        std::function<void()> open;
        QSize size;
    } panels[] = {
        {"menu_GeneralSettings", [this] { menu()->_open_gen_settings(); }, QSize(348, 224)},
        {"menu_editorsettings", [this] { menu()->_open_editor_settings(); }, QSize(348, 233)},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.name);
        p.open();
        auto* panel = window->findChild<QWidget*>(p.name);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->size(), p.size);
        EXPECT_TRUE(window->BusyWindow()->Overlay()->isVisible());
        // The centre is found with whole numbers, halving window and panel apart. In a window of
        // 1366 x 700 a panel of 348 x 233 sits at 683 - 174 = 509 and 350 - 116 = 234.
        EXPECT_EQ(panel->pos(), QPoint(window->width() / 2 - p.size.width() / 2,
                                       window->height() / 2 - p.size.height() / 2));
        panel->close();
        Settle();
        // The search by name finds nothing once the panel is deleted, so a panel merely hidden by
        // its close would fail here.
        EXPECT_EQ(window->findChild<QWidget*>(p.name), nullptr) << "deleted on close";
        EXPECT_FALSE(window->BusyWindow()->Overlay()->isVisible());
    }
}
}  // namespace
