/*
 * Drives the controls laid over the 3D view: camera and zoom buttons, a side bar switch, and a
 * slider with a text field for the layer shown. The slider holds the layer: dragging, SetLayer and
 * a typed number all end in its value, and its change signal moves the field and tells the 3D
 * view. Setting the same value again emits no signal and so sends nothing. The 3D view and the
 * side bar are reached through the parent window; without a main_jov there, camera and zoom
 * buttons do nothing.
 */
#include "View/ToolBar/ViewTool.h"

#include <QEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QStyle>

#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "View/ToolBar/ViewToolRules.h"
#include "View/main_jov.h"
#include "ui_ViewTool.h"

ViewTool::ViewTool(QWidget* parent) : QWidget(parent), ui_(new Ui::viewTool) {
    ui_->setupUi(this);
    ConnectSignals();
    ui_->frame_ViewSelect->hide();
    // Already connected: this docks the tool and shows the side bar.
    ui_->btn_Sidebar->setChecked(false);
    ui_->text_tbSlicer->installEventFilter(this);
    // Owned by this object. The field gets it only in SetLayerRange, which also replaces the range
    // of 0 to 100.
    layerValidator_ = new QIntValidator(0, 100, this);
}

ViewTool::~ViewTool() = default;

// Public operations

int ViewTool::GetLayerMaximum() const {
    return ui_->slider_slicer->maximum();
}

void ViewTool::SetLayerRange(int minimum, int maximum) {
    QSlider* slider = ui_->slider_slicer;
    // A narrower range can move the slider's value, and the change signal then already reports the
    // new layer to the view.
    slider->setMaximum(maximum);
    slider->setMinimum(minimum);
    layerValidator_->setRange(minimum, maximum);
    // Allows as many characters as the maximum has digits: 3 for a maximum of 250.
    ui_->text_tbSlicer->setMaxLength(QString::number(maximum).size());
    ui_->text_tbSlicer->setValidator(layerValidator_);
    PlaceLayerEdit(slider->value(), false);
    // If the value did not change, no signal was emitted, so the layer is sent here; layer 0 is
    // not sent.
    if (slider->value() > 0) {
        if (View3DControl* view = View()) view->SetSliceLayer(slider->value());
    }
}

void ViewTool::SetLayer(int layer) {
    ui_->slider_slicer->setValue(layer);
}

void ViewTool::UpdatePosition() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    auto* window = qobject_cast<main_jov*>(parent);
    // Without a main_jov as parent the side bar counts as 0 wide.
    const int sideBar = window ? window->GetSideBarWidth() : 0;
    setGeometry(ViewToolDock(parent->width(), parent->height(), sideBar, width()));
}

void ViewTool::SetLayerControlsVisible(bool visible) {
    ui_->slider_slicer->setVisible(visible);
    // Layer 0 or an empty text keeps the field hidden even when the slider is shown.
    ui_->text_tbSlicer->setVisible(visible && ui_->text_tbSlicer->text().toInt() > 0);
}

int ViewTool::GetLayer() const {
    return ui_->slider_slicer->value();
}

int ViewTool::GetLayerMinimum() const {
    return ui_->slider_slicer->minimum();
}

bool ViewTool::AreLayerControlsVisible() const {
    return !ui_->slider_slicer->isHidden();
}

// Events

bool ViewTool::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->text_tbSlicer) {
        if (event->type() == QEvent::FocusOut) {
            // Leaving the field drops a number not confirmed with Return or Enter and shows the
            // slider's layer again.
            ui_->text_tbSlicer->setText(QString::number(ui_->slider_slicer->value()));
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) TakeTypedLayer();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ViewTool::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The field's place depends on the slider's height. Passing false also hides the field until
    // the slider moves or SetLayerControlsVisible shows it.
    PlaceLayerEdit(ui_->slider_slicer->value(), false);
}

void ViewTool::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdatePosition();
}

// Slots

void ViewTool::BtnView_Clicked() {
    ui_->frame_ViewSelect->setVisible(ui_->btn_viewMain->isChecked());
}

void ViewTool::BtnViewTop_Clicked() {
    SetCameraView(5);
}

void ViewTool::BtnViewBottom_Clicked() {
    SetCameraView(6);
}

void ViewTool::BtnViewFront_Clicked() {
    SetCameraView(1);
}

void ViewTool::BtnViewBack_Clicked() {
    SetCameraView(2);
}

void ViewTool::BtnViewLeft_Clicked() {
    SetCameraView(3);
}

