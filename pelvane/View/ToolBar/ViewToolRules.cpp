/*
 * Plain arithmetic and text parsing, free of widget state, so both rules depend on their arguments
 * alone.
 */
#include "View/ToolBar/ViewToolRules.h"

#include <QLocale>

QRect ViewToolDock(int parentWidth, int parentHeight, int sideBarWidth, int ownWidth) {
    // A parent 767 high gives 544 and one 768 high gives 558.
    const int height = parentHeight >= 768 ? parentHeight - 210 : 544;
    return QRect(parentWidth - sideBarWidth - ownWidth, 40, ownWidth, height);
}

bool ParseTypedLayer(const QString& text, int minimum, int maximum, int* layer) {
    bool ok = false;
    const int value = QLocale::c().toInt(text.trimmed(), &ok);
    if (!ok || value < minimum || value > maximum) return false;
    *layer = value;
    return true;
}
