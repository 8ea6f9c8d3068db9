#pragma once
// The plane pass: the ray against one axis plane, a square of half-size
// 1000 mm given as two triangles. Sets only the result's point.
#include <QVector3D>

#include <array>

#include "Engine/Raycasting/RaycastingBase.h"

class RaycastingPlane : public RaycastingBase {
  public:
    static constexpr float kHalfSize = 1000.0f;

    /// The platform plane z = 0.
    RaycastingPlane();
    /// The plane through point across axis, which must be (1, 0, 0),
    /// (0, 1, 0) or (0, 0, 1) (tested in that order by an exact 1); the
    /// square is centred on the axis, not on point.
    RaycastingPlane(const QVector3D& point, const QVector3D& axis);

    bool Intersect(float x, float y, PickResult* result) override;

    /// Moller-Trumbore without back-face culling: misses for |det| < 0.00001
    /// (a ray parallel to the triangle) and for t <= 0.00001 (behind).
    static bool HitTriangle(const Ray& ray, const QVector3D& v0, const QVector3D& v1,
                            const QVector3D& v2, QVector3D* point);

    const std::array<QVector3D, 6>& Corners() const { return corners_; }

  private:
    std::array<QVector3D, 6> corners_;
};
