#pragma once
// The program's one top-level window. It owns the designer form, creates the
// 3D view, overlay, menu, side bar, view tool, tool bar, banner and onboarding
// wizard, and is the switchboard of the program's signals: error codes become
// messages, progress windows open and close, questions of the 3D view are
// answered, the step buttons and the layer slider follow the scene, and the
// close decision asks to save.
#include <QMainWindow>
#include <QPointer>

#include "Common/ProgressUser.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Printer/SearchingResult.h"
#include "Controller/SceneTypes.h"

namespace Ui {
class main_jov;
}
class Advertisement;
class Sidebar;
class SidebarPresenter;
class PrinterConnectionPresenter;
class ToolBar;
class UpdateSoftwareWrapper;
class View3DControl;
class ViewTool;
class menu_jov;
class um_busywindow;
class um_progressbar;

class main_jov : public QMainWindow {
    Q_OBJECT

  public:
    explicit main_jov(QWidget* parent = nullptr);
    ~main_jov() override;

    /// Created on first call (object name "view3D", 4 samples).
    View3DControl* GetView3DControl();
    void ShowProgressBar(ProgressUser user, const QString& title, const QString& message,
                         int minimum, int maximum, bool cancellable, bool autoClose);
    void SetBusy(bool busy);
    void SetSideBarHidden(bool hidden);
    bool IsSideBarVisible() const;
    int GetSideBarWidth() const;
    void SetTotalLayerAndTime(int layers, int totalSeconds);
    void SetTitleFrameHoverable(bool hoverable);
    void SetLayerSliderVisible(bool visible);
    void ShowSlicePage();
    /// Ends the print preview (nothing when none is shown): a sliced job's
    /// goes back to the slice page with the job kept, an opened job file's
    /// (which holds no model) to a new workspace. True when no preview is
    /// left.
    bool EndPrintPreview();
    void ShowOpenFileDialog();

    // Parts for the tool pages, dialogs and tests.
    Ui::main_jov* Form() const { return ui_; }
    menu_jov* Menu() const { return menu_; }
    ToolBar* GetToolBar() const { return toolBar_; }
    ViewTool* GetViewTool() const { return viewTool_; }
    um_busywindow* BusyWindow() const { return busyWindow_; }
    um_progressbar* CurrentProgressBar() const;
    SidebarPresenter* GetSidebarPresenter() const { return sidebarPresenter_; }
    PrinterConnectionPresenter* GetConnectionPresenter() const;
    QWidget* Onboarding() const { return onboarding_; }
    bool IsOnboardingOpen() const { return onboardingOpen_; }
    bool IsPrintReady() const { return printReady_; }
    bool AreWidgetsDisabled() const { return widgetsDisabled_; }
    int FloorCount() const { return floorCount_; }
    /// A save runs: its progress window opened and its end has not come.
    bool IsSaving() const { return saveRunning_; }
    /// The rectangle of the printer frame that opens the connection dialog
    /// (window coordinates; a press must lie strictly inside).
    QRect PrinterFrameHitRect() const;

  signals:
    void signalProgressPercentage(int percent);
    void signalMaxLayerChanged(int layers);
    void signalSideBarVisibleChanged(bool visible);

