#pragma once
// The 3D view widget and the controller between the application and the
// scene: it owns the scene manager and the printer control, turns mouse,
// wheel, key and drop input into scene and camera operations, shows the
// context menu and the status strip, starts imports, exports, print-job
// builds and uploads, and relays the scene's and the printer control's
// signals to the main window.
//
// The scene exists from construction on, so the wrappers work before the
// widget is first shown; its OpenGL resources come with initializeGL. GUI
// thread only, except the job writer's and the sender's callbacks, which
// reach the GUI thread through queued calls.
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QList>
#include <QOpenGLWidget>
#include <QPoint>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "Common/ProgressUser.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Printer/SearchingResult.h"
#include "Controller/SceneTypes.h"
#include "Setting/EditorSetting.h"

class ExportModel;
class GLMeshUploader;
class ImportCompleteHandler;
class ImportModel;
class JovConnectWrapper;
class ModelInfo;
class PrinterControlRefactoring;
class PrinterDataSender;
class QLabel;
class QMenu;
class QMouseEvent;
class QRubberBand;
class QTimer;
class SceneManager;
class ThreemfWriterMaker;
class Translation;
class VexanFileWrapper;

class OrientationRun;
class View3DControl : public QOpenGLWidget {
    Q_OBJECT

  public:
    /// Tool modes, set by the tool bar.
    enum ToolMode : int {
        TOOL_ROTATE = 2,
        TOOL_FACE_TO_BASE = 3,
        TOOL_MOVE = 4,
        TOOL_SCALE = 5,
        TOOL_SUPPORT_FIRST = 6,
        TOOL_SUPPORT_LAST = 11,
        TOOL_SLICING = 12,
        TOOL_PRINT = 13,
        TOOL_NONE = 14,
    };
    /// Error code raised here: not enough disk space for the print job.
    static constexpr int kErrorDiskSpace = 0x4005;
    /// Error code raised here: the printer still prints when the wait of a
    /// print cancel ends. The table has no code of its own for it; it shares
    /// the one of a send that could not start.
    static constexpr int kErrorPrintCancel = 0x4001;
    /// Longest wait of a print cancel for the printer to stop printing.
    static constexpr int kPrintCancelWaitMs = 30000;

    /// Starts the import of a file; returns whether it started. The default
    /// runs an ImportModel and turns its result into scene objects; tests
    /// put their own in its place.
    using ImportHandler = std::function<bool(const QString& path)>;
    /// Starts saving the scene to path (project when true, else STL); the
    /// handler reports the end with signalExportComplete, or with an error
    /// code and signalExportFailed.
    using ExportHandler = std::function<void(const QString& path, bool project)>;
    /// Whether the folder of a job file has room for it.
    using DiskSpaceCheck = std::function<bool(const QString& path)>;
    /// The connection binding a print job is sent through; may throw the
    /// binding's load failure. The default is JovConnectWrapper::Instance.
    using ConnectionBinding = std::function<JovConnectWrapper&()>;
    /// The printer's status (PrinterStatus); the default asks the printer
    /// control.
    /// Asks the printer's status; the answer is given to the function, later.
    using PrinterStatusQuery = std::function<void(std::function<void(int status)> answer)>;

    explicit View3DControl(QWidget* parent = nullptr);
    ~View3DControl() override;

    PrinterControlRefactoring* GetPrinterControl() const { return printerControl_; }
    SceneManager* GetScene() const { return scene_; }

