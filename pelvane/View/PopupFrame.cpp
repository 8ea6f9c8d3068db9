/*
 * Assembles a frameless popup from a title strip and a stretching body, and returns the two parts
 * the caller goes on using. The widgets are parented to the window or its children, so Qt deletes
 * them with it and the returned pointers are valid no longer than that.
 */
#include "View/PopupFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "View/Fonts/CustomFont.h"

// Call it before the window is shown and before it has a layout: setWindowFlags hides a visible
// widget, and a second top-level layout would not be installed.
PopupFrame BuildPopupFrame(QWidget* window, const QString& titleText) {
    window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    window->setStyleSheet("QWidget#popupBody { background-color: #ffffff; }");
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* strip = new QWidget(window);
    strip->setObjectName("popupTitle");
    strip->setMinimumHeight(36);
    strip->setStyleSheet("background-color: #535353; color: #ffffff;");
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(12, 0, 8, 0);
    PopupFrame frame;
    frame.title = new QLabel(titleText, strip);
    frame.title->setObjectName("lb_PopupTitle");
    CustomFont::Instance().SetFont(frame.title, CustomFont::Light, 14);
    stripLayout->addWidget(frame.title, 1);
    auto* close = new QPushButton(QStringLiteral("\u00d7"), strip);
    close->setObjectName("btn_PopupClose");
    close->setFlat(true);
    close->setStyleSheet("color: #ffffff; border: none; font-size: 18px;");
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    stripLayout->addWidget(close);
    outer->addWidget(strip);

    auto* body = new QWidget(window);
    body->setObjectName("popupBody");
    frame.body = new QVBoxLayout(body);
    frame.body->setContentsMargins(24, 16, 24, 16);
    outer->addWidget(body, 1);
    return frame;
}
