/*
 * Turns the selection by whole degrees from spin boxes and number fields, and starts the
 * automatic, reset and snap-landing actions. angle_ holds the angle shown for each axis, counted
 * since that axis was last set to 0, and the scene receives the difference between the new angle
 * and that one. SpinChanged and TextChanged send their turns between BeginRotate and EndRotate.
 * eventFilter decides how far a bracket reaches: while a mouse button is held on a spin box, its
 * steps share one, which the release closes. Starting on one axis sets the other two back to 0.
 */
#include "View/ToolBar/UiRotate.h"

#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include "Common/Translation.h"
#include "Controller/View3DControl.h"
#include "View/Fonts/CustomFont.h"
#include "View/ToolBar/PanelFields.h"
#include "View/ToolBar/PositionRules.h"
#include "View/main_jov.h"
#include "ui_ToolPosition.h"

using namespace PositionRules;

UiRotate::UiRotate(Ui::ToolPosition* form, QWidget* parent) : QMainWindow(parent), form_(form) {
    ConnectSignals();
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this, &UiRotate::UpdateLanguage);
    UpdateLanguage();
}

UiRotate::~UiRotate() = default;

void UiRotate::ConnectSignals() {
    // The spin boxes are watched for mouse press and release, the fields for focus changes.
    for (int axis = 0; axis < 3; ++axis) Spin(axis)->installEventFilter(this);
    for (int axis = 0; axis < 3; ++axis) Edit(axis)->installEventFilter(this);
    connect(form_->btn_resetRotate, &QPushButton::clicked, this, &UiRotate::_btnreset_Clicked);
    connect(form_->btn_autoRotate, &QPushButton::clicked, this, &UiRotate::_btnauto_Clicked);
    connect(form_->btn_snapLanding, &QPushButton::clicked, this,
            &UiRotate::_btnSnapLanding_Clicked);
    // Queued: a step reaches the panel after the event that made it.
    connect(form_->spinBox_rotX, qOverload<int>(&QSpinBox::valueChanged), this,
            &UiRotate::_spinBoxX_valueChanged, Qt::QueuedConnection);
    connect(form_->spinBox_rotY, qOverload<int>(&QSpinBox::valueChanged), this,
            &UiRotate::_spinBoxY_valueChanged, Qt::QueuedConnection);
    connect(form_->spinBox_rotZ, qOverload<int>(&QSpinBox::valueChanged), this,
            &UiRotate::_spinBoxZ_valueChanged, Qt::QueuedConnection);
    connect(form_->edit_rotX, &QLineEdit::returnPressed, this, &UiRotate::_textX_setValue);
    connect(form_->edit_rotY, &QLineEdit::returnPressed, this, &UiRotate::_textY_setValue);
    connect(form_->edit_rotZ, &QLineEdit::returnPressed, this, &UiRotate::_textZ_setValue);
    // Allows up to three digits and a sign; TextChanged wraps the number afterwards.
    validator_.setRange(-999, 999);
    validator_.setLocale(FieldLocale());
    for (int axis = 0; axis < 3; ++axis) Edit(axis)->setValidator(&validator_);
}

View3DControl* UiRotate::View() const {
    auto* window = qobject_cast<main_jov*>(parent());
    return window ? window->GetView3DControl() : nullptr;
}

QSpinBox* UiRotate::Spin(int axis) const {
    QSpinBox* spins[] = {form_->spinBox_rotX, form_->spinBox_rotY, form_->spinBox_rotZ};
    return spins[axis];
}

QLineEdit* UiRotate::Edit(int axis) const {
    QLineEdit* edits[] = {form_->edit_rotX, form_->edit_rotY, form_->edit_rotZ};
    return edits[axis];
}

// ---- Operations of the page
// ----------------------------------------------------

void UiRotate::show() {
    form_->frame_rotate->show();
    for (int& angle : angle_) angle = 0;
    // 3 matches no axis, so all three go back to 0. The panel thus counts turns from the moment it
    // is shown and does not display the rotation a model already has.
    ResetOtherAxes(3);
}

void UiRotate::hide() {
    // With the flag cleared, the first click on the snap button after the next show switches the
    // mode on.
    snapLanding_ = false;
    form_->frame_rotate->hide();
}

bool UiRotate::IsShown() const {
    return !form_->frame_rotate->isHidden();
}

