/*
 * Keeps the step pages, the step buttons and the 3D view's tool mode in agreement. Which page is
 * not hidden is the real state; pageStep_ is derived from it. Step clicks, ShowPage and
 * SetStepsEnabled therefore show or hide pages first and then call UpdatePageStep, which hands a
 * difference to OnPageVisibleChanged. That method sets the view's modes and then signals the
 * change. The position and support pages report their sub-modes through their own signals, which
 * set the tool mode separately.
 */
#include "View/ToolBar/ToolBar.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPushButton>

#include "Common/EnumText.h"
#include "Common/Translation.h"
#include "Controller/View3DControl.h"
#include "View/ToolBar/ToolBarRules.h"
#include "View/ToolBar/ToolOpen.h"
#include "View/ToolBar/ToolPrint.h"
#include "View/ToolBar/ToolSlice.h"
#include "View/ToolBar/ToolSupport.h"
#include "View/main_jov.h"
#include "ui_ToolBar.h"

namespace {
// Gives null when the parent is not a main_jov, so callers have to test the result before using
// it.
main_jov* MainWindowOf(const QWidget* widget) {
    return qobject_cast<main_jov*>(widget->parentWidget());
}
}  // namespace

ToolBar::ToolBar(QWidget* parent) : QWidget(parent), ui_(new Ui::jovToolbar) {
    ui_->setupUi(this);
    translation_ = Translation::Instance();

    // The pages get the bar's parent, not the bar: they are its siblings, and the main window owns
    // them.
    openPage_ = new ToolOpen(parent);
    supportPage_ = new ToolSupport(parent);
    connect(supportPage_, &ToolSupport::signalSuppotModeChanegd, this,
            &ToolBar::OnSuppotModeChanegd);
    positionPage_ = new ToolPosition(parent);
    connect(positionPage_, &ToolPosition::signalPageChanged, this, &ToolBar::OnPositionPageChanged);
    slicePage_ = new ToolSlice(parent);
    connect(slicePage_, &ToolSlice::signalErrorOccurred, this, &ToolBar::OnErrorOccurred);
    printPage_ = new ToolPrint(parent);
    connect(printPage_, &ToolPrint::signalErrorOccurred, this, &ToolBar::OnErrorOccurred);
    connect(printPage_, &ToolPrint::signalHiddenChanged, this, &ToolBar::OnPrintHiddenChanged);
    connect(printPage_, &ToolPrint::signalPrintFileRead, this, &ToolBar::signalPrintFileRead);

    // Qt shows child widgets together with their parent unless they were hidden explicitly. A page
    // shown that way would count as the current step in FirstShownPage.
    supportPage_->hide();
    positionPage_->hide();
    slicePage_->hide();
    printPage_->hide();

    connect(ui_->btn_toolOpen, &QPushButton::clicked, this, &ToolBar::_opentool_Clicked);
    connect(ui_->btn_toolPosition, &QPushButton::clicked, this, &ToolBar::_positiontool_Clicked);
    connect(ui_->btn_toolSupport, &QPushButton::clicked, this, &ToolBar::_supporttool_Clicked);
    connect(ui_->btn_toolSlice, &QPushButton::clicked, this, &ToolBar::_slicertool_Clicked);
    connect(ui_->btn_toolPrint, &QPushButton::clicked, this, &ToolBar::_printertool_Clicked);

    // At the start only the open step can be used. pageStep_ is still NONE and the pages are
    // hidden, so this call reports no page change.
    SetStepsEnabled(Open);
    connect(translation_, &Translation::signalLanguageChanged, this, &ToolBar::UpdateLanguage);
    SetToolTips();
}

// Defined here because the unique_ptr needs the complete Ui::jovToolbar type to delete the form.
ToolBar::~ToolBar() = default;

// Public operations

void ToolBar::ShowPage(PageStep step) {
    // For NONE the page is null, so nothing is shown and FirstShownPage skips nothing: the current
    // page is the one hidden. With a real step the new page is skipped and only the former one
    // goes.
    QWidget* page = PageOf(step);
    if (page) ShowPageOf(step);
    if (QWidget* shown = FirstShownPage(page)) shown->hide();
    UpdatePageStep();
}

