/*
 * Owns the two heap arrays of a mesh and works its box out lazily: replacing the arrays drops the
 * cached box, and the next Bounds call rescans the corners.
 */
#include "Engine/Model/MeshData.h"

#include <QUuid>

#include "Engine/Model/MeshUploader.h"

MeshData::MeshData(const QString& name) : name_(name), uuid_(QUuid::createUuid().toString()) {}

MeshData::~MeshData() {
    // Buffers go back through whichever uploader is current at this moment; with both names at 0
    // no uploader is asked.
    if (vertexBuffer_ != 0 || normalBuffer_ != 0) {
        MeshUploader::Current()->Release(*this);
    }
    delete vertices_;
    delete normals_;
}

void MeshData::ReleaseAndFree(MeshData* mesh) {
    if (mesh && mesh->Release() <= 0) delete mesh;
}

void MeshData::SetArrays(QVector<QVector3D>* vertices, QVector<QVector3D>* normals) {
    delete vertices_;
    delete normals_;
    vertices_ = vertices;
    normals_ = normals;
    boundsKnown_ = false;
}

const BoundingBox& MeshData::Bounds() const {
    if (!boundsKnown_) {
        bounds_ = BoundingBox();
        if (vertices_) {
            for (const QVector3D& corner : *vertices_) bounds_.Expand(corner);
        }
        boundsKnown_ = true;
    }
    return bounds_;
}
