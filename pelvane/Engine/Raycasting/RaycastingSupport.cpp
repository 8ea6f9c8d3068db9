/*
 * Finds the nearest support or symbol of one model under the mouse. Intersect looks the model's
 * supports up by id and picks the lists to test from the support mode; CastObjects runs each list
 * and keeps the best hit so far in a Hit, while the point and normal go straight into the result.
 * The filter id inherited from the triangle pass plays no part here.
 */
#include "Engine/Raycasting/RaycastingSupport.h"

#include <limits>

#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

// Carried from one CastObjects call to the next, so a later list has to match or beat the distance
// already found.
struct RaycastingSupport::Hit {
    float best;
    QString id;
    bool found = false;
};

template <typename Object>
void RaycastingSupport::CastObjects(const Ray& ray, const SupportData* supports,
                                    const QList<Object*>& objects, bool setNormal,
                                    PickResult* result, Hit* hit) {
    for (const auto* object : objects) {
        if (!object || !object->IsVisible()) continue;
        MeshData* mesh = nullptr;
        // Supports share meshes by key, so the mesh comes from the SupportData and the placement
        // from the object's own matrix; an object whose mesh is not found is skipped.
        if (!supports->FindSupportMesh(object->GetMeshKey(), mesh) || !mesh) continue;
        int triangle = -1;
        float t = 0.0f;
        if (CastMesh(ray, object->GetMatrix(), mesh, &triangle, &t)) {
            const QVector3D point = ray.PointAt(t);
            const float d = LineSegment(ray.origin, point).Length();
            // Of equal distances the later object wins.
            if (d <= hit->best) {
                hit->best = d;
                hit->id = object->GetId();
                hit->found = true;
                result->point = point;
                if (setNormal) result->normal = FaceNormal(mesh, triangle);
            }
        }
    }
}

bool RaycastingSupport::Intersect(float x, float y, PickResult* result) {
    const Ray ray = MakeRay(x, y);
    Hit hit{std::numeric_limits<float>::max(), QString()};
    const SupportData* supports = ObjectIdList::Find(SupportDataRegistry(), modelId_);
    // An invalid ray or an unknown model id skips the casting but still reaches the ids assignment
    // below.
    if (ray.IsValid() && supports) {
        switch (supportMode_) {
            case CONTACTAREA:
                // Contact supports are filed with the cone kind, their tree
                // supports with the tree kind.
                CastObjects(ray, supports, supports->GetSupportObjects(CONE), false, result, &hit);
                // Tree supports are a fallback, not rivals: a contact support that was hit wins
                // even over a nearer tree support.
                if (!hit.found)
                    CastObjects(ray, supports, supports->GetSupportObjects(TREE), false, result,
                                &hit);
                break;
            case USER:
                CastObjects(ray, supports, supports->GetSymbolObjects(USER), true, result, &hit);
                break;
            case CONE:
            case TREE:
            case TREEBRANCH:
                CastObjects(ray, supports, supports->GetSupportObjects(supportMode_), true, result,
                            &hit);
                break;
            default:
                break;
        }
    }
    // Replaces whatever ids the caller passed in; after a miss the single entry is an empty
    // string.
    result->ids = QList<QString>{hit.id};
    return hit.found;
}
