/*
 * Turns slider steps, typed positions and the land button into scene moves, then fills the panel
 * from what the scene reports. Slider signals meet in SliderChanged and the fields' returnPressed
 * in TextChanged; both work out an offset along one axis and send it between BeginMove and
 * EndMove. EndMove calls RefreshValues, which reads the selection's bounds and renews the slider
 * ranges, the field texts and _CurrentPos, the starting point of the next typed move. pressed_
 * tells a drag in progress from a single step, and units_ converts between millimetres and the
 * texts in the fields.
 */
#include "View/ToolBar/UiMove.h"

#include <algorithm>

#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "Common/EnumText.h"
#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/ModelInfo.h"
#include "View/Fonts/CustomFont.h"
#include "View/ToolBar/PanelFields.h"
#include "View/ToolBar/PositionRules.h"
#include "View/main_jov.h"
#include "ui_ToolPosition.h"

using namespace PositionRules;

UiMove::UiMove(Ui::ToolPosition* form, QWidget* parent) : QMainWindow(parent), form_(form) {
    // The filters go in while editable_ is still false, so eventFilter passes over field events
    // until EnableControls has run.
    for (QLineEdit* edit : {form_->edit_movXval, form_->edit_movYval, form_->edit_movZval})
        edit->installEventFilter(this);
    ConnectSignals();
    validator_.setRange(validatorBottom_, validatorTop_, validatorDecimals_);
    // Standard notation refuses exponents such as 1e3.
    validator_.setNotation(QDoubleValidator::StandardNotation);
    validator_.setLocale(FieldLocale());
    for (QLineEdit* edit : {form_->edit_movXval, form_->edit_movYval, form_->edit_movZval})
        edit->setValidator(&validator_);
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this, &UiMove::UpdateLanguage);
    // Needs translation_, set just above, because the labels take their texts from it.
    UpdateLanguage();
}

UiMove::~UiMove() = default;

void UiMove::ConnectSignals() {
    connect(form_->btn_Land, &QPushButton::clicked, this, &UiMove::_btnLand_Clicked);
    connect(form_->edit_movXval, &QLineEdit::returnPressed, this, &UiMove::_textX_setValue);
    connect(form_->edit_movYval, &QLineEdit::returnPressed, this, &UiMove::_textY_setValue);
    connect(form_->edit_movZval, &QLineEdit::returnPressed, this, &UiMove::_textZ_setValue);
    connect(form_->slider_movX, &QSlider::valueChanged, this, &UiMove::_sliderX_valueChanged);
    connect(form_->slider_movY, &QSlider::valueChanged, this, &UiMove::_sliderY_valueChanged);
    connect(form_->slider_movZ, &QSlider::valueChanged, this, &UiMove::_sliderZ_valueChanged);
    for (QSlider* slider : {form_->slider_movX, form_->slider_movY, form_->slider_movZ}) {
        connect(slider, &QSlider::sliderReleased, this, &UiMove::_slider_release);
        connect(slider, &QSlider::sliderPressed, this, &UiMove::_slider_pressed);
    }
    connect(EditorSetting::Instance(), &EditorSetting::signalUnitsChanged, this,
            &UiMove::OnUnitsChanged);
}

// Gives null when the parent is not a main_jov, so callers test the result before using the scene;
// GetTempValue relies on the test in RefreshValues.
View3DControl* UiMove::View() const {
    auto* window = qobject_cast<main_jov*>(parent());
    return window ? window->GetView3DControl() : nullptr;
}

// axis must be 0, 1 or 2 for X, Y or Z, the component order of QVector3D, so that one index serves
// slider, field and vector alike.
QSlider* UiMove::Slider(int axis) const {
    QSlider* sliders[] = {form_->slider_movX, form_->slider_movY, form_->slider_movZ};
    return sliders[axis];
}

QLineEdit* UiMove::Edit(int axis) const {
    QLineEdit* edits[] = {form_->edit_movXval, form_->edit_movYval, form_->edit_movZval};
    return edits[axis];
}

// ---- Operations of the page
// ----------------------------------------------------

