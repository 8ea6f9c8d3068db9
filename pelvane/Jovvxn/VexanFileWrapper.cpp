#include "Jovvxn/VexanFileWrapper.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

#include "Common/EnumText.h"
#include "Common/ErrorDetail.h"
#include "Common/FloatHelper.h"
#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/Leftovers.h"
#include "Common/PathHelper.h"
#include "Common/PhysicalMemoryChecker.h"
#include "Common/StringHelper.h"
#include "Common/WorkerQueue.h"
#include "Controller/Printer/OpenModeProfileParser.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/SceneTypes.h"
#include "JovFile/JovFile.h"
#include "JovFile/ThreemfWriterMaker.h"
#include "Jovvxn/DcfFile.h"
#include "Jovvxn/DiskSpaceChecker.h"
#include "Jovvxn/LayerImageController.h"
#include "Jovvxn/PolygonsToPixelConvertor.h"
#include "Jovvxn/PowerTableController.h"
#include "Jovvxn/ResinKeys.h"
#include "Jovvxn/SVGFile.h"
#include "Jovvxn/SvgFileParser.h"
#include "Jovvxn/SvgFile_SmartPeeling.h"
#include "Jovvxn/VexanFile.h"
#include "Jovvxn/VexanFileRules.h"
#include "Jovvxn/VexanFile_AV120.h"
#include "Setting/PrinterSetting.h"

namespace {

QString TempPath(const QString& name) {
    return PathCombine(GetTempFolderPath(), name);
}

BoundingBox BoxOfCorners(const QVector<double>& corners) {
    const double inf = std::numeric_limits<double>::infinity();
    double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    for (int i = 0; i < corners.size(); ++i) {
        lo[i % 3] = std::min(lo[i % 3], corners[i]);
        hi[i % 3] = std::max(hi[i % 3], corners[i]);
    }
    if (corners.isEmpty()) return BoundingBox();
    return BoundingBox(QVector3D(float(hi[0]), float(hi[1]), float(hi[2])),
                       QVector3D(float(lo[0]), float(lo[1]), float(lo[2])));
}

// The models' box: the union of the boxes of those with triangles.
BoundingBox ModelsBox(const QList<VexanFileWrapper::ModelSlice>& models) {
    BoundingBox box;
    for (const VexanFileWrapper::ModelSlice& m : models) {
        if (m.triangleCount == 0) continue;
        box = box.IsEmpty()
                  ? m.box
                  : BoundingBox(QVector3D(std::max(box.GetMax().x(), m.box.GetMax().x()),
                                          std::max(box.GetMax().y(), m.box.GetMax().y()),
                                          std::max(box.GetMax().z(), m.box.GetMax().z())),
                                QVector3D(std::min(box.GetMin().x(), m.box.GetMin().x()),
                                          std::min(box.GetMin().y(), m.box.GetMin().y()),
                                          std::min(box.GetMin().z(), m.box.GetMin().z())));
    }
    return box;
}

// The jobs this process put in the temporary folder: the only ones it
// removes there while another run uses the same data folder.
QSet<QString>& JobsMadeHere() {
    static QSet<QString> paths;
    return paths;
}

// Build-area geometry in mm: platform, printable area.
struct BuildArea {
    QSizeF platform;
    QSizeF printable;
};

BuildArea BuildAreaOf(int printerType) {
    const PrinterModel& model = PrinterModelOf(printerType);
    return {QSizeF(model.platformWidthMm, model.platformDepthMm),
            QSizeF(model.printableWidthMm, model.printableDepthMm)};
}

}  // namespace

VexanFileWrapper::VexanFileWrapper(SceneManager* scene, int printerType, ResinData resinData)
    : scene(scene),
      resinData(std::move(resinData)),
      printerType(printerType),
      queue(std::make_unique<WorkerQueue>(1, QString(),
                                          [this](int worker) { OnTaskFinished(worker); })) {}

VexanFileWrapper::~VexanFileWrapper() {
    // A running phase is stopped and completes; the ones queued behind it
    // see the abort flag and do nothing, and no callback reaches the owner
    // any more.
    destroying = true;
    RequestStop();
    // The worker may be posting the next phase while it finishes one: the
    // queue is joined while the pointer still names it, then released.
    queue->Shutdown();
    queue.reset();
    JoinProjectSave(true);
}

