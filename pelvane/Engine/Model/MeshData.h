#pragma once
// A triangle mesh shared by reference count: three corners a triangle, one
// face normal per corner, and the GPU buffers made from them, drawn in
// corner order.
// A mesh without arrays is empty. Holders take a reference with AddRef and
// delete the record when Release leaves the count at 0 or below.
#include <QString>
#include <QVector3D>
#include <QVector>

#include <cstdint>

#include "Engine/Model/BoundingBox.h"

class MeshData {
  public:
    /// name: the source file's path, or "Support" for support meshes.
    explicit MeshData(const QString& name);
    ~MeshData();
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;

    MeshData* AddRef() {
        ++refCount_;
        return this;
    }
    /// Lowers the count only; returns the count left.
    int Release() { return --refCount_; }
    int RefCount() const { return refCount_; }
    /// Releases one reference of mesh and deletes it when none is left.
    static void ReleaseAndFree(MeshData* mesh);

    QString Name() const { return name_; }
    QString Uuid() const { return uuid_; }

    /// Null when the mesh is empty; owned by the record.
    QVector<QVector3D>* Vertices() const { return vertices_; }
    QVector<QVector3D>* Normals() const { return normals_; }
    /// Takes ownership of the two arrays (as many normals as corners),
    /// replacing older ones.
    void SetArrays(QVector<QVector3D>* vertices, QVector<QVector3D>* normals);
    int VertexCount() const { return vertices_ ? vertices_->size() : 0; }
    /// The box of the corners, worked out once per pair of arrays; empty
    /// without corners.
    const BoundingBox& Bounds() const;
    int TriangleCount() const { return VertexCount() / 3; }

    std::uint32_t VertexBuffer() const { return vertexBuffer_; }
    std::uint32_t NormalBuffer() const { return normalBuffer_; }
    void SetVertexBuffer(std::uint32_t name) { vertexBuffer_ = name; }
    void SetNormalBuffer(std::uint32_t name) { normalBuffer_ = name; }

  private:
    std::int32_t refCount_ = 0;
    std::uint32_t vertexBuffer_ = 0;
    std::uint32_t normalBuffer_ = 0;
    QVector<QVector3D>* vertices_ = nullptr;
    QVector<QVector3D>* normals_ = nullptr;
    mutable BoundingBox bounds_;
    mutable bool boundsKnown_ = false;
    QString name_;
    QString uuid_;
};