void UiMove::show() {
    // The frame has to be shown first: OnUnitsChanged rewrites labels and values only while the
    // frame is not hidden.
    form_->frame_move->show();
    RefreshValues();
    OnUnitsChanged(EditorSetting::Instance()->GetUnits());
}

void UiMove::hide() {
    form_->frame_move->hide();
}

bool UiMove::IsShown() const {
    // isHidden reports the frame's own state, so this stays true when the frame is off screen
    // merely because a parent is hidden.
    return !form_->frame_move->isHidden();
}

// Restores input but loads no position; the zeros left by DisableControls stay until the next
// RefreshValues.
void UiMove::EnableControls() {
    editable_ = true;
    for (int axis = 0; axis < 3; ++axis) Slider(axis)->blockSignals(false);
    form_->btn_Land->setEnabled(true);
    for (int axis = 0; axis < 3; ++axis) Slider(axis)->setEnabled(true);
    for (int axis = 0; axis < 3; ++axis) Edit(axis)->setEnabled(true);
}

void UiMove::DisableControls() {
    // Cleared before the fields are disabled, because disabling a focused field can send it a
    // focus-out event, which eventFilter then ignores.
    editable_ = false;
    // Blocked before the values go to 0; otherwise each setValue(0) would run SliderChanged and
    // drag the selection to the platform's edge.
    for (int axis = 0; axis < 3; ++axis) Slider(axis)->blockSignals(true);
    form_->btn_Land->setEnabled(false);
    for (int axis = 0; axis < 3; ++axis) {
        Slider(axis)->setEnabled(false);
        Slider(axis)->setValue(0);
    }
    for (int axis = 0; axis < 3; ++axis) {
        Edit(axis)->setEnabled(false);
        // setText does not emit returnPressed, so these zeros start no move.
        Edit(axis)->setText(QStringLiteral("0"));
    }
}

void UiMove::RefreshValues() {
    View3DControl* view = View();
    if (!view) return;
    QList<ModelInfo> infos;
    view->GetModelMeshes(infos, false);
    // With nothing selected the panel keeps its last values, and GetTempValue can rely on a first
    // element.
    if (infos.isEmpty()) return;
    GetTempValue(infos);
}

// ---- Reading the selection
// --------------------------------------------------------

void UiMove::GetTempValue(const QList<ModelInfo>& infos) {
    View3DControl* view = View();
    const SceneSetting* setting = SceneSetting::Instance();
    platform_ = QVector3D(float(setting->PlatformWidth()), float(setting->PlatformDepth()),
                          float(setting->PlatformHeight()));
    // The first model's floor stands for the whole selection, even if other selected models are on
    // another floor.
    const int floor = infos.first().floorIndex;
    const int floorsBelow = view->GetFloorsHeight(floor);
    const int next = view->GetFloorHeight(floor + 1);
    QVector3D minimum, maximum;
    view->GetSelectionBounds(minimum, maximum);
    const QVector3D greatest = GreatestPositions(platform_, minimum, maximum, floorsBelow, next);
    SetSliderRanges(minimum, greatest);
    _CurrentPos = minimum;
    qInfo().noquote() << "CurrentPos=" + Vector3DToString(_CurrentPos);
}

void UiMove::SetSliderRanges(const QVector3D& position, const QVector3D& greatest) {
    // Without the blockers, new ranges and values would emit valueChanged and move the selection
    // again on each read-back. A blocker restores the state it found, so sliders silenced by
    // DisableControls stay silent.
    const QSignalBlocker x(form_->slider_movX), y(form_->slider_movY), z(form_->slider_movZ);
    for (int axis = 0; axis < 3; ++axis) {
        QSlider* slider = Slider(axis);
        // The maximum first: a negative one then collapses the range to 0..0.
        slider->setMaximum(SliderMaximum(greatest[axis]));
        // With a maximum of -500, setMaximum leaves -500..-500 and this call lifts both ends to 0;
        // in the opposite order the range would end at -500..-500.
        slider->setMinimum(0);
        slider->setValue(SliderValue(position[axis]));
        // The field shows where the selection is, also off the platform,
        // where the slider stops at its end.
        Edit(axis)->setText(LengthText(position[axis], units_));
    }
}

