/*
 * Covers the parent window with a dimming widget and keeps busy_ in step with it; Show refits the
 * overlay through Resize first, because the parent may have changed size since the last fit.
 */
#include "View/um_busywindow.h"

um_busywindow::um_busywindow(QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags()), overlay_(new QWidget()) {
    overlay_->setParent(parent);
    overlay_->setObjectName("busyOverlay");
    Resize();
    overlay_->setStyleSheet("background: rgb(0,0,0,60%);");
    overlay_->raise();
    overlay_->hide();
}

// The overlay belongs to the main window, which deletes it; without one it
// is ours.
um_busywindow::~um_busywindow() {
    if (!overlay_->parent()) delete overlay_;
}

void um_busywindow::Show() {
    Resize();
    emit signalDisableWidgets(true);
    overlay_->show();
    // Widgets created or raised after the constructor would otherwise lie above the overlay.
    overlay_->raise();
    busy_ = true;
}

void um_busywindow::Hide() {
    emit signalDisableWidgets(false);
    overlay_->hide();
    busy_ = false;
}

void um_busywindow::Resize() {
    if (QWidget* window = parentWidget())
        overlay_->setGeometry(0, 0, window->width(), window->height());
}