void VexanFileWrapper::SetProgressCallback(std::function<bool(VexanFilePhase, int)> callback) {
    progressCallback = std::move(callback);
}

void VexanFileWrapper::SetFinishedCallback(std::function<void(bool)> callback) {
    finishedCallback = std::move(callback);
}

int VexanFileWrapper::GetMultiplier(int type, int quality) {
    return ImageLineMultiplier(PrinterModelOf(type), quality);
}

QSize VexanFileWrapper::GetImageSize(int type, int quality) {
    const int m = GetMultiplier(type, quality);
    const PrinterModel& model = PrinterModelOf(type);
    return QSize(model.imageWidthPx, model.imageHeightPx * m);
}

std::unique_ptr<PolygonsToPixelConvertor> VexanFileWrapper::CreatePixelConvertor(
    int printerType, int quality, const double origin[2], const double max[2],
    const QSizeF& dcfScale, const QSizeF& tableScale) {
    const BuildArea area = BuildAreaOf(printerType);
    const QSize imageSize = GetImageSize(printerType, quality);
    const int multiplier = GetMultiplier(printerType, quality);
    // The printable area is centred on the platform.
    const double offset[2] = {(area.platform.width() - area.printable.width()) * 0.5,
                              (area.platform.height() - area.printable.height()) * 0.5};
    if (IsLaserFamily(PrinterModelOf(printerType).family))
        return std::make_unique<PolygonsToPixelConvertor_LSU>(
            area.platform, imageSize, origin, max, dcfScale, tableScale, multiplier, offset);
    return std::make_unique<PolygonsToPixelConvertor>(area.platform, imageSize, origin, max,
                                                      dcfScale, tableScale, multiplier, offset);
}

QSizeF VexanFileWrapper::PrintScaleOf(const ResinData& resin) {
    QSizeF scale;
    if (resin.resin == kProfessionalResin && !resin.profilePath.isEmpty()) {
        const QPair<QString, QString> percent =
            OpenModeProfileParser::ProfileScale(resin.profilePath);
        // Unreadable texts count as 0 %, as an unreadable profile does.
        scale = QSizeF(PrinterSetting::PercentageToScale(QLocale::c().toDouble(percent.first)),
                       PrinterSetting::PercentageToScale(QLocale::c().toDouble(percent.second)));
    } else {
        scale = PrinterSetting::Instance().GetScale();
    }
    // Before the printer's settings are read the scale is 0, which would
    // shrink every layer to nothing.
    if (!(scale.width() > 0) || !(scale.height() > 0)) {
        qWarning() << "No print scale set; printing at 1.";
        scale = QSizeF(1, 1);
    }
    return scale;
}

bool VexanFileWrapper::IsSmartPeeling(int type, const ResinData& resin) {
    return PrinterModelOf(type).family == PrinterFamily::Av120 && resin.quality != 2 &&
           resin.resin == 4;
}

quint64 VexanFileWrapper::RequiredMemory(int type, int quality, int threads, int maxTriangles) {
    const QSize size = GetImageSize(type, quality);
    const quint64 images =
        quint64(threads + 1) *
        PhysicalMemoryChecker::ImageBytes(quint64(size.width()), quint64(size.height()));
    const quint64 meshes = 5 * PhysicalMemoryChecker::TriangleBytes(quint64(maxTriangles));
    return std::max(images, meshes);
}

void VexanFileWrapper::HeaderSizeAndPos(const BoundingBox& box, QVector3D& size, QVector3D& pos) {
    const QVector3D extent(box.GetMax() - box.GetMin());
    const QVector3D centre = (box.GetMax() + box.GetMin()) * 0.5f;
    const auto round = [](float v) { return RoundToNearestDecimals(v, 3); };
    size = QVector3D(round(extent.x()), round(extent.y()), round(extent.z()));
    pos = QVector3D(round(centre.x()), round(centre.y()), round(extent.z()));
}

int VexanFileWrapper::GetMaxTriangleCount() const {
    int most = 0;
    for (const ModelSlice& m : models) most = std::max(most, m.triangleCount);
    return most;
}

