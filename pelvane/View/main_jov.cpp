/*
 * Builds the main window and routes events between the 3D view, the tool bar, the side bar, the
 * menu and the dialogs. Signals of the 3D view arrive in slots, and what they change is shown
 * through two refreshers: RefreshToolSteps derives the step buttons and layer controls from the
 * scene, UpdateLayerRange the range of the layer slider. Dialogs and progress bars dim the window
 * through the busy window until their destroyed() signal releases it. Closing may take several
 * rounds: closeEvent refuses while work runs, and the end of that work queues another close().
 */
#include "View/main_jov.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QVBoxLayout>

#include <memory>

#include "Common/ErrorDetail.h"
#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/UndoRedo/ProjectChangeTracker.h"
#include "Controller/View3DControl.h"
#include "Network/UpdateSoftwareWrapper.h"
#include "Setting/ComponentVersions.h"
#include "Setting/RecentFiles.h"
#include "View/AdBanner/Advertisement.h"
#include "View/AskMessageBox.h"
#include "View/ErrorMessages.h"
#include "View/Fonts/CustomFont.h"
#include "View/OnboardingProcess.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"
#include "View/PrinterSetting/PrinterConnectionPresenter.h"
#include "View/PrinterSetting/PrinterSettingForm.h"
#include "View/PrinterSetting/PrinterSettingPresenter.h"
#include "View/Sidebar.h"
#include "View/SidebarPresenter.h"
#include "View/ToolBar/ToolBar.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/ToolBar/ViewTool.h"
#include "View/ToolStepRules.h"
#include "View/UpdateDialog.h"
#include "View/WindowServices.h"
#include "View/menu_jov.h"
#include "View/um_busywindow.h"
#include "View/um_progressbar.h"
#include "ui_main_jov.h"

namespace {
QString Text(const char* key) {
    return Translation::Instance()->GetText(key);
}

// The configuration reports failure by throwing a string; the window then takes the same branch as
// for group 0.
int EditionGroup() {
    try {
        return JovConfigWrapper::Instance().GetSupportedPrinterGroup();
    } catch (const char* message) {
        qWarning() << message;
        return 0;
    }
}

// A failed lookup is logged and gives a null string, so the error box that asked for the name can
// still be built.
QString PrinterNameOf(int printerType) {
    try {
        return JovConfigWrapper::Instance().toPrinterName(printerType);
    } catch (const char* message) {
        qWarning() << message;
        return QString();
    }
}

// SetTitleFrameHoverable joins this base with the hover rule or uses it alone.
const char* const kTitleFrameStyle =
    "QFrame#frame_Printer {\nborder-top-left-radius: 4px;\nborder-top-right-radius: 4px;\n"
    "background: #f8f8f8;\nborder-bottom: 1px solid #d2d2d2;\n}";
const char* const kTitleFrameHoverStyle = "\nQFrame#frame_Printer:hover {\nbackground: #c3c3c3;\n}";
}  // namespace

// The order of construction matters: ui_ is filled before the menu and the side bar take it, the
// 3D view exists before its printer control is connected, and the tool bar exists before the
// account button is raised above it and the settings panel is tied to its slice page.
main_jov::main_jov(QWidget* parent) : QMainWindow(parent, Qt::WindowFlags()) {
    // The 3D view and the printer control below ask, and set fonts, through these.
    InstallWindowServices();
    ui_ = new Ui::main_jov;
    ui_->setupUi(this);

    Translation* translation = Translation::Instance();
    const int language = translation->GetLanguageIndex();
    // The fonts learn the language first, so whatever SetLanguage sets off already finds the
    // matching fonts.
    CustomFont::Instance().SetLanguageIndex(language);
    translation->SetLanguage(language);

    // Called for its side effect: it creates view3D_, which the connections below dereference.
    GetView3DControl();
    ConnectView3D();
    connect(view3D_->GetPrinterControl(), &PrinterControlRefactoring::signalPrinterTypeChanged,
            this, &main_jov::OnPrinterTypeChanged);

    busyWindow_ = new um_busywindow(this);
    connect(busyWindow_, &um_busywindow::signalDisableWidgets, this, &main_jov::OnDisableWidgets);

    menu_ = new menu_jov(ui_, this);
    connect(menu_, &menu_jov::signalErrorCode, this, &main_jov::OnGetErrorCode);
    connect(menu_, &menu_jov::signalCheckSoftwareUpdate, this, &main_jov::OnCheckSoftwareUpdate);

    sidebar_ = new Sidebar(ui_, this);
    sidebarPresenter_ = new SidebarPresenter(sidebar_, view3D_->GetPrinterControl());
    // The presenter is the context object, so these connections end when the destructor deletes
    // it.
    connect(view3D_, &View3DControl::signalSendingPrintDataStarted, sidebarPresenter_,
            [this] { sidebarPresenter_->SetSending(true); });
    connect(view3D_, &View3DControl::signalSendingPrintDataFinished, sidebarPresenter_,
            [this] { sidebarPresenter_->SetSending(false); });

    viewTool_ = new ViewTool(this);

    statusBar()->hide();
    auto* centre = new QVBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(view3D_);
    // The 3D view was created without a parent; setting the layout makes it a child of frame_view,
    // and from then on it is destroyed with the window.
    ui_->frame_view->setLayout(centre);
    connect(ui_->btn_AddFloor, &QPushButton::clicked, this, &main_jov::OnAddFloor_Clicked);
    connect(ui_->btn_RemoveFloor, &QPushButton::clicked, this, &main_jov::OnRemoveFloor_Clicked);
    connect(ui_->btn_MoveToFloor, &QPushButton::clicked, this, &main_jov::OnMoveToFloor_Clicked);
    connect(ui_->btn_ModifyHeight, &QPushButton::clicked, this, &main_jov::OnFloorHeight_Clicked);
    ui_->cb_Floor->addItem("0");
    ui_->sideBar_tabControl->removeTab(1);

    toolBar_ = new ToolBar(this);
    // The account button sits at the foot of the tool column, over the tool
    // bar (a child of the window that spans the column): it moves to the
    // window itself, above the tool bar, and follows the window's height.
    ui_->frame_UserMenu->setParent(this);
    PlaceUserMenu();
    connect(toolBar_, &ToolBar::signalErrorOccurred, this, &main_jov::OnGetErrorCode);
    connect(toolBar_, &ToolBar::signalPrintPageChanged, this, &main_jov::OnPrintPageChanged);
    connect(toolBar_, &ToolBar::signalPageVisibleChanged, this, &main_jov::OnPageVisibleChanged);
    connect(toolBar_, &ToolBar::signalPrintFileRead, this, &main_jov::OnPrintFileRead);
    ConnectPrintSettingsPanel();

    if (EditionGroup() == 0) {
        setWindowTitle("Pelvane Zerin Zezo");
        // Only this branch creates the advertisement, so the destructor tests the pointer before
        // removing the filter.
        advertisement_ = new Advertisement(this);
        installEventFilter(advertisement_);
    } else {
        setWindowTitle("Ravik OVIX");
    }

    // The wizard opens over a dimmed window; OnOnboardingFormClose lifts the dimming again.
    busyWindow_->Show();
    OpenOnboarding(SearchingResult{});
    *MainWindowPointer() = this;
    ComponentVersions::Instance().Initialize();
}

