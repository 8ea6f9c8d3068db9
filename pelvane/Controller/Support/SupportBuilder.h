#pragma once
// Single support records and meshes through the support library: every
// operation makes its own short-lived generator, adds one item (or one
// group's records), generates, reads the result back and releases the
// generator. The library keeps one generator per process, so no two
// operations, and no operation and a running generation task, may overlap.
// Meshes are triangle-corner arrays (x, y, z, nine floats a triangle) owned
// by the caller.
#include <QList>
#include <QObject>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <functional>

#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"

class QDataStream;

typedef void (*SupportProgressCallback)(float percent, char* cancel);

class SupportBuilder : public QObject {
    Q_OBJECT
  public:
    /// Gets the object id and the new mesh; it must not keep the vector.
    using MeshReady = std::function<void(const QString& id, const QVector<float>& mesh)>;

    explicit SupportBuilder(QObject* parent = nullptr);

    /// The library's built-in mesh of a base piece (kinds 15, 16 and 18);
    /// empty for any other kind or without the library.
    QVector<float>* BuildBasicMesh(int kind) const;
    /// The record's mesh; record takes the library's final transform.
    QVector<float>* BuildMesh(int editMode, int typeCode, Support_VXS* record,
                              SupportProgressCallback progress, float newBaseZScale) const;
    /// The record's mesh without changing it; base pieces get the built-in
    /// mesh of their kind.
    QVector<float>* BuildRecordMesh(const Support_VXS* record, int editMode, int typeCode,
                                    SupportProgressCallback progress) const;
    /// The mark of a support point; a point the library drops leaves the
    /// record cleared.
    void BuildPointSymbolRecord(Support_VXS* record, const QVector3D* position,
                                const QVector3D* direction, double radius,
                                SupportProgressCallback progress) const;
    /// The marks of many support points, as BuildPointSymbolRecord makes
    /// each: one generator for all, or one point after another when the
    /// library drops any of them.
    QList<Support_VXS> BuildPointSymbolRecords(const QList<QVector3D>& positions,
                                               const QList<QVector3D>& directions,
                                               const QList<double>& radii) const;
    /// The mesh BuildMesh makes of each record, in order, without changing
    /// the records: one generator holds one record per MeshKey and meshes
    /// them on the library's threads.
    QList<QVector<float>*> BuildMeshes(int editMode, int typeCode,
                                       const QList<Support_VXS>& records,
                                       float newBaseZScale) const;
    /// A cone symbol carrying exactly the given size and radii.
    void BuildConeSymbolRecord(Support_VXS* record, int typeCode, double contactSize,
                               double topRadius, double bottomRadius, const QVector3D* position,
                               SupportProgressCallback progress) const;
    /// A trunk (trunk true) or branch symbol carrying exactly the given size
    /// and radii.
    void BuildTreeSymbolRecord(Support_VXS* record, int typeCode, bool trunk, double contactSize,
                               double topRadius, double bottomRadius, const QVector3D* p1,
                               const QVector3D* p2, SupportProgressCallback progress) const;
    /// Rebuilds the meshes of every support of the model's group in one
    /// generator. Each mesh goes to meshReady; base pieces of one kind then
    /// share the record that the first of them got, one reference each.
    void RegenerateMeshes(const QString& modelId, int editMode, int typeCode, SupportMode group,
                          const MeshReady& meshReady, SupportProgressCallback progress) const;
    /// What one generator makes a record's mesh from: its kind and four
    /// values, bit for bit (the mesh is in the record's own frame). Records
    /// of one key get the same mesh.
    static QByteArray MeshKey(const Support_VXS& record);
    /// A copy of in with its transform transposed.
    static void CopyRecordTransposed(Support_VXS* out, const Support_VXS* in);
    /// The corner floats of a binary STL image; empty when it is malformed.
    static void ReadStlMesh(QDataStream& stream, QVector<float>& mesh);
};
