/*
 * Intersects the mouse ray with a large square made of two triangles, so that a mouse position
 * becomes a point on an axis plane. The constructors fill the six corners, and Intersect runs
 * HitTriangle over them three at a time. The result's point is written only on a hit.
 */
#include "Engine/Raycasting/RaycastingPlane.h"

namespace {
constexpr float kS = RaycastingPlane::kHalfSize;
constexpr float kEpsilon = 0.00001f;

// The two triangles of a square in the plane of the coordinates (a, b),
// mapped to 3D by place.
template <typename Place>
std::array<QVector3D, 6> Square(Place place) {
    // The two triangles share a diagonal but wind in opposite directions, which works because
    // HitTriangle accepts both signs of det.
    return {place(-kS, -kS), place(-kS, kS), place(kS, -kS),
            place(-kS, kS),  place(kS, -kS), place(kS, kS)};
}
}  // namespace

RaycastingPlane::RaycastingPlane()
    : corners_{QVector3D(-kS, -kS, 0), QVector3D(kS, -kS, 0), QVector3D(-kS, kS, 0),
               QVector3D(kS, -kS, 0),  QVector3D(-kS, kS, 0), QVector3D(kS, kS, 0)} {}

RaycastingPlane::RaycastingPlane(const QVector3D& point, const QVector3D& axis) {
    if (axis.x() == 1.0f) {
        corners_ = Square([&](float a, float b) { return QVector3D(point.x(), a, b); });
    } else if (axis.y() == 1.0f) {
        corners_ = Square([&](float a, float b) { return QVector3D(a, point.y(), b); });
    } else {
        corners_ = Square([&](float a, float b) { return QVector3D(a, b, point.z()); });
    }
}

// From (0, 0, 10) along (0, 0, -1), the first triangle of the platform plane gives det = 4000000,
// u = v = 0.5 and t = 10. As u + v = 1 is still inside, a ray through the diagonal leaves no gap
// between the triangles.
bool RaycastingPlane::HitTriangle(const Ray& ray, const QVector3D& v0, const QVector3D& v1,
                                  const QVector3D& v2, QVector3D* point) {
    const QVector3D e1 = v1 - v0;
    const QVector3D e2 = v2 - v0;
    const QVector3D p = QVector3D::crossProduct(ray.direction, e2);
    const float det = QVector3D::dotProduct(e1, p);
    if (det > -kEpsilon && det < kEpsilon) return false;
    const float inv = 1.0f / det;
    const QVector3D s = ray.origin - v0;
    const float u = QVector3D::dotProduct(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const QVector3D q = QVector3D::crossProduct(s, e1);
    const float v = QVector3D::dotProduct(ray.direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float t = QVector3D::dotProduct(e2, q) * inv;
    // Written as a negation so that a t that is not a number also counts as a miss.
    if (!(t > kEpsilon)) return false;
    *point = ray.PointAt(t);
    return true;
}

bool RaycastingPlane::Intersect(float x, float y, PickResult* result) {
    const Ray ray = MakeRay(x, y);
    if (!ray.IsValid()) return false;
    float best = 1e12f;
    bool found = false;
    for (int i = 0; i < 6; i += 3) {
        QVector3D point;
        if (!HitTriangle(ray, corners_[i], corners_[i + 1], corners_[i + 2], &point)) continue;
        const float d = LineSegment(ray.origin, point).Length();
        // On the shared diagonal both triangles can hit at the same distance; the later one then
        // sets the point.
        if (d > best) continue;
        best = d;
        result->point = point;
        found = true;
    }
    return found;
}
