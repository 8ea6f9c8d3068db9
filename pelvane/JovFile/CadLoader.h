#pragma once
// STEP and IGES reading through the mesh library's converter: one loader,
// told by its subclass which result code means "unreadable".
#include <QString>
#include <QVector>

#include "JovFile/FileLoadBase.h"

struct MeshLibraryFunctions;

class CadLoader : public FileLoadBase {
    Q_OBJECT

  public:
    /// 0 on success or a cancel before the conversion, the unreadable code
    /// when the file gives no triangles (or the output is not a vertex list,
    /// or the library cannot be bound), 8196 when memory is short. A missing
    /// file gives 0 and loads nothing.
    int LoadFile(QString path, ImportOutputDataBase* output) override;

    /// The conversion itself; appends the triangles to out.
    int ReadThroughMeshLibrary(QString path, QVector<float>* out);

  protected:
    /// library: the mesh table, not owned (null: the process-wide one).
    CadLoader(MeshLibraryFunctions* library, int unreadableCode);

  private:
    MeshLibraryFunctions* library_;
    int unreadableCode_;
};
