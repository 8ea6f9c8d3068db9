#pragma once
// The triangle pass over the candidates that a box pass left in the result:
// each visible candidate's triangles under its model matrix; the nearest
// hit wins (of equal distances the later candidate). Afterwards the
// result's ids hold exactly one entry, the winner's id or "".
#include <QString>

#include "Engine/Raycasting/RaycastingBase.h"

class RaycastingTriangle : public RaycastingBase {
  public:
    RaycastingTriangle() = default;
    explicit RaycastingTriangle(const QString& filterId) : filterId_(filterId) {}

    /// Sets the point and the face normal (under the model's normal matrix).
    bool Intersect(float x, float y, PickResult* result) override;

  protected:
    QString filterId_;
};
