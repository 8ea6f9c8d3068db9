/*
 * Refines a list of candidate models to the one whose surface the mouse ray meets first. Intersect
 * reads the candidate ids from the result, resolves each through the model registry, casts the ray
 * at its mesh and keeps the nearest hit. The same result carries the answer back, so the ids are
 * replaced only after the loop over them has ended.
 */
#include "Engine/Raycasting/RaycastingTriangle.h"

#include <QMatrix3x3>

#include <limits>

#include "Controller/Model/ModelObject.h"
#include "Engine/Model/ModelData.h"

namespace {
// The product is not normalised again: under a uniform scale of 2 the normal matrix halves a unit
// normal to length 0.5.
QVector3D MultiplyNormal(const QMatrix3x3& m, const QVector3D& n) {
    return QVector3D(m(0, 0) * n.x() + m(0, 1) * n.y() + m(0, 2) * n.z(),
                     m(1, 0) * n.x() + m(1, 1) * n.y() + m(1, 2) * n.z(),
                     m(2, 0) * n.x() + m(2, 1) * n.y() + m(2, 2) * n.z());
}
}  // namespace

bool RaycastingTriangle::Intersect(float x, float y, PickResult* result) {
    const Ray ray = MakeRay(x, y);
    float best = std::numeric_limits<float>::max();
    QString bestId;
    bool found = false;
    if (ray.IsValid()) {
        for (const QString& id : result->ids) {
            ModelData* data = ObjectIdList::Find(ModelDataRegistry(), id);
            ModelObject* object = data ? data->GetModel() : nullptr;
            if (!object) continue;
            // An empty filter id lets every candidate through.
            if (!filterId_.isEmpty() && filterId_ != object->GetId()) continue;
            if (!object->IsVisible()) continue;
            const QMatrix4x4 matrix = object->GetMatrix();
            int triangle = -1;
            float t = 0.0f;
            if (!CastMesh(ray, matrix, data->GetMesh(), &triangle, &t)) continue;
            const QVector3D point = ray.PointAt(t);
            const float d = LineSegment(ray.origin, point).Length();
            if (d > best) continue;
            best = d;
            bestId = id;
            found = true;
            result->point = point;
            result->normal =
                MultiplyNormal(matrix.normalMatrix(), FaceNormal(data->GetMesh(), triangle));
        }
    }
    result->ids = QList<QString>{bestId};
    return found;
}