QList<PeelingThreshold> VexanFileWrapper::GetSmartPeelingAreas() const {
    QList<int> widths, singles, totals, unused;
    JovResinSettingsWrapper::Instance().GetThreshold(
        MaterialCodeToText(resinData.materialCode), ResinKeyToString(resinData.resin),
        resinData.layerHeight, resinData.qualityIndex, widths, singles, totals, unused);
    QList<PeelingThreshold> rows;
    for (int i = 0; i < widths.size(); ++i) {
        // A short column ends the rows rather than reading past it.
        if (i >= singles.size() || i >= totals.size()) break;
        rows.append({widths[i], singles[i], totals[i]});
    }
    return rows;
}

bool VexanFileWrapper::SaveVxnAsync(QString target) {
    qInfo() << "file name: " << QFileInfo(target).fileName();
    // The scene is read here, on the GUI thread that owns it: the meshes
    // (shared, not copied) and their matrices as they are now. The worker
    // places them, so the user may go on editing meanwhile.
    models.clear();
    if (scene != nullptr) {
        for (const ModelInfo& info : scene->GetModelMeshes(true)) {
            ModelSlice m;
            m.name = info.id;
            m.meshes = scene->GetWorldMeshes(info.id);
            int corners = 0;
            for (const ExportMesh& mesh : m.meshes) corners += mesh.vertices.size();
            m.triangleCount = corners / 3;
            models.append(std::move(m));
        }
    }
    const int threads = threadCount > 0 ? threadCount : QThread::idealThreadCount();
    const quint64 required =
        RequiredMemory(printerType, resinData.quality, threads, GetMaxTriangleCount());
    if (!PhysicalMemoryChecker::IsMemorySufficient(required)) {
        abortFlag = true;
        emit signalErrorOccurred(kErrorMemory);
        return false;
    }
    DeleteTemporaryFilesBefore(target);
    // A job put in the temporary folder is this run's own to remove later.
    if (QFileInfo(target).absolutePath() == QFileInfo(GetTempFolderPath()).absoluteFilePath())
        JobsMadeHere().insert(QFileInfo(target).absoluteFilePath());
    // The job's files live in a folder of its own, made exclusively, so
    // that jobs of several running copies never meet; it goes when the job
    // ends.
    auto folder = std::make_unique<QTemporaryDir>(TempPath(QStringLiteral("job-XXXXXX")));
    if (!folder->isValid()) {
        qWarning() << "Cannot make the job's temporary folder:" << folder->errorString();
        abortFlag = true;
        emit signalErrorOccurred(kErrorSaveFailed);
        return false;
    }
    jobFolder = std::move(folder);
    jobFolderPath = jobFolder->path();
    stlTempPath = JobFilePath(QStringLiteral("composition.stl"));
    vxsTempPath = JobFilePath(QStringLiteral("composition.vxs"));
    svgTempPath = JobFilePath(QStringLiteral("composition.svg"));
    projectMaker = scene != nullptr ? std::make_unique<ThreemfWriterMaker>(scene) : nullptr;
    abortFlag = false;
    failureReported = false;
    cancelRequested = false;
    timings = Timings();
    targetPath = target;
    phase = VexanFilePhase::StlSaving;
    queue->Enqueue([this] { SaveVxs(); });
    return true;
}

void VexanFileWrapper::Cancel() {
    qInfo() << "Cancel in State:" << VexanFilePhaseToString(int(phase.load()));
    cancelRequested = true;
    RequestStop();
}

void VexanFileWrapper::RequestStop() {
    abortFlag = true;
    {
        // The project save may run in any phase.
        std::lock_guard<std::mutex> lock(modelFileMutex);
        if (modelFile) modelFile->Cancel();
    }
    if (phase.load() == VexanFilePhase::Slicing) {
        std::lock_guard<std::mutex> lock(slicerMutex);
        if (slicer) slicer->StopSlice();
    }
    // In the other phases the writer's progress callback answers false.
}

QString VexanFileWrapper::JobFilePath(const QString& name) const {
    return PathCombine(jobFolderPath, name);
}

QString VexanFileWrapper::ModelFilePath(int i, const char* extension) const {
    return JobFilePath(QStringLiteral("model%1.%2").arg(i).arg(QLatin1String(extension)));
}