bool UiMove::IsValueChanged(double oldMm, double newMm) const {
    return IsLengthChanged(oldMm, newMm, units_);
}

// ---- Moving
// --------------------------------------------------------------------

void UiMove::BeginMove() {
    // PRESS and RELEASE carry the slider values in hundredths of a millimetre, whereas the MOVING
    // calls between them carry offsets in millimetres.
    if (View3DControl* view = View())
        view->Move(form_->slider_movX->value(), form_->slider_movY->value(),
                   form_->slider_movZ->value(), PRESS);
}

void UiMove::EndMove() {
    if (View3DControl* view = View())
        view->Move(form_->slider_movX->value(), form_->slider_movY->value(),
                   form_->slider_movZ->value(), RELEASE);
    // Comes after RELEASE so that the ranges, texts and _CurrentPos describe the finished move.
    RefreshValues();
}

void UiMove::_slider_pressed() {
    // Set before the steps of the drag arrive, so that SliderChanged adds them to this bracket and
    // opens none of its own.
    pressed_ = true;
    BeginMove();
}

void UiMove::_slider_release() {
    pressed_ = false;
    EndMove();
}

void UiMove::_sliderX_valueChanged(int value) {
    SliderChanged(0, value);
}

void UiMove::_sliderY_valueChanged(int value) {
    SliderChanged(1, value);
}

void UiMove::_sliderZ_valueChanged(int value) {
    SliderChanged(2, value);
}

// Moves the selection so that its lower corner follows the slider. The bounds are read afresh for
// each step, since _CurrentPos is not renewed until EndMove. A value of 1250 means 12.5 mm; if the
// corner is at 10 mm and SliderTarget leaves the target alone, the offset sent is 2.5 mm.
void UiMove::SliderChanged(int axis, int value) {
    View3DControl* view = View();
    if (!view) return;
    // A keyboard or wheel step outside a drag is one undo step of its own.
    const bool opened = !pressed_;
    if (opened) {
        pressed_ = true;
        BeginMove();
    }
    double target = value / 100.0;
    QVector3D minimum, maximum;
    view->GetSelectionBounds(minimum, maximum);
    // The target can be adjusted here, so the offset and the field text below follow the result
    // and not the raw slider value.
    target = SliderTarget(target, minimum[axis], maximum[axis], platform_[axis]);
    const double delta = target - minimum[axis];
    QVector3D move;
    move[axis] = float(delta);
    view->Move(move.x(), move.y(), move.z(), MOVING);
    Edit(axis)->setText(LengthText(minimum[axis] + delta, units_));
    if (opened) {
        pressed_ = false;
        // Reads the position back under signal blockers, so correcting the slider does not enter
        // this method again.
        EndMove();
    }
}

void UiMove::_textX_setValue() {
    TextChanged(0);
}

void UiMove::_textY_setValue() {
    TextChanged(1);
}

void UiMove::_textZ_setValue() {
    TextChanged(2);
}

// Applies a typed position as one bracketed move, starting from _CurrentPos, the position last
// read from the scene. The number is in the editor's units and is converted to millimetres before
// it is compared or clamped.
void UiMove::TextChanged(int axis) {
    QLineEdit* edit = Edit(axis);
    View3DControl* view = View();
    // A text the field does not accept (empty, unfinished, out of its
    // range) keeps the current position and reaches nothing; so does the
    // position as the field shows it, also off the platform, so that
    // leaving the field moves nothing.
    const std::optional<double> typed = AcceptedNumber(edit);
    // The order of the tests matters: typed is dereferenced only once it is known to hold a
    // number.
    if (!view || !typed || !IsValueChanged(_CurrentPos[axis], units_.ToMillimeters(*typed))) {
        edit->setText(LengthText(_CurrentPos[axis], units_));
        return;
    }
    // Any other value puts the selection there within the platform.
    const QSlider* slider = Slider(axis);
    // The slider's range doubles as the limit for typing: with a range of 0 to 12000, a typed 150
    // mm becomes 120 mm.
    const double wanted =
        ClampToSlider(units_.ToMillimeters(*typed), slider->minimum(), slider->maximum());
    // Clamping can lead back to the present position, as when 150 is typed with the selection
    // already at the 120 mm end; returning here avoids an undo step that moves nothing.
    if (!IsValueChanged(_CurrentPos[axis], wanted)) {
        edit->setText(LengthText(_CurrentPos[axis], units_));
        return;
    }
    BeginMove();
    QVector3D move;
    move[axis] = float(wanted - _CurrentPos[axis]);
    view->Move(move.x(), move.y(), move.z(), MOVING);
    EndMove();
    // EndMove has already rewritten the field from the scene, so lastText_ takes the text now
    // shown and not the one typed.
    lastText_ = edit->text();
    SelectAllLater(edit);
}

