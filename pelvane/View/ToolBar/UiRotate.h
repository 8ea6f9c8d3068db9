#pragma once
// The rotate section of the position page: per axis a number field for a
// typed angle and a spin box's arrow buttons, whole degrees relative to the
// axis's last reset to 0; automatic orientation, reset, and the 3D view's
// snap-landing tool. It owns no widgets: it drives frame_rotate of the
// page's form. Every turn reaches the scene as increments between one PRESS
// and one RELEASE, one undo step per gesture. GUI thread only.
#include <QIntValidator>
#include <QMainWindow>

namespace Ui {
class ToolPosition;
}
class QLineEdit;
class QSpinBox;
class Translation;
class View3DControl;

class UiRotate : public QMainWindow {
    Q_OBJECT

  public:
    /// parent: the main window, which owns the panel and gives the 3D view.
    UiRotate(Ui::ToolPosition* form, QWidget* parent);
    ~UiRotate() override;

    /// Shows frame_rotate with all three axes at 0.
    void show();
    /// Forgets snap landing (the view's tool mode stays) and hides the frame.
    void hide();
    bool IsShown() const;
    bool IsEditable() const { return editable_; }
    void EnableControls();
    /// Also writes 0 into the fields; spin values and angles stay.
    void DisableControls();
    /// Nothing: the angles are relative, there is nothing to read back.
    void RefreshValues() {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void _btnauto_Clicked();
    void _btnreset_Clicked();
    void _btnSnapLanding_Clicked();
    void _spinBoxX_valueChanged(int value);
    void _spinBoxY_valueChanged(int value);
    void _spinBoxZ_valueChanged(int value);
    void _textX_setValue();
    void _textY_setValue();
    void _textZ_setValue();
    void UpdateLanguage();

  private:
    View3DControl* View() const;
    void ConnectSignals();
    /// Sets every axis but axis (0 x, 1 y, 2 z; 3 all) back to 0, sending
    /// nothing.
    void ResetOtherAxes(int axis);
    void BeginRotate();
    void EndRotate();
    void SpinChanged(int axis, int value);
    void TextChanged(int axis);
    QSpinBox* Spin(int axis) const;
    QLineEdit* Edit(int axis) const;

    Ui::ToolPosition* form_;
    Translation* translation_ = nullptr;
    QIntValidator validator_;
    int angle_[3] = {0, 0, 0};
    /// A bracket is open: PRESS sent, RELEASE not yet.
    bool pressed_ = false;
    /// A mouse button is down on a spin box; its steps share one bracket.
    bool spinHeld_ = false;
    bool snapLanding_ = false;
    bool editable_ = false;
};
