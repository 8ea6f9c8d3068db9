/*
 * Maps points in place from millimetres to pixels. The constructor sets the pixel densities and
 * the offsets for scale 1; SetScaleCompensation then replaces scales and offsets together, and
 * both Convert forms only read them. Until it runs, the calibration and extra factors are held but
 * do not affect points. A second Convert on the same polygons would take pixels for millimetres.
 */
#include "Jovvxn/PolygonsToPixelConvertor.h"

#include <algorithm>

PolygonsToPixelConvertor::PolygonsToPixelConvertor(const QSizeF& printArea, QSize imageSize,
                                                   const double origin[2], const double max[2],
                                                   const QSizeF& dcfScale, const QSizeF& extraScale,
                                                   int multiplier, const double offset[2])
    : imageSize_(imageSize), multiplier_(multiplier) {
    offset_[0] = offset[0];
    offset_[1] = offset[1];
    origin_[0] = origin[0];
    origin_[1] = origin[1];
    xRange_ =
        std::make_unique<AxisRange>(origin[0] + offset[0], max[0] - origin[0], printArea.width());
    yRange_ =
        std::make_unique<AxisRange>(origin[1] + offset[1], max[1] - origin[1], printArea.height());
    pixelsPerMmX_ = imageSize.width() / printArea.width();
    // The rows of one millimetre before doubling: an integer division.
    pixelsPerMmY_ = double(imageSize.height() / multiplier) / printArea.height();
    // The Y offset takes multiplier_ back in, since pixelsPerMmY_ counts rows before doubling.
    offsetPxX_ = (origin[0] + offset[0]) * pixelsPerMmX_;
    offsetPxY_ = (origin[1] + offset[1]) * pixelsPerMmY_ * multiplier_;
    dcfScaleX_ = dcfScale.width();
    dcfScaleY_ = dcfScale.height();
    extraScaleX_ = extraScale.width();
    extraScaleY_ = extraScale.height();
}

PolygonsToPixelConvertor::~PolygonsToPixelConvertor() = default;

void PolygonsToPixelConvertor::SetScaleCompensation(double userScaleX, double userScaleY) {
    // The tighter axis limits both: under a limit of 1.015, wanted scales 1.02 and 1.01 become
    // 1.015 and 1.01.
    const double limit = std::min(xRange_->MaxCenteredScale(), yRange_->MaxCenteredScale());
    scaleX_ = std::min(userScaleX * dcfScaleX_ * extraScaleX_, limit);
    scaleY_ = std::min(userScaleY * dcfScaleY_ * extraScaleY_, limit);
    // ScaledStart depends on the limited scale, so the offsets must be recomputed after it.
    offsetPxX_ = xRange_->ScaledStart(scaleX_) * pixelsPerMmX_;
    offsetPxY_ = yRange_->ScaledStart(scaleY_) * pixelsPerMmY_ * multiplier_;
}

void PolygonsToPixelConvertor::Convert(QList<SvgPolygon>& polygons) const {
    const double width = imageSize_.width();
    for (SvgPolygon& polygon : polygons) {
        for (QPointF& p : polygon.points) {
            // With width 100, a PixelX of 30 lands on 69. High values are not clamped here.
            p = QPointF(ClampLow(width - PixelX(p.x()) - 1.0), ClampLow(PixelY(p.y())));
        }
    }
}

void PolygonsToPixelConvertor_LSU::Convert(QList<SvgPolygon>& polygons) const {
    for (SvgPolygon& polygon : polygons) {
        for (QPointF& p : polygon.points) {
            p = QPointF(ClampLow(PixelX(p.x()) - 1.0), ClampLow(PixelY(p.y())));
        }
    }
}