    // Files
    bool ImportFile(const QString& path);
    void SaveProject(const QString& path);
    void ExportStl(const QString& path);
    void SetImportHandler(ImportHandler handler) { importHandler_ = std::move(handler); }
    void SetExportHandler(ExportHandler handler) { exportHandler_ = std::move(handler); }
    /// Connects the export task's progress and end, then starts it.
    void StartExport(const QString& path, ExportModel* task, bool report);
    /// The running import; null when none runs.
    ImportModel* GetImportTask() const { return importTask_.get(); }
    ImportCompleteHandler* GetImportCompleteHandler() const { return importCompleteHandler_.get(); }
    /// Base name of the first file imported into the workspace.
    QString GetProjectName() const { return projectName_; }
    /// The project file the scene was opened from or last saved to; empty
    /// for a new workspace, and after opening a project of the older format,
    /// which a save does not rewrite without asking for a name.
    QString GetProjectFilePath() const { return projectFilePath_; }
    /// For printer type 5 the project name and the DCF file's base name
    /// joined by "_", otherwise the project name.
    QString MakeJobFileName() const;
    /// Empties the scene for a build volume, emits signalPlatformEmpty and
    /// signalToolReset, disables printing and forgets the project file; the
    /// print-job path is kept. Then calls then. While supports are generated
    /// the run is stopped and all this follows at its end (the last reset
    /// asked for meanwhile, with every continuation in order).
    void ResetWorkspace(double widthMm, double depthMm, double heightMm,
                        std::function<void()> then = {});
    /// A support generation runs; it ends with signalSupportRunEnded.
    bool IsSupportGenerating() const;
    /// Asks the running support generation to stop and returns.
    void StopSupportGeneration();

    // Scene
    /// A box model of mesh's bounds, for callers without a model file.
    void AddModel(const ModelMesh& mesh, bool selected);
    /// index: position among the scene's models.
    void SetModelSelected(int index, bool selected);
    void SetModelVisible(int index, bool visible);
    /// World boxes of the visible (allVisible) or the selected visible models.
    void GetModelMeshes(QList<ModelMesh>& meshes, bool allVisible) const;
    /// Snapshots for the tool pages: with visible true one per visible model,
    /// with false one per selected model or print-job preview, so that the
    /// list is empty exactly when nothing is selected.
    void GetModelMeshes(QList<ModelInfo>& infos, bool visible) const;
    int VisibleModelCount() const;
    bool GetSelectionBounds(QVector3D& minimum, QVector3D& maximum) const;
    int GetToolMode() const { return toolMode_; }
    void SetToolMode(int mode);
    /// Switches the scene's support editing mode (7 leaves editing) and
    /// repaints; nothing before the scene exists.
    void ChangeSupportMode(int mode);
    void SetHeightLimit(float heightMm);
    /// Summed heights (mm) of floor blocks 1 to n; 0 for n <= 0 or without blocks.
    int GetFloorsHeight(int n) const;
    /// Height (mm) of floor block n; 0 outside 1..count or without blocks.
    int GetFloorHeight(int n) const;
    /// Layer n of the slice preview (0 switches the clip off).
    void SetSliceLayer(int n);
    /// Shows or hides the status strip.
    void ShowWarningLabel(bool show);
    QString HeightLimitKey() const { return heightLimitKey_; }

    // Editing
    void Copy();
    void Paste();
    void AutoPosition();
    void ResetRotation();
    void ResetScale();
    void Move(double x, double y, double z, UiAction action);
    void Rotation(double x, double y, double z, UiAction action);
    void Scale(double x, double y, double z, UiAction action);

    // Camera: 0 default, 1 front, 2 back, 3 left, 4 right, 5 top, 6 bottom.
    void SetCameraView(int view);
    int GetCameraView() const { return cameraView_; }
    void FocusSelection();
    /// Zooms by the factor 1 - delta / 6000; nothing for 0.
    void Zoom(int delta);
    /// The factor of the last zoom step (1 before any).
    double GetZoomFactor() const;