void VexanFileWrapper::DeleteTemporaryFilesBefore(const QString& keep) {
    const QString folder = GetTempFolderPath();
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.vxn"), QStringLiteral("*.vxs")},
                               QDir::Files | QDir::Hidden, QDir::Unsorted);
    if (names.isEmpty()) return;
    // Another run on the same data folder may have a finished job here: then
    // only this run's own go.
    const bool alone = Leftovers::AloneOnDataFolder(folder);
    const QString kept = keep.isEmpty() ? QString() : QFileInfo(keep).absoluteFilePath();
    for (const QString& name : names) {
        const QString path = QFileInfo(PathCombine(folder, name)).absoluteFilePath();
        if (path == kept) continue;
        if (!alone && !JobsMadeHere().contains(path)) continue;
        if (QFile::remove(path))
            JobsMadeHere().remove(path);
        else
            qWarning() << "Failed to remove vxn file in the temp folder.";
    }
}

void VexanFileWrapper::Report(VexanFilePhase at, int percent) {
    if (!progressCallback || destroying) return;
    if (percent <= lastPercent.load()) return;
    lastPercent = percent;
    progressCallback(at, percent);
}

void VexanFileWrapper::Fail(int code) {
    abortFlag = true;
    // One failure, one message: what fails after it follows from it.
    if (failureReported.exchange(true)) return;
    // The job's own project save noted its file, which is no file of the user's.
    ErrorDetail::Note(kErrorSaveFailed, QString());
    QString detail;
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
    if (code == kErrorSlice || code == kErrorSaveFailed) {
        // A write that failed for want of space, or on a volume that is full
        // now, is the disk-full error.
        if (code == kErrorSaveFailed && projectSaveOutOfSpace) code = kErrorDiskFull;
        const QString targetFolder = QFileInfo(targetPath).absolutePath();
        if (code != kErrorDiskFull && !DiskSpaceChecker::IsFull(jobFolderPath) &&
            DiskSpaceChecker::IsFull(targetFolder)) {
            code = kErrorDiskFull;
            detail = ErrorDetail::OfFile(QDir::toNativeSeparators(targetFolder), full);
        } else if (code != kErrorDiskFull && DiskSpaceChecker::IsFull(jobFolderPath)) {
            code = kErrorDiskFull;
        }
        if (code == kErrorSaveFailed) detail = QDir::toNativeSeparators(targetPath);
    }
    // The job is built in the temporary folder (in a folder of its own that
    // goes with the job): that is the folder the user can make room in.
    if (code == kErrorDiskFull && detail.isEmpty())
        detail = ErrorDetail::OfFile(
            QDir::toNativeSeparators(QFileInfo(jobFolderPath).absolutePath()), full);
    if (!detail.isEmpty()) ErrorDetail::Note(code, detail);
    qWarning().noquote()
        << QStringLiteral("The job failed with 0x%1").arg(code, 4, 16, QLatin1Char('0')) << detail;
    emit signalErrorOccurred(code);
}

int VexanFileWrapper::JobErrorCode(int writerCode) {
    switch (writerCode) {
        case PowerTableController::kErrorProfile:
        case kErrorDcf:
        case kErrorSlice:
        case kErrorDiskFull:
        case kErrorSaveFailed:
        case kErrorMemory:
            return writerCode;
        default:
            return kErrorSaveFailed;
    }
}

void VexanFileWrapper::OnSaveStlProgress(int percent) {
    // The save's signals are queued: one that arrives after its phase ended
    // would take the progress back.
    if (phase.load() != VexanFilePhase::StlSaving) return;
    Report(VexanFilePhase::StlSaving, int(float(percent) * 0.1f));
}

