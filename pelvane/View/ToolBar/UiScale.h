#pragma once
// The scale section of the position page: per axis the selection's size in
// the editor's units and as a percentage of the unscaled model, a uniform
// check box that scales all three axes in proportion, and a reset button.
// Sizes are kept between limits recomputed after every change, so that a
// model never outgrows the platform nor shrinks below 0.1 mm. It owns no
// widgets: it drives frame_scale of the page's form. Every change reaches
// the scene as absolute factors between one PRESS and one RELEASE, one undo
// step each. GUI thread only.
#include <QMainWindow>
#include <QString>
#include <QVector3D>

#include "Common/UnitConverter.h"
#include "Setting/EditorSetting.h"
#include "View/ToolBar/PanelFields.h"

namespace Ui {
class ToolPosition;
}
class QLineEdit;
class Translation;
class View3DControl;

class UiScale : public QMainWindow {
    Q_OBJECT

  public:
    /// parent: the main window, which owns the panel and gives the 3D view.
    UiScale(Ui::ToolPosition* form, QWidget* parent);
    ~UiScale() override;

    /// Shows frame_scale and loads the selection's size in the current units.
    void show();
    void hide();
    bool IsShown() const;
    bool IsEditable() const { return editable_; }
    void EnableControls();
    /// Also shows "1" in the size and "100" in the percentage fields.
    void DisableControls();
    /// Reads the selection's size back and recomputes the limits.
    void RefreshValues();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void BtnReset_Clicked();
    void CheckboxUniform_stateChanged(int state);
    void UpdateLanguage();
    void TextX_setValue();
    void TextY_setValue();
    void TextZ_setValue();
    void TextXPCT_setValue();
    void TextYPCT_setValue();
    void TextZPCT_setValue();
    void OnUnitsChanged(EditorSetting::Units units);

  private:
    View3DControl* View() const;
    void ConnectSignals();
    void UpdateTempValue();
    void UpdateLimits();
    void SetMaxMin(const QVector3D& maximum, const QVector3D& minimum);
    void SetSizeX(double targetMm) { SetSize(0, targetMm); }
    void SetSizeY(double targetMm) { SetSize(1, targetMm); }
    void SetSizeZ(double targetMm) { SetSize(2, targetMm); }
    void SetSize(int axis, double targetMm);
    bool IsValueChanged(double currentMm, double newMm) const;
    void ApplyScale(double x, double y, double z);
    void EndScale();
    void SetUnitLabels(int units);
    void ApplyFonts();
    /// The axis's two fields show the current size and scale again.
    void ShowCurrent(int axis);
    void SizeTyped(int axis);
    void PercentTyped(int axis);
    QLineEdit* SizeEdit(int axis) const;
    QLineEdit* PercentEdit(int axis) const;

    const double sizeBottom_ = 0.0, sizeTop_ = 9999.0;
    const double percentBottom_ = 0.0, percentTop_ = 99999.0;
    const int sizeDecimals_ = 2;
    const int percentDecimals_ = 1;
    Ui::ToolPosition* form_;
    Translation* translation_ = nullptr;
    FieldValidator sizeValidator_;
    FieldValidator percentValidator_;
    bool uniform_ = true;
    QVector3D _CurrentSize;
    QVector3D _CurrentScale;
    QVector3D unscaledSize_;
    QVector3D scaleFactors_;
    bool editable_ = false;
    QVector3D maximum_;
    QVector3D minimum_;
    QString lastText_;
    UnitConverter units_;
};
