#pragma once
// A translucent quad with a grey outline, drawn at the height of its
// position: the build-height limit.
#include "Controller/Model/DrawImplementor.h"

class RectangleDrawImplementor : public DrawImplementor {
  public:
    /// corners in drawing order; the normal follows (c0 - c1) x (c2 - c1).
    explicit RectangleDrawImplementor(const QVector3D (&corners)[4]);
    void Draw(const QMatrix4x4& matrix) override;
    QVector3D Corner(int i) const { return corners_[i]; }
    QVector3D Normal() const { return normal_; }

  private:
    QVector3D corners_[4];
    QVector3D normal_;
};
