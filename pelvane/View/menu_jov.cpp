/*
 * Connects the main window's menu actions to the 3D view, the printer control and the popup
 * windows. File actions first leave the print preview, then go through OpenFile, Save or SaveAs to
 * View3DControl. A save only starts in StartSave; when the view signals its end, OnExportComplete
 * opens the file held in pendingOpenPath_, if there is one. Settings windows get a presenter that
 * this object owns, and OpenPopup keeps the main window busy until the popup is destroyed. Methods
 * that reach the scene need a main_jov as parent, because window_ is null otherwise.
 */
#include "View/menu_jov.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Setting/RecentFiles.h"
#include "View/About.h"
#include "View/AccountPopup.h"
#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "View/MenuActionRules.h"
#include "View/PrinterSetting/menu_EditorSettings.h"
#include "View/PrinterSetting/menu_GeneralSettings.h"
#include "View/PrinterSetting/menu_Light_Strength_Tuning.h"
#include "View/PrinterSetting/menu_PrinterSettings.h"
#include "View/PrinterSetting/menu_light_strength_tuning_presenter.h"
#include "View/PrinterSetting/menu_printersettings_presenter.h"
#include "View/ShortcutKeys.h"
#include "View/main_jov.h"
#include "View/um_progressbar.h"
#include "ui_main_jov.h"

