/*
 * Picks the gumball by solving the ray against its sphere as a quadratic in the distance t along
 * the ray, then naming the hit from how near it lies to the planes through the centre. Intersect
 * builds the ray from the mouse position and passes it to HitBall, which also takes a ready-made
 * ray. A miss leaves the result untouched.
 */
#include "Engine/Raycasting/RaycastingGumball.h"

#include <algorithm>
#include <cmath>

#include "Controller/Model/GumballObject.h"

namespace {
// Below this discriminant the ray only grazes the sphere: the point of
// closest approach is taken, with a wider ring tolerance.
constexpr double kGrazing = 35.0;

bool Within(float value, float centre, double tolerance) {
    return value - tolerance < centre && centre < value + tolerance;
}
}  // namespace

bool RaycastingGumball::Intersect(float x, float y, PickResult* result) {
    if (!gumball_ || !gumball_->IsVisible()) return false;
    const Ray ray = MakeRay(x, y);
    if (!ray.IsValid()) return false;
    return HitBall(ray, result);
}

bool RaycastingGumball::HitBall(const Ray& ray, PickResult* result) const {
    if (!gumball_) return false;
    const double r = gumball_->GetRadius();
    const QVector3D c = gumball_->GetPosition();
    const QVector3D& u = ray.direction;
    const QVector3D v = ray.origin - c;
    const double a = QVector3D::dotProduct(u, u);
    const double b = 2.0 * QVector3D::dotProduct(u, v);
    const double vv = QVector3D::dotProduct(v, v);
    const double cc = vv - r * r;
    const double enlarged = 1.01 * r;
    const double d = b * b - 4.0 * a * (vv - enlarged * enlarged);
    // With a unit direction d is 4 * (enlarged² - distance²): for r = 10 a ray passing 10.05 from
    // the centre gives 4 * (102.01 - 101.0025) = 4.03, a grazing hit.
    if (b * b - 4.0 * a * cc < 0.0 && d < 0.0) return false;
    double t = 0.0;
    double tolerance = 0.5;
    if (d < kGrazing) {
        t = -0.5 * b / a;
        tolerance = 1.5;
        if (t < 0.0) return false;
    } else {
        // The root takes the sign of b, so both terms add up instead of cancelling, and q is not
        // zero in the division below.
        const double h = b > 0.0 ? b + std::sqrt(d) : b - std::sqrt(d);
        const double q = -0.5 * h;
        const double t1 = q / a;
        const double t2 = cc / q;
        if (std::max(t1, t2) < 0.0) return false;
        // From inside the sphere the nearer root lies behind the ray.
        t = std::min(t1, t2) >= 0.0 ? std::min(t1, t2) : std::max(t1, t2);
    }
    const QVector3D p = ray.PointAt(float(t));
    result->point = p;
    QString ring = QStringLiteral("Ball");
    // The order decides where rings cross: a point within tolerance of both the x and y centre
    // planes is named X.
    if (Within(p.x(), c.x(), tolerance)) {
        ring = QStringLiteral("X");
    } else if (Within(p.y(), c.y(), tolerance)) {
        ring = QStringLiteral("Y");
    } else if (Within(p.z(), c.z(), tolerance)) {
        ring = QStringLiteral("Z");
    }
    result->ids.append(ring);
    return true;
}