void ToolBar::SetStepsEnabled(ToolButtons buttons) {
    ui_->btn_toolOpen->setEnabled(buttons.testFlag(Open));
    ui_->btn_toolPosition->setEnabled(buttons.testFlag(Position));
    ui_->btn_toolSupport->setEnabled(buttons.testFlag(Support));
    ui_->btn_toolSlice->setEnabled(buttons.testFlag(Slice));
    ui_->btn_toolPrint->setEnabled(buttons.testFlag(Print));
    // PageOf gives null for NONE, which keeps the open button out of this test. For steps 1 to 4
    // the step number is also the bit number StepButton expects, so SUPPORT (2) finds the support
    // button, whose flag is 1 << 2 = 4.
    if (QWidget* page = PageOf(pageStep_)) {
        if (!StepButton(pageStep_)->isEnabled()) page->hide();
    }
    UpdatePageStep();
}

void ToolBar::RefreshPage() {
    if (pageStep_ == POSITION)
        positionPage_->RefreshValues();
    else if (pageStep_ == SUPPORT)
        supportPage_->RefreshForSelection();
}

void ToolBar::LoadPrintFile(const QString& path) {
    printPage_->LoadPrintFile(path);
}

void ToolBar::SetSupportEditMode() {
    supportPage_->SetSupportMode(USER);
}

void ToolBar::KeepSupportModeOnShow() {
    supportPage_->keepModeOnShow = true;
}

uint ToolBar::StepsEnabled() const {
    // Bit numbers match the ToolButton flags: with open and slice enabled the result is 1 + 8 = 9.
    uint bits = 0;
    for (int bit = 0; bit < 5; ++bit)
        if (StepButton(bit)->isEnabled()) bits |= 1u << bit;
    return bits;
}

QPushButton* ToolBar::StepButton(int bit) const {
    switch (bit) {
        case 0:
            return ui_->btn_toolOpen;
        case 1:
            return ui_->btn_toolPosition;
        case 2:
            return ui_->btn_toolSupport;
        case 3:
            return ui_->btn_toolSlice;
        case 4:
            return ui_->btn_toolPrint;
        default:
            return nullptr;
    }
}

// Events

void ToolBar::mousePressEvent(QMouseEvent* event) {
    ConsumeMouse(event);
}

void ToolBar::mouseReleaseEvent(QMouseEvent* event) {
    ConsumeMouse(event);
}

void ToolBar::mouseMoveEvent(QMouseEvent* event) {
    ConsumeMouse(event);
}

void ToolBar::ConsumeMouse(QMouseEvent* event) {
    // An ignored event travels on to the main window and the 3D view.
    event->setAccepted(ToolBarConsumesMouse(pageStep_, event->pos().x(), event->pos().y()));
}

void ToolBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    move(0, 40);
}

// Slots

void ToolBar::_opentool_Clicked() {
    openPage_->ShowOpenDialog();
}

void ToolBar::_positiontool_Clicked() {
    StepButtonClicked(POSITION);
}

void ToolBar::_supporttool_Clicked() {
    StepButtonClicked(SUPPORT);
}

void ToolBar::_slicertool_Clicked() {
    StepButtonClicked(SLICER);
}

void ToolBar::_printertool_Clicked() {
    StepButtonClicked(PRINT);
}

void ToolBar::btn_Next_Position() {
    // Going through click() keeps the button's rules: a disabled button does nothing, and if the
    // position page is already shown, the click closes it.
    ui_->btn_toolPosition->click();
}

void ToolBar::btn_Next_Support() {
    ui_->btn_toolSupport->click();
}

void ToolBar::btn_Next_Slicer() {
    ui_->btn_toolSlice->click();
}

void ToolBar::OnErrorOccurred(int code) {
    // Zero stands for no error here and is not passed on.
    if (code != 0) emit signalErrorOccurred(code);
}

void ToolBar::OnPrintHiddenChanged(bool hidden) {
    const bool shown = !hidden;
    // Also reached while the main window is being torn down, when it is no
    // longer a main_jov.
    if (main_jov* window = MainWindowOf(this)) window->SetLayerSliderVisible(shown);
    emit signalPrintPageChanged(shown);
}

void ToolBar::UpdateLanguage() {
    SetToolTips();
}

void ToolBar::OnPositionPageChanged(ToolPosition::PositionPage page) {
    // The page's number picks the tool mode, for example 1 gives kToolModeRotate. Without a main
    // window the change is only logged.
    if (main_jov* window = MainWindowOf(this))
        window->GetView3DControl()->SetToolMode(ToolModeForPositionPage(page));
    qInfo().noquote() << "Change to " + PositionPageToString(page);
}

