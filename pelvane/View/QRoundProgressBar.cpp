/*
 * Draws the ring in layers onto a square image and copies that to the widget: background, full
 * disc, value wedge, then an inner disc that hides the middle of the wedge, and the texts on top.
 * The range setters keep min_ at or below max_ and value_ between them, which the angle and
 * percent calculations rely on. Changing the format or the decimals goes through
 * updateFormatFlags, which records the placeholders that formatValue then replaces.
 */
#include "View/QRoundProgressBar.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

#include "Common/ShownNumbers.h"

namespace {

constexpr double kStartAngle = 90.0;  // twelve o'clock; the wedge runs clockwise

QPen OutlinePen(const QPalette& palette) {
    return QPen(palette.color(QPalette::Shadow), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

/// rect with its left and top edges moved by offset; right and bottom stay.
QRectF Shifted(const QRectF& rect, const QPointF& offset) {
    // Text centred in the result moves by half the offset: with an x offset of 10 the left edge
    // moves by 10 and the centre by 5.
    return rect.adjusted(offset.x(), offset.y(), 0, 0);
}

}  // namespace

QRoundProgressBar::QRoundProgressBar(QWidget* parent) : QWidget(parent) {}

void QRoundProgressBar::setRange(double min, double max) {
    if (min > max) std::swap(min, max);
    min_ = min;
    max_ = max;
    clampValue();
    update();
}

void QRoundProgressBar::setMinimum(double min) {
    if (min > max_) {
        // The old maximum becomes the lower end: with 0 to 100, a minimum of 150 gives the range
        // 100 to 150, and a value of 25 is then clamped to 100.
        min_ = max_;
        max_ = min;
    } else {
        min_ = min;
    }
    clampValue();
    update();
}

void QRoundProgressBar::setMaximum(double max) {
    if (max < min_) {
        // The mirror case: with 0 to 100, a maximum of -10 gives the range -10 to 0, and a value
        // of 25 becomes 0.
        max_ = min_;
        min_ = max;
    } else {
        max_ = max;
    }
    clampValue();
    update();
}

void QRoundProgressBar::setValue(double value) {
    if (value == value_) return;
    value_ = std::clamp(value, min_, max_);
    update();
}

void QRoundProgressBar::setValue(int value) {
    // The cast picks the double overload; without it this slot would call itself.
    setValue(static_cast<double>(value));
}

void QRoundProgressBar::setBarThicknessRatio(double ratio) {
    thicknessRatio_ = ratio;
}

void QRoundProgressBar::setTextOffset(double x, double y) {
    textOffset_ = QPointF(x, y);
}

void QRoundProgressBar::setUnitsOffset(double x, double y) {
    unitsOffset_ = QPointF(x, y);
}

void QRoundProgressBar::setUnitsText(const QString& text) {
    unitsText_ = text;
}

void QRoundProgressBar::setUnitsFontSize(int pixelSize) {
    unitsFontSize_ = pixelSize;
}

void QRoundProgressBar::setValueFormat(const QString& format) {
    if (format == format_) return;
    format_ = format;
    updateFormatFlags();
}

void QRoundProgressBar::setDecimalPlaces(int count) {
    if (count < 0 || count == decimals_) return;
    decimals_ = count;
    updateFormatFlags();
}

void QRoundProgressBar::updateFormatFlags() {
    formatFlags_ = 0;
    if (format_.contains(QLatin1String("%v"))) formatFlags_ |= FormatValue;
    if (format_.contains(QLatin1String("%p"))) formatFlags_ |= FormatPercent;
    if (format_.contains(QLatin1String("%m"))) formatFlags_ |= FormatMax;
    update();
}

QString QRoundProgressBar::formatValue(double value) const {
    QString text = format_;
    const auto number = [this](double x) { return FieldText(x, decimals_); };
    if (formatFlags_ & FormatValue) text.replace(QLatin1String("%v"), number(value));
    if (formatFlags_ & FormatPercent) {
        const double span = max_ - min_;
        const double percent = span != 0.0 ? (value - min_) / span * 100.0 : 0.0;
        text.replace(QLatin1String("%p"), number(percent));
    }
    // Counts both ends of the range: 0 to 100 gives 101.
    if (formatFlags_ & FormatMax) text.replace(QLatin1String("%m"), number(max_ - min_ + 1));
    return text;
}

void QRoundProgressBar::clampValue() {
    // std::clamp needs min_ <= max_, so the range setters put the ends in order before they call
    // this.
    value_ = std::clamp(value_, min_, max_);
}

void QRoundProgressBar::paintEvent(QPaintEvent*) {
    const double d = std::min(width(), height());
    const QRectF outer(1, 1, d - 2, d - 2);
    const int side = static_cast<int>(d);
    if (side <= 0) return;

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A new QImage holds undefined pixels, so this fill has to come before the other layers.
        paintBackground(painter, QRectF(0, 0, d, d));
        paintTrack(painter, outer);
        const double span = max_ - min_;
        // With 0 to 100 and a value of 25 the sweep is 90 degrees, which ends at three o'clock.
        const double sweep = span > 0.0 ? 360.0 * (value_ - min_) / span : 0.0;
        paintValueArc(painter, outer, value_, sweep);
        const QRectF inner = innerRect(outer, d);
        paintInnerDisc(painter, inner);
        paintValueText(painter, inner, inner.width(), value_);
        paintUnitsText(painter, inner, unitsText_);
    }

    QPainter painter(this);
    painter.fillRect(outer, palette().brush(QPalette::Window));
    painter.drawImage(0, 0, image);
}

void QRoundProgressBar::paintBackground(QPainter& painter, const QRectF& area) {
    painter.fillRect(area, palette().brush(QPalette::Window));
}

void QRoundProgressBar::paintTrack(QPainter& painter, const QRectF& outer) {
    painter.setPen(OutlinePen(palette()));
    painter.setBrush(palette().brush(QPalette::Base));
    painter.drawEllipse(outer);
}

void QRoundProgressBar::paintValueArc(QPainter& painter, const QRectF& outer, double value,
                                      double sweep) {
    // A sweep of zero would still outline a line from the centre to the top edge.
    if (value == min_) return;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(outer.center());
    // arcTo counts positive angles anticlockwise, hence the minus sign.
    path.arcTo(outer, kStartAngle, -sweep);
    path.lineTo(outer.center());
    painter.setBrush(palette().brush(QPalette::Highlight));
    painter.setPen(OutlinePen(palette()));
    painter.drawPath(path);
}

QRectF QRoundProgressBar::innerRect(const QRectF&, double d) const {
    // The ratio is the inner disc's share of the side: with d = 200 and a ratio of 0.85, s is 170
    // and k is 15, a margin of 15 on each side.
    const double s = d * thicknessRatio_;
    const double k = (d - s) / 2.0;
    return QRectF(k, k, s, s);
}

void QRoundProgressBar::paintInnerDisc(QPainter& painter, const QRectF& inner) {
    // Sets no pen, so the outline uses the one left by the layer before.
    painter.setBrush(palette().brush(QPalette::AlternateBase));
    painter.drawEllipse(inner);
}

void QRoundProgressBar::paintValueText(QPainter& painter, const QRectF& inner, double,
                                       double value) {
    if (format_.isEmpty()) return;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(Shifted(inner, textOffset_), Qt::AlignCenter, formatValue(value));
}

void QRoundProgressBar::paintUnitsText(QPainter& painter, const QRectF& inner,
                                       const QString& units) {
    if (format_.isEmpty() || units.isEmpty()) return;
    QFont unitsFont = font();
    unitsFont.setPixelSize(unitsFontSize_);
    painter.setFont(unitsFont);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(Shifted(inner, unitsOffset_), Qt::AlignCenter, units);
}
