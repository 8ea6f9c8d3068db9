#pragma once
// The dimming overlay over the whole main window; while it is shown the
// window's widgets count as disabled.
#include <QWidget>

namespace Ui {
class main_jov;
}

class um_busywindow : public QWidget {
    Q_OBJECT

  public:
    um_busywindow(Ui::main_jov* form, QWidget* parent);

    /// Fits the overlay to the parent, emits signalDisableWidgets(true), shows
    /// and raises it.
    void Show();
    /// Emits signalDisableWidgets(false) and hides the overlay.
    void Hide();
    /// Fits the overlay to the parent.
    void Resize();
    bool IsShown() const { return shown_; }

  signals:
    void signalDisableWidgets(bool disabled);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Ui::main_jov* form_;
    bool shown_ = false;
};
