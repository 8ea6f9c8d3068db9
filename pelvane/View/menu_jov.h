#pragma once
// The menu bar of the main window: connects the form's actions, gives them
// texts and shortcuts, enables them by the state of the scene, runs the open
// and save dialogs, keeps the recent-files menu and opens the settings, help
// and account windows. It never shows a window of its own.
#include <QFileInfo>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

namespace Ui {
class main_jov;
}
class AccountPopup;
class QAction;
class Translation;
class main_jov;
class menu_PrinterSettings;
class menu_printersettings_presenter;
class menu_light_strength_tuning_presenter;

class menu_jov : public QMainWindow {
    Q_OBJECT

  public:
    menu_jov(Ui::main_jov* form, QWidget* parent);
    ~menu_jov() override;

    /// Turns the file and edit actions off while the main window is busy.
    void DisableActions();
    /// Enables the actions by the state of the scene.
    void RefreshActions();
    /// Opens a file: print-job and project files replace the scene (asking to
    /// save it first), other files are added to it. False when nothing opens.
    bool OpenFile(const QString& path);
    bool ImportFile(const QFileInfo& file);
    void ShowOpenFileDialog();
    /// Saves the project to the file it was opened from or last saved to,
    /// else as SaveAs; false when no file was chosen.
    bool Save();
    /// Asks for a file name (the project format first) and starts saving the
    /// project or exporting STL; false when no file was chosen.
    bool SaveAs();
    /// Asks for a save file name: parent, caption, default path, filters,
    /// the chosen filter (out). Empty when cancelled.
    using SaveFileNameSource =
        std::function<QString(QWidget*, const QString&, const QString&, const QString&, QString*)>;
    /// Replaces the save dialog (tests); an empty source restores it.
    void SetSaveFileNameSource(SaveFileNameSource source) {
        saveFileNameSource_ = std::move(source);
    }
    /// YES, NO (also without visible models) or CANCEL/0.
    int AskSaveBeforeOpen(const QString& suffix);
    void NewProject(bool force);

    QString PendingOpenPath() const { return pendingOpenPath_; }
    QString LastSaveFolder() const { return lastSaveFolder_; }
    AccountPopup* GetAccountPopup() const { return accountPopup_; }

  signals:
    void signalCheckSoftwareUpdate();
    void signalErrorCode(int code);

  public slots:
    void OnRefreshed();
    void OnMenuSettingShow();
    void OnPopupFormClose();
    void _show_UserMenu();
    void _fileNew();
    void _fileOpen();
    void _fileRecent(QAction* action);
    void _fileSave();
    void _fileSaveAs();
    void _appExit();
    void _editCopy();
    void _editPaste();
    void _editDelete();
    void _editUndo();
    void _editRedo();
    void _editAutoPosition();
    void _editAutoRotate();
    void _editLand();
    void _open_gen_settings();
    void _open_editor_settings();
    void _open_printer_settings();
    void OnightStrengthTuningClicked();
    void OnightStrengthTuningClose();
    void _Shortcut_Keys();
    void _helpAbout();
    void _checkforUpdate();
    void _viewAbove();
    void _viewBelow();
    void _viewLeft();
    void _viewRight();
    void _viewFront();
    void _viewBack();
    void _viewZoomIn();
    void _viewZoomOut();
    void _viewReset();
    void UpdateLanguage();
    void OnRecentFilesChanged(const QVector<QString>& files);
    void OnExportComplete();
    void OnDropFiles(const QList<QFileInfo>& files);
    void OnErrorOccurred(int code);

  private:
    /// Ends the print preview before an action on the scene; false when it
    /// stays.
    bool LeavePrintPreview();
    /// Empties the workspace, then calls then (after a support run that
    /// must stop first).
    void ResetWorkspace(std::function<void()> then = {});
    /// Saves the project (project true) or exports STL to path behind a
    /// progress window.
    void StartSave(const QString& path, bool project);
    /// Shows a popup window over the dimmed main window.
    void OpenPopup(QWidget* popup, bool centred);

    Ui::main_jov* form_;
    main_jov* window_;
    Translation* translation_;
    AccountPopup* accountPopup_ = nullptr;
    QPointer<menu_PrinterSettings> printerSettings_;
    menu_printersettings_presenter* printerSettingsPresenter_ = nullptr;
    menu_light_strength_tuning_presenter* tuningPresenter_ = nullptr;
    bool tuningError_ = false;
    QString lastSaveFolder_;
    SaveFileNameSource saveFileNameSource_;
    QString pendingOpenPath_;
};