void UiRotate::EnableControls() {
    editable_ = true;
    for (QWidget* button : {form_->btn_resetRotate, form_->btn_autoRotate, form_->btn_snapLanding})
        button->setEnabled(true);
    for (int axis = 0; axis < 3; ++axis) Edit(axis)->setEnabled(true);
    for (int axis = 0; axis < 3; ++axis) Spin(axis)->setEnabled(true);
    for (QLabel* degree : {form_->label, form_->label_2, form_->label_3}) degree->setEnabled(true);
}

void UiRotate::DisableControls() {
    // Must come before the fields are disabled: a focused field can lose the focus through that,
    // and eventFilter would turn the focus-out into returnPressed and so into a turn.
    editable_ = false;
    for (QWidget* button : {form_->btn_resetRotate, form_->btn_autoRotate, form_->btn_snapLanding})
        button->setEnabled(false);
    for (int axis = 0; axis < 3; ++axis) {
        Edit(axis)->setEnabled(false);
        Edit(axis)->deselect();
        Edit(axis)->setText(QStringLiteral("0"));
    }
    for (int axis = 0; axis < 3; ++axis) Spin(axis)->setEnabled(false);
    for (QLabel* degree : {form_->label, form_->label_2, form_->label_3}) degree->setEnabled(false);
}

// ---- Turning
// -------------------------------------------------------------------

void UiRotate::ResetOtherAxes(int axis) {
    for (int other = 0; other < 3; ++other) {
        if (other == axis) continue;
        // Blocking at the moment of the change is enough although the slots are queued, because a
        // signal that is not emitted queues no call.
        const QSignalBlocker blocker(Spin(other));
        Edit(other)->setText(QStringLiteral("0"));
        Spin(other)->setValue(0);
        angle_[other] = 0;
    }
}

// Opens a bracket; pressed_ stays set until EndRotate, and SpinChanged opens no second one
// meanwhile.
void UiRotate::BeginRotate() {
    pressed_ = true;
    if (View3DControl* view = View())
        view->Rotation(Spin(0)->value(), Spin(1)->value(), Spin(2)->value(), PRESS);
}

void UiRotate::EndRotate() {
    if (View3DControl* view = View())
        view->Rotation(Spin(0)->value(), Spin(1)->value(), Spin(2)->value(), RELEASE);
    pressed_ = false;
}

void UiRotate::_spinBoxX_valueChanged(int value) {
    SpinChanged(0, value);
}

void UiRotate::_spinBoxY_valueChanged(int value) {
    SpinChanged(1, value);
}

void UiRotate::_spinBoxZ_valueChanged(int value) {
    SpinChanged(2, value);
}

// Runs from the event queue, so the mouse button may already be up when a step arrives. angle_
// still holds the angle before the step, and SpinStepOf derives the turn from the two.
void UiRotate::SpinChanged(int axis, int value) {
    SelectAllLater(Edit(axis));
    const SpinStep step = SpinStepOf(angle_[axis], value);
    if (step.snapToZero) {
        // From ±359 the axis lands on 0 first; that queued change turns it.
        Spin(axis)->setValue(0);
        // angle_ is left as it was, so the queued call for 0 can still work out its turn from the
        // old angle.
        return;
    }
    View3DControl* view = View();
    if (!view) return;
    // Steps under a held mouse button share its bracket; a keyboard or
    // wheel step, or one that arrives after the release, is its own.
    const bool ownBracket = !spinHeld_ && !pressed_;
    if (!pressed_) BeginRotate();
    // A spin box can select its own text when it steps; this clears that, leaving the selection to
    // the number field.
    if (auto* inner = Spin(axis)->findChild<QLineEdit*>()) inner->deselect();
    QVector3D turn;
    turn[axis] = float(step.turnDegrees);
    view->Rotation(turn.x(), turn.y(), turn.z(), MOVING);
    angle_[axis] = value;
    Edit(axis)->setText(QString::number(value));
    if (ownBracket) EndRotate();
}

void UiRotate::_textX_setValue() {
    TextChanged(0);
}

void UiRotate::_textY_setValue() {
    TextChanged(1);
}

void UiRotate::_textZ_setValue() {
    TextChanged(2);
}