void ToolBar::OnSuppotModeChanegd(SupportMode mode) {
    const int toolMode = ToolModeForSupportMode(mode);
    // A negative result means the mode has no tool mode. The view then keeps both of its modes,
    // and only the warning and the log line are written.
    if (toolMode < 0) {
        qWarning().noquote() << "OnSuppotModeChanegd: Support undefined." +
                                    SupportModeToString(mode);
    } else if (main_jov* window = MainWindowOf(this)) {
        View3DControl* view = window->GetView3DControl();
        view->SetToolMode(toolMode);
        view->ChangeSupportMode(mode);
    }
    qInfo().noquote() << "Change to " + SupportModeToString(mode);
}

// Page switching

void ToolBar::SetToolTips() {
    static const char* const kKeys[5] = {"B_OPEN", "L_POSITION", "L_SUPPORT", "W_SLICE", "B_PRINT"};
    for (int bit = 0; bit < 5; ++bit) {
        StepButton(bit)->setToolTipDuration(toolTipDuration_);
        StepButton(bit)->setToolTip(translation_->GetText(kKeys[bit]));
    }
}

QWidget* ToolBar::PageOf(PageStep step) const {
    switch (step) {
        case POSITION:
            return positionPage_;
        case SUPPORT:
            return supportPage_;
        case SLICER:
            return slicePage_;
        case PRINT:
            return printPage_;
        default:
            return nullptr;
    }
}

QWidget* ToolBar::FirstShownPage(const QWidget* skip) const {
    for (QWidget* page : {static_cast<QWidget*>(positionPage_), static_cast<QWidget*>(supportPage_),
                          static_cast<QWidget*>(slicePage_), static_cast<QWidget*>(printPage_)}) {
        // isHidden() tells whether the page itself was hidden, whatever the state of the main
        // window. With isVisible() a page would stop counting as shown while the main window is
        // not visible.
        if (page != skip && !page->isHidden()) return page;
    }
    return nullptr;
}

void ToolBar::ShowPageOf(PageStep step) {
    // The page has to be shown before the refresh: ToolPosition opens its panel in its show event,
    // and its RefreshValues skips panels that are not shown.
    PageOf(step)->show();
    if (step == POSITION) positionPage_->RefreshValues();
}

void ToolBar::StepButtonClicked(PageStep step) {
    // A click on the current step closes its page, so the button works as a toggle.
    if (pageStep_ == step) {
        if (QWidget* shown = FirstShownPage()) shown->hide();
    } else {
        // The new page is shown before the old one is hidden, and the step is worked out once at
        // the end. A click on slice while support is shown thus gives one change from 2 to 3,
        // without NONE in between.
        ShowPageOf(step);
        if (QWidget* shown = FirstShownPage(PageOf(step))) shown->hide();
    }
    UpdatePageStep();
}

void ToolBar::UpdatePageStep() {
    PageStep step = NONE;
    if (QWidget* shown = FirstShownPage()) {
        for (PageStep s : {POSITION, SUPPORT, SLICER, PRINT})
            if (PageOf(s) == shown) step = s;
    }
    // Without this test a call that changed nothing would set the view's modes and send the signal
    // again.
    if (step == pageStep_) return;
    const PageStep old = pageStep_;
    // Stored before the report, so that slots reading GetPageStep() already get the new step.
    pageStep_ = step;
    OnPageVisibleChanged(old, step);
}

void ToolBar::OnPageVisibleChanged(PageStep oldStep, PageStep newStep) {
    main_jov* window = MainWindowOf(this);
    if (window) {
        View3DControl* view = window->GetView3DControl();
        // Leaving support is handled before the new step is entered, so the support mode is off
        // before a slice, print or no-page tool mode is set.
        if (oldStep == SUPPORT) {
            view->ChangeSupportMode(NOTSUPPORT);
            window->SetLayerSliderVisible(false);
            window->SetTitleFrameHoverable(true);
        }
        if (newStep == SUPPORT) {
            window->SetLayerSliderVisible(true);
            window->SetTitleFrameHoverable(false);
        } else if (newStep != POSITION) {
            // Reached for NONE, SLICER and PRINT, which give 14, 12 and 13. For POSITION and
            // SUPPORT the rule returns -1, as their sub-modes decide, so they must not get here.
            view->SetToolMode(ToolModeForPageStep(newStep));
        }
    }
    emit signalPageVisibleChanged();
    qInfo().noquote()
        << QString("Change %1 to %2").arg(PageStepToString(oldStep), PageStepToString(newStep));
}
