/*
 * Hands each filtered event on to QObject, whose filter returns false and blocks nothing.
 */
#include "View/Advertisement.h"

Advertisement::Advertisement(QObject* parent) : QObject(parent) {
    setObjectName("Advertisement");
}

bool Advertisement::eventFilter(QObject* watched, QEvent* event) {
    return QObject::eventFilter(watched, event);
}
