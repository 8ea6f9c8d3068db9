#include "View/um_busywindow.h"

#include <QPainter>

um_busywindow::um_busywindow(Ui::main_jov* form, QWidget* parent) : QWidget(parent), form_(form) {
    setObjectName("um_busywindow");
    setAttribute(Qt::WA_TranslucentBackground);
    QWidget::hide();
}

void um_busywindow::Show() {
    Resize();
    emit signalDisableWidgets(true);
    show();
    raise();
    shown_ = true;
}

void um_busywindow::Hide() {
    emit signalDisableWidgets(false);
    hide();
    shown_ = false;
}

void um_busywindow::Resize() {
    if (parentWidget()) setGeometry(parentWidget()->rect());
}

void um_busywindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}
