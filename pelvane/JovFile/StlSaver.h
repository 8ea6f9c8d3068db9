#pragma once
// Binary STL writing from an export array (18 floats a triangle: normal and
// position of each corner; the normal of corner 1 is the facet normal), or
// from the meshes of a whole scene, turned into facets as they are written
// so that no array of the whole scene is ever made.
#include <QString>
#include <QVector>

#include <functional>

#include "JovFile/ExportMesh.h"
#include "JovFile/FileSaveBase.h"

class StlSaver : public FileSaveBase {
    Q_OBJECT

  public:
    explicit StlSaver(const QVector<float>& exportArray) : exportArray_(exportArray) {}
    explicit StlSaver(const ExportMeshes& meshes) : meshes_(meshes), fromMeshes_(true) {}

    /// WriteBinary with the whole array, or WriteMeshes.
    void SaveFile(QString path) override;

    /// Writes floatCount / 18 facets (floats past the last whole triangle are
    /// ignored) beside path and puts the file in place when complete. Reports
    /// progress in whole percent, at most 99 while writing and 100 once the
    /// file is in place. A cancel leaves the old file and never reports 100;
    /// a file that cannot be written or put in place emits signalSaveFailed
    /// and never reports 100. Returns whether the file was saved.
    bool WriteBinary(QString path, const QVector<float>& exportArray, int floatCount);

    /// The same for meshes: each mesh's whole triangles in order, the first
    /// corner's normal as the facet normal (zero when the mesh has none) and
    /// the corners placed by the mesh's matrix, as the export array of the
    /// scene would hold them. More facets than the count field of the image
    /// holds (2^31 - 1) fail the save.
    bool WriteMeshes(QString path, const ExportMeshes& meshes);

  private:
    /// Fills the records of the next facets (as many as asked) of a block.
    using FacetFiller = std::function<void(char* records, int facets)>;
    bool WriteFacets(const QString& path, qint64 count, const FacetFiller& fill);

    QVector<float> exportArray_;
    ExportMeshes meshes_;
    bool fromMeshes_ = false;
};
