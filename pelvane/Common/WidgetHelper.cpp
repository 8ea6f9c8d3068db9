/*
 * Finds a widget's screen through its parents, keeps the pointer to the main window and gives
 * windows a shadow in place of a frame.
 */
#include "Common/WidgetHelper.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QScreen* ScreenOfWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (QWindow* window = w->windowHandle()) {
            return window->screen();
        }
    }
    return nullptr;
}

QMainWindow** MainWindowPointer() {
    static QMainWindow* mainWindow = nullptr;
    return &mainWindow;
}

void MakeFramelessWithShadow(QWidget* widget, int blurRadius) {
    // Changing the flags hides a widget that is already visible; it has to be shown again
    // afterwards.
    widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
    widget->setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor("black"));
    shadow->setBlurRadius(blurRadius);
    // The widget takes ownership of the effect and deletes one that was set before.
    widget->setGraphicsEffect(shadow);
}
