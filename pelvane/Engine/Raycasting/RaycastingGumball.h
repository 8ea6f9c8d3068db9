#pragma once
// The gumball pass: the ray against the gumball's sphere, enlarged by one
// percent, naming the ring under the hit point ("X", "Y", "Z") or "Ball"
// for the sphere away from every ring.
#include "Engine/Raycasting/RaycastingBase.h"

class GumballObject;

class RaycastingGumball : public RaycastingBase {
  public:
    /// gumball is not owned; null hits nothing.
    explicit RaycastingGumball(GumballObject* gumball) : gumball_(gumball) {}

    /// False while the gumball is hidden; otherwise HitBall.
    bool Intersect(float x, float y, PickResult* result) override;
    /// Appends the ring name to the ids and sets the hit point. A sphere
    /// wholly behind the ray's origin is not hit.
    bool HitBall(const Ray& ray, PickResult* result) const;

  private:
    GumballObject* gumball_;
};