void VexanFileWrapper::OnTaskFinished(int) {
    const VexanFilePhase current = phase.load();
    if (abortFlag) {
        qInfo() << "IsCancel is true";
        if (progressCallback && !destroying && lastPercent.load() < 100) {
            lastPercent = 100;
            progressCallback(current, 100);
        }
        phase = VexanFilePhase::Non;
    } else {
        const int end = current == VexanFilePhase::StlSaving    ? 10
                        : current == VexanFilePhase::Slicing    ? 30
                        : current == VexanFilePhase::Formatting ? 100
                                                                : 0;
        qInfo() << "progress: " << end;
        PostPhaseTask(current);
        Report(current, end);
        switch (current) {
            case VexanFilePhase::StlSaving:
                phase = VexanFilePhase::Slicing;
                break;
            case VexanFilePhase::Slicing:
                phase = VexanFilePhase::Formatting;
                break;
            case VexanFilePhase::Formatting:
                phase = VexanFilePhase::Non;
                break;
            default:
                phase = VexanFilePhase::StlSaving;
                break;
        }
    }
    if (phase.load() == VexanFilePhase::Non) {
        // The flag is read before Finish: the finished callback may destroy us.
        const bool aborted = abortFlag.load();
        qInfo() << (aborted ? "Cancelled." : "Completed.");
        Finish(aborted);
    }
}

void VexanFileWrapper::PostPhaseTask(VexanFilePhase after) {
    switch (after) {
        case VexanFilePhase::StlSaving:
            queue->Enqueue([this] {
                if (!abortFlag) RunPhase([this] { SaveSvg(resinData.layerHeight); });
            });
            break;
        case VexanFilePhase::Slicing:
            queue->Enqueue([this] {
                if (!abortFlag) RunPhase([this] { SaveVxn(); });
            });
            break;
        case VexanFilePhase::Formatting:
            break;
        default:
            queue->Enqueue([this] { SaveVxs(); });
            break;
    }
}

void VexanFileWrapper::RunPhase(const std::function<void()>& phaseWork) {
    // Memory that runs out in the phase fails the job with its own code.
    try {
        phaseWork();
    } catch (const std::bad_alloc&) {
        qWarning() << "Out of memory in the job's phase.";
        Fail(kErrorMemory);
    } catch (const std::system_error& error) {
        // A thread that could not be made: no memory left for its stack.
        qWarning() << "The job's phase failed:" << error.what();
        Fail(error.code() == std::errc::resource_unavailable_try_again ? kErrorMemory
                                                                       : kErrorSaveFailed);
    }
}

void VexanFileWrapper::SaveVxs() {
    if (abortFlag) return;
    qInfo() << "Start...";
    projectSaveFailed = false;
    projectSaveOutOfSpace = false;
    // The save reads only the project snapshot taken on the GUI thread and
    // writes only its own file: it runs beside the next phases. Its file
    // object lives on its thread, so the saver's signals reach it directly.
    projectSave = std::thread([this] {
        QElapsedTimer clock;
        clock.start();
        auto file = std::make_unique<JovFile>(FileFormat(6));
        connect(file.get(), &JovFile::signalSavePercentage, this,
                &VexanFileWrapper::OnSaveStlProgress);
        JovFile* saving = file.get();
        connect(file.get(), &JovFile::signalSaveFailed, [this, saving](int) {
            projectSaveOutOfSpace = saving->SaveFailedForSpace();
            projectSaveFailed = true;
        });
        {
            std::lock_guard<std::mutex> lock(modelFileMutex);
            modelFile = std::move(file);
        }
        if (projectMaker && !abortFlag)
            saving->SaveWithThreemfWriter(vxsTempPath, projectMaker.get());
        else
            projectSaveFailed = true;
        // The snapshot served only the save.
        projectMaker.reset();
        timings.save = clock.nsecsElapsed() * 1e-9;
        qInfo() << "Project saved.";
    });
    qInfo() << "End.";
}

bool VexanFileWrapper::JoinProjectSave(bool cancel) {
    if (!projectSave.joinable()) return false;
    if (cancel) {
        std::lock_guard<std::mutex> lock(modelFileMutex);
        if (modelFile) modelFile->Cancel();
    }
    QElapsedTimer clock;
    clock.start();
    projectSave.join();
    timings.saveWait = clock.nsecsElapsed() * 1e-9;
    return !projectSaveFailed.load() && QFileInfo::exists(vxsTempPath);
}

