/*
 * Grows an axis-aligned box point by point; set_, not the corner values, decides whether a point
 * replaces both corners or only widens them.
 */
#include "core/BoundingBox.h"

namespace JovSupport {

void BoundingBox::Reset() {
    // These corners are only placeholders: with set_ false the next Add overwrites them.
    minPoint = RHVector3(-1.0, -1.0, -1.0);
    maxPoint = RHVector3(-1.0, -1.0, -1.0);
    set_ = false;
}

void BoundingBox::Add(const RHVector3& p) {
    if (!set_) {
        minPoint = p;
        maxPoint = p;
        set_ = true;
        return;
    }
    if (p.x < minPoint.x) minPoint.x = p.x;
    if (p.y < minPoint.y) minPoint.y = p.y;
    if (p.z < minPoint.z) minPoint.z = p.z;
    if (p.x > maxPoint.x) maxPoint.x = p.x;
    if (p.y > maxPoint.y) maxPoint.y = p.y;
    if (p.z > maxPoint.z) maxPoint.z = p.z;
}

void BoundingBox::SetCorners(const RHVector3& minP, const RHVector3& maxP) {
    minPoint = minP;
    maxPoint = maxP;
    set_ = true;
}

}  // namespace JovSupport
