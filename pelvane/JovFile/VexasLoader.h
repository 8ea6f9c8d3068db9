#pragma once
// The loader of the legacy segmented project file (format 3): one import
// array per mesh record, in file order. IsLegacyProjectFile tells a legacy
// project from one in 3MF form.
#include <QList>
#include <QVector>

#include <functional>

#include "JovFile/FileLoadBase.h"

class VexasLoader : public FileLoadBase {
    Q_OBJECT
  public:
    VexasLoader() = default;
    ~VexasLoader() override = default;

    /// output must be an ImportOutputDataVertexList. 0 also after a cancel
    /// (signalImportCancel(3) is emitted); a file that cannot be opened or
    /// indexed, or another output, gives the project error 0x2002.
    int LoadFile(QString path, ImportOutputDataBase* output) override;
    /// Appends one array per record (through append) with progress at most
    /// 99 and then 100; false when the file cannot be opened and indexed.
    bool ReadFile(const QString& path, const std::function<QVector<float>*()>& append);

    /// True when the legacy reader can open the file and build its index.
    static bool IsLegacyProjectFile(const QString& path);
};
