#pragma once
// The 3MF loaders: lib3mf parses the whole package on the load task's
// thread into the output's ThreemfReader; the parsers walk it later on the
// GUI thread. ThreemfLoader serves project and floor files (format 6 and
// 7), StdThreemfLoader standard 3MF files (format 8).
#include "JovFile/FileLoadBase.h"

class ThreemfLoader : public FileLoadBase {
    Q_OBJECT
  public:
    ThreemfLoader() = default;

    /// output must be an ImportOutputData3mfReader. A missing file, another
    /// output, a file lib3mf cannot read or one whose object tree is too
    /// large gives GetErrorCode(); a model part that would not fit in free
    /// memory gives LoadResult::kOutOfMemory; a cancel
    /// gives 0 after signalImportCancel(GetFileFormat()). Progress is passed
    /// on as lib3mf reports it, at most 99, and 100 once the model is read.
    int LoadFile(QString path, ImportOutputDataBase* output) override;

    virtual int GetFileFormat() const;
    virtual int GetErrorCode() const;
};

class StdThreemfLoader : public ThreemfLoader {
    Q_OBJECT
  public:
    StdThreemfLoader() = default;

    int GetFileFormat() const override;
    int GetErrorCode() const override;
};
