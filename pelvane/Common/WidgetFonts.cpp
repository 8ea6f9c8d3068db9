/*
 * Holds the installed font service in an atomic pointer that Apply reads once, so its null test
 * and its call use the same object.
 */
#include "Common/WidgetFonts.h"

#include <QWidget>

#include <atomic>

namespace {
std::atomic<WidgetFonts*> installed{nullptr};
}  // namespace

WidgetFonts* WidgetFonts::Installed() {
    return installed.load();
}

WidgetFonts* WidgetFonts::Install(WidgetFonts* fonts) {
    return installed.exchange(fonts);
}

void WidgetFonts::Apply(QWidget* widget, int kind, int pixelSize) {
    WidgetFonts* fonts = Installed();
    if (widget != nullptr && fonts != nullptr) widget->setFont(fonts->Font(kind, pixelSize));
}