    // Print job
    /// Whether the scene shows the print-job preview.
    bool IsPrintPreview() const;
    void SetPrintPreview(bool on);
    void ShowPrintPreview();
    /// Builds the job file of the scene in the per-user temporary folder;
    /// false when the build did not start (also while one is building).
    bool Slice();
    /// Builds the job file at path; ready: mark it ready to print when done.
    /// On the GUI thread it draws the job's thumbnail and takes the scene's
    /// snapshot; the build runs on the job's worker. Refused (false) while
    /// a build runs.
    bool SaveJobFile(const QString& path, bool ready);
    /// Asks the running build to stop and returns; signalJobBuildEnded
    /// follows at its end.
    void CancelJobBuild();
    /// Stores the finished print job; a non-empty path emits signalReadyToPrint
    /// and enables printing.
    void SetReadyToPrint(const QString& path, uint source);
    QString GetPrintFilePath() const { return printFilePath_; }
    /// 0 cleared, 1 an opened print-job file, 2 built by slicing.
    int GetPrintFileSource() const { return printModeSource_; }
    bool IsPrintEnabled() const { return printEnabled_; }
    /// A job build started by Slice or SaveJobFile runs; it ends with
    /// signalJobBuildEnded.
    bool IsJobBuilding() const { return jobBuilding_; }
    /// Sends the ready job to the current printer.
    bool SendPrintFile();
    /// Whether a send's error means the printer is gone: the lost connection
    /// is then its one message.
    static bool IsPrinterLostBySend(int error);
    void SetDiskSpaceCheck(DiskSpaceCheck check) { diskSpaceCheck_ = std::move(check); }
    void SetConnectionBinding(ConnectionBinding binding) {
        connectionBinding_ = std::move(binding);
    }
    void SetPrinterStatusQuery(PrinterStatusQuery query) { printerStatus_ = std::move(query); }
    /// Bound of the wait of a print cancel for the printer to stop; a
    /// negative bound is 0.
    void SetPrintCancelWaitMs(int ms) { printCancelWaitMs_ = ms < 0 ? 0 : ms; }
    /// The path of the last rendered job thumbnail; empty before.
    QString ThumbnailPath() const { return thumbnailPath_; }

    void ProgressCanceled(ProgressUser user);

    // Floors
    void AddFloor(int height);
    void RemoveFloor(int n);
    void MoveToFloor(int n);
    void SetFloorHeight(int n, int height);

    // Input forwarded by the main window
    void HandleKey(int key, bool pressed);
    bool IsShiftPressed() const { return shiftPressed_; }
    bool IsControlPressed() const { return controlPressed_; }
    /// Passes a main-window mouse event on, shifted by (-100, -40); kind 0
    /// press, 1 move, 2 release.
    void ForwardMouseEvent(QMouseEvent* event, int kind);
    /// The menu of the last ShowContextMenu; null before.
    QMenu* ContextMenu() const { return contextMenu_.get(); }
    /// Shows the context menu at a global position; the default runs
    /// QMenu::exec. Tests look at the menu instead of running it.
    void SetMenuRunner(std::function<void(QMenu*, const QPoint&)> runner) {
        menuRunner_ = std::move(runner);
    }

  public slots:
    void Undo();
    void Redo();
    void Delete();
    /// Starts orienting the selected models off the GUI thread and returns;
    /// signalOrientationStarted, then signalOrientationEnded at its end.
    /// Nothing while one runs.
    void AutoRotate();
    bool IsOrienting() const;
    void LandToBase();

