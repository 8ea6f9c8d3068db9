/*
 * Runs the position page, whose move, rotate and scale panels work on widgets of one shared form.
 * page_ holds the current sub-page, and a change is announced through signalPageChanged before its
 * panel is shown. SwitchTo serves the buttons and ShowPanel the show event; both then fit the
 * page's height and call UpdatePanelState. That enables and fills the shown panel when models are
 * selected, or disables it when none are.
 */
#include "View/ToolBar/ToolPosition.h"

#include <QLayout>
#include <QList>

#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/ModelInfo.h"
#include "View/Fonts/CustomFont.h"
#include "View/ToolBar/UiMove.h"
#include "View/ToolBar/UiRotate.h"
#include "View/ToolBar/UiScale.h"
#include "View/main_jov.h"
#include "ui_ToolPosition.h"

ToolPosition::ToolPosition(QWidget* parent)
    : QFrame(parent), ui_(std::make_unique<Ui::ToolPosition>()) {
    ui_->setupUi(this);
    // The panels receive the form itself, so setupUi must have created its widgets by now.
    rotate_ = new UiRotate(ui_.get(), parent);
    move_ = new UiMove(ui_.get(), parent);
    scale_ = new UiScale(ui_.get(), parent);
    Initialize();
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this, &ToolPosition::UpdateLanguage);
    CustomFont::Instance().SetFont(ui_->label_Position, 1, 14, 0, false);
    ui_->label_Position->setText(translation_->GetText("L_POSITION"));
    AdjustHeight();
}

// The panels belong to the main window but work on this page's form: they
// go with it, so that none outlives the widgets it drives.
ToolPosition::~ToolPosition() {
    delete scale_;
    delete move_;
    delete rotate_;
}

void ToolPosition::Initialize() {
    MakeFramelessWithShadow(this, 15);
    connect(ui_->btn_move, &QPushButton::clicked, this, &ToolPosition::_btnMove_Clicked);
    connect(ui_->btn_rotate, &QPushButton::clicked, this, &ToolPosition::_btnRotate_Clicked);
    connect(ui_->btn_scale, &QPushButton::clicked, this, &ToolPosition::_btnScale_Clicked);
    // These connections are made only here, during construction. If the main window has no view
    // yet, the page will not hear of later selection changes.
    if (View3DControl* view = View()) {
        connect(view, &View3DControl::signalModelSelectChanged, this,
                &ToolPosition::OnModelSelectChanged);
        connect(view, &View3DControl::signalModelVisibleChanged, this,
                &ToolPosition::OnModelVisibleChanged);
    }
}

View3DControl* ToolPosition::View() const {
    auto* window = qobject_cast<main_jov*>(parentWidget());
    return window ? window->GetView3DControl() : nullptr;
}

// ---- Sub-pages
// -----------------------------------------------------------------

void ToolPosition::_btnMove_Clicked() {
    SwitchTo(MOVE);
}

void ToolPosition::_btnRotate_Clicked() {
    SwitchTo(ROTATE);
}

void ToolPosition::_btnScale_Clicked() {
    SwitchTo(SCALE);
}

void ToolPosition::SwitchTo(PositionPage page) {
    // Clicking the current sub-page's button sends no signal and leaves its panel as it is.
    if (page_ == page) return;
    HidePanels();
    page_ = page;
    emit signalPageChanged(page);
    if (page == ROTATE) rotate_->show();
    if (page == MOVE) move_->show();
    if (page == SCALE) scale_->show();
    AdjustHeight();
    UpdatePanelState();
}

void ToolPosition::ShowPanel(PositionPage page) {
    if (page == ROTATE || page == MOVE || page == SCALE) {
        // Unlike SwitchTo, this shows the panel even if page_ already names it, because showEvent
        // has just hidden all three. The signal still goes out only on a real change.
        if (page_ != page) {
            page_ = page;
            emit signalPageChanged(page);
        }
        if (page == ROTATE) rotate_->show();
        if (page == MOVE) move_->show();
        if (page == SCALE) scale_->show();
    }
    AdjustHeight();
    UpdatePanelState();
}

void ToolPosition::HidePanels() {
    rotate_->hide();
    move_->hide();
    scale_->hide();
}

void ToolPosition::RefreshValues() {
    // A panel with disabled controls keeps its values; UpdatePanelState enables it before
    // refreshing it.
    if (rotate_->IsShown() && rotate_->IsEditable()) rotate_->RefreshValues();
    if (move_->IsShown() && move_->IsEditable()) move_->RefreshValues();
    if (scale_->IsShown() && scale_->IsEditable()) scale_->RefreshValues();
}

void ToolPosition::UpdatePanelState() {
    View3DControl* view = View();
    if (!view) return;
    QList<ModelInfo> selected;
    view->GetModelMeshes(selected, false);
    // With nothing selected there are no values to load, so the shown panel is only disabled.
    if (selected.isEmpty()) {
        if (move_->IsShown()) move_->DisableControls();
        if (rotate_->IsShown()) rotate_->DisableControls();
        if (scale_->IsShown()) scale_->DisableControls();
        return;
    }
    if (move_->IsShown()) {
        move_->EnableControls();
        move_->RefreshValues();
    }
    if (rotate_->IsShown()) {
        rotate_->EnableControls();
        rotate_->RefreshValues();
    }
    if (scale_->IsShown()) {
        scale_->EnableControls();
        scale_->RefreshValues();
    }
}

void ToolPosition::OnModelSelectChanged(OBJECTTYPE) {
    // A hidden page can skip this, since its next show runs UpdatePanelState through ShowPanel.
    if (isVisible()) UpdatePanelState();
}

void ToolPosition::OnModelVisibleChanged(OBJECTTYPE) {
    if (isVisible()) UpdatePanelState();
}

// ---- Shape and events
// ------------------------------------------------------------

void ToolPosition::AdjustHeight() {
    // The frames' heights are the layout's: lay out what is shown now.
    ui_->PositionLayout->layout()->activate();
    // The move frame is the default, also when all three are hidden; otherwise scale is tried
    // before rotate. With a label of 30, buttons of 40 each and a frame of 200, the height is 350.
    QFrame* frame = ui_->frame_move;
    if (ui_->frame_move->isHidden()) {
        if (!ui_->frame_scale->isHidden())
            frame = ui_->frame_scale;
        else if (!ui_->frame_rotate->isHidden())
            frame = ui_->frame_rotate;
    }
    const int height = ui_->label_Position->height() + ui_->btn_move->height() +
                       ui_->btn_scale->height() + ui_->btn_rotate->height() + frame->height();
    setFixedSize(200, height);
}

void ToolPosition::UpdateLanguage() {
    CustomFont::Instance().SetFont(ui_->label_Position, 1, 14, 0, false);
    ui_->label_Position->setText(translation_->GetText("L_POSITION"));
    // The new text and font can change the label's height, which is part of the page's fixed
    // height.
    AdjustHeight();
}

// The empty body leaves the press accepted; QWidget's own handler would ignore it and let it
// travel on to the parent.
void ToolPosition::mousePressEvent(QMouseEvent*) {}

void ToolPosition::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    move(108, 57);
    // Clears all panels first, so that only the one ShowPanel picks is open.
    HidePanels();
    ShowPanel(page_ == NA ? MOVE : page_);
}

void ToolPosition::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    HidePanels();
    // Reset without a signal. The next show therefore starts from NA, opens MOVE and announces it,
    // which lets the tool bar set the move mode again.
    page_ = NA;
}
