#pragma once
// The build plate: a filled quad (the plate less a margin on every side)
// and a grid over the whole plate every 10 mm, or every inch when the
// editor works in inches; no line lies on the plate's outer edges.
#include <QSizeF>
#include <QVector>

#include "Controller/Model/DrawImplementor.h"

class BaseDrawImplementor : public DrawImplementor {
  public:
    /// plateSize: width, depth, height in mm.
    BaseDrawImplementor(const QSizeF& margin, const QVector3D& plateSize, const QColor& fill,
                        const QColor& grid);
    void Draw(const QMatrix4x4& matrix) override;

    QVector3D Corner(int i) const { return corners_[i]; }
    QVector3D PlateSize() const { return plateSize_; }
    QColor FillColor() const { return fillColor_; }
    QColor GridColor() const { return gridColor_; }

    /// 10 mm, or 25.4 mm when the editor's units are inches.
    static double GridStepMm();
    /// Positions of the grid lines across a side of length sideMm.
    static QVector<double> GridLines(double sideMm, double stepMm);

  private:
    QVector3D corners_[4];
    QVector3D normal_;
    QVector3D plateSize_;
    QColor fillColor_;
    QColor gridColor_;
};
