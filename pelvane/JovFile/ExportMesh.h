#pragma once
// The meshes of an STL export, in the order they are written. A mesh is
// three corners a triangle, the normal stored with each corner and the
// matrix that places the corners in the world; its arrays are implicitly
// shared with the scene's mesh, so taking the list copies no triangles and
// the saver turns them into facets block by block on its own thread.
#include <QMatrix4x4>
#include <QVector3D>
#include <QVector>

struct ExportMesh {
    QVector<QVector3D> vertices;
    QVector<QVector3D> normals;
    QMatrix4x4 matrix;
};

using ExportMeshes = QVector<ExportMesh>;
