/*
 * Turns a typed size or percentage into scale calls on the 3D view and shows what the scene then
 * reports. Both kinds of input meet in SetSize, which clamps the target, opens a bracket with
 * PRESS, sends one MOVING per step and closes with RELEASE. After each step UpdateTempValue reads
 * the selection into the cached sizes and factors, then UpdateLimits derives the limits from that
 * cache and rewrites the fields, so the two must run in this order. The cache stays in
 * millimetres, so a change of units alters texts and labels, not the model.
 */
#include "View/ToolBar/UiScale.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QLineEdit>
#include <QList>

#include "Common/EnumText.h"
#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Controller/Model/SceneFunctions.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/ModelInfo.h"
#include "View/Fonts/CustomFont.h"
#include "View/ToolBar/PanelFields.h"
#include "View/ToolBar/PositionRules.h"
#include "View/main_jov.h"
#include "ui_ToolPosition.h"

using namespace PositionRules;

UiScale::UiScale(Ui::ToolPosition* form, QWidget* parent) : QMainWindow(parent), form_(form) {
    ConnectSignals();
    // Must be set before UpdateLanguage below, which fetches its texts through this pointer.
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this, &UiScale::UpdateLanguage);
    UpdateLanguage();
}

UiScale::~UiScale() = default;

void UiScale::ConnectSignals() {
    for (int axis = 0; axis < 3; ++axis) SizeEdit(axis)->installEventFilter(this);
    for (int axis = 0; axis < 3; ++axis) PercentEdit(axis)->installEventFilter(this);
    connect(form_->btn_resetScale, &QPushButton::clicked, this, &UiScale::BtnReset_Clicked);
    connect(form_->cb_uniform, &QCheckBox::stateChanged, this,
            &UiScale::CheckboxUniform_stateChanged);
    connect(form_->text_ScaleX, &QLineEdit::returnPressed, this, &UiScale::TextX_setValue);
    connect(form_->text_ScaleY, &QLineEdit::returnPressed, this, &UiScale::TextY_setValue);
    connect(form_->text_ScaleZ, &QLineEdit::returnPressed, this, &UiScale::TextZ_setValue);
    connect(form_->text_ScaleXPCT, &QLineEdit::returnPressed, this, &UiScale::TextXPCT_setValue);
    connect(form_->text_ScaleYPCT, &QLineEdit::returnPressed, this, &UiScale::TextYPCT_setValue);
    connect(form_->text_ScaleZPCT, &QLineEdit::returnPressed, this, &UiScale::TextZPCT_setValue);
    connect(EditorSetting::Instance(), &EditorSetting::signalUnitsChanged, this,
            &UiScale::OnUnitsChanged);
    // One validator serves three fields. QLineEdit does not take ownership of it, so both are
    // members. Standard notation refuses exponents such as 1e3.
    sizeValidator_.setRange(sizeBottom_, sizeTop_, sizeDecimals_);
    sizeValidator_.setNotation(QDoubleValidator::StandardNotation);
    sizeValidator_.setLocale(FieldLocale());
    for (int axis = 0; axis < 3; ++axis) SizeEdit(axis)->setValidator(&sizeValidator_);
    percentValidator_.setRange(percentBottom_, percentTop_, percentDecimals_);
    percentValidator_.setNotation(QDoubleValidator::StandardNotation);
    percentValidator_.setLocale(FieldLocale());
    for (int axis = 0; axis < 3; ++axis) PercentEdit(axis)->setValidator(&percentValidator_);
}

View3DControl* UiScale::View() const {
    auto* window = qobject_cast<main_jov*>(parent());
    return window ? window->GetView3DControl() : nullptr;
}

QLineEdit* UiScale::SizeEdit(int axis) const {
    QLineEdit* edits[] = {form_->text_ScaleX, form_->text_ScaleY, form_->text_ScaleZ};
    return edits[axis];
}

QLineEdit* UiScale::PercentEdit(int axis) const {
    QLineEdit* edits[] = {form_->text_ScaleXPCT, form_->text_ScaleYPCT, form_->text_ScaleZPCT};
    return edits[axis];
}

// ---- Operations of the page
// ----------------------------------------------------

void UiScale::show() {
    form_->frame_scale->show();
    UpdateTempValue();
    UpdateLimits();
    // units_ is otherwise set only when the units change, so this call loads them for the first
    // showing. It refreshes nothing while the frame is hidden, hence the show() at the top.
    OnUnitsChanged(EditorSetting::Instance()->GetUnits());
}

void UiScale::hide() {
    form_->frame_scale->hide();
    qInfo().noquote() << "UiScale closed.";
}

bool UiScale::IsShown() const {
    return !form_->frame_scale->isHidden();
}

// Leaves the texts alone: after DisableControls the fields keep 1 and 100 until the next refresh
// writes the selection's numbers.
void UiScale::EnableControls() {
    editable_ = true;
    for (int axis = 0; axis < 3; ++axis) SizeEdit(axis)->setEnabled(true);
    for (int axis = 0; axis < 3; ++axis) PercentEdit(axis)->setEnabled(true);
    form_->cb_uniform->setEnabled(true);
    form_->btn_resetScale->setEnabled(true);
}