void VexanFileWrapper::SaveSvg(double layerHeight) {
    qInfo() << "Start...";
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<SVGFile> made;
    try {
        if (IsSmartPeeling(printerType, resinData)) {
            qInfo() << "SmartPeeling ON";
            made = slicerLibraryPath.isEmpty()
                       ? std::make_unique<SvgFile_SmartPeeling>(layerHeight, GetSmartPeelingAreas())
                       : std::make_unique<SvgFile_SmartPeeling>(layerHeight, GetSmartPeelingAreas(),
                                                                slicerLibraryPath);
        } else {
            qInfo() << "SmartPeeling OFF";
            made = slicerLibraryPath.isEmpty()
                       ? std::make_unique<SVGFile>(layerHeight)
                       : std::make_unique<SVGFile>(layerHeight, slicerLibraryPath);
        }
    } catch (const char* message) {
        // A slicer that cannot be loaded fails the job like a failed slice.
        qWarning() << message;
        Fail(kErrorSlice);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(slicerMutex);
        slicer = std::move(made);
    }
    // A stop asked before the slicer was there.
    if (abortFlag) return;
    for (int i = 0; i < models.size(); ++i) {
        ModelSlice& m = models[i];
        m.corners = WorldVerticesOf(m.meshes);
        m.meshes = ExportMeshes();
        m.box = BoxOfCorners(m.corners);
        const int counts[1] = {m.triangleCount};
        const bool sliced = slicer->Slice(ModelFilePath(i, "stl"), ModelFilePath(i, "svg"),
                                          m.corners.constData(), counts, 1);
        // The layers are on disk now; the triangles are not needed again.
        m.corners = QVector<double>();
        if (!sliced) {
            qWarning() << "Failed to save svg file.";
            // A slice stopped by the user's cancel is no error to show.
            if (cancelRequested)
                abortFlag = true;
            else
                Fail(slicer->LastResult() == SVGFile::kResultDiskFull      ? kErrorDiskFull
                     : slicer->LastResult() == SVGFile::kResultOutOfMemory ? kErrorMemory
                                                                           : kErrorSlice);
        }
    }
    timings.slice = clock.nsecsElapsed() * 1e-9;
    qInfo() << "End.";
}

void VexanFileWrapper::Finish(bool aborted) {
    JoinProjectSave(aborted);
    parser.reset();
    convertor.reset();
    imageController.reset();
    powerTable.reset();
    writer.reset();
    {
        std::lock_guard<std::mutex> lock(slicerMutex);
        slicer.reset();
    }
    {
        std::lock_guard<std::mutex> lock(modelFileMutex);
        modelFile.reset();
    }
    dcf.reset();
    projectMaker.reset();
    QFile::remove(svgTempPath);
    QFile::remove(vxsTempPath);
    QFile::remove(stlTempPath);
    // The layer files and the writer's unfinished job go with the folder.
    jobFolder.reset();
    // A preview of the caller's own stays; only the default one goes.
    if (thumbnailPath.isEmpty()) QFile::remove(TempPath(QStringLiteral("Thumbnail.png")));
    if (destroying) return;
    if (finishedCallback) finishedCallback(aborted);
    emit signalFinished(aborted);
}

void VexanFileWrapper::SaveVxn() {
    qInfo() << "Start...";
    if (!ReadDcf()) return;
    const bool isLR = UseLowResolution(printerType, resinData.layerHeight, resinData.materialCode);
    const int lsln = GetLowResolutionLimit(printerType);
    if (!ParseLayers(isLR, lsln)) return;
    LoadPowerTable(lsln);
    const BoundingBox box = ModelsBox(models);
    MakeLayerImages(box);
    // The settings point into these texts: they live until the job is written.
    const JobTexts texts = ReadJobTexts();
    WriteJob(JobSettings(box, isLR, lsln, texts));
    qInfo() << "End.";
}

bool VexanFileWrapper::ReadDcf() {
    dcf = std::make_unique<DcfFile>();
    const PrinterFamily family = PrinterModelOf(printerType).family;
    if (family == PrinterFamily::Av120) {
        const QString name = dcfPath.isEmpty() ? PrinterSetting::Instance().GetDcfFileName()
                                               : QFileInfo(dcfPath).fileName();
        qInfo() << "Dcf file:" << name;
        if (!dcf->Read(dcfPath.isEmpty() ? PathCombine(GetDcfFolderPath(), name) : dcfPath)) {
            qWarning() << "Failed to parse dcf file.";
            Fail(kErrorDcf);
            return false;
        }
    }
    return true;
}

