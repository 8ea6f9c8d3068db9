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

    /// Always 0. A missing file or an output that is not a vertex list loads
    /// nothing; otherwise one array is appended and filled by ParseFile.
    int LoadFile(QString path, ImportOutputDataBase* output) override;

    /// Reads path into out (9 floats a triangle), reporting progress by lines
    /// through loader's signalLoadPercentage, 100 at the end unless cancelled.
    static void ParseFile(FileLoadBase* loader, QString path, QVector<float>* out);
};