// Applies a typed angle as a turn from the angle shown. Going from 30 to 45 sends PRESS with the
// spin box still at 30, MOVING with 15, and RELEASE with the spin box at 45.
void UiRotate::TextChanged(int axis) {
    QLineEdit* edit = Edit(axis);
    View3DControl* view = View();
    // A text the field does not accept (empty, a lone sign) keeps the
    // axis's angle and turns nothing.
    if (!view || !AcceptedNumber(edit)) {
        edit->setText(QString::number(angle_[axis]));
        return;
    }
    const int wanted = WrapTypedAngle(edit->text().toInt(nullptr, 10));
    // Leaving a field whose number was not edited ends here, without an empty undo step.
    if (wanted == angle_[axis]) return;
    BeginRotate();
    {
        // Without the blocker the new value would queue a SpinChanged call for a turn that is
        // already made here.
        const QSignalBlocker blocker(Spin(axis));
        Spin(axis)->setValue(wanted);
        QVector3D turn;
        turn[axis] = float(wanted - angle_[axis]);
        view->Rotation(turn.x(), turn.y(), turn.z(), MOVING);
        angle_[axis] = wanted;
        edit->setText(QString::number(wanted));
    }
    EndRotate();
    SelectAllLater(edit);
}

void UiRotate::_btnauto_Clicked() {
    if (View3DControl* view = View()) view->AutoRotate();
    // The fields count only turns entered in them, so after a rotation made by the scene they
    // start again from 0.
    ResetOtherAxes(3);
}

void UiRotate::_btnreset_Clicked() {
    if (View3DControl* view = View()) view->ResetRotation();
    ResetOtherAxes(3);
}

// Works as a switch: one click puts the view in the face-to-base mode and the next returns it to
// the rotate mode. snapLanding_ records which of the two comes next.
void UiRotate::_btnSnapLanding_Clicked() {
    View3DControl* view = View();
    if (!view) return;
    if (!snapLanding_) {
        snapLanding_ = true;
        view->SetToolMode(View3DControl::TOOL_FACE_TO_BASE);
        ResetOtherAxes(3);
    } else {
        snapLanding_ = false;
        view->SetToolMode(View3DControl::TOOL_ROTATE);
    }
}

// ---- Fields and texts
// ----------------------------------------------------------------

bool UiRotate::eventFilter(QObject* watched, QEvent* event) {
    if (form_->frame_rotate->isHidden() || !editable_) return false;
    for (int axis = 0; axis < 3; ++axis) {
        if (watched == Edit(axis)) {
            if (event->type() == QEvent::FocusIn) {
                SelectAllLater(Edit(axis));
                // When the focus passes from one field to another, Qt sends the focus-out first,
                // so the angle typed in the old field is applied before it is set to 0 here.
                ResetOtherAxes(axis);
            } else if (event->type() == QEvent::FocusOut) {
                // Leaving a field applies it as Enter does.
                emit Edit(axis)->returnPressed();
                DeselectLater(Edit(axis));
            }
        } else if (watched == Spin(axis)) {
            if (event->type() == QEvent::MouseButtonPress) {
                // The filter sees the press before the spin box does, so the other axes are at 0
                // and spinHeld_ is set before the first step.
                ResetOtherAxes(axis);
                spinHeld_ = true;
            } else if (event->type() == QEvent::MouseButtonRelease) {
                spinHeld_ = false;
                // A press that caused no step opened no bracket and leaves nothing to close. A
                // step still queued at this point finds spinHeld_ false and, with no bracket open,
                // gets its own.
                if (pressed_) EndRotate();
            }
        }
    }
    return false;
}

void UiRotate::UpdateLanguage() {
    const CustomFont& fonts = CustomFont::Instance();
    const QList<QWidget*> widgets{
        form_->btn_rotate, form_->btn_autoRotate, form_->btn_snapLanding, form_->label_rotX,
        form_->label_rotY, form_->label_rotZ,     form_->btn_resetRotate, form_->edit_rotX,
        form_->edit_rotY,  form_->edit_rotZ};
    for (QWidget* widget : widgets) fonts.SetFont(widget, 0, 14, 0, false);
    form_->btn_rotate->setText(translation_->GetText("B_ROTATE"));
    form_->btn_autoRotate->setText(translation_->GetText("B_AUTO_ROTATE"));
    form_->label_rotX->setText(translation_->GetText("L_X_AXIS"));
    form_->label_rotY->setText(translation_->GetText("L_Y_AXIS"));
    form_->label_rotZ->setText(translation_->GetText("L_Z_AXIS"));
    form_->btn_resetRotate->setText(translation_->GetText("B_RESET"));
    form_->btn_snapLanding->setText(translation_->GetText("B_SNAP_LANDING"));
}
