#include "View/QRoundProgressBar.h"

#include <QPainter>

#include <algorithm>

QRoundProgressBar::QRoundProgressBar(QWidget* parent) : QWidget(parent) {}

void QRoundProgressBar::SetValue(double percent) {
    value_ = std::clamp(percent, 0.0, 100.0);
    update();
}

void QRoundProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height()) - 8;
    const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.setPen(QPen(QColor("#d2d2d2"), 6));
    painter.drawEllipse(ring);
    painter.setPen(QPen(QColor("#6498c0"), 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, 90 * 16, -static_cast<int>(value_ * 3.6 * 16));
    painter.setPen(QColor("#545454"));
    painter.drawText(ring, Qt::AlignCenter, QString::number(static_cast<int>(value_)) + "%");
}
