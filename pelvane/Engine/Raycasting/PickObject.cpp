/*
 * Runs each pick through a caster built for that call alone, so passes share nothing here but the
 * PickResult the caller hands to both.
 */
#include "Engine/Raycasting/PickObject.h"

#include <memory>

#include "Controller/Model/SceneFunctions.h"
#include "Engine/Raycasting/RaycastingAABB.h"
#include "Engine/Raycasting/RaycastingPlane.h"
#include "Engine/Raycasting/RaycastingTriangle.h"

namespace {
std::unique_ptr<RaycastingBase> MakeCaster(int kind, const QString& id) {
    if (kind == 0) return std::make_unique<RaycastingAABB>(id);
    if (kind == 1) return std::make_unique<RaycastingTriangle>(id);
    return nullptr;
}
}  // namespace

bool PickObjects(int kind, float x, float y, PickResult* result) {
    // The empty id switches off the box pass's filter, so no object is skipped because of its id.
    return PickObject(kind, x, y, result, QString());
}

bool PickObject(int kind, float x, float y, PickResult* result, const QString& id) {
    const std::unique_ptr<RaycastingBase> caster = MakeCaster(kind, id);
    // Another kind than 0 or 1 gives a null caster, which ends here as a miss with result
    // untouched.
    return caster && caster->Intersect(x, y, result);
}

QVector3D PickPlatformPoint(float x, float y) {
    QVector3D point;
    PickPlatformPoint(x, y, &point);
    return point;
}

bool PickPlatformPoint(float x, float y, QVector3D* point) {
    RaycastingPlane plane;
    PickResult result;
    const bool hit = plane.Intersect(x, y, &result);
    if (point) *point = RoundVector3(result.point, 3);
    return hit;
}
