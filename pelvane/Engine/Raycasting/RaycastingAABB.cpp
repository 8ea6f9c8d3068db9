/*
 * Collects the ids of the registered objects whose world box the mouse ray crosses. Intersect
 * builds the ray once, filters by id, visibility and type, and leaves the geometry to HitBox. Ids
 * are appended to whatever the result already holds, while each hit overwrites the point, which
 * therefore need not be the nearest one.
 */
#include "Engine/Raycasting/RaycastingAABB.h"

#include <algorithm>
#include <cmath>

#include "Controller/Model/ModelObject.h"
#include "Engine/Model/BoundingBox.h"
#include "Engine/Model/ModelData.h"

bool RaycastingAABB::HitBox(const Ray& ray, const BoundingBox& box, float* distance) {
    if (box.IsEmpty() || !ray.IsValid()) return false;
    const QVector3D& lo = box.GetMin();
    const QVector3D& hi = box.GetMax();
    float tNear = -INFINITY;
    float tFar = INFINITY;
    for (int a = 0; a < 3; ++a) {
        // Decided without dividing, since an origin lying exactly on a face would give 0/0, a NaN.
        if (ray.direction[a] == 0.0f) {
            // Parallel to this slab: inside it (faces included) or never.
            if (ray.origin[a] < lo[a] || ray.origin[a] > hi[a]) return false;
            continue;
        }
        const float t1 = (lo[a] - ray.origin[a]) / ray.direction[a];
        const float t2 = (hi[a] - ray.origin[a]) / ray.direction[a];
        // A ray from z = 10 straight down at a box from z = 0 to 4 has t1 = 10 and t2 = 6, so it
        // enters at 6 and leaves at 10; min and max make the direction's sign irrelevant.
        tNear = std::max(tNear, std::min(t1, t2));
        tFar = std::min(tFar, std::max(t1, t2));
    }
    // A negative tFar puts the whole box behind the origin.
    if (tFar < 0.0f || tNear > tFar) return false;
    *distance = tNear < 0.0f ? tFar : tNear;
    return true;
}

bool RaycastingAABB::Intersect(float x, float y, PickResult* result) {
    const Ray ray = MakeRay(x, y);
    if (!ray.IsValid()) return false;
    bool found = false;
    for (const auto& entry : ModelDataRegistry()) {
        ModelObject* object = entry.second ? entry.second->GetModel() : nullptr;
        if (!object) continue;
        if (!filterId_.isEmpty() && filterId_ != object->GetId()) continue;
        if (!object->IsVisible() || object->GetType() == OBJECTTYPE::PREVIEW) continue;
        float distance = 0.0f;
        if (!HitBox(ray, object->GetBoundingBox(), &distance)) continue;
        result->ids.append(entry.first);
        result->point = ray.PointAt(distance);
        found = true;
    }
    return found;
}
