#pragma once
// The orientation marker: a frame 2 mm outside the plate, just below it,
// with a notch pointing away from the plate in the middle of its far edge.
#include "Controller/Model/DrawImplementor.h"

class OrientationDrawImplementor : public DrawImplementor {
  public:
    /// plateSize: width, depth, height in mm.
    OrientationDrawImplementor(const QVector3D& plateSize, const QColor& color);
    /// The matrix is ignored.
    void Draw(const QMatrix4x4& matrix) override;
    QVector3D PlateSize() const { return plateSize_; }

  private:
    QVector3D plateSize_;
};
