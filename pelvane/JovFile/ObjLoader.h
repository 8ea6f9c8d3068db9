#pragma once
// Wavefront OBJ reading: "v" positions and "f" faces, fanned around their
// first corner; every other keyword is ignored. Faces with a corner index of
// 0, a negative (relative) index or one past the positions read so far are
// skipped, so the parser never reads outside its position list.
#include <QString>
#include <QVector>

#include "JovFile/FileLoadBase.h"

class ObjLoader : public FileLoadBase {
    Q_OBJECT

  public:
    ObjLoader() = default;

    /// A missing file, or one that is no regular file (a FIFO, a device),
    /// gives the unreadable-model code, a model larger than
    /// one array holds the out-of-memory code; an output that is not a
    /// vertex list loads nothing. Otherwise one array is appended and filled
    /// by ParseFile.
    int LoadFile(QString path, ImportOutputDataBase* output) override;

    /// Reads path into out (9 floats a triangle), reporting progress by lines
    /// through loader's signalLoadPercentage, 100 at the end unless cancelled;
    /// false, without 100, when the triangles would not fit in one array.
    static bool ParseFile(FileLoadBase* loader, QString path, QVector<float>* out);
};
