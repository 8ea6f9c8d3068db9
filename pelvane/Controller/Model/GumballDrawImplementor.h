#pragma once
// The gumball's drawer state: the ring radius and one highlight flag per
// axis (1.0 draws that ring highlighted). The rings are the great circles
// of the sphere of that radius around the position, in the planes x, y and
// z = position, drawn with the fixed-function pipeline when a context is
// current (Engine/Draw/GumballRings.cpp).
#include <QVector3D>

#include "Controller/Model/DrawImplementor.h"

class GumballDrawImplementor : public DrawImplementor {
  public:
    static constexpr double kDefaultRadius = 10.0;

    DrawImplementor* Clone() const override { return new GumballDrawImplementor(*this); }
    void Draw(const QMatrix4x4& matrix) override;

    void SetRadius(double radius) { radius_ = radius; }
    double GetRadius() const { return radius_; }
    void SetHighlight(const QVector3D& highlight) { highlight_ = highlight; }
    QVector3D GetHighlight() const { return highlight_; }

  private:
    QVector3D highlight_;
    double radius_ = kDefaultRadius;
};
