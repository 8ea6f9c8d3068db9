#pragma once
// The program's fonts for widgets made below the windows. The window layer
// installs its font service at start; while none is installed a widget
// keeps the font it has.
#include <QFont>

class QWidget;

class WidgetFonts {
  public:
    /// Kinds, as the window layer's font service numbers them.
    enum Kind { Regular = 0, Light = 1, Medium = 2 };

    virtual ~WidgetFonts() = default;
    virtual QFont Font(int kind, int pixelSize) const = 0;

    /// The fonts the window layer installed; null while none are.
    static WidgetFonts* Installed();
    /// Installs fonts (not owned, null for none); returns the ones before.
    static WidgetFonts* Install(WidgetFonts* fonts);
    /// Gives widget the installed font of kind and pixelSize, if any.
    static void Apply(QWidget* widget, int kind, int pixelSize);
};