main_jov::~main_jov() {
    // Children die with the window; their destroyed() handlers must not run
    // on a half-destroyed window.
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
    // Cleared only if it still names this window, so a pointer set by another window is left
    // alone.
    if (*MainWindowPointer() == this) *MainWindowPointer() = nullptr;
    if (advertisement_) {
        removeEventFilter(advertisement_);
        advertisement_->deleteLater();
    }
    delete ui_;
    ui_ = nullptr;
    delete connectionPresenter_;
    delete sidebarPresenter_;
}

// Creates the view on the first call and returns the same one afterwards. The 4 samples for
// multisampling are requested right after construction because the format has to be set before the
// widget is first shown.
View3DControl* main_jov::GetView3DControl() {
    if (!view3D_) {
        view3D_ = new View3DControl(nullptr);
        view3D_->setObjectName("view3D");
        QSurfaceFormat format = view3D_->format();
        format.setSamples(4);
        view3D_->setFormat(format);
    }
    return view3D_;
}

void main_jov::ConnectPrintSettingsPanel() {
    // The slice page's print settings panel: a hidden child of the window,
    // its presenter a child of the panel.
    ToolSlice* slice = toolBar_->SlicePage();
    auto* form = new PrinterSettingForm(this);
    form->hide();
    connect(form, &PrinterSettingForm::signalVisibilityChanged, slice,
            &ToolSlice::OnPopupFormVisibility);
    connect(form, &PrinterSettingForm::signalErrorOccurred, slice, &ToolSlice::OnErrorOccurred);
    auto* presenter = new PrinterSettingPresenter(form, view3D_->GetPrinterControl());
    // The form owns the presenter. When it goes, the QPointer below turns null and the callbacks
    // held by the slice page do nothing.
    presenter->setParent(form);
    const QPointer<PrinterSettingPresenter> alive(presenter);
    slice->SetSettingsPopup({[alive] {
                                 if (alive) alive->ShowForm();
                             },
                             [alive] {
                                 if (alive) alive->HideForm();
                             }});
}

void main_jov::ConnectView3D() {
    View3DControl* v = view3D_;
    connect(v, &View3DControl::signalProgressPercentage, this, &main_jov::OnProgressChanged);
    connect(v, &View3DControl::signalToolReset, this, &main_jov::OnResetToolsDisplay);
    // Selection and visibility share one slot, since the step mask counts selected as well as
    // visible models.
    connect(v, &View3DControl::signalModelSelectChanged, this, &main_jov::OnModelSelectChanged);
    connect(v, &View3DControl::signalModelVisibleChanged, this, &main_jov::OnModelSelectChanged);
    connect(v, &View3DControl::signalErrorCode, this, &main_jov::OnGetErrorCode);
    connect(v, &View3DControl::signalUpdateInformation, this, &main_jov::OnUpdateInformation);
    connect(v, &View3DControl::signalPreviewChanged, this, &main_jov::OnPreviewChanged);
    connect(v, &View3DControl::signalSendingPrintDataCancelled, this,
            &main_jov::OnSendingPrintDataCancelled);
    connect(v, &View3DControl::signalPrintCancelled, this, &main_jov::OnPrintCancelled);
    connect(v, &View3DControl::signalReadyToPrint, this, &main_jov::OnReadyToPrint);
    connect(v, &View3DControl::signalAskMessage, this, &main_jov::OnAskMessage);
    connect(v, &View3DControl::signalSupportPageChanged, this, &main_jov::OnSupportPageChanged);
    connect(v, &View3DControl::signalSupportGenerate, this, &main_jov::OnSupportGenerate);
    connect(v, &View3DControl::signalSupportCanceled, this, &main_jov::OnSupportCanceled);
    connect(v, &View3DControl::signalResinLayerHeightChanged, this,
            &main_jov::OnResinLayerHeightChanged);
    connect(v, &View3DControl::signalAddFloor, this, &main_jov::OnFloorCreate);
    connect(v, &View3DControl::signalDeleteFloor, this, &main_jov::OnFloorRemove);
    connect(v, &View3DControl::signalPrintButtonEnableChanged, this,
            &main_jov::OnPrintButtonEnableChanged);
    connect(v, &View3DControl::signalDownloadFileStarting, this, &main_jov::OnDownloadFileStarting);
    connect(v, &View3DControl::signalUpgradePrinterStarting, this,
            &main_jov::OnUpgradePrinterStarting);
    connect(v, &View3DControl::signalUpdateFWFinished, this, &main_jov::OnUpdateFWFinished);
    connect(v, &View3DControl::signalSendingFWFileStarting, this,
            &main_jov::OnSendingFWFileStarting);
    connect(v, &View3DControl::signalImportComplete, this, &main_jov::OnImportComplete);
    connect(v, &View3DControl::signalProjectSaved, this, &main_jov::OnProjectSaved);
    connect(v, &View3DControl::signalRefreshMenu, this, &main_jov::OnRefreshMenu);
    connect(v, &View3DControl::signalNewFile, this, &main_jov::OnNewFileFromView3DControl);
    // The export's own end decides a save. EndSave ignores both signals when no save is running.
    connect(v, &View3DControl::signalExportComplete, this, [this] { EndSave(true); });
    connect(v, &View3DControl::signalExportFailed, this, [this] { EndSave(false); });
    connect(v, &View3DControl::signalJobBuildEnded, this, &main_jov::OnJobBuildEnded);
    connect(v, &View3DControl::signalSupportRunEnded, this, &main_jov::OnSupportRunEnded);
    connect(v, &View3DControl::signalOrientationStarted, this, [this] {
        ShowProgressBar(ORIENT, Text("B_AUTO_ROTATE"), Text("L_ORIENTING"), 0, 100, true, true);
    });
}

