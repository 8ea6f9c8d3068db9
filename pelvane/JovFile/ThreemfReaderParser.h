#pragma once
// Reads the project layout back from a 3MF reader: one model per build
// item with its mesh, placement, rotation matrix, floor mark and support
// records. Reports nothing: a failing step gives an empty model, identity
// matrices or no supports. GUI thread, after the read.
#include <QList>
#include <QMatrix4x4>
#include <QObject>
#include <QVector>

#include "JovFile/ThreemfTypes.h"

namespace JovCore {
class ThreemfReader;
}

class ThreemfReaderParser : public QObject {
    Q_OBJECT
  public:
    /// Reads the build items; reader is not owned and must outlive the parser.
    explicit ThreemfReaderParser(JovCore::ThreemfReader* reader);

    int GetBuildItemCount() const { return int(items_.size()); }
    /// The model of build item index: its triangles (nine floats each, in
    /// the mesh's own coordinates), the placement (translation = position,
    /// upper 3 x 3 = rotate/scale), the recorded rotation and the mesh
    /// object's id. An index outside the items only clears vertices. False
    /// when the item leads to no readable mesh object.
    bool GetModel(int index, QVector<float>& vertices, QMatrix4x4& transform, QMatrix4x4& rotation,
                  int& meshObjectId);
    /// Whether build item index leads to a mesh object: its own object, or
    /// the first components followed down from it.
    bool HasMesh(int index);
    int GetTriangleCount(int index);
    int GetTotalTriangleCount();
    /// The support records stored with the model of build item index;
    /// components whose part number has fewer than six entries are skipped.
    QList<ProjectSupportRecord> GetSupports(int index);
    /// True for an object of type other: the writer gives it to floors only.
    bool IsFloorObject(int objectId);

  private:
    /// The mesh object and placement of item index; false when unreadable.
    bool FindMesh(int index, int& meshObjectId, QMatrix4x4& transform);
    QMatrix4x4 GetRotationMatrix(int objectId);

    JovCore::ThreemfReader* reader_;
    ThreemfItemEntries items_;
};
