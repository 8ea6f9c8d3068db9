#pragma once
// The model-file driver: runs one loader or one saver of a FileFormat and
// relays its progress. Made on the main thread by a load or save task and
// called from the task's thread; the loader or saver is made on that thread,
// so its signals reach the slots here queued and are re-emitted on the main
// thread. A JovFile must outlive the thread that calls it.
//
// Loaders and savers of formats that have none in this build are left out:
// LoadFile then gives LoadResult::kProjectUnreadable and the saves report
// signalSaveFailed, without calling through a missing object.
#include <QObject>
#include <QString>
#include <QVector>

#include <mutex>

#include "Controller/SceneTypes.h"
#include "JovFile/ExportMesh.h"

class FileLoadBase;
class FileSaveBase;
class ImportOutputDataBase;
class ThreemfWriterMaker;

class JovFile : public QObject {
    Q_OBJECT

  public:
    explicit JovFile(FileFormat format);
    /// Deletes the saver, then the loader.
    ~JovFile() override;

    /// Makes the format's loader (replacing and deleting the previous one),
    /// connects its signals and runs it. Returns its LoadResult code.
    int LoadFile(QString path, ImportOutputDataBase* output);
    /// Makes the format's saver over its own copy of *vertices and runs it.
    void SaveFile(QString path, QVector<float>* vertices);
    /// The same with a saver over the meshes of a scene (formats with an STL
    /// saver), which makes their facets as it writes.
    void SaveFile(QString path, const ExportMeshes& meshes);
    /// The same with a ThreemfSaver over maker (the project file).
    void SaveWithThreemfWriter(QString path, ThreemfWriterMaker* maker);

    /// Sets the running saver's cancel flag; nothing when no saver exists.
    /// Safe from any thread.
    void Cancel();
    /// Cancels the running loader, and any loader or saver made later by
    /// this JovFile, so that a cancel that comes before the worker made its
    /// loader is not lost. Safe from any thread. Used by the tasks.
    void CancelAll();

    /// Whether the last save failed for want of space on its disk.
    bool SaveFailedForSpace() const;

    FileFormat GetFileFormat() const { return format_; }
    /// The current loader (null before LoadFile). Only for reading its
    /// state; cancel through CancelAll, which is safe against its creation.
    FileLoadBase* GetLoader() const;

  signals:
    void signalLoadPercentage(int percent);
    void signalSavePercentage(int percent);
    void signalLoadComplete();
    void signalSaveComplete();
    void signalLoadCancel(int fileFormat);
    void signalSaveFailed(int errorCode);

  public slots:
    void OnLoadPercentage(int percent) { emit signalLoadPercentage(percent); }
    void OnSavePercentage(int percent) { emit signalSavePercentage(percent); }
    void OnLoadComplete() { emit signalLoadComplete(); }
    void OnSaveComplete() { emit signalSaveComplete(); }
    void OnLoadCancel(int fileFormat) { emit signalLoadCancel(fileFormat); }
    void OnSaveFailed(int errorCode) { emit signalSaveFailed(errorCode); }

  private:
    void RunSaver(FileSaveBase* saver, const QString& path);

    FileLoadBase* loader_ = nullptr;
    FileSaveBase* saver_ = nullptr;
    FileFormat format_;
    mutable std::mutex mutex_;
    bool cancelAll_ = false;
};

/// A new loader for format, owned by the caller: 0 StlLoader, 1 ObjLoader,
/// 2 VexanLoader, 3 VexasLoader, 4 IgsLoader, 5 StpLoader, 6 and 7
/// ThreemfLoader, 8 StdThreemfLoader; null for any other value.
FileLoadBase* CreateFileLoader(FileFormat format);
/// A new StlSaver over a copy of vertices for 0, 1, 3, 4, 5 and 7; null for
/// 2, 6, 8 and any other value.
FileSaveBase* CreateFileSaver(FileFormat format, const QVector<float>& vertices);
/// The same over the (shared) meshes of a scene.
FileSaveBase* CreateMeshesSaver(FileFormat format, const ExportMeshes& meshes);

/// The format chosen by a file name's lower-cased suffix, without the legacy
/// project test: "obj" 1, "stp" 5, "igs" 4, "vxs" 6, "3mf" 8, "vxn" 2,
/// "floor" 7, anything else 0.
FileFormat FileFormatOfSuffix(const QString& path);

/// The code of a file of format that cannot be opened or read: 1 for STL
/// and OBJ, 2 STEP, 3 IGES, 0x2005 standard 3MF, 16384 print job, 0x2002
/// for the project, legacy project and floor files.
int UnreadableFileCode(FileFormat format);

/// Lines of a text file as a text stream reads them (a last line without a
/// line break counts; an empty file gives 0): -2 for an empty name, -1 for
/// a missing file, -3 when it is no regular file or cannot be opened
/// read-only.
int CountTextLines(QString fileName);