void ViewTool::BtnViewRight_Clicked() {
    SetCameraView(4);
}

void ViewTool::BtnReset_Clicked() {
    SetCameraView(0);
}

void ViewTool::BtnFocus_Clicked() {
    if (View3DControl* view = View()) view->FocusSelection();
}

void ViewTool::BtnZoomIn_Clicked() {
    if (View3DControl* view = View()) view->Zoom(SceneSetting::Instance()->GetZoomStep());
}

void ViewTool::BtnZoomOut_Clicked() {
    if (View3DControl* view = View()) view->Zoom(-SceneSetting::Instance()->GetZoomStep());
}

void ViewTool::BtnSidebar_Toggled(bool hidden) {
    ui_->frame_Spacer->setVisible(hidden);
    // Must come before UpdatePosition, which asks the window for the side bar's width.
    if (auto* window = qobject_cast<main_jov*>(parentWidget())) window->SetSideBarHidden(hidden);
    UpdatePosition();
}

void ViewTool::_sliderSlicer_ValueChanged(int value) {
    PlaceLayerEdit(value, true);
    if (View3DControl* view = View()) view->SetSliceLayer(ui_->slider_slicer->value());
}

// Helpers

void ViewTool::ConnectSignals() {
    Ui::viewTool* f = ui_.get();
    connect(f->btn_viewMain, &QPushButton::clicked, this, &ViewTool::BtnView_Clicked);
    connect(f->btn_viewTop, &QPushButton::clicked, this, &ViewTool::BtnViewTop_Clicked);
    connect(f->btn_viewBottom, &QPushButton::clicked, this, &ViewTool::BtnViewBottom_Clicked);
    connect(f->btn_viewFront, &QPushButton::clicked, this, &ViewTool::BtnViewFront_Clicked);
    connect(f->btn_viewBack, &QPushButton::clicked, this, &ViewTool::BtnViewBack_Clicked);
    connect(f->btn_viewLeft, &QPushButton::clicked, this, &ViewTool::BtnViewLeft_Clicked);
    connect(f->btn_viewRight, &QPushButton::clicked, this, &ViewTool::BtnViewRight_Clicked);
    connect(f->btn_reset, &QPushButton::clicked, this, &ViewTool::BtnReset_Clicked);
    connect(f->btn_focus, &QPushButton::clicked, this, &ViewTool::BtnFocus_Clicked);
    connect(f->btn_zoomIn, &QPushButton::clicked, this, &ViewTool::BtnZoomIn_Clicked);
    connect(f->btn_zoomOut, &QPushButton::clicked, this, &ViewTool::BtnZoomOut_Clicked);
    connect(f->slider_slicer, &QSlider::valueChanged, this, &ViewTool::_sliderSlicer_ValueChanged);
    connect(f->btn_Sidebar, &QPushButton::toggled, this, &ViewTool::BtnSidebar_Toggled);
}

void ViewTool::PlaceLayerEdit(int value, bool show) {
    QSlider* slider = ui_->slider_slicer;
    // Counted upside down, so the minimum lies at the bottom: with a range of 0 to 100 and a
    // slider 220 high, the span is 200 and layer 75 lands at y = 50.
    const int y = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value,
                                                  slider->height() - 20, true);
    ui_->text_tbSlicer->move(0, y);
    ui_->text_tbSlicer->setText(QString::number(value));
    ui_->text_tbSlicer->setVisible(show && value > 0);
}

void ViewTool::TakeTypedLayer() {
    QSlider* slider = ui_->slider_slicer;
    int layer = 0;
    // Empty or out-of-range input keeps the slider's layer and asks the 3D
    // view for nothing.
    if (!ParseTypedLayer(ui_->text_tbSlicer->text(), slider->minimum(), slider->maximum(),
                         &layer)) {
        ui_->text_tbSlicer->setText(QString::number(slider->value()));
        return;
    }
    // The slider's change signal does the rest: it places the field and sends the layer to the
    // view.
    slider->setValue(layer);
}

// Null when the parent is not a main_jov; callers test for it.
View3DControl* ViewTool::View() const {
    auto* window = qobject_cast<main_jov*>(parentWidget());
    return window ? window->GetView3DControl() : nullptr;
}

// Each button passes a fixed number: 0 reset, 1 front, 2 back, 3 left, 4 right, 5 top, 6 bottom.
void ViewTool::SetCameraView(int view) {
    if (View3DControl* control = View()) control->SetCameraView(view);
}
