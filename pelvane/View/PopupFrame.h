#pragma once
// The common chrome of the small popup windows: a dark title strip with the
// translated title and a close button above the body.
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

struct PopupFrame {
    QLabel* title = nullptr;
    QVBoxLayout* body = nullptr;
};

/// Builds the chrome on window (a top-level dialog, frameless) and returns the
/// title label and the layout that takes the window's own widgets.
PopupFrame BuildPopupFrame(QWidget* window, const QString& titleText);
