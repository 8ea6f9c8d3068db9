/*
 * Turns a window position into a world ray and holds the mesh helpers for casters. The position is
 * unprojected at depths 0 and 1, and the ray runs from the near point towards the far one.
 * CastMesh passes a mesh and ray to the current tool, and FaceNormal derives a normal from a
 * triangle index.
 */
#include "Engine/Raycasting/RaycastingBase.h"

#include <QMatrix4x4>
#include <QRect>

#include "Common/ModelObjectTool.h"
#include "Engine/Model/MeshData.h"

bool RaycastingBase::Intersect(float, float, PickResult*) {
    return false;
}

Ray RaycastingBase::MakeRay(float x, float y) const {
    return MakeRay(x, y, ViewState::Current());
}

Ray RaycastingBase::MakeRay(float x, float y, const ViewState& view) {
    const double r = view.devicePixelRatio > 0.0 ? view.devicePixelRatio : 1.0;
    const int vw = view.viewport[2];
    const int vh = view.viewport[3];
    // Adding 1 before the cut to int rounds an odd size up: at ratio 2, widths of 1599 and 1600
    // both give 800.
    const QRect rect(view.viewport[0], view.viewport[1], int((vw + 1) / r), int((vh + 1) / r));
    if (vw <= 0 || vh <= 0 || rect.width() <= 0 || rect.height() <= 0) return Ray();
    const float windowX = x;
    // Window y grows downwards while unproject measures from the bottom: with vh 600 and ratio 1,
    // y = 100 becomes 500.
    const float windowY = float(vh / r) - y;
    const QVector3D nearPoint =
        QVector3D(windowX, windowY, 0.0f).unproject(view.modelView, view.projection, rect);
    const QVector3D farPoint =
        QVector3D(windowX, windowY, 1.0f).unproject(view.modelView, view.projection, rect);
    return Ray(nearPoint, farPoint - nearPoint);
}

bool RaycastingBase::CastMesh(const Ray& ray, const QMatrix4x4& matrix, const MeshData* mesh,
                              int* triangle, float* distance) {
    if (!mesh || !mesh->Vertices() || mesh->VertexCount() < 3) return false;
    return ModelObjectToolProvider::Instance().GetTool()->RayIntersectTriangle(
        matrix, mesh->Vertices()->constData(), mesh->VertexCount(), ray.origin, ray.direction,
        triangle, distance);
}

QVector3D RaycastingBase::FaceNormal(const MeshData* mesh, int triangle) {
    // The triangle's last corner must exist: with 6 corners, index 1 passes (5 < 6) and index 2
    // yields the zero vector.
    if (!mesh || !mesh->Vertices() || triangle < 0 || 3 * triangle + 2 >= mesh->VertexCount())
        return QVector3D();
    const QVector<QVector3D>& v = *mesh->Vertices();
    const QVector3D& v0 = v[3 * triangle];
    const QVector3D& v1 = v[3 * triangle + 1];
    const QVector3D& v2 = v[3 * triangle + 2];
    return QVector3D::crossProduct(v1 - v0, v2 - v0).normalized();
}