  signals:
    void signalImportComplete(FileFormat format, QString path);
    void signalExportComplete();
    /// A project save completed (before signalExportComplete): the file at
    /// path holds the scene.
    void signalProjectSaved(QString path);
    /// A save of the scene or of a model failed (after its error code).
    void signalExportFailed(int code);
    void signalReadyToPrint(QString path, uint printModeSource);
    /// A job build ended, done, failed or cancelled (after signalReadyToPrint).
    void signalJobBuildEnded();
    /// A support generation ended, made or cancelled (after a workspace reset
    /// that waited for it).
    void signalSupportRunEnded();
    /// An orientation started (its progress window shows) and ended.
    void signalOrientationStarted();
    void signalOrientationEnded(bool cancelled);
    void signalProgressPercentage(int percent);
    void signalUpdateInformation();
    void signalErrorCode(int code);
    void signalSendingPrintDataCancelled();
    /// A job send starts; signalSendingPrintDataFinished follows at its end.
    void signalSendingPrintDataStarted();
    void signalSendingPrintDataFinished();
    /// A send that the user cancelled ended (instead of an error code).
    void signalPrintCancelled();
    void signalToolReset();
    void signalAskMessage(QString subtitle, QString message, bool& answer);
    void signalResinLayerHeightChanged(double height);
    void signalAddFloor();
    void signalDeleteFloor();
    void signalPrintButtonEnableChanged(bool enabled);
    void signalModelSelectChanged(OBJECTTYPE type);
    void signalModelVisibleChanged(OBJECTTYPE type);
    void signalModelOutofBoundaryChanged(bool outside);
    void signalSupportPageChanged();
    void signalSupportGenerate();
    void signalSupportCanceled();
    void signalPlatformEmpty();
    void signalPreviewChanged(bool shown);
    void signalRefreshMenu();
    void signalNewFile();
    void signalDropFiles(QList<QFileInfo> files);
    void signalDownloadFileStarting();
    void signalSendingFWFileStarting();
    void signalUpgradePrinterStarting();
    /// failureTold: the failure has had its message already.
    void signalUpdateFWFinished(bool success, bool failureTold = false);

  protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int width, int height) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private slots:
    void UpdateLanguage();
    void OnRefreshModels();
    void OnUnitsChanged(EditorSetting::Units units);
    void OnModelSelectChanged(OBJECTTYPE type);
    void OnModelVisibleChanged(OBJECTTYPE type);
    void OnModelOutofBoundary(QString id, OBJECTTYPE type, bool outside);
    void OnUpdateInformation();
    void OnAskMessage(QString subtitle, QString message, bool& answer);
    void ShowContextMenu(QPoint position);
    void NewSpace();
    void OnFloorCreate();
    void OnFloorRemove();
    void OnPrinterTypeChanged(PrinterType type);
    /// New print settings: their layer height is the one jobs are sliced at.
    void OnResinLayerHeightChanged(double heightMm);
    void OnPrinterChanged(const SearchingResult& printer);
    void OnDownloadFileStarting();
    void OnSendingFWFileStarting();
    void OnUpgradePrinterStarting();
    void OnUpdateFinished(bool success, bool failureTold);
    void OnPlatformEmpty();
    /// A support run ended: a workspace reset that waited for it follows.
    void OnSupportRunEnded();
    void OnErrorOccurred(int errorCode);
    void OnImportFailed(int errorCode);
    void OnExportFailed(int errorCode);
    void OnImportPercentage(int percent);
    void OnImportComplete(FileFormat format, QString path);
    /// The supports of a legacy project have been loaded: its import ends.
    void OnSupportsLoaded();
    void OnImportCancel(int fileFormat);
    void OnExportPercentage(int percent);
    void OnExportComplete();
    /// The STL file that support generation asked for, without progress.
    void OnExportFile(QString fileName, QString modelId);

  private:
    /// Installs the default import and export handlers.
    void SetUpFileHandlers();
    bool StartImport(const QString& path);
    /// The part of an import's completion after its objects are in the
    /// scene with their supports; result as OnImportComplete gave it.
    void FinishImport(FileFormat format, const QString& path, int result);
    /// Goes on from the completion handler's result: a running import takes
    /// its next step from the event loop, each within kImportStepMs.
    void ContinueImport(FileFormat format, const QString& path, int result);
    static constexpr int kImportStepMs = 40;
    void StartProjectSave(const QString& path);
    void StartStlExport(const QString& path);
    /// Deletes the export task, then the writer maker its thread reads.
    void ReleaseExport();
    /// Drops the import task, from its own signal: it goes once that returns.
    void ReleaseImportLater();
    /// Drops the export task and then the writer maker, the same way.
    void ReleaseExportLater();
    /// Cancels the import or export of user; false for any other user.
    bool CancelTransfer(ProgressUser user);
    void ConnectScene();
    void LayoutStatusStrip();
    void SetPrintEnabled(bool enabled);
    /// Moves an existing file at path to a new name beside it and returns
    /// that name; an empty file is removed instead, and empty is returned.
    static QString PutAside(const QString& path);

  public:
    /// Width, depth and height of the printer's platform in mm.
    static void PlatformSizeOf(int printerType, double size[3]);

  private:
    /// The per-user file name for a temporary file; created exclusively.
    QString ReserveTempFile(const QString& name);
    /// Watches, at most kPrintCancelWaitMs, for the printer to stop
    /// printing, one status query per tick of a timer, and returns at once:
    /// signalSendingPrintDataCancelled when it stopped, else
    /// kErrorPrintCancel.
    void WaitForPrintStop();
    void CheckPrintStopped();

    PrinterControlRefactoring* printerControl_;
    /// The current printer as the printer control last reported it.
    SearchingResult printer_;
    /// Layer height in mm at which jobs are sliced.
    double layerHeightMm_ = 0.1;
    SceneManager* scene_ = nullptr;
    std::unique_ptr<GLMeshUploader> uploader_;
    std::unique_ptr<VexanFileWrapper> jobWriter_;
    std::unique_ptr<PrinterDataSender> jobSender_;
    /// From the start of a send to its end (set on the sender's thread).
    std::atomic<bool> sending_{false};
    /// The watch of a cancelled print; its deadline.
    QTimer* printStopTimer_ = nullptr;
    QDeadlineTimer printStopDeadline_;
    /// Number of the last wait for a print stop: an older answer is dropped.
    unsigned printStopRound_ = 0;
    ImportHandler importHandler_;
    ExportHandler exportHandler_;
    std::unique_ptr<ImportCompleteHandler> importCompleteHandler_;
    std::unique_ptr<ImportModel> importTask_;
    /// An import whose legacy supports are still being generated.
    struct PendingImport {
        FileFormat format;
        QString path;
        int result;
    };
    std::unique_ptr<PendingImport> pendingImport_;
    // Shared with the export task that reads it.
    std::shared_ptr<ThreemfWriterMaker> writerMaker_;
    std::unique_ptr<ExportModel> exportTask_;
    DiskSpaceCheck diskSpaceCheck_;
    ConnectionBinding connectionBinding_;
    PrinterStatusQuery printerStatus_;
    std::function<void(QMenu*, const QPoint&)> menuRunner_;
    std::unique_ptr<QMenu> contextMenu_;
    int requestedFloorHeight_ = 0;
    int printCancelWaitMs_ = kPrintCancelWaitMs;
    int toolMode_ = TOOL_NONE;
    QPoint pressPosition_;
    QPoint currentPosition_;
    bool orbitDrag_ = false;
    bool panDrag_ = false;
    bool selectDrag_ = false;
    bool printEnabled_ = false;
    int printModeSource_ = 0;
    bool jobBuilding_ = false;
    QString printFilePath_;
    QString projectName_;
    QString projectFilePath_;
    /// Counts workspace resets: a project save that completes after one (a
    /// printer change goes on while it runs) saved the workspace before.
    quint64 workspace_ = 0;
    quint64 savedWorkspace_ = 0;
    /// A workspace reset that waits for the end of a support run.
    struct PendingReset {
        double widthMm = 0.0;
        double depthMm = 0.0;
        double heightMm = 0.0;
        QList<std::function<void()>> then;
    };
    std::optional<PendingReset> pendingReset_;
    std::unique_ptr<OrientationRun> orientation_;
    QString thumbnailPath_;
    QString tempJobPath_;  ///< the job file Slice reserved, removed with the view
    int cameraView_ = 0;
    bool shiftPressed_ = false;
    bool controlPressed_ = false;
    bool altPressed_ = false;
    QRubberBand* statusStrip_;
    QLabel* warningIcon_;
    QLabel* heightLimitLabel_;
    Translation* translation_;
    QString heightLimitKey_;
};
