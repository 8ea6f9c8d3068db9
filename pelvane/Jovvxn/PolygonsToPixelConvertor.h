#pragma once
// Maps layer polygons from build-plate millimetres to layer-image pixels,
// with the print-scale compensation (user, calibration file and power
// table), limited so that the scaled box of the models stays on the area.
// The projector form mirrors X; the laser form does not.
#include <QList>
#include <QSize>
#include <QSizeF>

#include <memory>

#include "Jovvxn/AxisRange.h"
#include "Jovvxn/SvgFileParser.h"

class PolygonsToPixelConvertor {
  public:
    /// printArea in mm; origin and max: the models' box corners (x, y) in mm;
    /// multiplier: 2 when the image has doubled rows; offset: print-area
    /// offset in mm.
    PolygonsToPixelConvertor(const QSizeF& printArea, QSize imageSize, const double origin[2],
                             const double max[2], const QSizeF& dcfScale, const QSizeF& extraScale,
                             int multiplier, const double offset[2]);
    virtual ~PolygonsToPixelConvertor();

    /// Maps every point in place; coordinates not above 0 (and NaN) become 0.
    virtual void Convert(QList<SvgPolygon>& polygons) const;
    void SetScaleCompensation(double userScaleX, double userScaleY);
    double GetScalePercentX() const {
        return scaleX_ / (extraScaleX_ * dcfScaleX_) * 100.0 - 100.0;
    }
    double GetScalePercentY() const {
        return scaleY_ / (extraScaleY_ * dcfScaleY_) * 100.0 - 100.0;
    }

    double ScaleX() const { return scaleX_; }
    double ScaleY() const { return scaleY_; }
    double PixelsPerMmX() const { return pixelsPerMmX_; }
    double PixelsPerMmY() const { return pixelsPerMmY_; }
    QSize ImageSize() const { return imageSize_; }

  protected:
    double PixelX(double x) const {
        return (x - origin_[0]) * pixelsPerMmX_ * scaleX_ + offsetPxX_;
    }
    double PixelY(double y) const {
        return (y - origin_[1]) * pixelsPerMmY_ * scaleY_ * multiplier_ + offsetPxY_ - 1.0;
    }
    static double ClampLow(double v) { return v > 0.0 ? v : 0.0; }

    std::unique_ptr<AxisRange> xRange_;
    std::unique_ptr<AxisRange> yRange_;
    QSize imageSize_;
    double pixelsPerMmX_ = 0;
    double pixelsPerMmY_ = 0;
    double scaleX_ = 1, scaleY_ = 1;
    double dcfScaleX_ = 1, dcfScaleY_ = 1;
    double extraScaleX_ = 1, extraScaleY_ = 1;
    double multiplier_ = 1;
    double offsetPxX_ = 0, offsetPxY_ = 0;
    double offset_[2] = {0, 0};
    double origin_[2] = {0, 0};
};

/// The laser printers' form: X is not mirrored.
class PolygonsToPixelConvertor_LSU : public PolygonsToPixelConvertor {
  public:
    using PolygonsToPixelConvertor::PolygonsToPixelConvertor;
    void Convert(QList<SvgPolygon>& polygons) const override;
};
