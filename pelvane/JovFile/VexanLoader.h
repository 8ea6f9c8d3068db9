#pragma once
// The loader of a print-job file opened as a model (format 2). The import
// has already chosen the output by the embedded model: a binary STL image
// gets a vertex list, an embedded project a 3MF reader, which reads the
// project from a temporary copy. All container access goes through
// VexanFileReader; the job is opened whole, since the container's header
// load does not carry the embedded model.
#include <QString>

#include <memory>

#include "JovFile/FileLoadBase.h"

class VexanFileReader;

class VexanLoader : public FileLoadBase {
    Q_OBJECT
  public:
    VexanLoader();
    ~VexanLoader() override;

    /// 0 on success (also after a cancel, which emits signalImportCancel(2)),
    /// else the job check's code (16384, 16385, 16394); 16384 as well
    /// when an embedded project cannot be copied out or read.
    int LoadFile(QString path, ImportOutputDataBase* output) override;

  private:
    int LoadFileByVXS(const QString& path, ImportOutputDataBase* output);
    int LoadFileBySTL(const QString& path, ImportOutputDataBase* output);
    /// The embedded project, copied into a new temporary file whose path is
    /// returned; r receives the header check's code. Empty on failure.
    QString ExtractProject(const QString& path, int& r);

    std::unique_ptr<VexanFileReader> reader_;
};
