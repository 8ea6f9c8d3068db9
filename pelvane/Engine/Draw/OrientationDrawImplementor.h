#pragma once
// The orientation marker: a frame 2 mm outside the plate, just below it,
// with a notch pointing away from the plate in the middle of its far edge.
#include <QPointF>

#include <array>

#include "Controller/Model/DrawImplementor.h"
#include "Engine/Model/BoundingBox.h"

class OrientationDrawImplementor : public DrawImplementor {
  public:
    /// The height of the frame's plane, in mm.
    static constexpr double kFrameZMm = -2.0;

    /// The frame's closed path (x, y in mm, its first point repeated last)
    /// around a plate of width by depth.
    static std::array<QPointF, 8> FramePath(float widthMm, float depthMm);
    /// The box the frame takes around a plate of plateSize: it reaches out of
    /// the plate's own box, so views that fit the plate fit it as well.
    static BoundingBox FrameBox(const QVector3D& plateSize);

    /// plateSize: width, depth, height in mm.
    OrientationDrawImplementor(const QVector3D& plateSize, const QColor& color);
    /// The matrix is ignored.
    void Draw(const QMatrix4x4& matrix) override;
    QVector3D PlateSize() const { return plateSize_; }

  private:
    QVector3D plateSize_;
};
