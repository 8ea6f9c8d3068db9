#include "Common/WidgetHelper.h"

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
