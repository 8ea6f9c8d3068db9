#pragma once
// Binding of the print-job container library: one operation per export the
// readers use, with the container's texts turned into Qt strings. The
// library keeps one open container for the whole process; this binding has
// no state of its own.
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

#include "Common/LibraryBinding.h"

class JovFileWrapper : public LibraryBinding {
  public:
    JovFileWrapper();
    ~JovFileWrapper() override;

    /// Loads "libjovfile.so" from the application folder on first use;
    /// throws "jovfile.dll: Failed to load library." when that fails.
    static JovFileWrapper& Instance();

    /// 99 when no file exists at path, else the container's result (0 open);
    /// -1 without the export.
    int Load(const QString& path) const;
    int LoadHeader(const QString& path) const;
    /// The display name of the open job's model; "Unknown type" for an
    /// identifier outside the model table.
    QString GetMachineName() const;
    /// The container's ten file arguments; the numbers are passed through.
    void GetFileArguments(int& layerCount, int& printTimeSeconds, QString& resinId,
                          float& resinAmount, float& layerHeight, int& quality, int& modelValue,
                          int& compressedTotal, QString& formatVersion, QString& fileVersion) const;
    void GetPrintInfo2(int& v1, QString& v2, QString& v3, QString& v4, float& v5, int& v6,
                       QString& v7, float& v8, float& v9, int& v10) const;
    void GetPrintInfo3(int& v1, QString& v2, QString& v3, QString& v4, float& v5, int& v6,
                       QString& v7, float& v8, float& v9, int& v10, int& v11, int& v12,
                       int& v13) const;
    /// The embedded model bytes; empty without a job or the export.
    std::vector<char> ReadSTL() const;
    /// The job's nine model values (sizes, position, scaling); empty without
    /// a job with model data or without the export.
    QVector<float> GetModelValues() const;
    /// The embedded binary STL's corners, nine floats a facet. Empty for a
    /// count of 0 or with its top bit set, for an image shorter than its
    /// count claims, and after progress returned false.
    QVector<float> ReadSTLVertices(const std::function<bool(int)>& progress) const;
    void Close() const;

    /// The container's process-wide lock for the calling thread (recursive);
    /// a reader holds it from its load to its close.
    void LockContainer() const;
    /// The same waiting at most timeoutMs: 0 taken, 6 when another owner
    /// (a job being built, another reader) held it all that time; without
    /// the export it waits as LockContainer does.
    int TryLockContainer(int timeoutMs) const;
    void UnlockContainer() const;

    /// The display name of a model identifier of the container.
    static QString MachineNameOfId(const QString& machineId);
    /// The corners of a binary STL image, bounded by the bytes given.
    static QVector<float> StlImageVertices(const std::vector<char>& bytes,
                                           const std::function<bool(int)>& progress);
};
