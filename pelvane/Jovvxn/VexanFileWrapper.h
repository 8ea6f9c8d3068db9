#pragma once
// Turns the models of the scene into one print-job file. Three phases run
// one after the other on the wrapper's own one-thread worker queue:
// StlSaving starts saving the scene as the project file "composition.vxs"
// on a thread of its own, Slicing has the slicer write one SVG layer file
// per visible model, and Formatting parses the layers, loads the power
// table and lets the writer of the printer family build the job, moved to
// the target when complete. The project save runs beside the slicing and
// the layers; the writer waits for it before it embeds the project. Every
// file of a job lives in a folder of its own under the temporary folder,
// made exclusively when the job starts and removed when it ends (success,
// failure or cancel). A failed slice or save on a volume that is full (less
// than 1 MiB left where the job is built or written) is reported as the
// disk-full error, 0x4005.
//
// The GUI thread constructs, starts, cancels and destroys the wrapper; the
// worker runs the phases, the finished callback and the error and finished
// signals (receivers connect with automatic, so queued, connections). A
// failure sets the abort flag and emits signalErrorOccurred (once a job: the
// first failure); a failed or cancelled job ends with the finished callback
// and signalFinished receiving true. A cancel only asks: the job ends on the
// worker, and the wrapper is destroyed without a wait once signalFinished
// came.
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Engine/Model/BoundingBox.h"
#include "JovFile/ExportMesh.h"
#include "Jovvxn/ResinData.h"
#include "Jovvxn/VexanFileSettings.h"

class DcfFile;
class QTemporaryDir;
class JovFile;
class LayerImageController;
class PolygonsToPixelConvertor;
class PowerTableController;
class SceneManager;
class SVGFile;
class SvgFileParser;
class ThreemfWriterMaker;
class VexanFile;
class WorkerQueue;
struct PeelingThreshold;

enum class VexanFilePhase : int { Non = 0, StlSaving = 1, Slicing = 2, Formatting = 3 };

class VexanFileWrapper : public QObject {
    Q_OBJECT
  public:
    static constexpr int kErrorDcf = 0x4003;
    static constexpr int kErrorSlice = 0x4004;
    static constexpr int kErrorDiskFull = 0x4005;
    static constexpr int kErrorSaveFailed = 0x4006;
    static constexpr int kErrorMemory = 0x4009;

    /// One visible model as the job slices it: its meshes and their
    /// matrices, taken when the job starts (supports included), then on the
    /// worker its world triangles (nine doubles each) and their box.
    struct ModelSlice {
        QString name;
        ExportMeshes meshes;
        QVector<double> corners;
        BoundingBox box;
        int triangleCount = 0;
    };

    /// scene is not owned and outlives the wrapper. Touches no file.
    VexanFileWrapper(SceneManager* scene, int printerType, ResinData resinData);
    /// Asks a running job to stop as Cancel does and shuts the queue down
    /// (the phase that runs completes), then releases.
    ~VexanFileWrapper() override;

    void SetProgressCallback(std::function<bool(VexanFilePhase, int)> callback);
    void SetFinishedCallback(std::function<void(bool)> callback);
    /// Checks memory and starts a job; true when started.
    bool SaveVxnAsync(QString target);
    /// Asks the running job to stop and returns at once: the job ends on the
    /// worker, its files removed, with the finished callback and
    /// signalFinished receiving true.
    void Cancel();
    /// Removes old "*.vxn" and "*.vxs" files from the temporary folder, but
    /// keep: all of them while no other run uses the data folder
    /// (Leftovers::AloneOnDataFolder), otherwise only the jobs this process
    /// built there, so that another run's finished job stays.
    static void DeleteTemporaryFilesBefore(const QString& keep = QString());
    /// The last started job's own folder ("job-" and six characters in the
    /// temporary folder), which holds all its files and is removed when the
    /// job ends; empty before the first job. Set on the GUI thread when the job
    /// starts, before its phases run.
    QString GetJobFolder() const { return jobFolderPath; }

    /// Seconds of the last job's steps as the pipeline ran them (for the
    /// benchmarks and tools): the project save, the slice, the parse, the
    /// writer's whole Save, and the writer's wait for the project save.
    struct Timings {
        double save = 0, slice = 0, parse = 0, write = 0, saveWait = 0;
        // Parts of write: the layers, and the file generated and moved.
        double layers = 0, pack = 0;
    };
    Timings GetTimings() const { return timings; }

    VexanFilePhase GetPhase() const { return phase.load(); }
    bool IsAborted() const { return abortFlag.load(); }

    /// Test and tool seams: the slicer library (default: the application
    /// folder's) and the writer's thread count (default: the ideal count).
    void SetSlicerLibraryPath(const QString& path) { slicerLibraryPath = path; }
    void SetThreadCount(int count) { threadCount = count; }
    /// The Arvo120 vR's calibration file (default: the one chosen in the
    /// settings, in the DCF folder).
    void SetDcfPath(const QString& path) { dcfPath = path; }
    /// The preview image put into the job (default "Thumbnail.png" in the
    /// temporary folder); a file of the caller's, which the job leaves alone.
    void SetThumbnailPath(const QString& path) { thumbnailPath = path; }