  public slots:
    void OnResetToolsDisplay();
    void OnImportComplete(FileFormat format, QString path);
    /// A project was saved: it joins the recent files.
    void OnProjectSaved(QString path);
    void OnProgressChanged(int percent);
    void OnProgressCancel(ProgressUser user);
    void OnProgressClosing(bool done);
    void OnDisableWidgets(bool disabled);
    void OnPopupFormClose();
    void OnPrinterConnectFormClose();
    void OnOnboardingFormClose();
    void OnProgressBarClose();
    void OnGetErrorCode(int code);
    /// The scene's information changed: the tool bar page and the layer
    /// range refresh once when the events pending now have run, so that a
    /// burst of changes (every support of an opened project) costs one.
    void OnUpdateInformation();
    void OnPreviewChanged(bool shown);
    void OnSendingPrintDataCancelled();
    /// The send the user cancelled has ended: says so.
    void OnPrintCancelled();
    void OnAskMessage(QString subtitle, QString message, bool& answer);
    void OnSupportPageChanged();
    void OnSupportGenerate();
    void OnSupportCanceled();
    void OnReadyToPrint(QString path, uint source);
    /// The print page read the job OnReadyToPrint handed it: the page opens.
    void OnPrintFileRead(bool ok);
    /// A job build ended: a close that waited for it goes on.
    void OnJobBuildEnded();
    void OnSupportRunEnded();
    void OnAddFloor_Clicked();
    void OnRemoveFloor_Clicked();
    void OnMoveToFloor_Clicked();
    void OnResinLayerHeightChanged(double height);
    void OnFloorHeight_Clicked();
    void OnFloorCreate();
    void OnFloorRemove();
    void OnPrintPageChanged(bool visible);
    void OnPageVisibleChanged();
    void OnPrintButtonEnableChanged(bool enabled);
    void OnModelSelectChanged(OBJECTTYPE type);
    void OnPrinterTypeChanged(PrinterType type);
    void OnPrinterTypeChangeRequest(PrinterType type, bool& allow);
    void OnRefreshMenu();
    void OnNewFileFromView3DControl();
    void OnDownloadFileStarting();
    void OnSendingFWFileStarting();
    void OnUpgradePrinterStarting();
    void OnUpdateFWFinished(bool success, bool failureTold);
    void OnCheckSoftwareUpdate();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    static constexpr int kUserMenuLeft = 20;
    static constexpr int kUserMenuBottomMargin = 16;

    void ConnectView3D();
    /// The account button's frame at the foot of the tool column, above the
    /// tool bar.
    void PlaceUserMenu();
    /// Gives the slice page its print settings panel.
    void ConnectPrintSettingsPanel();
    void RefreshToolSteps();
    void UpdateLayerRange(double layerHeightMm);
    /// The tool bar page and the layer range, refreshed now.
    void RefreshInformation();
    void OpenOnboarding(const SearchingResult& printer);
    void OpenPrinterConnectionDialog();
    /// Close: nothing to save or not saved; Stay: cancelled, or the save
    /// did not start or failed; AfterSave: the save runs, its end decides.
    enum class CloseAnswer { Close, Stay, AfterSave };
    /// Asks about unsaved changes and starts the save the user chose.
    CloseAnswer DecideClose();
    /// A save ended: a close that waited for it closes when it completed.
    void EndSave(bool completed);

    Ui::main_jov* ui_ = nullptr;
    View3DControl* view3D_ = nullptr;
    QPointer<um_progressbar> progressBar_;
    um_busywindow* busyWindow_ = nullptr;
    menu_jov* menu_ = nullptr;
    Sidebar* sidebar_ = nullptr;
    SidebarPresenter* sidebarPresenter_ = nullptr;
    /// Owned by its dialog: it goes with it.
    QPointer<PrinterConnectionPresenter> connectionPresenter_;
    ToolBar* toolBar_ = nullptr;
    ViewTool* viewTool_ = nullptr;
    QPointer<QWidget> onboarding_;
    Advertisement* advertisement_ = nullptr;
    /// The software update check under way, from the menu.
    QPointer<UpdateSoftwareWrapper> softwareUpdate_;
    bool onboardingOpen_ = false;
    bool widgetsDisabled_ = false;
    bool printReady_ = false;
    bool informationPending_ = false;  ///< a refresh of OnUpdateInformation is queued
    int floorCount_ = 0;
    // The save behind the progress window of EXPORT_VXN runs from that
    // window's opening to its own end: the 3D view's export completion or
    // failure, or its window closing unfinished or cancelled. A 100 % of other
    // work, which every progress window hears, does not end it.
    bool saveRunning_ = false;
    bool saveCompleted_ = false;
    const QObject* saveWindow_ = nullptr;  ///< identity only; also compared while destroyed
    bool saveWindowClosed_ = false;
    // A close waits without blocking: for the save the user chose to make
    // first, then for a job build to stop; the question is not asked again.
    bool closeAfterSave_ = false;
    bool closeAfterJob_ = false;
    bool closeAfterSupports_ = false;
    bool closeDecided_ = false;
    /// OnReadyToPrint handed the print page a job: its read opens the page.
    bool printPageOnRead_ = false;
};
