#pragma once
// The start-up splash screen and the rule that maximises the main window.
#include <QRect>

class QSplashScreen;
class QWidget;

/// Builds the splash on ":/splash/jov-icon.png" (splash screen, stays on top),
/// centres it on the available geometry of the screen under the mouse
/// cursor and shows it. availableGeometry receives that geometry.
QSplashScreen* ShowSplashScreen(QRect* availableGeometry);
/// True when the available geometry is narrower, or failing that lower, than
/// the window's geometry.
bool NeedsMaximise(const QRect& availableGeometry, const QRect& windowGeometry);