    static int GetMultiplier(int printerType, int quality);
    static QSize GetImageSize(int printerType, int quality);
    /// The layer images' convertor of a printer type and quality: its print
    /// area, image size, row multiplier and centred printable area, the
    /// laser form for types 1 and 2; origin and max: the models' box corners
    /// (x, y) in mm.
    static std::unique_ptr<PolygonsToPixelConvertor> CreatePixelConvertor(
        int printerType, int quality, const double origin[2], const double max[2],
        const QSizeF& dcfScale, const QSizeF& tableScale);
    static bool IsSmartPeeling(int printerType, const ResinData& resin);
    /// The user's print scale: for the open-mode resin with a profile, the
    /// profile's "SX" and "SY" percentages; otherwise the printer setting's
    /// scale. A scale that is not above 0 (not read yet) prints at 1.
    static QSizeF PrintScaleOf(const ResinData& resin);
    /// 64-bit bytes a job needs: the larger of the layer images (one per
    /// thread plus one) and 360 bytes a triangle of the largest model.
    static quint64 RequiredMemory(int printerType, int quality, int threads, int maxTriangles);
    /// The code a failed writer's error code reaches the user as: the
    /// program's job codes as they are; anything else (the formatting
    /// library's codes, or-ed together, a missing export's -1, no free layer
    /// image) as the failed save.
    static int JobErrorCode(int writerCode);
    /// The header's Size (the models' box) and Pos (its centre x and y, and
    /// its height), each rounded to three decimals.
    static void HeaderSizeAndPos(const BoundingBox& box, QVector3D& size, QVector3D& pos);

  signals:
    void signalErrorOccurred(int code);
    /// The job has ended and its files are removed; the worker touches the
    /// job no more. Emitted on the worker after the finished callback, once
    /// a started job, not while the wrapper is destroyed.
    void signalFinished(bool aborted);

  public slots:
    void OnSaveStlProgress(int percent);

  private:
    QString JobFilePath(const QString& name) const;
    QString ModelFilePath(int i, const char* extension) const;
    /// Runs a phase's work; memory (or a thread) that cannot be had fails
    /// the job with 0x4009.
    void RunPhase(const std::function<void()>& phaseWork);
    void SaveVxs();
    /// Ends the project save; true when it wrote the file. Cancels it first
    /// when cancel is set.
    bool JoinProjectSave(bool cancel);
    void SaveSvg(double layerHeight);
    /// The job-writing phase: the stages below, in order; a stage that
    /// fails reports its code through Fail and ends the phase.
    void SaveVxn();
    /// The calibration file (Arvo120 vR only; others get an empty one).
    bool ReadDcf();
    /// Reads the models' layer outlines; false when none holds material.
    bool ParseLayers(bool isLR, int lsln);
    /// Classifies the layers for smart peeling when it applies, then loads
    /// the resin's power table.
    void LoadPowerTable(int lsln);
    /// The pixel convertor over box and the layer images drawn through it.
    void MakeLayerImages(const BoundingBox& box);
    /// The job's texts that the libraries give; empty where one fails.
    struct JobTexts {
        std::string fileVersion, resinName, resinMode;
    };
    JobTexts ReadJobTexts() const;
    /// The writer's settings; they point into texts.
    VexanFileSettings JobSettings(const BoundingBox& box, bool isLR, int lsln,
                                  const JobTexts& texts) const;
    /// Writes the job file through the printer's writer.
    void WriteJob(const VexanFileSettings& settings);
    QList<PeelingThreshold> GetSmartPeelingAreas() const;
    int GetMaxTriangleCount() const;
    void OnTaskFinished(int worker);
    void PostPhaseTask(VexanFilePhase after);
    void Finish(bool aborted);
    /// Sets the abort flag and stops the slice and the project save that run.
    void RequestStop();
    void Report(VexanFilePhase at, int percent);
    void Fail(int code);
    std::unique_ptr<LayerImageController> CreateLayerImageController(
        SvgFileParser* parser, PolygonsToPixelConvertor* convertor, int quality);
    VexanFile* CreateVexanFile(VexanFileSettings settings, LayerImageController* images,
                               PowerTableController* table, SvgFileParser* parser);

    QString stlTempPath;
    QString vxsTempPath;
    QString svgTempPath;
    SceneManager* scene;
    ResinData resinData;
    int printerType;
    std::unique_ptr<WorkerQueue> queue;
    std::function<bool(VexanFilePhase, int)> progressCallback;
    std::function<void(bool)> finishedCallback;
    std::atomic<VexanFilePhase> phase{VexanFilePhase::Non};
    QString targetPath;
    std::atomic<bool> abortFlag{false};
    std::atomic<bool> failureReported{false};
    std::atomic<bool> cancelRequested{false};
    std::atomic<int> lastPercent{0};
    std::unique_ptr<SvgFileParser> parser;
    std::unique_ptr<PolygonsToPixelConvertor> convertor;
    std::unique_ptr<LayerImageController> imageController;
    std::unique_ptr<PowerTableController> powerTable;
    std::unique_ptr<VexanFile> writer;
    std::unique_ptr<SVGFile> slicer;
    std::mutex slicerMutex;  // slicer, for a stop from the GUI thread
    std::unique_ptr<JovFile> modelFile;
    std::mutex modelFileMutex;  // modelFile, for a cancel from the GUI thread
    std::thread projectSave;
    std::atomic<bool> projectSaveFailed{false};
    std::atomic<bool> projectSaveOutOfSpace{false};
    std::unique_ptr<DcfFile> dcf;
    std::unique_ptr<QTemporaryDir> jobFolder;
    QString jobFolderPath;  // set on the GUI thread when a job starts
    // Taken on the GUI thread when the job starts, used by the worker.
    std::unique_ptr<ThreemfWriterMaker> projectMaker;
    QList<ModelSlice> models;
    std::atomic<bool> destroying{false};
    QString slicerLibraryPath;
    QString dcfPath;
    QString thumbnailPath;
    int threadCount = 0;
    Timings timings;
};