bool VexanFileWrapper::ParseLayers(bool isLR, int lsln) {
    parser = std::make_unique<SvgFileParser>();
    QStringList paths;
    QList<QVector3D> origins;
    for (int i = 0; i < models.size(); ++i) {
        paths.append(ModelFilePath(i, "svg"));
        origins.append(models[i].box.GetMin());
    }
    parser->SetModelOrigins(origins);
    parser->SetLowResolutionLimit(lsln);
    parser->SetThreadCount(threadCount > 0 ? threadCount : QThread::idealThreadCount());
    // Each layer's outlines are read when it is drawn: the job holds those
    // of the layers in flight, not the whole job's.
    parser->SetOutlinesLeftInFiles(true);
    QElapsedTimer clock;
    clock.start();
    const bool parsed = parser->Parse(paths, isLR);
    timings.parse = clock.nsecsElapsed() * 1e-9;
    if (!parsed) {
        // Layers that cannot be read are a failed slice to the user.
        qWarning() << "Failed to parse svg file.";
        Fail(kErrorSlice);
        return false;
    }
    // A model without height, or of degenerate facets only, gives no
    // layer with material: there is nothing to print.
    if (!parser->HasOutlines()) {
        qWarning() << "No layer holds material.";
        Fail(kErrorSlice);
        return false;
    }
    return true;
}

void VexanFileWrapper::LoadPowerTable(int lsln) {
    const PrinterFamily family = PrinterModelOf(printerType).family;
    const bool smartPeeling = IsSmartPeeling(printerType, resinData);
    if (smartPeeling) parser->ClassifyPeeling(GetSmartPeelingAreas());

    powerTable =
        std::make_unique<PowerTableController>(printerType, parser.get(), [this](int code) {
            if (code > 0) Fail(code);
        });
    powerTable->SetSmartPeeling(smartPeeling);
    if (family == PrinterFamily::Z10A) powerTable->Set100umLayerCount(lsln);
    if (family == PrinterFamily::Z10A)
        powerTable->SetSolidMode(PrinterSetting::Instance().GetSolidMode());
    powerTable->LoadTable(resinData);
}

void VexanFileWrapper::MakeLayerImages(const BoundingBox& box) {
    const PrinterFamily family = PrinterModelOf(printerType).family;
    const QSizeF printScale = PrintScaleOf(resinData);
    const QSizeF dcfScale(dcf->scaleX, dcf->scaleY);
    QSizeF tableScale = powerTable->GetScale();
    if (family == PrinterFamily::Av120 && resinData.resin == kProfessionalResin &&
        resinData.tankType == 0)
        tableScale = QSizeF(1.0034, 1.0053);
    qInfo() << QStringLiteral("Scaling: (%1,%2,%3)")
                   .arg(SizeToString(printScale), SizeToString(dcfScale), SizeToString(tableScale));

    qInfo() << "multiplier=" << GetMultiplier(printerType, resinData.quality);
    const double origin[2] = {box.GetMin().x(), box.GetMin().y()};
    const double maximum[2] = {box.GetMax().x(), box.GetMax().y()};
    convertor =
        CreatePixelConvertor(printerType, resinData.quality, origin, maximum, dcfScale, tableScale);
    convertor->SetScaleCompensation(printScale.width(), printScale.height());
    imageController = CreateLayerImageController(parser.get(), convertor.get(), resinData.quality);
    // Each layer is drawn once: its outlines go as soon as it is drawn.
    if (parser->OutlinesInFiles())
        imageController->ReadOutlinesFrom(parser.get());
    else
        imageController->ReleaseLayersOnceDrawn(&parser->GetLayers());
}

VexanFileWrapper::JobTexts VexanFileWrapper::ReadJobTexts() const {
    JobTexts texts;
    try {
        texts.fileVersion = JovConfigWrapper::Instance().GetFileVersion(printerType).toStdString();
    } catch (const char* message) {
        qWarning() << message;
    }
    try {
        texts.resinName = JovResinSettingsWrapper::Instance()
                              .GetResinNameInEnglish(resinData.resinIndex)
                              .toStdString();
    } catch (const char* message) {
        qWarning() << message;
    }
    texts.resinMode = MaterialCodeToText(resinData.materialCode).toStdString();
    return texts;
}