// Only the texts are replaced; the cached size, scale and limits stay as last read.
void UiScale::DisableControls() {
    editable_ = false;
    for (int axis = 0; axis < 3; ++axis) {
        SizeEdit(axis)->setEnabled(false);
        SizeEdit(axis)->setText(QStringLiteral("1"));
    }
    for (int axis = 0; axis < 3; ++axis) {
        PercentEdit(axis)->setEnabled(false);
        PercentEdit(axis)->setText(QStringLiteral("100"));
    }
    form_->cb_uniform->setEnabled(false);
    form_->btn_resetScale->setEnabled(false);
}

void UiScale::RefreshValues() {
    UpdateTempValue();
    UpdateLimits();
}

// ---- Reading the selection and the limits
// ------------------------------------------

void UiScale::UpdateTempValue() {
    View3DControl* view = View();
    if (!view) return;
    QList<ModelInfo> infos;
    view->GetModelMeshes(infos, false);
    // With several models selected the last one in the list supplies the values; with none
    // selected the earlier ones stay.
    for (const ModelInfo& info : infos) {
        if (!info.selected) continue;
        _CurrentSize = info.meshSize;
        scaleFactors_ = info.scale;
        // Measured with the scale taken out of the model's matrix; this is the 100 percent base
        // that PercentTyped uses.
        unscaledSize_ = GetModelSizeWithMatrix(info.id, RemoveScaleFromMatrix(info.modelMatrix));
        // A flat axis keeps the factor 1 instead of a division by zero.
        _CurrentScale = ScaleOfSize(_CurrentSize, unscaledSize_);
    }
    qInfo().noquote() << "_CurrentScale = " + Vector3DToString(_CurrentScale);
    qInfo().noquote() << "_CurrentSize = " + Vector3DToString(_CurrentSize);
}

void UiScale::UpdateLimits() {
    const SceneSetting* setting = SceneSetting::Instance();
    const QVector3D platform(float(setting->PlatformWidth()), float(setting->PlatformDepth()),
                             float(setting->PlatformHeight()));
    // The result depends on uniform_ as well as on the size and the platform, so a change of the
    // check box needs a new computation too.
    const SizeLimits limits = ComputeSizeLimits(_CurrentSize, platform, uniform_);
    SetMaxMin(limits.maximum, limits.minimum);
}

// Besides storing the limits for SetSize, rewrites all six fields from the cache. This is how
// UpdateLimits refreshes the panel; a text still being typed is overwritten.
void UiScale::SetMaxMin(const QVector3D& maximum, const QVector3D& minimum) {
    maximum_ = maximum;
    minimum_ = minimum;
    for (int axis = 0; axis < 3; ++axis) {
        SizeEdit(axis)->setText(LengthText(_CurrentSize[axis], units_));
        PercentEdit(axis)->setText(PercentText(_CurrentScale[axis]));
    }
    qInfo().noquote() << "Maximum = " + Vector3DToString(maximum_);
    qInfo().noquote() << "Minimum = " + Vector3DToString(minimum_);
}

// ---- Scaling
// -------------------------------------------------------------------

bool UiScale::IsValueChanged(double currentMm, double newMm) const {
    return IsLengthChanged(currentMm, newMm, units_);
}

void UiScale::ShowCurrent(int axis) {
    SizeEdit(axis)->setText(LengthText(_CurrentSize[axis], units_));
    PercentEdit(axis)->setText(PercentText(_CurrentScale[axis]));
}

// Example: at a current size of 40 mm with a maximum of 200, a target of 60 gives the ratio 1.5,
// while a target of 300 is cut to 200 and gives 5.
void UiScale::SetSize(int axis, double targetMm) {
    View3DControl* view = View();
    const float size = ClampSize(float(targetMm), minimum_[axis], maximum_[axis]);
    // A flat axis has no ratio to scale by.
    if (!view || !(_CurrentSize[axis] > 0.0f) || !IsValueChanged(_CurrentSize[axis], size)) {
        // Returning before PRESS keeps an unchanged or impossible target from opening a bracket,
        // and the typed text gives way to the current numbers.
        ShowCurrent(axis);
        return;
    }
    view->Scale(_CurrentSize.x(), _CurrentSize.y(), _CurrentSize.z(), PRESS);
    // Taken once, before the loop, because UpdateTempValue replaces _CurrentSize after every step.
    const double ratio = double(size) / _CurrentSize[axis];
    for (double factor : ScaleSteps(ratio)) {
        // Each step builds on scaleFactors_ as last read from the scene, so the refresh has to
        // stay inside the loop.
        const QVector3D factors = StepFactors(scaleFactors_, axis, factor, uniform_);
        ApplyScale(factors.x(), factors.y(), factors.z());
        UpdateTempValue();
        UpdateLimits();
    }
    EndScale();
}

void UiScale::ApplyScale(double x, double y, double z) {
    if (View3DControl* view = View()) view->Scale(x, y, z, MOVING);
}

