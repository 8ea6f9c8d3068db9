/*
 * Puts the start-up picture in the middle of the screen in use and gives the caller that screen's
 * usable area for comparison with a window's size.
 */
#include "View/SplashScreen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>

QSplashScreen* ShowSplashScreen(QRect* availableGeometry) {
    auto* splash = new QSplashScreen(QPixmap(":/splash/jov-icon.png"),
                                     Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // screenAt gives null when no screen contains the cursor; without a primary screen either, the
    // splash is shown unmoved.
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (availableGeometry) *availableGeometry = available;
    if (available.isValid()) {
        QRect frame = splash->frameGeometry();
        frame.moveCenter(available.center());
        splash->move(frame.topLeft());
    }
    splash->show();
    return splash;
}

bool NeedsMaximise(const QRect& availableGeometry, const QRect& windowGeometry) {
    // An empty rectangle has width 0, so an area from no screen counts as too small.
    return availableGeometry.width() < windowGeometry.width() ||
           availableGeometry.height() < windowGeometry.height();
}