VexanFileSettings VexanFileWrapper::JobSettings(const BoundingBox& box, bool isLR, int lsln,
                                                const JobTexts& texts) const {
    const QSize imageSize = GetImageSize(printerType, resinData.quality);
    VexanFileSettings settings;
    settings.printerType = printerType;
    settings.IsLR = isLR;
    settings.LSLN = lsln;
    settings.projectFilePath = vxsTempPath;
    HeaderSizeAndPos(box, settings.Size, settings.Pos);
    settings.STLScale = QVector3D(float(convertor->GetScalePercentX()),
                                  float(convertor->GetScalePercentY()), -100.0f);
    settings.fileVersion = texts.fileVersion.c_str();
    settings.thumbnailPath =
        thumbnailPath.isEmpty() ? TempPath(QStringLiteral("Thumbnail.png")) : thumbnailPath;
    settings.resinName = texts.resinName.c_str();
    settings.resinMode = texts.resinMode.c_str();
    settings.qualityIndex = resinData.qualityIndex;
    settings.materialIndex = resinData.resinIndex;
    settings.layerHeight = float(resinData.layerHeight);
    settings.reserved = 0;
    settings.imageWidth = imageSize.width();
    settings.imageHeight = imageSize.height();
    settings.tank = resinData.tankType;
    settings.dcf = dcf.get();
    qInfo() << "Settings: " << settings.ToString();
    return settings;
}

void VexanFileWrapper::WriteJob(const VexanFileSettings& settings) {
    lastPercent = 0;
    // What the slicing and the parse freed goes back to the system before
    // the layers' buffers are taken.
    malloc_trim(0);
    writer.reset(CreateVexanFile(settings, imageController.get(), powerTable.get(), parser.get()));
    writer->SetThreadNumber(threadCount > 0 ? threadCount : QThread::idealThreadCount());
    writer->SetTemporaryPath(JobFilePath(QStringLiteral("temp.vxn")));
    writer->SetModelWait([this] { return JoinProjectSave(abortFlag.load()); });
    QElapsedTimer clock;
    clock.start();
    const bool saved = writer->Save(targetPath, [this](int p) {
        Report(VexanFilePhase::Formatting, 30 + int(0.7f * float(p)));
        return !abortFlag.load();
    });
    timings.write = clock.nsecsElapsed() * 1e-9;
    timings.layers = writer->LayersSeconds();
    timings.pack = writer->PackSeconds();
    if (!saved) {
        const int code = writer->GetErrorCode();
        qWarning() << "The writer failed with" << code;
        Fail(JobErrorCode(code));
    }
}

std::unique_ptr<LayerImageController> VexanFileWrapper::CreateLayerImageController(
    SvgFileParser* layers, PolygonsToPixelConvertor* pixels, int quality) {
    const bool lsu = IsLaserFamily(PrinterModelOf(printerType).family);
    const bool antialias = !lsu || quality == 2;
    const int blur = PrinterSetting::Instance().GetSmoothMode() ? 1 : 0;
    const bool rotate = !lsu;
    auto controller = std::make_unique<LayerImageController>(&layers->GetLayers(), pixels);
    controller->SetImageSetting(antialias, blur, 3);
    controller->SetRotate(rotate);
    qInfo() << QStringLiteral("ImageSetting:%1,%2,%3,%4")
                   .arg(BoolToString(antialias))
                   .arg(blur)
                   .arg(3)
                   .arg(BoolToString(rotate));
    return controller;
}

VexanFile* VexanFileWrapper::CreateVexanFile(VexanFileSettings settings,
                                             LayerImageController* images,
                                             PowerTableController* table, SvgFileParser* layers) {
    switch (PrinterModelOf(printerType).family) {
        case PrinterFamily::Z10A:
            return new VexanFile_LSU(settings, images, table);
        case PrinterFamily::Av150:
            return new VexanFile_LSU_AV150(settings, images, table);
        case PrinterFamily::Av120:
            return new VexanFile_AV120(settings, images, table, &layers->GetLayers());
        default:
            return new VexanFile(settings, images, table);
    }
}