// Public operations

void main_jov::ShowProgressBar(ProgressUser user, const QString& title, const QString& message,
                               int minimum, int maximum, bool cancellable, bool autoClose) {
    // The window stays dimmed until the bar is destroyed: WA_DeleteOnClose turns its closing into
    // destroyed(), and OnProgressBarClose then hides the busy window.
    busyWindow_->Show();
    auto* progress = new um_progressbar(this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progressBar_ = progress;
    connect(progress, &QObject::destroyed, this, &main_jov::OnProgressBarClose);
    connect(progress, &um_progressbar::signalCancelProgress, this, &main_jov::OnProgressCancel);
    connect(progress, &um_progressbar::signalClosing, this, &main_jov::OnProgressClosing);
    // A save is tracked by its window: saveWindow_ lets the cancel, closing and destroyed slots
    // tell this bar from others by sender(). The flags are reset before the bar starts, so they
    // describe this save alone.
    if (user == EXPORT_VXN) {
        saveRunning_ = true;
        saveCompleted_ = false;
        saveWindow_ = progress;
        saveWindowClosed_ = false;
    }
    // Centres the bar by its own size: a window 1280 wide and a bar 400 wide give x = 640 - 200 =
    // 440.
    progress->move(width() / 2 - progress->width() / 2, height() / 2 - progress->height() / 2);
    progress->SetProgressInfo(title, message, minimum, maximum, cancellable);
    progress->StartProgress(user, true, autoClose);
    progress->show();
    progress->raise();
    // Drawn at the next paint: the work it shows runs off this thread.
    update();
}

void main_jov::SetBusy(bool busy) {
    if (busy)
        busyWindow_->Show();
    else
        busyWindow_->Hide();
}

void main_jov::SetSideBarHidden(bool hidden) {
    ui_->sideBar->setHidden(hidden);
    // Emitted after the change, so a listener that calls GetSideBarWidth reads the new width. The
    // signal carries visibility, hence the negation.
    emit signalSideBarVisibleChanged(!hidden);
}

PrinterConnectionPresenter* main_jov::GetConnectionPresenter() const {
    return connectionPresenter_;
}

um_progressbar* main_jov::CurrentProgressBar() const {
    return progressBar_;
}

bool main_jov::IsSideBarVisible() const {
    return sidebarPresenter_->IsSidebarVisible();
}

// A hidden side bar counts as 0, so what docks beside it moves to the window's right edge.
// isHidden looks at the bar's own flag, so the width is also reported while the main window itself
// is not shown yet.
int main_jov::GetSideBarWidth() const {
    return ui_->sideBar->isHidden() ? 0 : ui_->sideBar->width();
}

void main_jov::SetTotalLayerAndTime(int layers, int totalSeconds) {
    sidebarPresenter_->SetJobEstimation(layers, totalSeconds);
}

void main_jov::SetTitleFrameHoverable(bool hoverable) {
    ui_->frame_Printer->setStyleSheet(QString(kTitleFrameStyle) +
                                      (hoverable ? kTitleFrameHoverStyle : ""));
}

void main_jov::SetLayerSliderVisible(bool visible) {
    viewTool_->SetLayerControlsVisible(visible);
    // Hiding and showing both put the slider back to 0, the position below the first layer.
    viewTool_->SetLayer(0);
}

void main_jov::ShowSlicePage() {
    toolBar_->ShowPage(ToolBar::SLICER);
}

// Returns true once no preview is active, so a caller can drop its action on false. A job built by
// slicing (source 2) goes back to the slice page and its scene, while for another source a new
// project is started. The view is asked again at the end because either way may leave the preview
// on.
bool main_jov::EndPrintPreview() {
    if (!view3D_->IsPrintPreview()) return true;
    qInfo().noquote() << "The print preview ends for an action on the scene.";
    if (view3D_->GetPrintFileSource() == 2) {
        // Leaving the print page ends the preview; a page not shown ends it here.
        toolBar_->ShowPage(ToolBar::SLICER);
        if (view3D_->IsPrintPreview()) view3D_->SetPrintPreview(false);
        RefreshToolSteps();
    } else {
        menu_->NewProject(true);
    }
    return !view3D_->IsPrintPreview();
}

void main_jov::ShowOpenFileDialog() {
    menu_->ShowOpenFileDialog();
}

QRect main_jov::PrinterFrameHitRect() const {
    // The offset is counted from the side bar's corner: a bar at (1000, 0) puts the top left of
    // the area at (1010, 97).
    return QRect(ui_->sideBar->pos() + QPoint(10, 97), ui_->frame_Printer->size());
}

// Tool steps and layer range

void main_jov::RefreshToolSteps() {
    // The state is gathered afresh on each call, so callers need not say what changed. With no
    // support page or preview, two visible models, one of them selected, and no print ready, bits
    // 0 to 3 are set and the mask is 15.
    QList<ModelMesh> visible, selected;
    view3D_->GetModelMeshes(visible, true);
    view3D_->GetModelMeshes(selected, false);
    ToolStepState state;
    state.supportPageOpen = toolBar_->GetPageStep() == ToolBar::SUPPORT;
    state.printPreview = view3D_->IsPrintPreview();
    state.visibleModels = static_cast<int>(visible.size());
    state.selectedModels = static_cast<int>(selected.size());
    state.printJobSource = view3D_->GetPrintFileSource();
    state.printReady = printReady_;
    // The mask's bits are taken over as ToolBar flags unchanged, so the bit order of ToolStepMask
    // and the flag values of ToolBar have to change together.
    toolBar_->SetStepsEnabled(ToolBar::ToolButtons(QFlag(static_cast<int>(ToolStepMask(state)))));
    viewTool_->SetLayerControlsVisible(LayerControlsVisible(state));
}

void main_jov::UpdateLayerRange(double layerHeightMm) {
    QList<ModelMesh> visible;
    view3D_->GetModelMeshes(visible, true);
    // Starting at 0 means an empty scene, or one wholly below the plate, has no layers. A highest
    // top of 20 mm at 0.05 mm gives 400.
    double top = 0.0;
    for (const ModelMesh& mesh : visible) top = std::max(top, static_cast<double>(mesh.upper.z()));
    const int layers = LayerCount(top, layerHeightMm);
    // Compared before SetLayerRange, while the view tool still holds the old maximum. The signal
    // marks a real change; the range itself is set on each call.
    if (layers != viewTool_->GetLayerMaximum()) emit signalMaxLayerChanged(layers);
    viewTool_->SetLayerRange(0, layers);
}

// Slots

void main_jov::OnResetToolsDisplay() {
    RefreshToolSteps();
    UpdateLayerRange(view3D_->GetPrinterControl()->GetLayerHeight());
}

void main_jov::OnImportComplete(FileFormat format, QString path) {
    // Print jobs and floors stay out of the recent files.
    if (format == FORMAT_PRINT_JOB || format == FORMAT_FLOOR) return;
    RecentFiles::Instance()->Add(path);
}

void main_jov::OnProjectSaved(QString path) {
    RecentFiles::Instance()->Add(path);
}

void main_jov::OnProgressChanged(int percent) {
    emit signalProgressPercentage(percent);
}

void main_jov::OnProgressCancel(ProgressUser user) {
    // A cancelled save leaves the old file in place and reports no end.
    if (sender() && sender() == saveWindow_) EndSave(false);
    // The save is settled before the view is told, so an export signal that the cancelling sets
    // off finds no save running and changes nothing.
    view3D_->ProgressCanceled(user);
}

void main_jov::OnProgressClosing(bool done) {
    // Each progress bar reports its closing here, but only the current save's window matters.
    if (!sender() || sender() != saveWindow_) return;
    // Remembered for the destroyed() that follows, so OnProgressBarClose does not take this window
    // for one that vanished without closing.
    saveWindowClosed_ = true;
    // Done only means that some work reached 100 %; the export's own
    // completion decides. Closing unfinished follows a failure.
    if (!done) EndSave(false);
}

// Reached from the export signals, from cancelling and from the window's end. The first call
// settles the result; later ones for the same save return at the first test.
void main_jov::EndSave(bool completed) {
    if (!saveRunning_) return;
    saveRunning_ = false;
    saveCompleted_ = completed;
    saveWindow_ = nullptr;
    if (!closeAfterSave_) return;
    // The close that waited for this save: a completed one closes the
    // window (from the event loop, after this handler), any other keeps it.
    closeAfterSave_ = false;
    if (!completed) return;
    // The question was answered before the save began, so the queued closeEvent must not ask it
    // again.
    closeDecided_ = true;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

// Builds that end in the ordinary way come here too; only a close refused by closeEvent has set
// the flag. The close is queued so that the signal's sender finishes its work before the window
// goes.
void main_jov::OnJobBuildEnded() {
    if (!closeAfterJob_) return;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void main_jov::OnSupportRunEnded() {
    // Set when closeEvent stopped a support run, and kept until a close is accepted.
    if (!closeAfterSupports_) return;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void main_jov::OnDisableWidgets(bool disabled) {
    widgetsDisabled_ = disabled;
    // The busy window is connected before the menu is created, so the signal can arrive without
    // one.
    if (!menu_) return;
    if (disabled) {
        menu_->DisableActions();
    } else {
        // Enabling does not restore an earlier state: steps and actions are worked out again,
        // since the scene may have changed meanwhile.
        RefreshToolSteps();
        menu_->RefreshActions();
    }
}

void main_jov::OnPopupFormClose() {
    busyWindow_->Hide();
}

void main_jov::OnPrinterConnectFormClose() {
    busyWindow_->Hide();
    // Takes up the polling that OpenPrinterConnectionDialog stopped.
    sidebarPresenter_->StartMonitoring();
}

void main_jov::OnOnboardingFormClose() {
    busyWindow_->Hide();
    view3D_->GetPrinterControl()->UpdateFirmwareAsync(false, nullptr, {});
    // From here on a change of printer type may open the wizard again.
    onboardingOpen_ = false;
}

void main_jov::OnProgressBarClose() {
    // Runs on destroyed(), so the dimming also ends when a bar is deleted without having been
    // closed.
    busyWindow_->Hide();
    progressBar_ = nullptr;
    // A save window that went away without closing leaves its save unfinished.
    if (sender() && sender() == saveWindow_ && !saveWindowClosed_) EndSave(false);
}

void main_jov::OnGetErrorCode(int code) {
    // Qt stacks override cursors: the arrow lies over a wait cursor while the box is open, and the
    // restore at the end uncovers it again.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // Only hidden for now, so that it does not cover the box; it is closed after the answer.
    if (progressBar_ && progressBar_->isEnabled()) progressBar_->hide();

    const ErrorMessage box = BuildErrorMessage(
        code, [](const QString& key) { return Translation::Instance()->GetText(key); },
        code == 0x4003 ? PrinterNameOf(view3D_->GetPrinterControl()->GetPrinterType()) : QString(),
        GetLoadedJobMachineName(), ErrorDetail::Take(code));
    // The stored machine name is used up by the box that showed it, so a later error does not name
    // it again.
    if (box.usedJobMachineName) SetLoadedJobMachineName(QString());
    qWarning().noquote() << QString("Received an error code:%1").arg(code);

    AskMessageBox message(box.title, box.subtitle, box.message, AskMessageBox::YES,
                          AskMessageBox::WARNING, nullptr);
    message.SetYesButtonText(Text("B_CONFIRM"));
    // Exec waits in an event loop of its own, in which the progress bar may be destroyed; that is
    // why progressBar_ is tested again below.
    message.Exec();
    // The work behind a hidden progress window has failed whichever way the
    // box was left; closing the window releases the dimmed main window.
    if (progressBar_ && progressBar_->isEnabled()) progressBar_->CloseProgress();
    QApplication::restoreOverrideCursor();
    repaint();
}

// Merges bursts: three signals before control returns to the event loop queue a single
// RefreshInformation.
void main_jov::OnUpdateInformation() {
    if (informationPending_) return;
    informationPending_ = true;
    QMetaObject::invokeMethod(this, &main_jov::RefreshInformation, Qt::QueuedConnection);
}

void main_jov::RefreshInformation() {
    // Reset before the work, so an update signalled during the refresh queues another one instead
    // of being lost.
    informationPending_ = false;
    toolBar_->RefreshPage();
    UpdateLayerRange(view3D_->GetPrinterControl()->GetLayerHeight());
}

void main_jov::OnPreviewChanged(bool) {
    // Called directly rather than queued, so the page and the layer range are current before the
    // menu follows.
    RefreshInformation();
    // The shortcuts follow what the preview offers.
    menu_->RefreshActions();
}

void main_jov::OnSendingPrintDataCancelled() {
    if (progressBar_) progressBar_->CloseProgress();
}

void main_jov::OnPrintCancelled() {
    if (progressBar_) progressBar_->CloseProgress();
    AskMessageBox box(Text("W_PRINT"), QString(), Text("M_PRINT_CANCELLED"), AskMessageBox::YES,
                      AskMessageBox::NO_ICON, nullptr);
    box.SetYesButtonText(Text("B_OK"));
    box.Exec();
}

// The answer goes back through the reference, so the sender needs a direct connection, and this
// slot must not return before the box is closed.
void main_jov::OnAskMessage(QString subtitle, QString message, bool& answer) {
    busyWindow_->Show();
    QPointer<AskMessageBox> box =
        new AskMessageBox("Warning", subtitle, message, AskMessageBox::YES | AskMessageBox::NO,
                          AskMessageBox::NO_ICON, nullptr);
    // The box deletes itself on closing, and its destroyed() signal lifts the dimming set above.
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QObject::destroyed, this, &main_jov::OnPopupFormClose);
    // Asked modally, as the window's other questions: a button answers; a box
    // closed another way (Escape, the window system) or destroyed is a no.
    bool yes = false;
    // yes lives on this stack frame, which is sound because exec returns only after the box has
    // finished. Without a click on a button it stays false.
    connect(box, &AskMessageBox::signalYesOrNo, box, [&yes](bool chosen) { yes = chosen; });
    box->move(width() / 2 - box->width() / 2, height() / 2 - box->height() / 2);
    box->exec();
    answer = yes;
}

void main_jov::OnSupportPageChanged() {
    // Has to come before ShowPage, as it concerns the showing that follows.
    toolBar_->KeepSupportModeOnShow();
    toolBar_->ShowPage(ToolBar::SUPPORT);
}

void main_jov::OnSupportGenerate() {
    ShowProgressBar(GENERATE_USER, Text("M_GENERATE"), Text("L_SUP_CALCU"), 0, 100, true, true);
}

void main_jov::OnSupportCanceled() {
    toolBar_->SetSupportEditMode();
}

void main_jov::OnReadyToPrint(QString path, uint source) {
    Q_UNUSED(path);
    // Only a job built by slicing is switched to its preview here.
    if (source == 2) view3D_->ShowPrintPreview();
    // The print page opens once it has read the job.
    printPageOnRead_ = true;
    // The flag above is set first, so OnPrintFileRead finds it even if the file is read within
    // this call. The path comes from the view, not from the signal.
    toolBar_->LoadPrintFile(view3D_->GetPrintFilePath());
}

void main_jov::OnPrintFileRead(bool ok) {
    // Other reads of a print file do not open the page; the flag is used once for each request.
    if (!printPageOnRead_) return;
    printPageOnRead_ = false;
    if (!ok) qWarning() << "Failed to load vxn data";
    printReady_ = true;
    // printReady_ feeds bit 4 of the mask, so the steps are refreshed before the print page shows.
    RefreshToolSteps();
    toolBar_->ShowPage(ToolBar::PRINT);
}

void main_jov::OnAddFloor_Clicked() {
    // toInt gives 0 for text that is no number, so such an entry asks for height 0.
    view3D_->AddFloor(ui_->text_FloorHeight->text().toInt());
}

void main_jov::OnRemoveFloor_Clicked() {
    view3D_->RemoveFloor(ui_->cb_Floor->currentText().toInt());
}

void main_jov::OnMoveToFloor_Clicked() {
    view3D_->MoveToFloor(ui_->cb_Floor->currentText().toInt());
}

void main_jov::OnResinLayerHeightChanged(double height) {
    // Uses the height delivered by the signal instead of asking the printer control for it.
    UpdateLayerRange(height);
}

void main_jov::OnFloorHeight_Clicked() {
    view3D_->SetFloorHeight(ui_->cb_Floor->currentText().toInt(),
                            ui_->text_FloorHeight->text().toInt());
}

void main_jov::OnFloorCreate() {
    ++floorCount_;
    ui_->cb_Floor->addItem(QString::number(floorCount_));
}

void main_jov::OnFloorRemove() {
    if (floorCount_ <= 0) return;
    // The entry 0 stands first, so an entry's index equals its number: with 0, 1 and 2 listed and
    // floorCount_ at 2, index 2 goes. The test above keeps entry 0.
    ui_->cb_Floor->removeItem(floorCount_);
    --floorCount_;
}

void main_jov::OnPrintPageChanged(bool visible) {
    // Leaving the print page ends the preview only for a job built by slicing, which has its scene
    // to go back to. An opened job file stays in preview.
    if (!visible && view3D_->GetPrintFileSource() != 2) return;
    view3D_->SetPrintPreview(visible);
    RefreshToolSteps();
}

void main_jov::OnPageVisibleChanged() {
    menu_->RefreshActions();
    RefreshToolSteps();
}

void main_jov::OnPrintButtonEnableChanged(bool enabled) {
    printReady_ = enabled;
    RefreshToolSteps();
}

void main_jov::OnModelSelectChanged(OBJECTTYPE type) {
    // Other object types do not enter the step mask.
    if (type == OBJECTTYPE::MODEL) RefreshToolSteps();
}

void main_jov::OnPrinterTypeChanged(PrinterType) {
    // A type change made while the wizard is open must not open a second one.
    if (onboardingOpen_) return;
    if (connectionPresenter_) {
        // The hidden dialog is not closed, so its close handler does not
        // start polling the printer it connected.
        connectionPresenter_->HideForm();
        sidebarPresenter_->StartMonitoring();
    }
    OpenOnboarding(view3D_->GetPrinterControl()->GetPrinter());
}

// Answers through allow, which the asking dialog reads after its emit. The same type is allowed at
// once, without a question.
void main_jov::OnPrinterTypeChangeRequest(PrinterType type, bool& allow) {
    if (type == view3D_->GetPrinterControl()->GetPrinter().type) {
        allow = true;
        return;
    }
    // With no visible model there is nothing to ask about, and allow keeps the value the sender
    // gave it.
    if (view3D_->VisibleModelCount() <= 0) return;
    AskMessageBox box(
        Text("W_QueryBox"), Text("M_PRINTER_CHANGE"), Text("M_SAVEWINDOW_DESCRIPTION2"),
        AskMessageBox::YES | AskMessageBox::NO | AskMessageBox::CANCEL, AskMessageBox::NO_ICON);
    box.SetYesButtonText(Text("B_YES"));
    box.SetNoButtonText(Text("B_NO"));
    box.SetCancelButtonText(Text("B_CANCEL"));
    const int answer = box.Exec();
    // No goes on without saving and Cancel refuses. For the remaining answer Save decides, so a
    // save that returns false also stops the change.
    if (answer == AskMessageBox::NO)
        allow = true;
    else if (answer == AskMessageBox::CANCEL)
        allow = false;
    else
        allow = menu_->Save();
}

void main_jov::OnRefreshMenu() {
    menu_->RefreshActions();
}

void main_jov::OnNewFileFromView3DControl() {
    menu_->NewProject(false);
}

void main_jov::OnDownloadFileStarting() {
    // The last argument keeps the bar open at 100 %, because the same bar goes on to show the
    // transfer and the upgrade. OnUpdateFWFinished closes it.
    ShowProgressBar(DOWNLOAD_FW_UPDATE_FILE, Text("B_FW_UPGRADE"), Text("L_DOWNLOADING"), 0, 100,
                    true, false);
}

void main_jov::OnSendingFWFileStarting() {
    if (!progressBar_) return;
    progressBar_->SetValue(0);
    // The false takes away the cancel button's function: unlike the download, the transfer cannot
    // be cancelled.
    progressBar_->SetProgressInfo(Text("B_FW_UPGRADE"), Text("L_FIRMWARE_TRANSFER"), 0, 100, false);
    progressBar_->StartProgress(DOWNLOAD_FW_UPDATE_FILE, true, false);
}

void main_jov::OnUpgradePrinterStarting() {
    if (progressBar_) progressBar_->SetMessage(Text("M_UPGRADING"));
}

void main_jov::OnUpdateFWFinished(bool success, bool failureTold) {
    if (success) sidebarPresenter_->UpdatePrinterInfo();
    // Closed before the result box, whether the upgrade succeeded or not.
    if (progressBar_) progressBar_->CloseProgress();
    // The failure's cause had its box: one fault, one message.
    if (failureTold) return;
    AskMessageBox box(Text("B_FW_UPGRADE"),
                      Text(success ? "L_FIRMWARE_UPGRADE_SUCCESS" : "L_FIRMWARE_UPGRADE_FAIL"),
                      QString(), AskMessageBox::YES, AskMessageBox::NO_ICON);
    box.SetYesButtonText(Text("B_OK"));
    box.Exec();
}

// Runs in stages, each started by the end of the one before: the version query, then either the
// offer and download or a firmware check. Each way out has to reach update->deleteLater(), at once
// or from a callback, as the object stands for the running check.
void main_jov::OnCheckSoftwareUpdate() {
    // One check at a time: it ends with its answer, its download or the
    // firmware check that follows it.
    if (softwareUpdate_) return;
    auto* update = new UpdateSoftwareWrapper(0);
    update->setParent(this);
    softwareUpdate_ = update;
    QString current;
    // If the version cannot be read, current stays empty and the check is still started.
    try {
        current = JovConfigWrapper::Instance().GetSoftwareVersion();
    } catch (const char* message) {
        qWarning() << message;
    }
    // Paired with the restore at the top of the handler below, which comes before any box is
    // opened.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    connect(
        update, &UpdateSoftwareWrapper::signalCheckFinished, this,
        [this, update, current](bool available, const QString& latest, const QString& releaseNote) {
            QApplication::restoreOverrideCursor();
            if (available) {
                UpdateDialog dialog(this);
                dialog.SetUpdateInfo(GetEditionIconPath(), GetEditionTitle(), latest, releaseNote);
                if (!dialog.AskUpdate()) {
                    update->deleteLater();
                    return;
                }
                busyWindow_->Show();
                // Connected before StartUpdate, so an early failure is heard too. The handler
                // releases the window whether or not the update started.
                connect(update, &UpdateSoftwareWrapper::signalUpdateFinished, this,
                        [this, update](bool started) {
                            if (!started)
                                qWarning() << "OnCheckSoftwareUpdate - Update() return false.";
                            busyWindow_->Hide();
                            update->deleteLater();
                        });
                update->StartUpdate();
                return;
            }
            // Without an update on offer, a missing latest version or a version comparison that
            // holds is treated as a failed check and reported as 0x4200, unless the check has told
            // the user already.
            if (latest.isEmpty() || IsNewerVersion(current, latest)) {
                // A failed query had its box from the check.
                const bool told = update->FailureTold();
                update->deleteLater();
                if (!told) OnGetErrorCode(0x4200);
                return;
            }
            // Reached when the program is current. The message that all is up to date waits for
            // the firmware result, and results other than 0, 1 and 4 end the check without it.
            view3D_->GetPrinterControl()->UpdateFirmwareAsync(
                false, update, [this, update](int firmware) {
                    update->deleteLater();
                    if (firmware != 0 && firmware != 1 && firmware != 4) return;
                    AskMessageBox box(Text("B_SW_UPGRADE"), Text("M_ALREADY_LAST_VERSION"),
                                      QString(), AskMessageBox::YES, AskMessageBox::NO_ICON);
                    box.SetYesButtonText(Text("B_OK"));
                    box.Exec();
                });
        });
    // Started last, once the handler is connected.
    update->StartCheck(current);
}

// Flows

void main_jov::OpenOnboarding(const SearchingResult& printer) {
    auto* wizard = new OnboardingProcess(this);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    connect(wizard, &QObject::destroyed, this, &main_jov::OnOnboardingFormClose);
    // An empty result at program start, the current printer after a change of type. It is set
    // before the wizard shows.
    wizard->SetPrinter(printer);
    onboarding_ = wizard;
    onboardingOpen_ = true;
    wizard->show();
}

void main_jov::OpenPrinterConnectionDialog() {
    busyWindow_->Show();
    auto* form = new PrinterConnectionForm(this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    connect(form, &QObject::destroyed, this, &main_jov::OnPrinterConnectFormClose);
    connect(form, &PrinterConnectionForm::signalPrinterTypeChangeRequest, this,
            &main_jov::OnPrinterTypeChangeRequest);
    auto* presenter = new PrinterConnectionPresenter(form, view3D_->GetPrinterControl());
    // The presenter goes with its form, which deletes itself on closing.
    presenter->setParent(form);
    // A dialog that was only hidden keeps its presenter alive, so the earlier one is deleted
    // before the new one takes its place.
    delete connectionPresenter_;
    connectionPresenter_ = presenter;
    connect(presenter, &PrinterConnectionPresenter::signalErrorOccurred, this,
            &main_jov::OnGetErrorCode);
    // The side bar does not poll while the dialog is open; OnPrinterConnectFormClose starts it
    // again.
    sidebarPresenter_->StopMonitoring();
    presenter->ShowForm();
}

// Asks only if there are visible models and unsaved changes. No closes, Yes depends on the save,
// and an answer that is neither keeps the window open.
main_jov::CloseAnswer main_jov::DecideClose() {
    if (view3D_->VisibleModelCount() <= 0 || !ProjectChangeTracker::Instance()->IsChanged())
        return CloseAnswer::Close;
    AskMessageBox box(Text("W_QueryBox"), Text("M_ProjectChanged"), Text("M_ProjectChangedDetail"),
                      AskMessageBox::YES | AskMessageBox::NO | AskMessageBox::CANCEL,
                      AskMessageBox::NO_ICON);
    box.SetYesButtonText(Text("B_YES"));
    box.SetNoButtonText(Text("B_NO"));
    box.SetCancelButtonText(Text("B_CANCEL"));
    const int answer = box.Exec();
    if (answer == AskMessageBox::NO) return CloseAnswer::Close;
    if (answer != AskMessageBox::YES) return CloseAnswer::Stay;
    if (!menu_->Save()) return CloseAnswer::Stay;
    // The save runs on: its end decides (EndSave).
    if (saveRunning_) return CloseAnswer::AfterSave;
    // The save had already ended when Save returned, so its recorded result decides.
    return saveCompleted_ ? CloseAnswer::Close : CloseAnswer::Stay;
}

// Events

void main_jov::keyPressEvent(QKeyEvent* event) {
    // Qt passes on keys that a focused child leaves unhandled, so they reach the scene from here.
    // While the widgets are disabled they are dropped.
    if (!widgetsDisabled_) view3D_->HandleKey(event->key(), true);
}

void main_jov::keyReleaseEvent(QKeyEvent* event) {
    if (!widgetsDisabled_) view3D_->HandleKey(event->key(), false);
}

void main_jov::changeEvent(QEvent* event) {
    // Change events can come as early as setupUi, before the 3D view exists, hence the test of
    // view3D_ below.
    QMainWindow::changeEvent(event);
    // A modifier released in a dialog or another window never reaches this
    // one: held on, it would change the scene's next clicks.
    if (view3D_ && event->type() == QEvent::ActivationChange && !isActiveWindow())
        for (int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
            view3D_->HandleKey(key, false);
}

void main_jov::mousePressEvent(QMouseEvent* event) {
    // A click on the dimmed window neither opens the connection dialog nor reaches the scene.
    if (busyWindow_->IsBusy()) return;
    const QRect hit = PrinterFrameHitRect();
    const QPoint p = event->pos();
    // The edges themselves do not count: with left 1010 and width 200, x from 1011 to 1209 is
    // inside. The sum is used because QRect::right() lies one pixel short of left plus width.
    const bool inside = p.x() > hit.left() && p.x() < hit.left() + hit.width() &&
                        p.y() > hit.top() && p.y() < hit.top() + hit.height();
    if (!ui_->sideBar->isHidden() && toolBar_->GetPageStep() != ToolBar::SUPPORT && inside)
        OpenPrinterConnectionDialog();
    // Tested after the dialog may have opened: if the busy window has disabled the widgets by
    // then, the same click does not reach the scene. The number tells the view the kind of event:
    // 0 press, 1 move, 2 release.
    if (!widgetsDisabled_) view3D_->ForwardMouseEvent(event, 0);
}

void main_jov::mouseMoveEvent(QMouseEvent* event) {
    if (!widgetsDisabled_) view3D_->ForwardMouseEvent(event, 1);
}

void main_jov::mouseReleaseEvent(QMouseEvent* event) {
    if (!widgetsDisabled_) view3D_->ForwardMouseEvent(event, 2);
}

// Besides placing the button it has to show it, because Qt hides a widget whose parent changes,
// and raise it, because the tool bar covers the same column.
void main_jov::PlaceUserMenu() {
    QWidget* menu = ui_->frame_UserMenu;
    menu->move(kUserMenuLeft, height() - menu->height() - kUserMenuBottomMargin);
    menu->show();
    menu->raise();
}

void main_jov::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    PlaceUserMenu();
    // The view tool and the busy window are placed by hand on a resize. Both are tested because a
    // resize may come before they are created.
    if (viewTool_) viewTool_->UpdatePosition();
    if (busyWindow_) busyWindow_->Resize();
}

// Passes four gates in order: a running save, the question about unsaved changes, a job build, a
// support run. Each can refuse the event and rely on a later close(). Say the user answers Yes and
// the save runs on: this close is ignored, EndSave(true) sets closeDecided_ and queues another,
// and that one skips the question.
void main_jov::closeEvent(QCloseEvent* event) {
    // Quitting now would cancel the save.
    if (saveRunning_) {
        qInfo().noquote() << "Close refused while a save runs.";
        event->ignore();
        return;
    }
    // A close that followed its save or its job was decided before.
    if (!closeDecided_) {
        const CloseAnswer answer = DecideClose();
        if (answer != CloseAnswer::Close) {
            // Assigned on each refusal, so an answer to stay also withdraws an earlier wish to
            // close after a save.
            closeAfterSave_ = answer == CloseAnswer::AfterSave;
            event->ignore();
            return;
        }
        // Kept through the waits below, so the closes queued by OnJobBuildEnded and
        // OnSupportRunEnded do not ask a second time.
        closeDecided_ = true;
    }
    // A job still building is stopped: its worker ends before the window
    // (and the 3D view with the job) goes, at signalJobBuildEnded.
    if (view3D_->IsJobBuilding()) {
        if (!closeAfterJob_) {
            qInfo().noquote() << "Close waits for the job build to stop.";
            // Set before the cancel, so that an end signalled within CancelJobBuild already finds
            // it. Further close attempts just wait and do not cancel again.
            closeAfterJob_ = true;
            view3D_->CancelJobBuild();
        }
        event->ignore();
        return;
    }
    // So is a support run: its task hands its results to the scene.
    if (view3D_->IsSupportGenerating()) {
        qInfo().noquote() << "Close waits for the support run to stop.";
        // Also set ahead of the stop, for an end reported during the call.
        closeAfterSupports_ = true;
        view3D_->StopSupportGeneration();
        event->ignore();
        return;
    }
    // The close is accepted, so the flags are cleared; a later close of the same window would
    // begin with the question again.
    closeDecided_ = false;
    closeAfterJob_ = false;
    closeAfterSupports_ = false;
    sidebarPresenter_->StopMonitoring();
    event->accept();
}
