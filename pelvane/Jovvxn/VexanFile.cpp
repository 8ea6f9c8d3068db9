#include "Jovvxn/VexanFile.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/mman.h>

#include <cstdio>

#include "Common/Formatting.h"
#include "Common/JovConfigWrapper.h"
#include "Common/PathHelper.h"
#include "JovFile/LoadResult.h"
#include "Jovvxn/DcfFile.h"
#include "Jovvxn/DiskSpaceChecker.h"
#include "Jovvxn/JovFileWrapper.h"
#include "Jovvxn/LayerImageController.h"
#include "Jovvxn/PowerTableController.h"
#include "Setting/ComponentVersions.h"
#include "jovformatting/JovFormatting.h"

namespace {

constexpr int kErrorNoFreeImage = 16391;
constexpr int kErrorOutOfMemory = 16393;
constexpr int kErrorDiskFull = 0x4005;

struct MappedPixels {
    void* at;
    std::size_t size;
};

void UnmapPixels(void* info) {
    auto* pixels = static_cast<MappedPixels*>(info);
    ::munmap(pixels->at, pixels->size);
    delete pixels;
}

// An image over pages mapped for it alone: a page no draw writes is never
// resident (memory the heap had used before would be), and every page goes
// back to the system with the image. room bytes past the image are mapped
// with it. Null when the mapping failed.
QImage* MappedImage(int width, int height, QImage::Format format, std::size_t room,
                    std::size_t& mapped) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth <= 0) return nullptr;
    // QImage's own row length: whole 32-bit words.
    const qsizetype rowBytes = ((qsizetype(width) * depth + 31) / 32) * 4;
    const std::size_t size = std::size_t(rowBytes) * std::size_t(height) + room;
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return nullptr;
    auto* info = new MappedPixels{at, size};
    auto* image =
        new QImage(static_cast<uchar*>(at), width, height, rowBytes, format, &UnmapPixels, info);
    if (image->isNull()) {
        delete image;
        UnmapPixels(info);
        return nullptr;
    }
    mapped = size;
    return image;
}

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

