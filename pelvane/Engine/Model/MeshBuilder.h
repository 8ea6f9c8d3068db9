#pragma once
// Turns a triangle soup (nine floats a triangle) into a MeshData and uploads
// it through the current MeshUploader.
#include <QVector>

class MeshData;

class MeshBuilder {
  public:
    /// Builds the arrays, uploads them and adds the caller's reference. A
    /// float count that is not a multiple of 9 leaves the mesh empty.
    void Build(const QVector<float>& triangles, MeshData* mesh) const;
    /// Arrays only; false (mesh unchanged) for a count not a multiple of 9.
    bool BuildArrays(const QVector<float>& triangles, MeshData* mesh) const;
    void UploadBuffers(MeshData* mesh) const;
};
