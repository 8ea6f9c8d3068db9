#pragma once
// Where widgets live: their screen, and the program's main window.
class QMainWindow;
class QScreen;
class QWidget;

/// The screen of the first widget, from widget up its parents, that has a
/// native window; null when none has.
QScreen* ScreenOfWidget(const QWidget* widget);

/// The address of the one pointer to the main window, filled by the main
/// window's constructor (null before).
QMainWindow** MainWindowPointer();

/// Makes widget a frameless window with a translucent background and a black
/// drop shadow of that blur radius all round.
void MakeFramelessWithShadow(QWidget* widget, int blurRadius = 30);