// Copies source to a temporary file beside target and renames that over the
// target, so the target is replaced whole or not at all. outOfSpace tells a
// copy that found no room (Qt's file engine gives ENOSPC as its resource
// error).
bool CopyBesideAndRename(const QString& source, const QString& target, bool& outOfSpace) {
    outOfSpace = false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QTemporaryFile sibling(target + QStringLiteral(".XXXXXX"));
    const auto failed = [&sibling, &outOfSpace] {
        outOfSpace = sibling.error() == QFileDevice::ResourceError;
        qWarning().noquote() << "Cannot copy the print file:" << sibling.errorString();
        return false;
    };
    if (!sibling.open()) return failed();
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) break;
        if (sibling.write(buffer, n) != n) return failed();
    }
    if (!sibling.flush()) return failed();
    sibling.close();
    if (std::rename(QFile::encodeName(sibling.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return false;
    sibling.setAutoRemove(false);
    return true;
}

// Holds the process's job container for one build: from the job's creation
// to its close no reader on another thread loads a job into it (they wait),
// and the formatting library's threads write under this thread's hold.
class ContainerHold {
  public:
    ContainerHold() {
        try {
            container_ = &JovFileWrapper::Instance();
            container_->LockContainer();
        } catch (const char* message) {
            // The formatting library cannot work without it either.
            qWarning() << message;
            container_ = nullptr;
        }
    }
    ~ContainerHold() {
        if (container_) container_->UnlockContainer();
    }
    ContainerHold(const ContainerHold&) = delete;
    ContainerHold& operator=(const ContainerHold&) = delete;

  private:
    JovFileWrapper* container_ = nullptr;
};

}  // namespace

VexanFile::VexanFile(VexanFileSettings settings, LayerImageController* imageController,
                     PowerTableController* powerTable)
    : imageController(imageController),
      powerTable(powerTable),
      settings(std::move(settings)),
      temporaryPath(PathCombine(GetTempFolderPath(), QStringLiteral("temp.vxn"))) {}

VexanFile::~VexanFile() {
    ReleaseImageBuffers();
}

bool VexanFile::Save(const QString& targetPath, const ProgressCallback& progress) {
    const int layerCount = imageController->GetLayerCount();
    errorCode = 0;
    Formatting* library = nullptr;
    try {
        library = &Formatting::Instance();
    } catch (const char* message) {
        qWarning() << message;
        errorCode = -1;
        return false;
    }
    const QByteArray name = JovConfigWrapper::PrinterNameOf(settings.printerType).toUtf8();
    const ContainerHold hold;
    errorCode |= library->API_Initial(
        name.constData(), unsigned(layerCount), unsigned(settings.reserved), settings.IsDcfMode,
        powerTable->GetBaseLayerCount(), powerTable->GetIntermediateLayerCount(), settings.tank);
    errorCode |= library->API_SetFile(reinterpret_cast<const char16_t*>(temporaryPath.utf16()));
    errorCode |= SetJobFields();
    errorCode |= library->API_SetThreadNumber(unsigned(threadNumber));
    const std::string hardwareId =
        settings.dcf ? settings.dcf->hardwareId.toStdString() : std::string();
    errorCode |= library->API_SetHWID(hardwareId.c_str());
    qInfo() << "SetFile:"
            << "FileName=" << QFileInfo(temporaryPath).fileName();
    qInfo() << "SetThreadNumber:"
            << "=" << threadNumber;
    if (errorCode != 0) {
        // The job may be half open: close it on this path too.
        library->API_Close();
        return false;
    }
    library->API_SetLowResoResin(settings.IsLR, unsigned(settings.LSLN));
    // The layers are drawn in grey, one byte a pixel, where the library
    // takes them so: a quarter of the 32-bit image per buffer. QImage pads
    // grey rows to four bytes and the library reads them unpadded, so grey
    // needs a width that is a multiple of four (every printer's is).
    const QImage::Format format =
        greyLayers && settings.imageWidth % 4 == 0 && library->API_SetLayerPixelBytes(1) == 0
            ? QImage::Format_Grayscale8
            : QImage::Format_ARGB32;
    if (!AllocateImageBuffers(settings.imageWidth, settings.imageHeight, threadNumber, format)) {
        errorCode = kErrorOutOfMemory;
        library->API_Close();
        return false;
    }
    bool cancelled = false;
    QElapsedTimer clock;
    clock.start();
    errorCode = RunLayers(layerCount, progress, cancelled);
    // Every queued layer is done before the buffers go, whatever happened.
    const int waited = library->API_WaitAllThreads2(waitTimeoutMs);
    layersSeconds = double(clock.nsecsElapsed()) * 1e-9;
    if (errorCode == 0 && !cancelled && waited != 0) {
        qWarning() << "Waiting for the layers failed:" << waited;
        errorCode = LoadResult::kSaveFailed;
    }
    if (errorCode == 0 && !cancelled && imageController->OutlinesFailed()) {
        qWarning() << "The outlines of a layer could not be read again.";
        errorCode = LoadResult::kSaveFailed;
    }
    if (errorCode == 0 && !cancelled && modelWait) {
        // The model was written while the layers were built.
        if (!modelWait()) {
            qWarning() << "The project file of the job was not written.";
            errorCode = LoadResult::kSaveFailed;
        } else {
            errorCode = SetModelData();
        }
    }
    clock.restart();
    if (errorCode == 0 && !cancelled) {
        const int generated = library->API_GeneratePrintFile();
        if (generated != 0) {
            qWarning() << "Generating the print file failed:" << generated;
            // Looked at while the unfinished file still takes its room.
            errorCode =
                DiskSpaceChecker::IsFull(temporaryPath) ? kErrorDiskFull : LoadResult::kSaveFailed;
        }
    }
    library->API_Close();
    ReleaseImageBuffers();
    if (errorCode == 0 && !cancelled) {
        bool outOfSpace = false;
        if (!MoveToTarget(targetPath, outOfSpace)) {
            errorCode = outOfSpace ? kErrorDiskFull : LoadResult::kSaveFailed;
            return false;
        }
        packSeconds = double(clock.nsecsElapsed()) * 1e-9;
        if (progress) progress(100);
    }
    return errorCode == 0;
}

int VexanFile::RunLayers(int layerCount, const ProgressCallback& progress, bool& cancelled) {
    const Formatting& library = Formatting::Instance();
    int lastPercent = 0;
    for (int i = 0; i < layerCount; ++i) {
        AddPrintParameter(powerTable, i);
        const int b =
            i < threadNumber ? i : library.API_GetAvailableImageIndex(imageIndexTimeoutMs);
        if (b < 0 || b >= imageBuffers.size()) return kErrorNoFreeImage;
        QImage& image = *imageBuffers[b];
        // The layer is drawn on the library's thread; a library without
        // that export gets it drawn here.
        if (library.API_GenerateLayerDataThread4(unsigned(i), unsigned(b), image.bits(),
                                                 unsigned(drawSlots[b].bytes), &DrawLayerInto,
                                                 &drawSlots[b], nullptr) == -1) {
            // This library reads the whole image.
            if (!drawSlots[b].rows.written.empty()) drawSlots[b].rows = DrawnRows();
            imageController->Draw(i, image, &drawSlots[b].rows);
            library.API_GenerateLayerDataThread3(unsigned(i), unsigned(b), image.constBits(),
                                                 unsigned(image.sizeInBytes()), nullptr);
        }
        if (progress) {
            int p = int(float(i) / float(layerCount) * 100.0f);
            if (p > 99) p = 99;
            if (p > lastPercent) {
                lastPercent = p;
                if (!progress(p)) {
                    cancelled = true;
                    break;
                }
            }
        }
    }
    return 0;
}

bool VexanFile::MoveToTarget(const QString& targetPath, bool& outOfSpace) {
    outOfSpace = false;
    if (temporaryPath == targetPath) return true;
    // rename(2) replaces an existing target in one step.
    if (std::rename(QFile::encodeName(temporaryPath).constData(),
                    QFile::encodeName(targetPath).constData()) == 0)
        return true;
    // Another file system: the target is never deleted first.
    qWarning() << "Renaming the print file failed; copying it.";
    return CopyBesideAndRename(temporaryPath, targetPath, outOfSpace);
}

int VexanFile::DrawLayerInto(void* slot, int layer, void*, int, int* drawnRows) {
    DrawSlot& s = *static_cast<DrawSlot*>(slot);
    // The library built the last layer over this buffer's pixels.
    if (s.reusedByLibrary)
        s.rows = s.rows.written.empty() ? DrawnRows() : DrawnRows::Unwritten(s.image->height());
    s.controller->Draw(layer, *s.image, &s.rows);
    if (s.rows.known && drawnRows != nullptr) {
        drawnRows[0] = s.rows.first;
        drawnRows[1] = s.rows.last;
    }
    return 0;
}

int VexanFile::SetModelData() {
    modelData = ReadWholeFile(settings.projectFilePath);
    const int r = Formatting::Instance().API_SetSTL2(
        modelData.constData(), unsigned(modelData.size()), settings.Size.x(), settings.Size.y(),
        settings.Size.z(), settings.Pos.x(), settings.Pos.y(), settings.Pos.z(),
        settings.STLScale.x(), settings.STLScale.y(), settings.STLScale.z());
    // The container keeps its own copy.
    modelData = QByteArray();
    return r;
}

int VexanFile::SetJobFields() {
    const Formatting& library = Formatting::Instance();
    int r = modelWait ? 0 : SetModelData();
    previewData = ReadWholeFile(settings.thumbnailPath);
    r |= library.API_SetPreviewImageData(previewData.constData(), unsigned(previewData.size()));
    const std::string resinName = settings.resinName ? settings.resinName : "";
    const std::string resinMode = settings.resinMode ? settings.resinMode : "";
    const std::string nameAndMode = resinName + " " + resinMode;
    r |= library.API_SetResin(nameAndMode.c_str(), resinMode.c_str(),
                              unsigned(settings.materialIndex), settings.layerHeight,
                              settings.qualityIndex);
    r |= library.API_SetFileVersion(settings.fileVersion ? settings.fileVersion : "");
    static constexpr int kVersionOrder[12] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 8, 10, 11};
    std::string versions[12];
    const char* texts[12];
    for (int k = 0; k < 12; ++k) {
        versions[k] = ComponentVersions::Instance().Get(kVersionOrder[k]);
        texts[k] = versions[k].c_str();
    }
    library.API_SetModulesVersion(texts);
    return r;
}