// Lands the selection by entering the height of the floors below it in the Z field and applying
// that as if typed. The slider limits, the no-change test and the single undo step of TextChanged
// therefore hold here too.
void UiMove::_btnLand_Clicked() {
    View3DControl* view = View();
    if (!view) return;
    QList<ModelInfo> infos;
    view->GetModelMeshes(infos, false);
    if (infos.isEmpty()) return;
    const int height = view->GetFloorsHeight(infos.first().floorIndex);
    // The height is converted to the editor's units because TextChanged converts the field's text
    // back to millimetres.
    form_->edit_movZval->setText(LengthText(height, units_));
    _textZ_setValue();
}

// ---- Fields, units and texts
// ---------------------------------------------------------

bool UiMove::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the field handle the event itself as well. One lastText_ serves the
    // three fields, as only one can have the focus.
    if (form_->frame_move->isHidden() || !editable_) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) HandleFieldFocus(edit, event, lastText_);
    return false;
}

void UiMove::OnUnitsChanged(EditorSetting::Units units) {
    qInfo().noquote() << "Change units to:" + UnitsToString(units);
    // Taken over even while the frame is hidden; the labels and numbers then wait for show, which
    // calls this method again.
    units_.SetUnits(units);
    if (!form_->frame_move->isHidden()) {
        SetUnitLabels(units);
        RefreshValues();
    }
}

void UiMove::SetUnitLabels(int units) {
    const QString text =
        units == EditorSetting::INCH ? translation_->GetText("L_INCH") : QStringLiteral("mm");
    for (QLabel* label : {form_->lb_moveXUnit, form_->lb_moveYUnit, form_->lb_moveZUnit}) {
        label->setText(text);
        // The drawn width of the unit, which can pass its advance by a pixel or two.
        label->setMinimumWidth(0);
        // The rectangle is far larger than a unit text, so it does not limit the measured width.
        const QRect drawn = label->fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20),
                                                              int(label->alignment()), text);
        label->setMinimumWidth(std::max(label->sizeHint().width(), drawn.width()));
    }
}

// Runs at construction and on each language change. The unit labels come last because their width
// is measured in the font set by the loop, and the word for inch is translated too.
void UiMove::UpdateLanguage() {
    const CustomFont& fonts = CustomFont::Instance();
    const QList<QWidget*> widgets{form_->btn_move,     form_->btn_Land,     form_->label_movX,
                                  form_->label_movY,   form_->label_movZ,   form_->edit_movXval,
                                  form_->edit_movYval, form_->edit_movZval, form_->lb_moveXUnit,
                                  form_->lb_moveYUnit, form_->lb_moveZUnit};
    for (QWidget* widget : widgets) fonts.SetFont(widget, 0, 14, 0, false);
    form_->btn_move->setText(translation_->GetText("B_MOVE"));
    form_->btn_Land->setText(translation_->GetText("B_LAND"));
    form_->label_movX->setText(translation_->GetText("L_X_AXIS"));
    form_->label_movY->setText(translation_->GetText("L_Y_AXIS"));
    form_->label_movZ->setText(translation_->GetText("L_Z_AXIS"));
    SetUnitLabels(EditorSetting::Instance()->GetUnits());
}
