#pragma once
// The move section of the position page: a slider and a number field per
// axis that show and set the lower corner of the selection's box on the
// platform, and a land button that sets the selection down on its floor.
// The fields show the position as it is, off the platform too; a typed
// position is kept within the platform, the position as shown changes
// nothing.
// It owns no widgets: it drives frame_move of the page's form. Every change
// reaches the scene as relative moves between one PRESS and one RELEASE,
// one undo step each, and is read back from the scene afterwards. Sliders
// hold hundredths of a millimetre; the fields show the editor's units.
// GUI thread only.
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QVector3D>

#include "Common/UnitConverter.h"
#include "Setting/EditorSetting.h"
#include "View/ToolBar/PanelFields.h"

namespace Ui {
class ToolPosition;
}
class ModelInfo;
class QLineEdit;
class QSlider;
class Translation;
class View3DControl;

class UiMove : public QMainWindow {
    Q_OBJECT

  public:
    /// parent: the main window, which owns the panel and gives the 3D view.
    UiMove(Ui::ToolPosition* form, QWidget* parent);
    ~UiMove() override;

    /// Shows frame_move and loads the selection's position in the current units.
    void show();
    void hide();
    bool IsShown() const;
    bool IsEditable() const { return editable_; }
    void EnableControls();
    /// Also resets the sliders and fields to 0; the sliders stay
    /// signal-blocked until EnableControls.
    void DisableControls();
    /// Reads the selection's position back from the scene; nothing without
    /// a selection.
    void RefreshValues();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void _btnLand_Clicked();
    void _sliderX_valueChanged(int value);
    void _sliderY_valueChanged(int value);
    void _sliderZ_valueChanged(int value);
    void _textX_setValue();
    void _textY_setValue();
    void _textZ_setValue();
    void _slider_release();
    void _slider_pressed();
    void UpdateLanguage();
    void OnUnitsChanged(EditorSetting::Units units);

  private:
    View3DControl* View() const;
    void ConnectSignals();
    void GetTempValue(const QList<ModelInfo>& infos);
    void SetSliderRanges(const QVector3D& position, const QVector3D& greatest);
    bool IsValueChanged(double oldMm, double newMm) const;
    void BeginMove();
    void EndMove();
    void SetUnitLabels(int units);
    void SliderChanged(int axis, int value);
    void TextChanged(int axis);
    QSlider* Slider(int axis) const;
    QLineEdit* Edit(int axis) const;

    // Negative too: a field takes the off-platform position it shows.
    const double validatorBottom_ = -99999.0;
    const double validatorTop_ = 99999.0;
    const int validatorDecimals_ = 2;
    Ui::ToolPosition* form_;
    Translation* translation_ = nullptr;
    UnitConverter units_;
    bool pressed_ = false;
    QVector3D _CurrentPos;
    QVector3D platform_;
    bool editable_ = false;
    QString lastText_;
    FieldValidator validator_;
};