namespace {
// The file dialogs' filters in Qt's "name (patterns)" form, with the entries'
// "name | *.suffix" texts whose last "*" part is the suffix to add.
const char* const kOpenFilter =
    "All (*.stl *.stp *.igs *.vxs *.vxn *.3mf);;stl-Files (*.stl);;stp-Files (*.stp);;"
    "igs-Files (*.igs);;vxs-Files (*.vxs);;vxn-Files (*.vxn);;3mf-Files (*.3mf)";
// The save dialog's filters, the project first: a save is a project save
// unless the user picks or types STL.
struct SaveFilter {
    // Serves as the dialog's text and as the key of the entry: the dialog's selected filter is
    // compared with tr(qtFilter), so the list of filters must be built with the same tr call or no
    // entry matches.
    const char* qtFilter;
    // Held without the dot, which SaveTargetOf puts in front when it tests or extends a name.
    const char* suffix;
    bool project;
};
constexpr SaveFilter kSaveFilters[] = {{"vxs File (*.vxs)", "vxs", true},
                                       {"STL File (*.stl)", "stl", false}};

/// The file a name from the save dialog is saved to, and whether as the
/// project. A name ending in one of the filters' suffixes (any letter case)
/// is saved in that format whatever filter is chosen, since the name shows
/// what the user meant; any other name gets the chosen filter's suffix.
struct SaveTarget {
    QString path;
    bool project;
};
// The dot is part of the test. "part.STL" with the project filter chosen stays "part.STL" and is
// saved as STL, while "mystl" with that filter has no ".stl" ending and becomes "mystl.vxs".
SaveTarget SaveTargetOf(const QString& name, const SaveFilter& chosen) {
    for (const SaveFilter& filter : kSaveFilters)
        if (name.endsWith(QLatin1Char('.') + QLatin1String(filter.suffix), Qt::CaseInsensitive))
            return {name, filter.project};
    return {name + QLatin1Char('.') + QLatin1String(chosen.suffix), chosen.project};
}

/// The save dialog: the chosen filter's suffix is added to a name without
/// one before the dialog checks for a file to replace, so that the file
/// saved over is the one the dialog asked about.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& path,
                        const QString& filters, QString* chosen) {
    QFileDialog dialog(parent, caption, path, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Gives an empty suffix for a filter that is not in kSaveFilters, and the dialog then adds
    // nothing to the name.
    const auto suffixOf = [](const QString& filter) {
        for (const SaveFilter& f : kSaveFilters)
            if (filter == menu_jov::tr(f.qtFilter)) return QString::fromLatin1(f.suffix);
        return QString();
    };
    // The starting filter is selected before its suffix is read on the next line. The connection
    // below only looks after the filters the user picks later.
    if (chosen && !chosen->isEmpty()) dialog.selectNameFilter(*chosen);
    dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    // An empty result means cancelled, and chosen then keeps the value the caller gave it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    if (chosen) *chosen = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

// Unchanged leaves the action as it was, so a rule can decline to decide. Writing false for it
// would switch off an action that the rules meant to leave alone.
void Apply(QAction* action, ActionEnable state) {
    if (state != ActionEnable::Unchanged) action->setEnabled(state == ActionEnable::On);
}
}  // namespace

// The form must already be set up, since its actions are used at once. The cast leaves window_
// null when the parent is not a main_jov.
menu_jov::menu_jov(Ui::main_jov* form, QWidget* parent)
    : QMainWindow(parent),
      form_(form),
      window_(qobject_cast<main_jov*>(parent)),
      translation_(Translation::Instance()) {
    setObjectName("menu_jov");
    Ui::main_jov* f = form_;
    connect(f->actionNew, &QAction::triggered, this, &menu_jov::_fileNew);
    connect(f->actionOpen, &QAction::triggered, this, &menu_jov::_fileOpen);
    // The entries of this menu are rebuilt at run time, so the menu's own signal is connected once
    // and passes on the chosen entry, instead of one connection for each file.
    connect(f->menuOpen_Recent, &QMenu::triggered, this, &menu_jov::_fileRecent);
    connect(f->actionSave, &QAction::triggered, this, &menu_jov::_fileSave);
    connect(f->actionSave_As, &QAction::triggered, this, &menu_jov::_fileSaveAs);
    // Exit closes the parent window rather than ending the application, so the window's close
    // handling runs and can still refuse.
    if (parent) connect(f->actionExit, &QAction::triggered, parent, &QWidget::close);
    connect(f->actionCopy, &QAction::triggered, this, &menu_jov::_editCopy);
    connect(f->actionPaste, &QAction::triggered, this, &menu_jov::_editPaste);
    connect(f->actionDelete, &QAction::triggered, this, &menu_jov::_editDelete);
    connect(f->actionUndo, &QAction::triggered, this, &menu_jov::_editUndo);
    connect(f->actionRedo, &QAction::triggered, this, &menu_jov::_editRedo);
    connect(f->actionAuto_Position, &QAction::triggered, this, &menu_jov::_editAutoPosition);
    connect(f->actionAuto_Rotate, &QAction::triggered, this, &menu_jov::_editAutoRotate);
    connect(f->actionLand, &QAction::triggered, this, &menu_jov::_editLand);
    connect(f->actionGenSettings, &QAction::triggered, this, &menu_jov::_open_gen_settings);
    connect(f->actionEditor_Settings, &QAction::triggered, this, &menu_jov::_open_editor_settings);
    connect(f->actionPrinter_Settings, &QAction::triggered, this,
            &menu_jov::_open_printer_settings);
    connect(f->actionAbove, &QAction::triggered, this, &menu_jov::_viewAbove);
    connect(f->actionBelow, &QAction::triggered, this, &menu_jov::_viewBelow);
    connect(f->actionLeft, &QAction::triggered, this, &menu_jov::_viewLeft);
    connect(f->actionRight, &QAction::triggered, this, &menu_jov::_viewRight);
    connect(f->actionFront, &QAction::triggered, this, &menu_jov::_viewFront);
    connect(f->actionBack, &QAction::triggered, this, &menu_jov::_viewBack);
    connect(f->actionZoom_In, &QAction::triggered, this, &menu_jov::_viewZoomIn);
    connect(f->actionZoom_Out, &QAction::triggered, this, &menu_jov::_viewZoomOut);
    connect(f->actionReset, &QAction::triggered, this, &menu_jov::_viewReset);
    connect(f->actionShortcut_Keys, &QAction::triggered, this, &menu_jov::_Shortcut_Keys);
    connect(f->actionAbout, &QAction::triggered, this, &menu_jov::_helpAbout);
    connect(f->actionCheck_for_Update, &QAction::triggered, this, &menu_jov::_checkforUpdate);
    // The states are worked out as the menu opens, so they match the scene at that moment. A
    // shortcut opens no menu and goes by the enabled state the action already has.
    connect(f->menuFile, &QMenu::aboutToShow, this, &menu_jov::OnRefreshed);
    connect(f->menuEdit, &QMenu::aboutToShow, this, &menu_jov::OnRefreshed);
    connect(f->menuSettings, &QMenu::aboutToShow, this, &menu_jov::OnMenuSettingShow);
    connect(f->btn_UserMenu, &QPushButton::clicked, this, &menu_jov::_show_UserMenu);
    f->menuBar->setFont(CustomFont::Instance().GetFont(CustomFont::Regular, 12));

    connect(translation_, &Translation::signalLanguageChanged, this, &menu_jov::UpdateLanguage);
    connect(RecentFiles::Instance(), &RecentFiles::signalFilesChanged, this,
            &menu_jov::OnRecentFilesChanged);
    // The connection above covers later language changes; this call sets the first texts.
    UpdateLanguage();

    // A standard key stands for the desktop's own list of bindings, which may hold several, hence
    // setShortcuts. The actions set with setShortcut have one fixed key on every desktop.
    f->actionNew->setShortcuts(QKeySequence::New);
    f->actionOpen->setShortcuts(QKeySequence::Open);
    f->actionSave->setShortcuts(QKeySequence::Save);
    // Not every desktop's key bindings have one for Save As.
    QList<QKeySequence> saveAs = QKeySequence::keyBindings(QKeySequence::SaveAs);
    if (saveAs.isEmpty()) saveAs << QKeySequence(QStringLiteral("Ctrl+Shift+S"));
    f->actionSave_As->setShortcuts(saveAs);
    f->actionExit->setShortcut(QKeySequence("Ctrl+Q"));
    f->actionCopy->setShortcuts(QKeySequence::Copy);
    f->actionPaste->setShortcuts(QKeySequence::Paste);
    f->actionDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    f->actionUndo->setShortcuts(QKeySequence::Undo);
    f->actionRedo->setShortcut(QKeySequence("Ctrl+Y"));
    // Auto position takes the standard Print binding, Ctrl+P on common desktops, so a print action
    // added later would need another key.
    f->actionAuto_Position->setShortcuts(QKeySequence::Print);
    f->actionAuto_Rotate->setShortcut(QKeySequence("Ctrl+R"));
    f->actionLand->setShortcut(QKeySequence("Alt+L"));
    f->actionZoom_In->setShortcuts(QKeySequence::ZoomIn);
    f->actionZoom_Out->setShortcuts(QKeySequence::ZoomOut);

    // Made once and then only shown or hidden by _show_UserMenu, unlike the popups given to
    // OpenPopup, which are deleted on closing.
    accountPopup_ = new AccountPopup(parent);
    accountPopup_->hide();

    if (window_) {
        View3DControl* view = window_->GetView3DControl();
        connect(view, &View3DControl::signalExportComplete, this, &menu_jov::OnExportComplete);
        connect(view, &View3DControl::signalDropFiles, this, &menu_jov::OnDropFiles);
    }
    lastSaveFolder_ = QDir::homePath();
    // Comes after signalFilesChanged is connected, so that a list reported while loading reaches
    // the recent-files menu.
    RecentFiles::Instance()->Load(GetRecentFilesPath());
}

// Both presenters are held as plain pointers and belong to this object. Deleting a null pointer
// does nothing, so windows that were never opened need no check.
menu_jov::~menu_jov() {
    delete printerSettingsPresenter_;
    delete tuningPresenter_;
}

void menu_jov::UpdateLanguage() {
    // Each row names either a menu or an action and leaves the other null, because a menu takes
    // its text through setTitle and an action through setText.
    struct Text {
        QMenu* menu;
        QAction* action;
        const char* key;
    };
    Ui::main_jov* f = form_;
    const Text texts[] = {
        {f->menuFile, nullptr, "W_FILE"},
        {nullptr, f->actionNew, "B_NEW"},
        {nullptr, f->actionOpen, "B_OPEN"},
        {f->menuOpen_Recent, nullptr, "B_OPEN_RECENT"},
        {nullptr, f->actionSave, "B_SAVE"},
        {nullptr, f->actionSave_As, "B_SAVE_FILE_STL"},
        {nullptr, f->actionExit, "B_EXIT"},
        {f->menuEdit, nullptr, "W_EDIT"},
        {nullptr, f->actionCopy, "B_COPY"},
        {nullptr, f->actionPaste, "B_PASTE"},
        {nullptr, f->actionDelete, "B_DELETE"},
        {nullptr, f->actionUndo, "B_UNDO"},
        {nullptr, f->actionRedo, "B_REDO"},
        {nullptr, f->actionAuto_Position, "G_AUTO_POSITION"},
        {nullptr, f->actionAuto_Rotate, "B_AUTO_ROTATE"},
        {nullptr, f->actionLand, "B_LAND"},
        {f->menuSettings, nullptr, "W_SETTING"},
        {nullptr, f->actionGenSettings, "L_GENRALSETTINGS"},
        {nullptr, f->actionEditor_Settings, "L_EDITORSETTINGS"},
        {nullptr, f->actionPrinter_Settings, "L_PRINTERSETTINGS"},
        {f->menuView, nullptr, "W_VIEW"},
        {nullptr, f->actionAbove, "B_TOP"},
        {nullptr, f->actionBelow, "B_BOTTOM"},
        {nullptr, f->actionLeft, "B_LEFT"},
        {nullptr, f->actionRight, "B_RIGHT"},
        {nullptr, f->actionFront, "B_FRONT"},
        {nullptr, f->actionBack, "B_BACK"},
        {nullptr, f->actionZoom_In, "B_ZOOM_IN"},
        {nullptr, f->actionZoom_Out, "B_ZOOM_OUT"},
        {nullptr, f->actionReset, "B_RESET"},
        {f->menuHelp, nullptr, "W_HELP"},
        {nullptr, f->actionShortcut_Keys, "L_SHORTCUT_KEYS"},
        {nullptr, f->actionAbout, "B_ABOUT"},
        {nullptr, f->actionCheck_for_Update, "B_CHECK_FOR_UPDATE"},
    };
    for (const Text& t : texts) {
        const QString text = translation_->GetText(t.key);
        if (t.menu) t.menu->setTitle(text);
        if (t.action) t.action->setText(text);
    }
    // A filled recent-files menu ends with its clear entry. That text must follow the language,
    // since _fileRecent knows the entry by comparing it with the current translation; an old text
    // would make the entry do nothing.
    const QList<QAction*> recent = f->menuOpen_Recent->actions();
    if (!recent.isEmpty()) recent.last()->setText(translation_->GetText("L_CLEAR_RECORDS"));
}

// Rebuilds the whole menu from the list. For "/work/R&D.stl" the entry's text is "/work/R&&D.stl",
// shown with a single "&", while its data holds the real path that _fileRecent opens.
void menu_jov::OnRecentFilesChanged(const QVector<QString>& files) {
    QMenu* menu = form_->menuOpen_Recent;
    // Clearing also deletes the entries the menu owns, so no pointer to an old entry may be kept.
    menu->clear();
    // "&" marks a shortcut letter in a menu text; the path keeps its own.
    for (const QString& path : files)
        menu->addAction(QString(path).replace(QLatin1Char('&'), QLatin1String("&&")))
            ->setData(path);
    // An empty list gets no clear entry, and UpdateLanguage relies on an empty menu having no last
    // entry to rename.
    if (!files.isEmpty()) {
        menu->addSeparator();
        menu->addAction(translation_->GetText("L_CLEAR_RECORDS"));
    }
    menu->setEnabled(true);
    // The list is written at each reported change, so nothing has to be saved when the program
    // ends.
    RecentFiles::Instance()->Save(GetRecentFilesPath());
}

// A file entry carries its path as data. The clear entry has none, so an empty path together with
// the matching text identifies it.
void menu_jov::_fileRecent(QAction* action) {
    if (!action) return;
    const QString path = action->data().toString();
    if (path.isEmpty() && action->text() == translation_->GetText("L_CLEAR_RECORDS")) {
        RecentFiles::Instance()->Clear();
        return;
    }
    if (path.isEmpty()) return;
    // A file that has gone is not dropped from the list by itself; it may be on a drive that is
    // not connected, so the user decides.
    if (QFileInfo::exists(path)) {
        OpenFile(path);
        return;
    }
    AskMessageBox box(translation_->GetText("W_QueryBox"),
                      translation_->GetText("M_FILE_NOT_FOUND"),
                      translation_->GetText("M_DO_YOU_REMOVE_ITEM"),
                      AskMessageBox::YES | AskMessageBox::NO, AskMessageBox::NO_ICON);
    if (box.Exec() == AskMessageBox::YES) RecentFiles::Instance()->Remove(path);
}

void menu_jov::_fileOpen() {
    ShowOpenFileDialog();
}

void menu_jov::ShowOpenFileDialog() {
    QFileDialog dialog(window_ ? static_cast<QWidget*>(window_) : this);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(tr(kOpenFilter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty()) OpenFile(files.first());
}

// There are two ways through: while supports are being generated the view takes over the callback,
// otherwise the workspace is emptied here and the callback runs before returning. Work that needs
// an empty workspace therefore belongs in the callback, not after the call.
void menu_jov::ResetWorkspace(std::function<void()> then) {
    SceneSetting* scene = SceneSetting::Instance();
    View3DControl* view = window_->GetView3DControl();
    if (view->IsSupportGenerating()) {
        view->ResetWorkspace(scene->PlatformWidth(), scene->PlatformDepth(),
                             scene->PlatformHeight(), std::move(then));
        return;
    }
    // Override cursors are stacked, so this one needs exactly one restore after the reset.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    view->ResetWorkspace(scene->PlatformWidth(), scene->PlatformDepth(), scene->PlatformHeight());
    QApplication::restoreOverrideCursor();
    // The default argument is an empty function, and calling that would throw.
    if (then) then();
}

bool menu_jov::OpenFile(const QString& path) {
    // A newer request replaces one still waiting for a save; otherwise the end of that save would
    // open the older file.
    pendingOpenPath_.clear();
    if (!LeavePrintPreview()) return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is compared in lower case, so "JOB.VXS" counts as a project. Other formats skip
    // the question, as they add to the scene and nothing is lost.
    if (suffix != "vxn" && suffix != "vxs") return ImportFile(QFileInfo(path));
    const int answer = AskSaveBeforeOpen(suffix);
    if (answer == AskMessageBox::NO) {
        // With no support run the reset is finished on return, so the result of the import can be
        // passed on to the caller.
        if (!window_->GetView3DControl()->IsSupportGenerating()) {
            ResetWorkspace();
            return ImportFile(QFileInfo(path));
        }
        // The import waits until the support run has stopped. The true returned below means that
        // the opening is under way, not that the import has started. The path is captured by value
        // because this method returns first.
        ResetWorkspace([this, path] { ImportFile(QFileInfo(path)); });
        return true;
    }
    if (answer == AskMessageBox::YES) {
        // Set before saving, so that the file is already waiting when the save reports its end.
        // From there OnExportComplete goes on to empty the workspace and import it.
        pendingOpenPath_ = path;
        if (!Save()) {
            pendingOpenPath_.clear();
            return false;
        }
        // Only the save has been started at this point; if it fails, the handler set up in
        // StartSave drops the waiting file.
        return true;
    }
    // Reached on CANCEL or when the box gave no answer, and the scene stays as it is.
    return false;
}

int menu_jov::AskSaveBeforeOpen(const QString& suffix) {
    // With no visible model there is nothing to ask about, and NO sends OpenFile straight on to
    // the reset and the import.
    if (window_->GetView3DControl()->VisibleModelCount() == 0) return AskMessageBox::NO;
    AskMessageBox box(
        translation_->GetText("W_QueryBox"),
        translation_->GetText(suffix == "vxn" ? "M_SAVEWINDOW_TITLE2" : "M_SAVEWINDOW_TITLE5"),
        translation_->GetText("M_SAVEWINDOW_DESCRIPTION1"),
        AskMessageBox::YES | AskMessageBox::NO | AskMessageBox::CANCEL, AskMessageBox::NO_ICON);
    box.SetYesButtonText(translation_->GetText("B_YES"));
    box.SetNoButtonText(translation_->GetText("B_NO"));
    box.SetCancelButtonText(translation_->GetText("B_CANCEL"));
    return box.Exec();
}

bool menu_jov::ImportFile(const QFileInfo& file) {
    const QString suffix = file.suffix().toLower();
    window_->ShowProgressBar(
        suffix == "vxs" ? IMPORT_VXS : IMPORT, translation_->GetText("W_InfomationBox"),
        translation_->GetText("L_MODELING"), 0, 100, suffix != "igs" && suffix != "stp", true);
    // A guarded pointer, because the window may be deleted while the import call runs. Comparing
    // it with the current progress window afterwards makes sure that a newer window is not closed
    // by mistake. The close is queued, so it runs from the event loop and not inside this call.
    const QPointer<um_progressbar> progress = window_->CurrentProgressBar();
    const bool started = window_->GetView3DControl()->ImportFile(file.filePath());
    // An import that did not start has nothing to report its end; its window
    // would otherwise keep the main window dimmed.
    if (!started && progress && progress == window_->CurrentProgressBar())
        QMetaObject::invokeMethod(progress, &um_progressbar::CloseProgress, Qt::QueuedConnection);
    return started;
}

void menu_jov::OnExportComplete() {
    // The signal also follows ordinary saves, and with no file waiting there is nothing more to
    // do.
    if (pendingOpenPath_.isEmpty()) return;
    // The path is copied and the member cleared before the reset, so a second signal cannot open
    // the same file again.
    const QString path = pendingOpenPath_;
    pendingOpenPath_.clear();
    ResetWorkspace([this, path] { ImportFile(QFileInfo(path)); });
}

void menu_jov::_fileNew() {
    NewProject(false);
}

bool menu_jov::LeavePrintPreview() {
    // Without a main window there is no preview to end, which counts as success.
    return !window_ || window_->EndPrintPreview();
}

// With force, both the preview check and the question are skipped and the workspace is emptied at
// once.
void menu_jov::NewProject(bool force) {
    // The models a sliced job's preview hides are asked about as any others.
    if (!force && !LeavePrintPreview()) return;
    View3DControl* view = window_->GetView3DControl();
    if (!force && view->VisibleModelCount() > 0 && !view->IsPrintPreview()) {
        AskMessageBox box(
            translation_->GetText("W_QueryBox"), translation_->GetText("M_SAVEWINDOW_TITLE3"),
            translation_->GetText("M_SAVEWINDOW_DESCRIPTION2") + "\r\n" +
                translation_->GetText("M_SAVEWINDOW__SIDE_NOTE2"),
            AskMessageBox::YES | AskMessageBox::NO | AskMessageBox::CANCEL, AskMessageBox::NO_ICON);
        box.SetYesButtonText(translation_->GetText("B_YES"));
        box.SetNoButtonText(translation_->GetText("B_NO"));
        box.SetCancelButtonText(translation_->GetText("B_CANCEL"));
        const int answer = box.Exec();
        // Save returns false when the name dialog is cancelled or the preview stays, and the
        // workspace is then not emptied.
        if (answer == AskMessageBox::YES && !Save()) return;
        if (answer == AskMessageBox::CANCEL) return;
    }
    ResetWorkspace();
}

void menu_jov::_fileSave() {
    Save();
}

void menu_jov::_fileSaveAs() {
    SaveAs();
}

bool menu_jov::Save() {
    // The preview hides the models: a save there would keep them hidden.
    if (!LeavePrintPreview()) return false;
    const QString project = window_->GetView3DControl()->GetProjectFilePath();
    // A project that has no file yet needs a name first, so saving turns into Save As.
    if (project.isEmpty()) return SaveAs();
    StartSave(project, true);
    return true;
}

bool menu_jov::SaveAs() {
    if (!LeavePrintPreview()) return false;
    View3DControl* view = window_->GetView3DControl();
    const QString project = view->GetProjectFilePath();
    const QString defaultPath =
        project.isEmpty() ? PathCombine(lastSaveFolder_, view->GetProjectName()) : project;
    // The entries are joined with ";;", which Qt uses to separate filters. Untranslated, the
    // result is "vxs File (*.vxs);;STL File (*.stl)".
    QString filters;
    for (const SaveFilter& filter : kSaveFilters)
        filters += (filters.isEmpty() ? "" : ";;") + tr(filter.qtFilter);
    // Goes in as the filter to preselect and comes back as the one the user chose.
    QString chosenFilter = tr(kSaveFilters[0].qtFilter);
    const QString caption = translation_->GetText("B_SAVE_FILE_STL");
    const QString file =
        saveFileNameSource_
            ? saveFileNameSource_(window_, caption, defaultPath, filters, &chosenFilter)
            : AskSaveFileName(window_, caption, defaultPath, filters, &chosenFilter);
    if (file.isEmpty()) return false;
    // A returned filter that matches no entry falls back to the first one, the project format.
    const SaveFilter* chosen = &kSaveFilters[0];
    for (const SaveFilter& filter : kSaveFilters)
        if (chosenFilter == tr(filter.qtFilter)) chosen = &filter;
    const SaveTarget target = SaveTargetOf(file, *chosen);
    // The target decides the format, not the filter: a typed "part.stl" is exported as STL even
    // with the project filter selected.
    StartSave(target.path, target.project);
    return true;
}

// Returns as soon as the save has been handed to the view, so callers learn nothing about its
// result here. Success comes through OnExportComplete, and a failure through the closing of the
// progress window.
void menu_jov::StartSave(const QString& path, bool project) {
    View3DControl* view = window_->GetView3DControl();
    window_->ShowProgressBar(EXPORT_VXN, translation_->GetText("W_InfomationBox"),
                             translation_->GetText("B_SAVING"), 0, 100, true, true);
    // A save that ends without success must not open the file that waited for it.
    if (um_progressbar* progress = window_->CurrentProgressBar())
        connect(progress, &um_progressbar::signalClosing, this, [this](bool done) {
            if (!done) pendingOpenPath_.clear();
        });
    // Started only after the closing handler is connected, so that a save which fails at once
    // still clears the waiting file.
    if (project)
        view->SaveProject(path);
    else
        view->ExportStl(path);
    // Recorded at the start of the save, whatever its outcome. "/work/a/part.stl" gives "/work/a",
    // which SaveAs offers next time for a project without a file.
    lastSaveFolder_ = QFileInfo(path).absolutePath();
}

void menu_jov::OnDropFiles(const QList<QFileInfo>& files) {
    // Only the first of several dropped files is opened; it takes the same path as a file from the
    // dialog, with the same questions.
    if (!files.isEmpty()) OpenFile(files.first().filePath());
}

void menu_jov::OnRefreshed() {
    RefreshActions();
}

void menu_jov::RefreshActions() {
    View3DControl* view = window_->GetView3DControl();
    Ui::main_jov* f = form_;
    const int mode = view->GetToolMode();
    // Undo and redo may follow a separate support stack depending on the tool mode. Both must ask
    // about the same stack, or one of them would be enabled for the wrong history.
    const bool supportStack = UndoFollowsSupportStack(mode);
    f->actionUndo->setEnabled(UndoManager::Instance()->CanUndo(supportStack));
    f->actionRedo->setEnabled(UndoManager::Instance()->CanRedo(supportStack));
    QList<ModelMesh> selected, visible;
    // The flag selects the list: false fills the selected models, true the visible ones. The rules
    // below use only the two counts.
    view->GetModelMeshes(selected, false);
    view->GetModelMeshes(visible, true);
    f->menuOpen_Recent->setEnabled(true);

    const MenuActionStates states =
        MenuActionStatesOf({mode, view->IsPrintPreview(), view->GetPrintFileSource() == 2,
                            static_cast<int>(visible.size()), static_cast<int>(selected.size())});
    Apply(f->actionNew, states.newFile);
    Apply(f->actionOpen, states.open);
    // This menu has no Unchanged case: anything but On turns it off, unlike the actions set
    // through Apply.
    f->menuOpen_Recent->setEnabled(states.open == ActionEnable::On);
    // Save shares the state of Save As, so the two are switched together.
    Apply(f->actionSave, states.saveAs);
    Apply(f->actionSave_As, states.saveAs);
    Apply(f->actionCopy, states.copy);
    Apply(f->actionPaste, states.paste);
    Apply(f->actionDelete, states.remove);
    Apply(f->actionAuto_Position, states.autoPosition);
    Apply(f->actionAuto_Rotate, states.autoRotate);
    Apply(f->actionLand, states.land);
}

// Nothing here remembers the earlier states; RefreshActions works them out again. An action for
// which its rules answer Unchanged stays off until a later refresh decides.
void menu_jov::DisableActions() {
    Ui::main_jov* f = form_;
    for (QAction* action :
         {f->actionUndo, f->actionRedo, f->actionOpen, f->actionSave, f->actionSave_As,
          f->actionCopy, f->actionPaste, f->actionNew, f->actionDelete, f->actionAuto_Position,
          f->actionAuto_Rotate, f->actionLand})
        action->setEnabled(false);
    f->menuOpen_Recent->setEnabled(false);
}

void menu_jov::OnMenuSettingShow() {
    // Asked each time the menu opens, because the printer's status can change in between.
    const int status = window_->GetView3DControl()->GetPrinterControl()->GetPrinterStatus();
    form_->actionPrinter_Settings->setEnabled(status != 1 && status != 6);
}

void menu_jov::OnPopupFormClose() {
    if (window_) window_->SetBusy(false);
}

// Takes over a popup created with new: it deletes itself on closing, so callers must not delete it
// or keep a plain pointer to it.
void menu_jov::OpenPopup(QWidget* popup, bool centred) {
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // Tied to destruction rather than to a button, so the busy state ends however the popup goes
    // away.
    connect(popup, &QObject::destroyed, this, &menu_jov::OnPopupFormClose);
    window_->SetBusy(true);
    // Half the size difference on each axis centres the popup: a 400 by 300 popup in a 1200 by 800
    // window goes to (400, 250). The size must be settled before this, as the sum uses it.
    if (centred) {
        // A designer form was given its size; only an unsized one is fitted.
        if (!popup->testAttribute(Qt::WA_Resized)) popup->adjustSize();
        // A child panel is placed in the main window's coordinates.
        const QPoint centre(window_->width() / 2 - popup->width() / 2,
                            window_->height() / 2 - popup->height() / 2);
        // A top-level popup needs screen coordinates. With the main window's origin at (100, 50),
        // the position (400, 250) becomes (500, 300).
        popup->move(popup->isWindow() ? window_->mapToGlobal(centre) : centre);
    }
    popup->raise();
    popup->show();
}

void menu_jov::_helpAbout() {
    // Not centred, so the window keeps the position it has.
    OpenPopup(new About(window_), false);
}

void menu_jov::_Shortcut_Keys() {
    OpenPopup(new ShortcutKeys(window_), false);
}

void menu_jov::_open_gen_settings() {
    OpenPopup(new menu_GeneralSettings(window_), true);
}

void menu_jov::_open_editor_settings() {
    OpenPopup(new menu_EditorSettings(window_), true);
}

void menu_jov::_open_printer_settings() {
    auto* settings = new menu_PrinterSettings(window_);
    // A guarded pointer that turns null once the window is deleted on closing, which
    // OnightStrengthTuningClose checks.
    printerSettings_ = settings;
    connect(settings, &menu_PrinterSettings::signalLightStrengthTuningClicked, this,
            &menu_jov::OnightStrengthTuningClicked);
    PrinterControlRefactoring* control = window_->GetView3DControl()->GetPrinterControl();
    // The presenter of the previous window lives until this point or until the destructor, so
    // there is at most one at a time.
    delete printerSettingsPresenter_;
    // The printer's family picks the presenter; a type without a case of its own gets the general
    // one. A new family needs a case here only if it behaves differently.
    switch (FamilyOf(control->GetPrinterType())) {
        case PrinterFamily::Z10A:
            printerSettingsPresenter_ = new menu_printersettings_presenter_Z10A(control, settings);
            break;
        case PrinterFamily::Av150:
            printerSettingsPresenter_ = new menu_printersettings_presenter_AV150(control, settings);
            break;
        case PrinterFamily::Av120:
            printerSettingsPresenter_ = new menu_printersettings_presenter_AV120(control, settings);
            break;
        default:
            printerSettingsPresenter_ = new menu_printersettings_presenter(control, settings);
            break;
    }
    // Made at each opening, since the presenter is new each time. The signal belongs to the base
    // class, so one connection serves all families.
    connect(printerSettingsPresenter_, &menu_printersettings_presenter::signalErrorCode, this,
            &menu_jov::OnErrorOccurred);
    OpenPopup(settings, true);
}

void menu_jov::OnightStrengthTuningClicked() {
    auto* tuning = new menu_Light_Strength_Tuning(window_);
    tuning->setAttribute(Qt::WA_DeleteOnClose);
    // Has its own handler instead of OnPopupFormClose: the settings window is still open
    // underneath, and the main window must stay busy until that one closes too.
    connect(tuning, &QObject::destroyed, this, &menu_jov::OnightStrengthTuningClose);
    delete tuningPresenter_;
    tuningPresenter_ = new menu_light_strength_tuning_presenter(
        window_->GetView3DControl()->GetPrinterControl(), tuning);
    connect(tuningPresenter_, &menu_light_strength_tuning_presenter::signalErrorCode, this,
            &menu_jov::OnErrorOccurred);
    // Errors reported before this tuning window opened must not close the settings window when it
    // ends.
    tuningError_ = false;
    window_->SetBusy(true);
    tuning->adjustSize();
    // Both centres are taken from the rectangles and subtracted, so the tuning window lies centred
    // on the main window in screen coordinates. Its size has to be adjusted first.
    tuning->move(window_->mapToGlobal(window_->rect().center()) - tuning->rect().center());
    tuning->raise();
    tuning->show();
}

void menu_jov::OnightStrengthTuningClose() {
    // The settings window may have gone before the tuning window, and then there is nothing to
    // return to.
    if (!printerSettings_) return;
    if (tuningError_) {
        // After an error the settings window closes as well, and its destruction ends the busy
        // state through OnPopupFormClose.
        printerSettings_->close();
    } else {
        printerSettings_->raise();
        printerSettings_->show();
    }
}

// Receives errors from both presenters, so an error from the settings presenter during tuning also
// sets the flag.
void menu_jov::OnErrorOccurred(int code) {
    tuningError_ = true;
    emit signalErrorCode(code);
}

void menu_jov::_show_UserMenu() {
    // A checkable button has already changed its state when clicked arrives, so checked means that
    // the popup should now appear.
    if (form_->btn_UserMenu->isChecked()) {
        // Worked out at each showing, so it follows a resized window. The popup's right edge ends
        // 25 pixels from the window's: in a width of 1200, a 300 wide popup starts at 875.
        accountPopup_->move(window_->width() - accountPopup_->width() - 25, 25);
        accountPopup_->raise();
        accountPopup_->show();
    } else {
        accountPopup_->hide();
    }
}

void menu_jov::_appExit() {
    QCoreApplication::quit();
}

void menu_jov::_checkforUpdate() {
    emit signalCheckSoftwareUpdate();
}

// The edit slots share one pattern: when the preview cannot be ended, the command is dropped
// without a message, so models hidden by the preview are not changed unseen.
void menu_jov::_editCopy() {
    if (LeavePrintPreview()) window_->GetView3DControl()->Copy();
}
void menu_jov::_editPaste() {
    if (LeavePrintPreview()) window_->GetView3DControl()->Paste();
}
void menu_jov::_editDelete() {
    if (LeavePrintPreview()) window_->GetView3DControl()->Delete();
}
void menu_jov::_editUndo() {
    if (LeavePrintPreview()) window_->GetView3DControl()->Undo();
}
void menu_jov::_editRedo() {
    if (LeavePrintPreview()) window_->GetView3DControl()->Redo();
}
void menu_jov::_editAutoPosition() {
    if (LeavePrintPreview()) window_->GetView3DControl()->AutoPosition();
}
void menu_jov::_editAutoRotate() {
    if (LeavePrintPreview()) window_->GetView3DControl()->AutoRotate();
}
void menu_jov::_editLand() {
    if (LeavePrintPreview()) window_->GetView3DControl()->LandToBase();
}
// The view slots leave the preview alone, so the camera can be moved during it. The numbers passed
// must agree with those SetCameraView expects.
void menu_jov::_viewFront() {
    window_->GetView3DControl()->SetCameraView(1);
}
void menu_jov::_viewBack() {
    window_->GetView3DControl()->SetCameraView(2);
}
void menu_jov::_viewLeft() {
    window_->GetView3DControl()->SetCameraView(3);
}
void menu_jov::_viewRight() {
    window_->GetView3DControl()->SetCameraView(4);
}
void menu_jov::_viewAbove() {
    window_->GetView3DControl()->SetCameraView(5);
}
void menu_jov::_viewBelow() {
    window_->GetView3DControl()->SetCameraView(6);
}
void menu_jov::_viewReset() {
    window_->GetView3DControl()->SetCameraView(0);
}
void menu_jov::_viewZoomIn() {
    // The step is read at each call, so a changed setting applies at once. Zooming out passes the
    // same step with the opposite sign.
    window_->GetView3DControl()->Zoom(SceneSetting::Instance()->ZoomStep());
}
void menu_jov::_viewZoomOut() {
    window_->GetView3DControl()->Zoom(-SceneSetting::Instance()->ZoomStep());
}