bool VexanFile::AllocateImageBuffers(int width, int height, int count, QImage::Format format) {
    ReleaseImageBuffers();
    // Grey layers get the room the library builds each layer in, over the
    // pixels drawn: no second buffer of the image's size per thread.
    const bool grey = format == QImage::Format_Grayscale8;
    const std::size_t room =
        grey ? JOV_FORMATTING_LAYER_ROOM(std::size_t(width), std::size_t(height)) -
                   std::size_t(width) * std::size_t(height)
             : 0;
    for (int k = 0; k < count; ++k) {
        std::size_t bytes = 0;
        QImage* image = MappedImage(width, height, format, room, bytes);
        if (image == nullptr) {
            ReleaseImageBuffers();
            return false;
        }
        imageBuffers.append(image);
        drawSlots.append({imageController, image,
                          LibraryReadsDrawnRowsOnly() ? DrawnRows::Unwritten(height) : DrawnRows(),
                          bytes, grey});
    }
    return count > 0;
}

void VexanFile::ReleaseImageBuffers() {
    drawSlots.clear();
    qDeleteAll(imageBuffers);
    imageBuffers.clear();
}

void VexanFile::AddPrintParameter(PowerTableController* table, int layer) {
    const auto record = table->GetPrintParameter(layer, 0);
    const double extra = table->GetDownDistance(layer, double(settings.layerHeight));
    int first[11];
    for (int k = 0; k < 11; ++k) first[k] = record.Value(k + 1);
    const int last[4] = {record.Value(12), record.Value(13), record.Value(14), 0};
    Formatting::Instance().API_AddPrintParameterDLP(first, extra, last);
}

void VexanFile_LSU::AddPrintParameter(PowerTableController* table, int layer) {
    const auto record = table->GetPrintParameterZ10A(layer, Settings().IsLR);
    static constexpr int kValues[11] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    int values[11];
    for (int k = 0; k < 11; ++k) values[k] = record.Value(kValues[k]);
    Formatting::Instance().API_AddPrintParameterLSU(values);
}

void VexanFile_LSU_AV150::AddPrintParameter(PowerTableController* table, int layer) {
    const auto record = table->GetPrintParameterAV150(layer, Settings().IsLR);
    static constexpr int kValues[19] = {1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                        11, 12, 19, 13, 14, 15, 16, 17, 18};
    int values[19];
    for (int k = 0; k < 19; ++k) values[k] = record.Value(kValues[k]);
    Formatting::Instance().API_AddPrintParameterAV150vR(values);
}
