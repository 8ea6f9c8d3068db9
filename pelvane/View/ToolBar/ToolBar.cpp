#include "View/ToolBar/ToolBar.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"
#include "View/main_jov.h"

namespace {
const char* const kStepKeys[5] = {"B_OPEN", "G_POSITION", "G_SUPPORT", "G_SLICE", "G_PRINT"};

main_jov* MainWindowOf(QWidget* widget) {
    return qobject_cast<main_jov*>(widget->window());
}
}  // namespace

ToolBar::ToolBar(QWidget* parent) : QWidget(parent) {
    setObjectName("ToolBar");
    setGeometry(0, 40, 100, 5 * 84 + 16);
    setStyleSheet(
        "QPushButton { background: #535353; color: #ffffff; border: none; }"
        "QPushButton:checked { background: #6498c0; }"
        "QPushButton:disabled { background: #6c6c6c; color: #9c9c9c; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 16, 10, 0);
    layout->setSpacing(8);
    Translation* t = Translation::Instance();
    for (int bit = 0; bit < 5; ++bit) {
        buttons_[bit] = new QPushButton(t->GetText(kStepKeys[bit]), this);
        buttons_[bit]->setObjectName(QString("btn_Step%1").arg(bit));
        buttons_[bit]->setFixedSize(80, 76);
        buttons_[bit]->setCheckable(bit != 0);
        CustomFont::Instance().SetFont(buttons_[bit], CustomFont::Regular, 12);
        layout->addWidget(buttons_[bit]);
        connect(buttons_[bit], &QPushButton::clicked, this, [this, bit] { OnStepClicked(bit); });
    }
    layout->addStretch(1);

    pagePanel_ = new QFrame(parent);
    pagePanel_->setObjectName("toolPage");
    pagePanel_->setGeometry(100, 40, 280, 420);
    pagePanel_->setStyleSheet(
        "QFrame#toolPage { background: #f8f8f8; border: 1px solid #d2d2d2; }");
    auto* pageLayout = new QVBoxLayout(pagePanel_);
    pageTitle_ = new QLabel(pagePanel_);
    CustomFont::Instance().SetFont(pageTitle_, CustomFont::Medium, 16);
    pageLayout->addWidget(pageTitle_);
    pageLayout->addStretch(1);
    pagePanel_->hide();
    connect(t, &Translation::signalLanguageChanged, this, [this] {
        for (int bit = 0; bit < 5; ++bit)
            buttons_[bit]->setText(Translation::Instance()->GetText(kStepKeys[bit]));
        RefreshPage();
    });
}

void ToolBar::OnStepClicked(int bit) {
    if (bit == 0) {
        if (main_jov* window = MainWindowOf(this)) window->ShowOpenFileDialog();
        return;
    }
    if (page_ == static_cast<PageStep>(bit))
        HidePage();
    else
        ShowPage(static_cast<PageStep>(bit));
}

void ToolBar::ShowPage(PageStep step) {
    if (step < POSITION || step > PRINT || step == page_) return;
    const PageStep previous = page_;
    main_jov* window = MainWindowOf(this);
    if (previous == SUPPORT && window) {
        window->SetTitleFrameHoverable(true);
        window->SetLayerSliderVisible(false);
    }
    page_ = step;
    for (int bit = 1; bit < 5; ++bit) buttons_[bit]->setChecked(bit == step);
    RefreshPage();
    pagePanel_->show();
    pagePanel_->raise();
    if (step == SUPPORT && window) {
        if (!keepSupportMode_) supportEditMode_ = false;
        keepSupportMode_ = false;
        window->SetTitleFrameHoverable(false);
        window->SetLayerSliderVisible(true);
    }
    if (previous == PRINT) emit signalPrintPageChanged(false);
    if (step == PRINT) emit signalPrintPageChanged(true);
    emit signalPageVisibleChanged();
}

void ToolBar::HidePage() {
    if (page_ == NONE) return;
    const PageStep previous = page_;
    page_ = NONE;
    for (int bit = 1; bit < 5; ++bit) buttons_[bit]->setChecked(false);
    pagePanel_->hide();
    if (previous == SUPPORT) {
        if (main_jov* window = MainWindowOf(this)) {
            window->SetTitleFrameHoverable(true);
            window->SetLayerSliderVisible(false);
        }
    }
    if (previous == PRINT) emit signalPrintPageChanged(false);
    emit signalPageVisibleChanged();
}

void ToolBar::SetStepsEnabled(uint mask) {
    mask_ = mask & 0x1f;
    for (int bit = 0; bit < 5; ++bit) buttons_[bit]->setEnabled((mask_ >> bit) & 1u);
    if (page_ != NONE && !((mask_ >> page_) & 1u)) HidePage();
}

void ToolBar::RefreshPage() {
    if (page_ != NONE) pageTitle_->setText(Translation::Instance()->GetText(kStepKeys[page_]));
}

bool ToolBar::LoadPrintFile(const QString& path) {
    // Reading a job header needs the print-job container library, which the
    // print page does not bind yet.
    qWarning() << "The print page cannot read print-job headers in this build:" << path;
    return false;
}