// Closes the bracket with the numbers found in the three size fields. It has to follow
// UpdateLimits, which writes those fields; a text that is no number counts as 0.
void UiScale::EndScale() {
    if (View3DControl* view = View())
        view->Scale(FieldNumber(form_->text_ScaleX->text()).value_or(0),
                    FieldNumber(form_->text_ScaleY->text()).value_or(0),
                    FieldNumber(form_->text_ScaleZ->text()).value_or(0), RELEASE);
}

void UiScale::TextX_setValue() {
    SizeTyped(0);
}

void UiScale::TextY_setValue() {
    SizeTyped(1);
}

void UiScale::TextZ_setValue() {
    SizeTyped(2);
}

void UiScale::TextXPCT_setValue() {
    PercentTyped(0);
}

void UiScale::TextYPCT_setValue() {
    PercentTyped(1);
}

void UiScale::TextZPCT_setValue() {
    PercentTyped(2);
}

// A text a field does not accept (empty, unfinished, out of its range) keeps
// the current size and reaches nothing.
void UiScale::SizeTyped(int axis) {
    QLineEdit* edit = SizeEdit(axis);
    const std::optional<double> typed = AcceptedNumber(edit);
    if (!typed) {
        ShowCurrent(axis);
        return;
    }
    // With inches set, a typed 2 becomes 50.8 mm here; SetSize expects millimetres.
    SetSize(axis, units_.ToMillimeters(*typed));
    // Read after SetSize, which rewrites the field, so the remembered text is the one now shown,
    // for instance a clamped size.
    lastText_ = edit->text();
    SelectAllLater(edit);
}

void UiScale::PercentTyped(int axis) {
    QLineEdit* edit = PercentEdit(axis);
    const std::optional<double> typed = AcceptedNumber(edit);
    if (!typed) {
        ShowCurrent(axis);
        return;
    }
    // A percentage refers to the unscaled size, not the current one: 150 on an axis of 40 mm
    // unscaled asks for 60 mm, whatever the present scale.
    SetSize(axis, *typed / 100.0 * unscaledSize_[axis]);
    lastText_ = edit->text();
    SelectAllLater(edit);
}

void UiScale::CheckboxUniform_stateChanged(int state) {
    // Any state but unchecked, which Qt numbers 0, counts as uniform.
    uniform_ = state != 0;
    UpdateLimits();
}

void UiScale::BtnReset_Clicked() {
    if (View3DControl* view = View()) view->ResetScale();
}

// ---- Fields, units and texts
// ---------------------------------------------------------

bool UiScale::eventFilter(QObject* watched, QEvent* event) {
    if (form_->frame_scale->isHidden() || !editable_) return false;
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) HandleFieldFocus(edit, event, lastText_);
    // Never consumes the event, so the fields still handle their own keys and focus.
    return false;
}

void UiScale::OnUnitsChanged(EditorSetting::Units units) {
    qInfo().noquote() << "Change units to:" + UnitsToString(units);
    // Stored even while the frame is hidden, so that later texts use the new units; labels and
    // fields wait for show().
    units_.SetUnits(units);
    if (!form_->frame_scale->isHidden()) {
        SetUnitLabels(units);
        UpdateTempValue();
        UpdateLimits();
    }
}

// Only the inch label is translated, so UpdateLanguage has to call this too. Any other unit shows
// mm.
void UiScale::SetUnitLabels(int units) {
    const QString text =
        units == EditorSetting::INCH ? translation_->GetText("L_INCH") : QStringLiteral("mm");
    for (QLabel* label : {form_->lb_SclXUnit, form_->lb_SclYUnit, form_->lb_SclZUnit})
        label->setText(text);
}

void UiScale::ApplyFonts() {
    const CustomFont& fonts = CustomFont::Instance();
    const QList<QWidget*> widgets{
        form_->btn_scale,      form_->label_sclX,    form_->label_sclY,  form_->label_sclZ,
        form_->lb_SclXUnit,    form_->lb_SclYUnit,   form_->lb_SclZUnit, form_->lb_SclXPCT,
        form_->lb_SclYPCT,     form_->lb_SclZPCT,    form_->cb_uniform,  form_->btn_resetScale,
        form_->text_ScaleX,    form_->text_ScaleY,   form_->text_ScaleZ, form_->text_ScaleXPCT,
        form_->text_ScaleYPCT, form_->text_ScaleZPCT};
    for (QWidget* widget : widgets) fonts.SetFont(widget, 0, 14, 0, false);
}

void UiScale::UpdateLanguage() {
    ApplyFonts();
    form_->btn_scale->setText(translation_->GetText("B_SCALE"));
    form_->cb_uniform->setText(translation_->GetText("L_UNIFORM"));
    form_->btn_resetScale->setText(translation_->GetText("B_RESET"));
    form_->label_sclX->setText(translation_->GetText("L_X_AXIS"));
    form_->label_sclY->setText(translation_->GetText("L_Y_AXIS"));
    form_->label_sclZ->setText(translation_->GetText("L_Z_AXIS"));
    SetUnitLabels(EditorSetting::Instance()->GetUnits());
}
