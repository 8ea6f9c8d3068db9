/*
 * Maps formats and suffixes to loaders, savers and failure codes, and runs one loader or saver on
 * the calling thread. A run builds its object, swaps it in for the previous one under mutex_,
 * connects its signals and then calls it with the mutex released. The cancel calls take the same
 * mutex, so they see either the old object or the new one and never one that a swap is deleting.
 */
#include "JovFile/JovFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "JovFile/FileLoadBase.h"
#include "JovFile/FileSaveBase.h"
#include "JovFile/IgsLoader.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ObjLoader.h"
#include "JovFile/StlLoader.h"
#include "JovFile/StlSaver.h"
#include "JovFile/StpLoader.h"
#include "JovFile/ThreemfLoader.h"
#include "JovFile/ThreemfSaver.h"
#include "JovFile/VexanLoader.h"
#include "JovFile/VexasLoader.h"

FileLoadBase* CreateFileLoader(FileFormat format) {
    switch (format) {
        case FORMAT_STL:
            return new StlLoader;
        case FORMAT_OBJ:
            return new ObjLoader;
        case FORMAT_IGES:
            return new IgsLoader;
        case FORMAT_STEP:
            return new StpLoader;
        case FORMAT_PRINT_JOB:
            return new VexanLoader;
        case FORMAT_PROJECT_LEGACY:
            return new VexasLoader;
        case FORMAT_PROJECT:
        case FORMAT_FLOOR:
            return new ThreemfLoader;
        case FORMAT_3MF:
            return new StdThreemfLoader;
        default:
            return nullptr;
    }
}

namespace {
// Both saver factories ask this, so float arrays and scene meshes are accepted for the same
// formats.
bool HasStlSaver(FileFormat format) {
    switch (format) {
        case FORMAT_STL:
        case FORMAT_OBJ:
        case FORMAT_PROJECT_LEGACY:
        case FORMAT_IGES:
        case FORMAT_STEP:
        case FORMAT_FLOOR:
            return true;
        default:
            return false;
    }
}
}  // namespace

FileSaveBase* CreateFileSaver(FileFormat format, const QVector<float>& vertices) {
    return HasStlSaver(format) ? new StlSaver(vertices) : nullptr;
}

FileSaveBase* CreateMeshesSaver(FileFormat format, const ExportMeshes& meshes) {
    return HasStlSaver(format) ? new StlSaver(meshes) : nullptr;
}

FileFormat FileFormatOfSuffix(const QString& path) {
    // Only the text after the last dot counts, in any case: "part.v2.STP" gives "stp" and so
    // FORMAT_STEP.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("obj")) return FORMAT_OBJ;
    if (suffix == QLatin1String("stp")) return FORMAT_STEP;
    if (suffix == QLatin1String("igs")) return FORMAT_IGES;
    if (suffix == QLatin1String("vxs")) return FORMAT_PROJECT;
    if (suffix == QLatin1String("3mf")) return FORMAT_3MF;
    if (suffix == QLatin1String("vxn")) return FORMAT_PRINT_JOB;
    if (suffix == QLatin1String("floor")) return FORMAT_FLOOR;
    return FORMAT_STL;
}

int UnreadableFileCode(FileFormat format) {
    switch (format) {
        case FORMAT_STL:
        case FORMAT_OBJ:
            return LoadResult::kStlUnreadable;
        case FORMAT_STEP:
            return LoadResult::kStepUnreadable;
        case FORMAT_IGES:
            return LoadResult::kIgesUnreadable;
        case FORMAT_3MF:
            return LoadResult::kThreemfUnreadable;
        case FORMAT_PRINT_JOB:
            return LoadResult::kPrintJobUnloadable;
        default:
            return LoadResult::kProjectUnreadable;
    }
}

int CountTextLines(QString fileName) {
    if (fileName.isEmpty()) return -2;
    QFile file(fileName);
    if (!file.exists()) return -1;
    // A FIFO or device would block the count for ever.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -3;
    QTextStream stream(&file);
    int lines = 0;
    // One string is reused for all lines, so the count doesn't build a new one each time.
    QString line;
    while (stream.readLineInto(&line)) ++lines;
    return lines;
}

JovFile::JovFile(FileFormat format) : format_(format) {}

// Takes no lock, so no load, save or cancel may still be running on this object.
JovFile::~JovFile() {
    delete saver_;
    delete loader_;
}

// The lock covers reading the pointer, not its use: the next LoadFile deletes the loader it names.
FileLoadBase* JovFile::GetLoader() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loader_;
}

int JovFile::LoadFile(QString path, ImportOutputDataBase* output) {
    FileLoadBase* loader = CreateFileLoader(format_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap and the test of cancelAll_ share one lock with CancelAll. A cancel that came
        // first is seen in the flag here; one that comes later finds the new loader in loader_.
        // Testing outside the lock would open a gap between the two.
        delete loader_;
        loader_ = loader;
        if (loader && cancelAll_) loader->Cancel();
    }
    if (!loader) return LoadResult::kProjectUnreadable;
    connect(loader, &FileLoadBase::signalLoadPercentage, this, &JovFile::OnLoadPercentage);
    connect(loader, &FileLoadBase::signalImportComplete, this, &JovFile::OnLoadComplete);
    connect(loader, &FileLoadBase::signalImportCancel, this, &JovFile::OnLoadCancel);
    // Called without the mutex: it blocks until the load ends, and a CancelAll waiting for the
    // lock could not stop it.
    return loader->LoadFile(path, output);
}

void JovFile::SaveFile(QString path, QVector<float>* vertices) {
    // A null pointer is saved as an empty array; being static, kNone gives the reference an object
    // to bind to.
    static const QVector<float> kNone;
    RunSaver(CreateFileSaver(format_, vertices ? *vertices : kNone), path);
}

void JovFile::SaveFile(QString path, const ExportMeshes& meshes) {
    RunSaver(CreateMeshesSaver(format_, meshes), path);
}

// The format_ of this object plays no part here: the saver is a ThreemfSaver whatever it is.
void JovFile::SaveWithThreemfWriter(QString path, ThreemfWriterMaker* maker) {
    RunSaver(new ThreemfSaver(maker), path);
}

void JovFile::RunSaver(FileSaveBase* saver, const QString& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The previous saver takes its FailedForSpace answer with it, so ask before the next save
        // starts.
        delete saver_;
        saver_ = saver;
        if (saver && cancelAll_) saver->Cancel();
    }
    if (!saver) {
        // saver_ is null by now, so SaveFailedForSpace gives false for this failure.
        emit signalSaveFailed(LoadResult::kSaveFailed);
        return;
    }
    connect(saver, &FileSaveBase::signalSavePercentage, this, &JovFile::OnSavePercentage);
    connect(saver, &FileSaveBase::signalSaveFailed, this, &JovFile::OnSaveFailed);
    saver->SaveFile(path);
}

bool JovFile::SaveFailedForSpace() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return saver_ && saver_->FailedForSpace();
}

// Leaves cancelAll_ alone: a saver made after this call runs normally.
void JovFile::Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (saver_) saver_->Cancel();
}

void JovFile::CancelAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing resets this flag, so each later load or save of this object starts out cancelled; a
    // fresh attempt needs a new JovFile.
    cancelAll_ = true;
    if (loader_) loader_->Cancel();
    if (saver_) saver_->Cancel();
}
