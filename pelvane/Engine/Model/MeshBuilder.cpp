#include "Engine/Model/MeshBuilder.h"

#include <QVector3D>

#include "Engine/Model/MeshData.h"
#include "Engine/Model/MeshUploader.h"

void MeshBuilder::Build(const QVector<float>& triangles, MeshData* mesh) const {
    if (!mesh || !BuildArrays(triangles, mesh)) return;
    UploadBuffers(mesh);
    mesh->AddRef();
}

bool MeshBuilder::BuildArrays(const QVector<float>& triangles, MeshData* mesh) const {
    if (!mesh || triangles.size() % 9 != 0) return false;
    const int corners = triangles.size() / 3;
    auto* vertices = new QVector<QVector3D>;
    auto* normals = new QVector<QVector3D>;
    auto* indices = new QVector<std::uint32_t>;
    vertices->reserve(corners);
    normals->reserve(corners);
    indices->reserve(corners);
    const float* t = triangles.constData();
    for (int k = 0; k < triangles.size() / 9; ++k, t += 9) {
        const QVector3D a(t[0], t[1], t[2]);
        const QVector3D b(t[3], t[4], t[5]);
        const QVector3D c(t[6], t[7], t[8]);
        // A degenerate triangle keeps the zero normal.
        const QVector3D n = QVector3D::crossProduct(b - a, c - a).normalized();
        for (int i = 0; i < 3; ++i) normals->append(n);
        vertices->append(a);
        vertices->append(b);
        vertices->append(c);
        for (std::uint32_t i = 0; i < 3; ++i) indices->append(3u * std::uint32_t(k) + i);
    }
    mesh->SetArrays(vertices, normals, indices);
    return true;
}

void MeshBuilder::UploadBuffers(MeshData* mesh) const {
    if (mesh) MeshUploader::Current()->Upload(*mesh);
}
