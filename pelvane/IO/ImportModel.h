#pragma once
// The import of one model file on a load thread. The 3D view makes one per
// opened file:
//
//   auto* import = new ImportModel;
//   connect(import, &ImportBase::signalLoadPercentage, ...);    // 1..99, 100
//   connect(import, &ImportBase::signalImportComplete, ...);    // output ready
//   connect(import, &ImportBase::signalImportFailed, ...);      // error code
//   connect(import, &ImportBase::signalImportCancel, ...);
//   if (!import->Import(path, true)) ...;  // missing file or refused at once
//
// On signalImportComplete (main thread) the output object is complete and
// stays with the ImportModel until its next Import or its destruction; hand
// GetOutput(), the format and GetPath() to ImportCompleteHandler. Deleting
// the ImportModel, or starting a new Import, cancels a running load and
// waits for its thread, at most TransferTaskBase::WaitBoundMs (a thread
// still running then is left to end on its own, with the output it fills).
#include <QString>

#include <memory>

#include "IO/FileToVerticesTask.h"
#include "IO/ImportBase.h"

/// What an import of a path needs: the error of a file refused before
/// loading (0 when none), the FileFormat, and a new output object for it
/// (owned by the caller; null after an error).
struct ImportOutputChoice {
    int errorCode = 0;
    FileFormat format = FORMAT_STL;
    ImportOutputDataBase* output = nullptr;
};

/// Chooses the format by the lower-cased suffix ("vxs" is the legacy project
/// when its index parses) and makes the output object for it. A print job is
/// loaded to see its embedded model: the call may wait for the container
/// (not on the GUI thread).
ImportOutputChoice MakeImportOutput(QString path);

/// Reads path into choice's output on the calling thread: choice's error
/// when it has one, else the reader's code (0 when read).
int ReadImportOutput(const QString& path, const ImportOutputChoice& choice);

class ImportModel : public ImportBase {
    Q_OBJECT

  public:
    explicit ImportModel(QObject* parent = nullptr) : ImportBase(parent) {}
    /// Releases the task (cancel and a bounded wait) before the output.
    ~ImportModel() override;

    /// False for a missing file (nothing is emitted; a name that cannot be
    /// encoded for the file system emits signalImportFailed with the
    /// format's unreadable-file code) or a file refused before loading
    /// (signalImportFailed). Otherwise cancels and deletes
    /// the previous task, replaces the output and starts the load thread.
    /// A print job is first checked on a pool thread: Import returns true,
    /// and a job refused by the check is told by signalImportFailed.
    bool Import(QString path, bool report) override;
    /// Asks the load to stop; a print job's check still running is dropped
    /// and told as signalImportCancel, queued.
    void Cancel() override;

    FileFormat GetFileFormat() const { return format_; }
    FileToVerticesTask* GetTask() const { return task_.get(); }

  public slots:
    /// With reporting on, re-emits progress (a project's 100 excepted); on
    /// 100 emits signalImportComplete.
    void OnLoadPercentage(int percent);
    void OnImportFailed(int errorCode) { emit signalImportFailed(errorCode); }
    void OnLoadCancel(int fileFormat) { emit signalImportCancel(fileFormat); }

  private:
    /// Replaces the output by choice's and starts its load thread; false
    /// (after signalImportFailed) for a choice without an output.
    bool StartTask(const ImportOutputChoice& choice);

    FileFormat format_ = FORMAT_STL;
    bool report_ = true;
    TransferTaskPtr<FileToVerticesTask> task_;
    /// A print job's check runs; round tells its answer from earlier ones.
    bool checkPending_ = false;
    unsigned checkRound_ = 0;
};
