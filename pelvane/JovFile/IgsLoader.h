#pragma once
// IGES reading through the mesh library's converter (FileFormat 4).
#include <QString>
#include <QVector>

#include "JovFile/FileLoadBase.h"

struct MeshLibraryFunctions;

class IgsLoader : public FileLoadBase {
    Q_OBJECT

  public:
    /// Uses the process-wide mesh table (MeshLibraryFunctions::Shared).
    IgsLoader();
    /// Uses the given table (tests); not owned.
    explicit IgsLoader(MeshLibraryFunctions* library) : library_(library) {}

    /// 0 on success or a cancel before the conversion, 3 when the file
    /// gives no triangles (or the output is not a vertex list, or the library
    /// cannot be bound), 8196 when memory is short. A missing file gives 0
    /// and loads nothing.
    int LoadFile(QString path, ImportOutputDataBase* output) override;

    /// The conversion itself; appends the triangles to out.
    int ReadThroughMeshLibrary(QString path, QVector<float>* out);

  private:
    MeshLibraryFunctions* library_;
};
