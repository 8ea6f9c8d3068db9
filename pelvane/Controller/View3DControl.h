#pragma once
// The 3D view widget and the controller behind it: the scene's models, the
// camera, the print-job preview, the floor blocks and the printer control.
//
// This build keeps the scene as a list of model records (bounding box,
// visibility, selection) and draws only the empty view; model files are not
// loaded and scenes are not saved yet: import and export go through handlers
// whose defaults report that the file cannot be read or saved.
#include <QFileInfo>
#include <QList>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QString>

#include <functional>

#include "Controller/SceneTypes.h"
#include "View/ProgressUser.h"

class PrinterControlRefactoring;
class QMouseEvent;

class View3DControl : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT

  public:
    /// One model of the scene.
    struct SceneModel {
        ModelMesh mesh;
        bool visible = true;
        bool selected = false;
    };
    /// Starts the import of a file; returns whether it started. The default
    /// reports the file as unreadable through signalErrorCode.
    using ImportHandler = std::function<bool(const QString& path)>;
    /// Starts saving the scene to path (project when true, else STL); the
    /// handler reports the end with signalExportComplete or an error code.
    using ExportHandler = std::function<void(const QString& path, bool project)>;

    explicit View3DControl(QWidget* parent = nullptr);
    ~View3DControl() override;

    PrinterControlRefactoring* GetPrinterControl() const { return printerControl_; }

    // Files
    bool ImportFile(const QString& path);
    void SaveProject(const QString& path);
    void ExportStl(const QString& path);
    void SetImportHandler(ImportHandler handler) { importHandler_ = std::move(handler); }
    void SetExportHandler(ExportHandler handler) { exportHandler_ = std::move(handler); }
    /// Base name of the first imported file of the scene.
    QString GetProjectName() const { return projectName_; }
    /// Clears the scene, sets the platform size, emits signalPlatformEmpty and
    /// signalToolReset, and disables printing.
    void ResetWorkspace(double widthMm, double depthMm, double heightMm);

    // Scene
    void AddModel(const ModelMesh& mesh, bool selected);
    void SetModelSelected(int index, bool selected);
    void SetModelVisible(int index, bool visible);
    QList<SceneModel> Models() const { return models_; }
    /// One record per visible model (allVisible) or per selected model.
    void GetModelMeshes(QList<ModelMesh>& meshes, bool allVisible) const;
    int VisibleModelCount() const;
    int GetToolMode() const { return toolMode_; }
    void SetToolMode(int mode) { toolMode_ = mode; }

    // Editing
    void Copy();
    void Paste();
    void Delete();
    void Undo();
    void Redo();
    void AutoPosition();
    void AutoRotate();
    void LandToBase();

    // Camera: 0 reset, 1 front, 2 back, 3 left, 4 right, 5 top, 6 bottom.
    void SetCameraView(int view);
    int GetCameraView() const { return cameraView_; }
    /// Zooms by the factor 1 - delta / 6000.
    void Zoom(int delta);
    double GetZoomFactor() const { return zoomFactor_; }

    // Print job
    bool IsPrintPreview() const { return printPreview_; }
    void SetPrintPreview(bool shown);
    void ShowPrintPreview();
    /// Stores the finished print job and emits signalReadyToPrint.
    void SetReadyToPrint(const QString& path, uint source);
    QString GetPrintFilePath() const { return printFilePath_; }
    /// 0 no job, 1 an opened print-job file, 2 built by slicing.
    int GetPrintFileSource() const { return printFileSource_; }

    void ProgressCanceled(ProgressUser user);

    // Floors
    void AddFloor(int height);
    void RemoveFloor(int n);
    void MoveToFloor(int n);
    void SetFloorHeight(int n, int height);

    // Input forwarded by the main window
    void HandleKey(int key, bool pressed);
    /// Re-posts a main-window mouse event to the view shifted by (-100, -40);
    /// kind 0 press, 1 move, 2 release.
    void ForwardMouseEvent(QMouseEvent* event, int kind);

  signals:
    void signalProgressPercentage(int percent);
    void signalToolReset();
    void signalModelSelectChanged(OBJECTTYPE type);
    void signalModelVisibleChanged(OBJECTTYPE type);
    void signalErrorCode(int code);
    void signalUpdateInformation();
    void signalPreviewChanged(bool shown);
    void signalSendingPrintDataCancelled();
    void signalReadyToPrint(QString path, uint source);
    void signalAskMessage(QString subtitle, QString message, bool& answer);
    void signalSupportPageChanged();
    void signalSupportGenerate();
    void signalSupportCanceled();
    void signalResinLayerHeightChanged(double height);
    void signalAddFloor();
    void signalDeleteFloor();
    void signalPrintButtonEnableChanged(bool enabled);
    void signalDownloadFileStarting();
    void signalUpgradePrinterStarting();
    void signalUpdateFWFinished(bool success);
    void signalSendingFWFileStarting();
    void signalImportComplete(FileFormat format, QString path);
    void signalRefreshMenu();
    void signalNewFile();
    void signalExportComplete();
    void signalDropFiles(QList<QFileInfo> files);
    void signalPlatformEmpty();

  protected:
    void initializeGL() override;
    void paintGL() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    /// Error code of a file that cannot be read, by its suffix.
    static int LoadErrorCodeOf(const QString& path);

    PrinterControlRefactoring* printerControl_;
    ImportHandler importHandler_;
    ExportHandler exportHandler_;
    QList<SceneModel> models_;
    QList<SceneModel> clipboard_;
    QString projectName_;
    QString printFilePath_;
    int printFileSource_ = 0;
    bool printPreview_ = false;
    int toolMode_ = 0;
    int cameraView_ = 0;
    double zoomFactor_ = 1.0;
    double platformSizeMm_[3] = {64.0, 40.0, 120.0};
    bool glReady_ = false;
};
