#pragma once
// The box pass: the ray against the world bounding box of every visible
// model and floor block in ModelDataRegistry (print-job previews never
// take part), optionally of one id only. Lists every hit in registry order;
// the result's point is that of the last hit.
#include <QString>

#include "Engine/Raycasting/RaycastingBase.h"

class BoundingBox;

class RaycastingAABB : public RaycastingBase {
  public:
    RaycastingAABB() = default;
    /// Only the object of filterId is tested; empty tests every object.
    explicit RaycastingAABB(const QString& filterId) : filterId_(filterId) {}

    bool Intersect(float x, float y, PickResult* result) override;

    /// Slab test; distance is the entry distance, or the exit distance when
    /// the origin lies inside the box. An empty box is never hit.
    static bool HitBox(const Ray& ray, const BoundingBox& box, float* distance);

  private:
    QString filterId_;
};
