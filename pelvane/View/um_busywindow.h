#pragma once
// Dims the main window while a panel that needs the user's whole attention
// is open: a translucent black overlay, a child of the main window, over its
// whole area. Every change is announced with signalDisableWidgets(bool), on
// which the main window disables and re-enables its menus and tools. The
// object itself is never shown; calls are not counted.
#include <QMainWindow>

class um_busywindow : public QMainWindow {
    Q_OBJECT

  public:
    /// parent: the main window, which also owns the overlay.
    explicit um_busywindow(QWidget* parent);
    ~um_busywindow() override;

    /// Fits the overlay, emits signalDisableWidgets(true), shows and raises it.
    void Show();
    /// Emits signalDisableWidgets(false) and hides the overlay, also when it
    /// was hidden.
    void Hide();
    /// Fits the overlay to the main window's current size.
    void Resize();
    bool IsBusy() const { return busy_; }
    /// The same as IsBusy.
    bool IsShown() const { return busy_; }

    QWidget* Overlay() const { return overlay_; }

  signals:
    void signalDisableWidgets(bool disable);

  private:
    QWidget* overlay_;
    bool busy_ = false;
};
