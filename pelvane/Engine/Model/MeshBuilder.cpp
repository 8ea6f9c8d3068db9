#include "Engine/Model/MeshBuilder.h"

#include <QVector3D>

#include <memory>

#include "Engine/Model/MeshData.h"
#include "Engine/Model/MeshUploader.h"
#include "JovFile/LargeArray.h"

void MeshBuilder::Build(const QVector<float>& triangles, MeshData* mesh) const {
    if (!mesh || !BuildArrays(triangles, mesh)) return;
    UploadBuffers(mesh);
    mesh->AddRef();
}

bool MeshBuilder::BuildArrays(const QVector<float>& triangles, MeshData* mesh) const {
    if (!mesh || triangles.size() % 9 != 0) return false;
    const int count = triangles.size() / 9;
    // A model of a million triangles makes arrays of tens of megabytes: they
    // are mapped at once and filled in place, in parallel, with no zero fill
    // first. Each triangle is computed on its own, so the result does not
    // depend on the threads.
    auto vertices =
        std::make_unique<QVector<QVector3D>>(UninitializedLargeArray<QVector3D>(count * 3));
    auto normals =
        std::make_unique<QVector<QVector3D>>(UninitializedLargeArray<QVector3D>(count * 3));
    const float* const t = triangles.constData();
    QVector3D* const v = vertices->data();
    QVector3D* const n = normals->data();
#pragma omp parallel for schedule(static) if (count > 10000)
    for (int k = 0; k < count; ++k) {
        const float* c = t + 9 * std::ptrdiff_t(k);
        const QVector3D a(c[0], c[1], c[2]);
        const QVector3D b(c[3], c[4], c[5]);
        const QVector3D d(c[6], c[7], c[8]);
        // A degenerate triangle keeps the zero normal.
        const QVector3D normal = QVector3D::crossProduct(b - a, d - a).normalized();
        const std::ptrdiff_t at = 3 * std::ptrdiff_t(k);
        v[at] = a;
        v[at + 1] = b;
        v[at + 2] = d;
        n[at] = n[at + 1] = n[at + 2] = normal;
    }
    mesh->SetArrays(vertices.release(), normals.release());
    return true;
}

void MeshBuilder::UploadBuffers(MeshData* mesh) const {
    if (mesh) MeshUploader::Current()->Upload(*mesh);
}
